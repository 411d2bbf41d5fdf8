/*
 * Builds a group holding one image box and the coordinator that paints it. The screen context
 * supplies the lock, model, window and shortcut model, and without a context or a group nothing is
 * built.
 */
#include "ConfigSketchAgentFactory.h"

#include "ConfigSkecthCoordinator.h"
#include "GuiContainer.h"
#include "ImageBoxComponent.h"
#include "ItemBuilders.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> ConfigSketchAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ConfigSketchAgentFactory>("Bad Allocation in ConfigSketchAgentFactory::createComponent", name,
                                               params);
}

void ConfigSketchAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemRect{}, 1);
  if (!group) return;
  // The coordinator comes first because the picture takes a weak reference to it; the opposite
  // link is made by setComponent once the picture exists.
  auto coordinator = keep(ConfigSkecthCoordinator::create(name, context->lock, context->getDataModel(), context->window,
                                                          context->getShortcutModel()));
  auto picture =
      keep(ImageBoxComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                     context->getControlIdPool(), context->metaData, context->getLocalStorage(), true));
  if (!picture) return;
  group->addChild(picture);
  if (coordinator) coordinator->setComponent(picture);
  // Reached only with a finished picture, so a failed one doesn't publish an empty group.
  setComponent(group);
}
