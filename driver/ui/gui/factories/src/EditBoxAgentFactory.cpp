/*
 * Builds a labelled single edit box for a text held in the data model. A string coordinator is
 * created on that model and handed to the box, and an adapter made from the box is then given back
 * to the coordinator. Balloon and feature icons join the same group, and the box is registered
 * with the input checker if the context has one.
 */
#include "EditBoxAgentFactory.h"

#include "EditBoxComponent.h"
#include "GuiContainer.h"
#include "InputChecker.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "StringCoordinator.h"

std::shared_ptr<ComponentAgent> EditBoxAgentFactory::createComponent(const std::u16string& name,
                                                                     const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<EditBoxAgentFactory>("Bad Allocation in EditBoxAgentFactory::createComponent", name, params);
}

void EditBoxAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  rect.height = 22;
  const bool mask = LayoutParams::getBool(params, u"mask", false);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  auto coordinator = keep(StringCoordinator::create(name, context->getDataModel(), context->window));
  auto box = keep(EditBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                           context->metaData, mask));
  if (!group || !coordinator || !box) return;
  group->addChild(box);
  // The adapter needs a finished box and the box needs the coordinator, so this link can only be
  // made after both exist.
  coordinator->setControlAdapter(keep(EditBoxComponent::makeAdapter(box)));
  coordinator->setWholeGui(group);
  // With no adapter passed, a configured feature icon becomes a plain picture and not a toggle.
  ItemBuilders::addItemIcons(*this, params, *group, rect, 2, false, name, nullptr);
  if (auto checker = context->getInputChecker()) checker->addComponent(keep(EditBoxComponent::makeCheckedInput(box)));
  setComponent(group);
}
