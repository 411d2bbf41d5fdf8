/*
 * Builds a group of radio buttons for a pick-one feature, with a balloon icon for each placed
 * button and one feature icon for the whole group. The layout's "members" set supplies the
 * positions and the data model supplies the options; a button appears only for an option found in
 * both. memberPositions works out the places first, using optionText to size each button by its
 * wording, and build then walks the model's options and looks each one up there.
 */
#include "RadioButtonAgentFactory.h"

#include "DataModel.h"
#include "FactoryHelpers.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LangDB.h"
#include "LayoutParams.h"
#include "MetaDataIF.h"
#include "PickOneCoordinator.h"
#include "RadioButtonContainer.h"
#include "ScreenContext.h"

namespace {

using Params = std::shared_ptr<DI::Set::Hash>;

// Each step may give null, and the text is then empty. The last test matters because a string must
// not be built from a null pointer.
std::u16string optionText(MetaDataIF* metaData, const std::u16string& feature, const std::u16string& option) {
  LangDB* lang = metaData ? metaData->getLangDB(0) : nullptr;
  const char16_t* text = lang ? lang->getOptionWording(feature.c_str(), option.c_str(), 0) : nullptr;
  return text ? text : u"";
}

}  // namespace

std::shared_ptr<ComponentAgent> RadioButtonAgentFactory::createComponent(const std::u16string& name,
                                                                         const Params& params) {
  return createAgent<RadioButtonAgentFactory>("Bad Allocation in RadioButtonAgentFactory::createComponent", name,
                                              params);
}

// Returns places only for members that move away from the one before them. Members are taken in
// the order keys() gives, which therefore affects the result, and a null set gives no places.
std::map<std::u16string, ItemRect> RadioButtonAgentFactory::memberPositions(
    const Params& members, const ItemRect& item, const std::function<std::u16string(const std::u16string&)>& text) {
  std::map<std::u16string, ItemRect> positions;
  if (!members) return positions;
  ItemRect running = item;
  for (const std::u16string& key : members->keys()) {
    auto entry = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(members, key, ItemType::kHash));
    ItemRect rect;
    // What an entry leaves out is taken over from the member before it, or from the item itself
    // for the first; an entry that is not a set takes over all three values.
    rect.x = LayoutParams::getInt(entry, u"x", running.x);
    rect.y = LayoutParams::getInt(entry, u"y", running.y);
    rect.width = LayoutParams::getInt(entry, u"width", running.width);
    rect.height = labelHeight(text ? text(key) : u"");
    // With the item at 10, 20 and width 100, member A with y 40 is placed at 10, 40. B with only
    // width 80 stays at 10, 40 and gets no place. C with x 60 goes to 60, 40 and has width 80,
    // since B's width was still carried on.
    if (rect.x != running.x || rect.y != running.y) positions[key] = rect;
    running.x = rect.x;
    running.y = rect.y;
    running.width = rect.width;
  }
  return positions;
}

void RadioButtonAgentFactory::build(const std::u16string& name, const Params& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  auto members = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"members", ItemType::kHash));
  auto group = ItemBuilders::createGroup(*this, params, name, rect, 2);
  if (!group || !context) return;
  auto model = context->getDataModel();
  auto coordinator = keep(PickOneCoordinator::create(name, model, context->window));
  auto buttons = keep(RadioButtonContainer::create(name, rect, context->window, coordinator,
                                                   context->getControlIdPool(), context->metaData));
  group->addChild(buttons);
  std::shared_ptr<ControlAdapter> adapter = keep(std::make_shared<RadioButtonAdapter>(buttons));
  if (coordinator) {
    coordinator->setControlAdapter(adapter);
    coordinator->setWholeGui(group);
  }
  MetaDataIF* metaData = context->metaData;
  const auto positions =
      memberPositions(members, rect, [&](const std::u16string& option) { return optionText(metaData, name, option); });
  ItemRecord item = model ? model->getItem(name) : nullptr;
  // The kind is tested first because kindRecord is an untyped link whose cast below fits only a
  // pick-one record. Without a model or item the loop is skipped and the group is set without
  // member buttons.
  if (buttons && item && recordText(item->kind) == u"pickone") {
    // Buttons are added in the order of the model's option list, not that of the layout.
    for (auto* option = static_cast<const CdbPickOneRecord*>(item->kindRecord); option; option = option->next) {
      auto place = positions.find(recordText(option->name));
      if (place == positions.end()) continue;
      buttons->addMember(place->first, place->second);
      group->addChild(ItemBuilders::createBalloonIcon(*this, params, place->second, -2, true, name, place->first));
    }
  }
  group->addChild(ItemBuilders::createFeatureIcon(*this, params, name, adapter));
  setComponent(group);
}
