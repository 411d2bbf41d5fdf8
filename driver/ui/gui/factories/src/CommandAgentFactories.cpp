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

namespace {

void setBusy(const AnyRef& target, bool busy) { static_cast<ScreenWindow*>(target.get())->setBusy(busy); }

}  // namespace

CommandAgentFactory::~CommandAgentFactory() { component_.reset(); }

std::shared_ptr<ComponentAgent> DPTAgentFactory::createComponent(const std::u16string& name,
                                                                 const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<DPTAgentFactory>("Bad Allocation in DPTAgentFactory::createComponent", name, params);
}

void DPTAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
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
  auto dialog = keep(makeShared(new SubDialog(u"dialog_bidi", makeGuiContext(*context), context->window)));
  auto communicator = keep(BidiCommunicator::create(name, context->getDataModel(), context->window, dialog));
  if (!communicator) return;
  setComponent(communicator);
  communicator->setCommand(0, makeTargetBoolCommand(screen, &setBusy, true));
  communicator->setCommand(1, makeTargetBoolCommand(screen, &setBusy, false));
  communicator->setCommand(1, makeTargetCommand<ScreenWindow>(screen, [](ScreenWindow& target) { target.applyNow(); }));
}
