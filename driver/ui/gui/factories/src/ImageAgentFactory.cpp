/*
 * Builds a picture, either fixed or following a data item. The two create functions use the same
 * class and differ in the dynamic_ flag, which the build reads to choose its branch. A dynamic
 * picture gets an image coordinator linked in both directions, while a fixed one gets just an
 * image name.
 */
#include "ImageAgentFactory.h"

#include "ImageBoxComponent.h"
#include "ImageCoordinator.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"

namespace {
const char kAllocationText[] = "Bad Allocation in ImageAgentFactory::createComponent";
}

std::shared_ptr<ComponentAgent> ImageAgentFactory::createComponent(const std::u16string& name,
                                                                   const std::shared_ptr<DI::Set::Hash>& params) {
  // The flag is set through this callback because the build branches on it and must find it
  // already decided.
  return createAgent<ImageAgentFactory>(kAllocationText, name, params,
                                        [](ImageAgentFactory& factory) { factory.dynamic_ = false; });
}

std::shared_ptr<ComponentAgent> ImageAgentFactory::createDynamicComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ImageAgentFactory>(kAllocationText, name, params,
                                        [](ImageAgentFactory& factory) { factory.dynamic_ = true; });
}

void ImageAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  const bool transparent = LayoutParams::getBool(params, u"transparent", true);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  std::shared_ptr<ImageBoxComponent> picture;
  if (dynamic_) {
    // The picture can follow an item other than its own: the coordinator gets item_name, and the
    // component keeps the agent's name. Without the setting both are the same.
    const std::u16string itemName = LayoutParams::getText(params, u"item_name", name);
    const std::u16string prefix = LayoutParams::getText(params, u"prefix", u"");
    auto coordinator =
        keep(ImageCoordinator::create(itemName, context->getDataModel(), context->window, itemName, prefix));
    // The picture gets a weak reference, so it does not keep the coordinator alive itself. The
    // coordinator must be held elsewhere, which is why it goes through keep.
    picture = keep(ImageBoxComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                             context->getControlIdPool(), context->metaData, context->getLocalStorage(),
                                             transparent));
    // A missing coordinator does not stop the build; the picture is created with an empty
    // reference and this link back is left out.
    if (coordinator) coordinator->setPictureBox(picture);
  } else {
    // The agent's name doubles as the image name when none is configured.
    const std::u16string imageName = LayoutParams::getText(params, u"image_name", name);
    picture =
        keep(ImageBoxComponent::createFixed(name, rect, context->window, context->getControlIdPool(), context->metaData,
                                            context->getLocalStorage(), imageName, transparent));
  }
  setComponent(picture);
}
