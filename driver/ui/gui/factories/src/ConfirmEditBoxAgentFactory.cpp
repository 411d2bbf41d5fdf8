/*
 * Builds a pair of edit boxes, the second for confirming the text of the first, as one component
 * under one string coordinator. The positions are worked out first, with the second box placed
 * relative to the first unless the parameters say otherwise. The group then takes the pair and a
 * separate caption for the second box, and the pair is linked to the coordinator and, if there is
 * one, to the input checker.
 */
#include "ConfirmEditBoxAgentFactory.h"

#include "ConfirmationEditBoxComponent.h"
#include "GuiContainer.h"
#include "InputChecker.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "StaticComponent.h"
#include "StringCoordinator.h"

namespace {

constexpr int32_t kBoxHeight = 22;
constexpr int32_t kConfirmationBelow = 40;

}  // namespace

std::shared_ptr<ComponentAgent> ConfirmEditBoxAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ConfirmEditBoxAgentFactory>("Bad Allocation in ConfirmEditBoxAgentFactory::createComponent", name,
                                                 params);
}

void ConfirmEditBoxAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect first;
  first.width = LayoutParams::getInt(params, u"width", 0);
  first.y = LayoutParams::getInt(params, u"y", 0);
  first.x = LayoutParams::getInt(params, u"x", 0);
  first.height = kBoxHeight;
  auto confirm = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"confirm", ItemType::kHash));
  // By default the second box copies x and width and sits 40 lower: a first box at y 10 puts it at
  // y 50.
  ItemRect second{first.x, first.y + kConfirmationBelow, first.width, kBoxHeight, 0};
  // Values can be overridden one by one, as a missing one falls back to the default above. The
  // height cannot be changed.
  if (confirm) {
    second.width = LayoutParams::getInt(confirm, u"width", first.width);
    second.y = LayoutParams::getInt(confirm, u"y", first.y + kConfirmationBelow);
    second.x = LayoutParams::getInt(confirm, u"x", first.x);
  }
  const bool mask = LayoutParams::getBool(params, u"mask", false);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  // The label layout of the second box looks up the context in the hash it is given. Without this
  // entry it would measure the caption with no metadata.
  if (confirm) confirm->add(makeShared(new ObjectItem(context, u"ScreenContext")), u"context");
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, first), 1);
  auto coordinator = keep(StringCoordinator::create(name, context->getDataModel(), context->window));
  auto pair = keep(ConfirmationEditBoxComponent::create(name, first, second, context->window, coordinator,
                                                        context->getControlIdPool(), context->metaData, mask));
  if (!group || !coordinator || !pair) return;
  group->addChild(pair);
  // Without a confirm hash the item's own parameters supply the label settings, but the position
  // still derives from the second box.
  const ItemRect captionRect = ItemBuilders::getLabelLayout(confirm ? confirm : params, name, second);
  auto caption =
      keep(StaticComponent::create(name + u"_confirmation", captionRect, context->window, context->getControlIdPool(),
                                   context->metaData, StaticComponent::Text, u"", true));
  // The caption is handed to the pair as its label and also added to the group as a child.
  pair->setLabel(caption);
  group->addChild(caption);
  coordinator->setControlAdapter(keep(EditBoxComponent::makeAdapter(pair)));
  coordinator->setWholeGui(group);
  if (auto checker = context->getInputChecker()) checker->addComponent(keep(EditBoxComponent::makeCheckedInput(pair)));
  // The balloon shows while the item is disabled or locked ("why?").
  ItemBuilders::addItemIcons(*this, params, *group, first, 2, false, name, nullptr);
  setComponent(group);
}
