#include "ListBoxAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "ListBoxComponent.h"
#include "ListBoxListener.h"
#include "PickOneCoordinator.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> ListBoxAgentFactory::createComponent(const std::u16string& name,
                                                                     const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ListBoxAgentFactory>("Bad Allocation in ListBoxAgentFactory::createComponent", name, params);
}

void ListBoxAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  auto coordinator = keep(PickOneCoordinator::create(name, context->getDataModel(), context->window));
  auto box = keep(ListBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                           context->metaData));
  if (!group || !coordinator || !box) return;
  group->addChild(box);
  std::shared_ptr<ControlAdapter> adapter = keep(std::make_shared<ListBoxListener>(box));
  coordinator->setControlAdapter(adapter);
  // Caption, list box and icons are hidden, disabled and enabled together.
  coordinator->setWholeGui(group);
  // The balloon shows while the feature or one of its options is disabled
  // or locked; a click on the feature picture moves to the next option.
  ItemBuilders::addItemIcons(*this, params, *group, rect, 2, true, name, adapter);
  setComponent(group);
}
