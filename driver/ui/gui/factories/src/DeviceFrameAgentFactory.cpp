/*
 * Builds an item that embeds an options sub-screen in the screen holding it. The sub-screen is
 * created from the item's rectangle and adopted by the holding screen, and after that a labelled
 * group is made for it. The coordinating and intercepting steps connect the sub-screen with the
 * item's name and the group before the group becomes the component.
 */
#include "DeviceFrameAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "OptionsSubScreen.h"
#include "PageAgentFactory.h"
#include "ScreenContext.h"
#include "SubScreenParts.h"

std::shared_ptr<ComponentAgent> DeviceFrameAgentFactory::createComponent(const std::u16string& name,
                                                                         const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<DeviceFrameAgentFactory>("Bad Allocation in DeviceFrameAgentFactory::createComponent", name,
                                              params);
}

void DeviceFrameAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  const std::u16string extended = LayoutParams::getText(params, u"extended_subscreen", u"");
  auto screen = SubScreenParts::holdingScreen(params);
  // Both are dereferenced below, so nothing is created or adopted without them.
  if (!screen || !context) return;
  auto subScreen = makeShared(new OptionsSubScreen(makeGuiContext(*context), rect.x, rect.y, rect.width, rect.height,
                                                   screen, context->getControlIdPool(), extended));
  SubScreenParts::adopt(*this, subScreen, *screen);
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  if (!group) return;
  // The item's own name serves as the single list entry and as the last argument; no other name
  // can be configured here.
  SubScreenParts::coordinate(*this, name, *context, subScreen, {name}, name);
  SubScreenParts::intercept(*this, name, *context, subScreen, *group);
  setComponent(group);
}
