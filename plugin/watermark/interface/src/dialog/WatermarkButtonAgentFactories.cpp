/*
 * Builds the agents behind the add, update, delete and centering buttons. The shared build step
 * takes the screen context from the parameters, asks the concrete factory for its coordinator and
 * binds that to a command held by an invoker, so that running the command ends in the
 * coordinator's execute. The add, update and delete factories also fetch the store from the
 * parameters, while centering works on the model alone.
 */
#include "WatermarkButtonAgentFactories.h"

#include "Command.h"
#include "CommandInvoker.h"
#include "ItemBuilders.h"
#include "ScreenContext.h"
#include "WatermarkAddCoordinator.h"
#include "WatermarkCenteringCoordinator.h"
#include "WatermarkDeleteCoordinator.h"
#include "WatermarkDialogParameters.h"
#include "WatermarkUpdateCoordinator.h"

bool WatermarkButtonAgentFactory::buildButton(const std::u16string& name,
                                              const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  // Without a screen context there is no model or window to give the coordinator, so the build
  // fails before anything is created.
  if (!context) return false;
  std::shared_ptr<WatermarkButtonCoordinator> coordinator = keep(createCoordinator(name, *context, params));
  if (!coordinator) return false;
  // The cast is unchecked: the command sees its target only as an AnyRef, so what is bound below
  // must be a WatermarkButtonCoordinator. The variable coordinator is declared with exactly that
  // type, not a derived one.
  auto action = makeShared(new TargetCommand(
      [](const AnyRef& target) { static_cast<WatermarkButtonCoordinator*>(target.get())->execute(); }));
  auto binding = keep(bindCommand(action, coordinator));
  auto invoker = keep(CommandInvoker::create(name, context->getDataModel(), binding));
  // When no invoker could be made, command_ becomes null and the return value reports the failure.
  command_ = invoker;
  balloonMode_ = BalloonNone;
  return invoker != nullptr;
}

// The factories' createComponent bodies differ only in the class given to createAgent and in the
// message, where #Factory turns the class name into text: WatermarkAddAgentFactory gives "Bad
// Allocation in WatermarkAddAgentFactory::createComponent".
#define TESNAV_WATERMARK_BUTTON_CREATOR(Factory)                                                           \
  std::shared_ptr<ComponentAgent> Factory::createComponent(const std::u16string& name,                     \
                                                           const std::shared_ptr<DI::Set::Hash>& params) { \
    return createAgent<Factory>("Bad Allocation in " #Factory "::createComponent", name, params);          \
  }

TESNAV_WATERMARK_BUTTON_CREATOR(WatermarkAddAgentFactory)
TESNAV_WATERMARK_BUTTON_CREATOR(WatermarkUpdateAgentFactory)
TESNAV_WATERMARK_BUTTON_CREATOR(WatermarkDeleteAgentFactory)
TESNAV_WATERMARK_BUTTON_CREATOR(WatermarkCenteringAgentFactory)
#undef TESNAV_WATERMARK_BUTTON_CREATOR

std::shared_ptr<WatermarkButtonCoordinator> WatermarkAddAgentFactory::createCoordinator(
    const std::u16string& name, const ScreenContext& context, const std::shared_ptr<DI::Set::Hash>& params) {
  return WatermarkAddCoordinator::create(name, context.getDataModel(), context.window, context.metaData,
                                         WatermarkDialogParameters::store(params));
}

std::shared_ptr<WatermarkButtonCoordinator> WatermarkUpdateAgentFactory::createCoordinator(
    const std::u16string& name, const ScreenContext& context, const std::shared_ptr<DI::Set::Hash>& params) {
  return WatermarkUpdateCoordinator::create(name, context.getDataModel(), context.window, context.metaData,
                                            WatermarkDialogParameters::store(params));
}

std::shared_ptr<WatermarkButtonCoordinator> WatermarkDeleteAgentFactory::createCoordinator(
    const std::u16string& name, const ScreenContext& context, const std::shared_ptr<DI::Set::Hash>& params) {
  return WatermarkDeleteCoordinator::create(name, context.getDataModel(), context.window, context.metaData,
                                            WatermarkDialogParameters::store(params));
}

std::shared_ptr<WatermarkButtonCoordinator> WatermarkCenteringAgentFactory::createCoordinator(
    const std::u16string& name, const ScreenContext& context, const std::shared_ptr<DI::Set::Hash>&) {
  // The parameters stay unused because centering needs no store.
  return WatermarkCenteringCoordinator::create(name, context.getDataModel(), context.window, context.metaData);
}
