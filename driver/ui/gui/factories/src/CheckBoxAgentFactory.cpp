/*
 * Builds a check box for a pick-one feature. The coordinator is made before the box, which takes
 * it at creation; the adapter wraps the finished box and is then handed back to the coordinator,
 * closing the loop between feature and control.
 */
#include "CheckBoxAgentFactory.h"

#include "FactoryHelpers.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "PickOneCoordinator.h"
#include "ScreenContext.h"
#include "TwoStateButtonComponent.h"
#include "Wordings.h"

std::shared_ptr<ComponentAgent> CheckBoxAgentFactory::createComponent(const std::u16string& name,
                                                                      const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<CheckBoxAgentFactory>("Bad Allocation in CheckBoxAgentFactory::createComponent", name, params);
}

void CheckBoxAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  ItemRect rect = ItemBuilders::itemRect(params);
  // The wording decides the height, whatever "height" says: one line gives 1 x 13 + 1 = 14, two
  // lines give 27.
  rect.height = labelHeight(wordingOf(context->metaData, name, u""));
  auto group = ItemBuilders::createGroup(*this, params, name, {}, 1);
  if (!group) return;
  auto coordinator = keep(PickOneCoordinator::create(name, context->getDataModel(), context->window));
  auto box = keep(TwoStateButtonComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                                  context->metaData));
  group->addChild(box);
  std::shared_ptr<ControlAdapter> adapter = keep(std::make_shared<CheckBoxAdapter>(box));
  // A missing coordinator is tolerated: the box and its icons are still grouped and set as the
  // component.
  if (coordinator) {
    coordinator->setControlAdapter(adapter);
    coordinator->setWholeGui(group);
  }
  ItemBuilders::addItemIcons(*this, params, *group, rect, -2, true, name, adapter);
  setComponent(group);
}
