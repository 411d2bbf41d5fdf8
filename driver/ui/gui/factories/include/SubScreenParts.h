// What the factories of sub-screen items share: handing the sub-screen to
// the screen that holds it, and the coordinator and message interceptor
// that tie it to the item's group.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AgentFactory.h"

class GuiContainer;
class ScreenContext;
class ScreenWindow;
class SubScreen;
class SubScreenCoordinator;

namespace SubScreenParts {

// The holding screen of the "screen" parameter; null when it is missing.
std::shared_ptr<ScreenWindow> holdingScreen(const std::shared_ptr<DI::Set::Hash>& params);
// Kept by the factory, given to the holding screen as a child screen, themed like it.
void adopt(AgentFactory& factory, const std::shared_ptr<SubScreen>& subScreen, ScreenWindow& screen);
// The coordinator over the names, showing the first one first.
std::shared_ptr<SubScreenCoordinator> coordinate(AgentFactory& factory, const std::u16string& name,
                                                 const ScreenContext& context,
                                                 const std::shared_ptr<SubScreen>& subScreen,
                                                 std::vector<std::u16string> names, std::u16string first);
// The interceptor in the group, through which the sub-screen gets its windows and messages.
void intercept(AgentFactory& factory, const std::u16string& name, const ScreenContext& context,
               const std::shared_ptr<SubScreen>& subScreen, GuiContainer& group);

}  // namespace SubScreenParts
