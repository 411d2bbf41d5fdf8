/*
 * Builds an item that embeds a general sub-screen, with or without an edge, in the screen holding
 * it. The sub-screen is created from the item's rectangle and adopted first; then a labelled group
 * is made, and the coordinating and intercepting steps tie the two together. The group is set as
 * the component at the end.
 */
#include "FrameAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "PageAgentFactory.h"
#include "ScreenContext.h"
#include "SubScreen.h"
#include "SubScreenParts.h"

std::shared_ptr<ComponentAgent> FrameAgentFactory::createComponent(const std::u16string& name,
                                                                   const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<FrameAgentFactory>("Bad Allocation in FrameAgentFactory::createComponent", name, params);
}

void FrameAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  const std::u16string subScreenName = LayoutParams::getText(params, u"subscreen_name", u"");
  const bool frameEdge = LayoutParams::getBool(params, u"frame_edge", true);
  auto screen = SubScreenParts::holdingScreen(params);
  // The holding screen and the context are dereferenced below, so without them nothing is adopted.
  if (!screen || !context) return;
  auto subScreen =
      makeShared(new SubScreen(makeGuiContext(*context), rect.x, rect.y, rect.width, rect.height, screen,
                               context->getControlIdPool(), frameEdge ? uint32_t{SubScreen::Frame} : 0u, false));
  SubScreenParts::adopt(*this, subScreen, *screen);
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  if (!group) return;
  // The sub-screen shown may have another name than the item: an item "a" with subscreen_name "b"
  // is coordinated for "b", and without that setting for "a".
  const std::u16string shown = subScreenName.empty() ? name : subScreenName;
  SubScreenParts::coordinate(*this, name, *context, subScreen, {shown}, shown);
  SubScreenParts::intercept(*this, name, *context, subScreen, *group);
  setComponent(group);
}
