/*
 * Helpers for putting a sub-screen under a screen: one finds the holding screen in the layout
 * parameters, one makes the sub-screen its child, and two create the coordinator and the message
 * interceptor that work with it. Each object made or adopted here goes through the factory's keep.
 * Coordinator and interceptor take their window from the same ScreenContext, so both need a
 * context whose window is already set.
 */
#include "SubScreenParts.h"

#include "GuiContainer.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "SubScreen.h"
#include "SubScreenCoordinator.h"
#include "SubScreenMsgInterceptor.h"

namespace SubScreenParts {

std::shared_ptr<ScreenWindow> holdingScreen(const std::shared_ptr<DI::Set::Hash>& params) {
  return valueAs<ScreenWindow>(LayoutParams::getObject(params, u"screen", nullptr, ScreenType::kAnyScreen));
}

void adopt(AgentFactory& factory, const std::shared_ptr<SubScreen>& subScreen, ScreenWindow& screen) {
  factory.keep(subScreen);
  screen.setChildScreen(subScreen);
  // The holding screen's theme state is read once, here, so it has to be settled before adopt is
  // called.
  if (screen.isThemed()) subScreen->enableTheme();
}

std::shared_ptr<SubScreenCoordinator> coordinate(AgentFactory& factory, const std::u16string& name,
                                                 const ScreenContext& context,
                                                 const std::shared_ptr<SubScreen>& subScreen,
                                                 std::vector<std::u16string> names, std::u16string first) {
  return factory.keep(SubScreenCoordinator::create(name, context.getDataModel(), context.window, subScreen,
                                                   std::move(names), std::move(first)));
}

void intercept(AgentFactory& factory, const std::u16string& name, const ScreenContext& context,
               const std::shared_ptr<SubScreen>& subScreen, GuiContainer& group) {
  group.addChild(factory.keep(SubScreenMsgInterceptor::create(name, context.window, subScreen)));
}

}  // namespace SubScreenParts
