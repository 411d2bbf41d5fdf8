/*
 * Builds a labelled up-down box for a numeric range, with its icons. The range coordinator is made
 * first because the box takes it at creation; a hook around the box is then given to the
 * coordinator as its control adapter. Group, coordinator and box must all exist before they are
 * linked, otherwise no component is set.
 */
#include "SpinBoxAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "RangeCoordinator.h"
#include "ScreenContext.h"
#include "UpDownBoxComponent.h"

std::shared_ptr<ComponentAgent> SpinBoxAgentFactory::createComponent(const std::u16string& name,
                                                                     const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<SpinBoxAgentFactory>("Bad Allocation in SpinBoxAgentFactory::createComponent", name, params);
}

void SpinBoxAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  // Replaces the height from the parameters, and does so before the label layout, the box and the
  // icons use the rectangle.
  rect.height = 22;
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  auto coordinator = keep(RangeCoordinator::create(name, context->getDataModel(), context->window));
  auto box = keep(UpDownBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                             context->metaData));
  if (!group || !coordinator || !box) return;
  group->addChild(box);
  coordinator->setControlAdapter(keep(std::make_shared<UpDownBoxHook>(box)));
  coordinator->setWholeGui(group);
  // Unlike the list box, the spin box gives the icons no adapter to act on.
  ItemBuilders::addItemIcons(*this, params, *group, rect, 2, false, name, nullptr);
  setComponent(group);
}
