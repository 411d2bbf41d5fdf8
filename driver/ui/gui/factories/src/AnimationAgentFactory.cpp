/*
 * Builds a movie clip for a screen from its layout parameters. The clip itself becomes the
 * component, with no group around it, and its movie name falls back to the item's name.
 */
#include "AnimationAgentFactory.h"

#include "AnimationComponent.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> AnimationAgentFactory::createComponent(const std::u16string& name,
                                                                       const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<AnimationAgentFactory>("Bad Allocation in AnimationAgentFactory::createComponent", name, params);
}

// The match is exact: "repert", spelled so, gives Loop, while the default "normal" and every
// unknown word give PlayOnce.
int32_t AnimationAgentFactory::playMode(const std::u16string& mode) {
  if (mode == u"repert") return AnimationComponent::Loop;
  if (mode == u"playbar") return AnimationComponent::PlayBar;
  return AnimationComponent::PlayOnce;
}

void AnimationAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  const std::u16string movieName = LayoutParams::getText(params, u"movie_name", name);
  const int32_t mode = playMode(LayoutParams::getText(params, u"mode", u"normal"));
  // Without a screen context there is no window to create in, so the component stays unset.
  if (!context) return;
  // The component reference alone holds the clip.
  setComponent(AnimationComponent::create(name, rect, context->window, context->getControlIdPool(), context->metaData,
                                          context->getLocalStorage(), movieName, mode));
}
