/*
 * Prepares the OK, Cancel, Help and Restore Defaults buttons. Each factory supplies a screen
 * pattern, a control id, a style and a function that makes the command; the shared buildFor finds
 * the screen, binds the command to it and wraps it in an invoker. The results are stored in the
 * factory's command_, controlId_ and style_, and the returned bool tells whether a command is
 * there.
 */
#include "DialogButtonAgentFactories.h"

#include "CommandInvoker.h"
#include "FactoryHelpers.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "SubDialog.h"
#include "TargetCommands.h"

namespace {

constexpr int16_t kHelpId = 9;
// Passed as the control id by buttons that have no fixed id of their own.
constexpr int16_t kPoolId = -1;

// The target has lost its type on the way through the command, so it must have been bound to a
// ScreenWindow.
ScreenWindow& screenOf(const AnyRef& target) { return *static_cast<ScreenWindow*>(target.get()); }

}  // namespace

// Looks up a screen matching the pattern and fills the button's fields for it. No match or no
// context gives false before any field is touched, which lets a caller try again with another
// pattern.
bool DialogButtonAgentFactory::buildFor(const std::u16string& screenPattern, int16_t controlId, uint32_t style,
                                        bool closesDialog, const std::u16string& name,
                                        const std::shared_ptr<DI::Set::Hash>& params, const CommandMaker& makeCommand) {
  try {
    auto context = ItemBuilders::screenContext(params);
    auto screen = valueAs<ScreenWindow>(LayoutParams::getObject(params, u"screen", nullptr, screenPattern));
    if (!screen || !context) return false;
    auto command = keep(makeCommand(screen));
    // The close command is the same object as the button's command, so both ways out of the dialog
    // share one action. A screen that is no SubDialog just skips this.
    if (closesDialog)
      if (auto dialog = std::dynamic_pointer_cast<SubDialog>(screen)) dialog->setCloseCommand(command);
    command_ = keep(CommandInvoker::create(name, context->getDataModel(), command));
    controlId_ = controlId;
    style_ = style;
  } catch (const std::bad_alloc&) {
    // Only a lack of memory leaves this method as an exception; after other failures the result
    // depends on whether command_ was set.
    throw;
  } catch (...) {
  }
  return command_ != nullptr;
}

std::shared_ptr<ComponentAgent> OkAgentFactory::createComponent(const std::u16string& name,
                                                                const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<OkAgentFactory>("Bad Allocation in OkAgentFactory::createComponent", name, params);
}

bool OkAgentFactory::buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  // This is the default push button. Its command is a predicate, so the result of pressOk is
  // passed back to whoever runs it.
  return buildFor(ScreenType::kDialog, IDOK, BS_DEFPUSHBUTTON, false, name, params, [](const auto& screen) {
    return makeTargetPredicateCommand(screen, [](const AnyRef& target) { return screenOf(target).pressOk(); });
  });
}

std::shared_ptr<ComponentAgent> CancelAgentFactory::createComponent(const std::u16string& name,
                                                                    const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<CancelAgentFactory>("Bad Allocation in CancelAgentFactory::createComponent", name, params);
}

bool CancelAgentFactory::buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  // The true argument also makes this command the close command of the dialog.
  return buildFor(ScreenType::kDialog, IDCANCEL, 0, true, name, params, [](const auto& screen) {
    return makeTargetCommand<ScreenWindow>(screen, [](ScreenWindow& target) { target.pressCancel(); });
  });
}

std::shared_ptr<ComponentAgent> HelpAgentFactory::createComponent(const std::u16string& name,
                                                                  const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<HelpAgentFactory>("Bad Allocation in HelpAgentFactory::createComponent", name, params);
}

// In a dialog Help has the help id; on a page it takes an id of the pool, as
// the sheet around the page has a Help of its own.
bool HelpAgentFactory::buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const auto help = [](const auto& screen) {
    return makeTargetCommand<ScreenWindow>(screen, [](ScreenWindow& target) { target.help(); });
  };
  // The order matters: the second call runs only when the first set no command, so a screen that
  // fits both patterns gets the fixed help id.
  return buildFor(ScreenType::kDialog, kHelpId, 0, false, name, params, help) ||
         buildFor(ScreenType::kAnyScreen, kPoolId, 0, false, name, params, help);
}

std::shared_ptr<ComponentAgent> RestoreDefaultsAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<RestoreDefaultsAgentFactory>("Bad Allocation in RestoreDefaultsAgentFactory::createComponent",
                                                  name, params);
}

bool RestoreDefaultsAgentFactory::buildButton(const std::u16string& name,
                                              const std::shared_ptr<DI::Set::Hash>& params) {
  // The any-screen pattern is used directly, so there is no separate try for dialogs as with Help.
  return buildFor(ScreenType::kAnyScreen, kPoolId, 0, false, name, params, [](const auto& screen) {
    return makeTargetCommand<ScreenWindow>(screen, [](ScreenWindow& target) { target.restoreDefaults(); });
  });
}
