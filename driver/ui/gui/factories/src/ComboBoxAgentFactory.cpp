/*
 * Builds a combo box for a pick-one feature inside a captioned group. Coordinator, box and adapter
 * are created in that order, since each later one needs an earlier one, and the coordinator then
 * receives the adapter and the whole group.
 */
#include "ComboBoxAgentFactory.h"

#include "ComboBoxComponent.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "PickOneCoordinator.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> ComboBoxAgentFactory::createComponent(const std::u16string& name,
                                                                      const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ComboBoxAgentFactory>("Bad Allocation in ComboBoxAgentFactory::createComponent", name, params);
}

void ComboBoxAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  // Fixed before the caption and the box are laid out, so a "height" parameter has no effect.
  rect.height = 22;
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  auto coordinator = keep(createCoordinator(name, *context, params));
  // Option pictures unless the item has a feature picture of its own.
  const bool pictures = !LayoutParams::getAny(params, u"icon", ItemType::kHash);
  auto box = keep(ComboBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                            context->metaData, pictures ? context->getLocalStorage() : nullptr));
  // All three are required here, so a failed one leaves the component unset, though whatever was
  // made before stays kept by the factory.
  if (!group || !coordinator || !box) return;
  group->addChild(box);
  std::shared_ptr<ControlAdapter> adapter = keep(std::make_shared<ComboBoxAdapter>(box));
  coordinator->setControlAdapter(adapter);
  coordinator->setWholeGui(group);
  // Passing the adapter lets a click on the feature picture step the combo box.
  ItemBuilders::addItemIcons(*this, params, *group, rect, 2, true, name, adapter);
  setComponent(group);
}

// The parameters are ignored here; the item's name alone selects the feature.
std::shared_ptr<PickOneCoordinator> ComboBoxAgentFactory::createCoordinator(const std::u16string& name,
                                                                            const ScreenContext& context,
                                                                            const std::shared_ptr<DI::Set::Hash>&) {
  return PickOneCoordinator::create(name, context.getDataModel(), context.window);
}
