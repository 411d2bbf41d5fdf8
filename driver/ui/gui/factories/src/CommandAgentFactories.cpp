/*
 * Builds two agents that drive the device instead of showing an item: a portal onto the screen's
 * data model, and a communicator tied to the screen it belongs to. The communicator's slot 0 is
 * given the command that marks the screen busy. Slot 1 is given commands that end the busy state,
 * apply the screen and report a silent printer.
 */
#include "CommandAgentFactories.h"

#include "BidiCommunicator.h"
#include "DevicePortal.h"
#include "FactoryHelpers.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "PageAgentFactory.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "SubDialog.h"
#include "TargetBoolCommand.h"
#include "tesnav/ModuleImage.h"
#include "Wordings.h"

namespace {

// The target comes without its type, so this cast holds only for commands bound to a ScreenWindow,
// as the build below does.
void setBusy(const AnyRef& target, bool busy) { static_cast<ScreenWindow*>(target.get())->setBusy(busy); }

const char16_t kNoAnswer[] = u"The printer did not answer. Check that it is switched on and connected, then try again.";

}  // namespace

// Resetting in the body releases the component before any member or base of the factory is
// destroyed.
CommandAgentFactory::~CommandAgentFactory() { component_.reset(); }

std::shared_ptr<ComponentAgent> DPTAgentFactory::createComponent(const std::u16string& name,
                                                                 const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<DPTAgentFactory>("Bad Allocation in DPTAgentFactory::createComponent", name, params);
}

void DPTAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  // A missing context does not stop this build; the portal is then created with a null data model.
  setComponent(keep(DevicePortal::create(name, context ? context->getDataModel() : nullptr)));
}

std::shared_ptr<ComponentAgent> BidiAgentFactory::createComponent(const std::u16string& name,
                                                                  const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<BidiAgentFactory>("Bad Allocation in BidiAgentFactory::createComponent", name, params);
}

void BidiAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  auto screen = valueAs<ScreenWindow>(LayoutParams::getObject(params, u"screen", nullptr, ScreenType::kAnyScreen));
  if (!screen || !context) return;
  // The dialog has to exist before the communicator, which receives it on creation.
  auto dialog = keep(makeShared(new SubDialog(u"dialog_bidi", makeGuiContext(*context), context->window)));
  auto communicator = keep(BidiCommunicator::create(name, context->getDataModel(), context->window, dialog));
  if (!communicator) return;
  setComponent(communicator);
  communicator->setCommand(0, makeTargetBoolCommand(screen, &setBusy, true));
  communicator->setCommand(1, makeTargetBoolCommand(screen, &setBusy, false));
  communicator->setCommand(1, makeTargetCommand<ScreenWindow>(screen, [](ScreenWindow& target) { target.applyNow(); }));
  // A user who asked the printer is told when it did not answer.
  MetaDataIF* metaData = context->metaData;
  // The command below copies this handle and the metadata pointer, not the context, so both must
  // stay valid for as long as the command can run.
  HWND window = context->window;
  communicator->setCommand(1,
                           makeTargetCommand<BidiCommunicator>(communicator, [metaData, window](BidiCommunicator& c) {
                             // The check is made when the command runs, so an exchange that got
                             // its answer shows no message.
                             if (!c.printerSilent()) return;
                             const std::u16string text = wordingOf(metaData, u"bidi_noanswer", kNoAnswer);
                             const std::u16string caption = wordingOf(metaData, u"dialog_bidi", u"");
                             tesnav_import_MessageBoxW(window, text.c_str(), caption.c_str(), MB_ICONEXCLAMATION);
                           }));
}
