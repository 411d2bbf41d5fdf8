/*
 * Builds the watermark preview of a dialog: a group holding one image box, and a coordinator that
 * draws into it. The image box takes a weak pointer to the coordinator, so the coordinator is
 * created first and gets the box afterwards, wrapped in an ImagePreviewBox. If the screen context,
 * group, coordinator or image box is missing, build returns before setComponent, so no half-built
 * preview is set.
 */
#include "WatermarkPreviewAgentFactory.h"

#include "GuiContainer.h"
#include "ImageBoxComponent.h"
#include "ImagePreviewBox.h"
#include "ItemBuilders.h"
#include "ScreenContext.h"
#include "WatermarkPreviewCoordinator.h"

std::shared_ptr<ComponentAgent> WatermarkPreviewAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<WatermarkPreviewAgentFactory>("Bad Allocation in WatermarkPreviewAgentFactory::createComponent",
                                                   name, params);
}

void WatermarkPreviewAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  // The group gets an empty rectangle; the picture carries the item's.
  auto group = ItemBuilders::createGroup(*this, params, name, ItemRect{}, 1);
  if (!group) return;
  // The bitmap takes the item's width and height as they stand.
  auto coordinator = keep(
      WatermarkPreviewCoordinator::create(name, context->getDataModel(), context->window, rect.width, rect.height));
  auto picture =
      keep(ImageBoxComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                     context->getControlIdPool(), context->metaData, context->getLocalStorage(), true));
  if (!coordinator || !picture) return;
  group->addChild(picture);
  coordinator->setComponent(keep(std::make_shared<ImagePreviewBox>(picture)));
  setComponent(group);
}
