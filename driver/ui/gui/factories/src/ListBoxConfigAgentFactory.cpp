/*
 * Builds a labelled list box whose coordinator comes from ConfiguredChoice, which is given the
 * parameters as well as the name. The coordinator is made before the box because the box takes it
 * at creation; the listener then links the coordinator back to the box. All of it ends up in one
 * group, which becomes the component.
 */
#include "ListBoxConfigAgentFactory.h"

#include "ConfiguredChoice.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "ListBoxComponent.h"
#include "ListBoxListener.h"
#include "PickOneConfigCoordinator.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> ListBoxConfigAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ListBoxConfigAgentFactory>("Bad Allocation in ListBoxConfigAgentFactory::createComponent", name,
                                                params);
}

void ListBoxConfigAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  auto coordinator = keep(ConfiguredChoice::createCoordinator(name, params, *context));
  auto box = keep(ListBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                           context->metaData));
  // The three parts are checked together before the first link is made, so a failed creation
  // leaves no component set instead of a partly connected group.
  if (!group || !coordinator || !box) return;
  group->addChild(box);
  coordinator->setControlAdapter(keep(std::make_shared<ListBoxListener>(box)));
  coordinator->setWholeGui(group);
  // The balloon shows while the item is disabled; no feature picture.
  group->addChild(ItemBuilders::createBalloonIcon(*this, params, rect, 2, false, name, u""));
  setComponent(group);
}
