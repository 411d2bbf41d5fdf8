/*
 * Applies the configured size and context help setting to a dialog that already exists, instead of
 * building a control.
 */
#include "DialogAgentFactory.h"

#include "LayoutParams.h"
#include "ScreenWindow.h"
#include "SubDialog.h"

std::shared_ptr<ComponentAgent> DialogAgentFactory::createComponent(const std::u16string& name,
                                                                    const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<DialogAgentFactory>("Bad Allocation in DialogAgentFactory::createComponent", name, params);
}

void DialogAgentFactory::link(const std::shared_ptr<DI::Set::Hash>& params) {
  try {
    const int32_t width = LayoutParams::getInt(params, u"width", 100);
    const int32_t height = LayoutParams::getInt(params, u"height", 100);
    const bool contextHelp = LayoutParams::getBool(params, u"context_help", true);
    // The lookup gives a ScreenWindow, and the dynamic cast yields null for a screen that is no
    // SubDialog, which is then left alone.
    auto dialog = std::dynamic_pointer_cast<SubDialog>(
        valueAs<ScreenWindow>(LayoutParams::getObject(params, u"screen", nullptr, ScreenType::kDialog)));
    if (!dialog) return;
    dialog->setSize(width, height);
    dialog->setContextHelp(contextHelp);
  } catch (const std::bad_alloc&) {
    // Running out of memory reaches the caller, while other failures are dropped. As the
    // parameters are read first, a failed read leaves the dialog unchanged.
    throw;
  } catch (...) {
  }
}
