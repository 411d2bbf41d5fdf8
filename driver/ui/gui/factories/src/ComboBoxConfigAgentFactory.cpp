/*
 * Builds a drop-down whose choices and storage place are configured in the item's parameters. The
 * build makes a group around the label, a coordinator from ConfiguredChoice and a combo box that
 * is handed that coordinator, then links them back through an adapter. The group is set as the
 * component last, so an early return leaves this build without one.
 */
#include "ComboBoxConfigAgentFactory.h"

#include "ComboBoxComponent.h"
#include "ConfiguredChoice.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "PickOneConfigCoordinator.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> ComboBoxConfigAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ComboBoxConfigAgentFactory>("Bad Allocation in ComboBoxConfigAgentFactory::createComponent", name,
                                                 params);
}

void ComboBoxConfigAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  // A height given in the parameters is overridden here.
  rect.height = 22;
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  auto coordinator = keep(ConfiguredChoice::createCoordinator(name, params, *context));
  auto box = keep(ComboBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                            context->metaData, context->getLocalStorage()));
  // The links below dereference the group and the coordinator and wrap the box, so one missing
  // part stops the build.
  if (!group || !coordinator || !box) return;
  group->addChild(box);
  coordinator->setControlAdapter(keep(std::make_shared<ComboBoxAdapter>(box)));
  coordinator->setWholeGui(group);
  // The balloon shows while the item is disabled; no feature picture.
  group->addChild(ItemBuilders::createBalloonIcon(*this, params, rect, 2, false, name, u""));
  setComponent(group);
}
