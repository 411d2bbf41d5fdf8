/*
 * Supplies the parts that the item factories share: reading rectangles and the screen context,
 * placing captions, making groups, and adding balloon and feature icons. The functions take their
 * settings from the parameter hash, where sub-hashes such as label, icon and balloon hold the
 * details. Objects that must last are passed to the factory's keep, and a part that cannot be
 * built comes back as null, so that an item can do without it.
 */
#include "ItemBuilders.h"

#include "BalloonCoordinator.h"
#include "BalloonIconComponent.h"
#include "FactoryHelpers.h"
#include "GuiContainer.h"
#include "ImageBoxComponent.h"
#include "ImageCoordinator.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "StringUtil.h"
#include "TargetCommands.h"
#include "ToggleIconComponent.h"
#include "Wordings.h"

namespace ItemBuilders {

// The context is stored in the parameters as a typed object under the key context. Callers have to
// allow for a null result.
std::shared_ptr<ScreenContext> screenContext(const Params& params) {
  return valueAs<ScreenContext>(LayoutParams::getObject(params, u"context", nullptr, u"ScreenContext"));
}

// Missing values become 0. This matters to createGroup, which takes a width or height below 1 as a
// request for a plain group.
ItemRect itemRect(const Params& params) {
  ItemRect rect;
  rect.height = LayoutParams::getInt(params, u"height", 0);
  rect.width = LayoutParams::getInt(params, u"width", 0);
  rect.y = LayoutParams::getInt(params, u"y", 0);
  rect.x = LayoutParams::getInt(params, u"x", 0);
  return rect;
}

// Works out where the caption of an item goes. Each value of the label hash that is -1 or not
// given is derived from the item, and the caption is then moved clear of the feature icon if the
// two meet.
ItemRect getLabelLayout(const Params& params, const std::u16string& name, const ItemRect& item) {
  auto context = screenContext(params);
  auto label = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"label", ItemType::kHash));
  const int32_t x = LayoutParams::getInt(label, u"x", -1);
  const int32_t y = LayoutParams::getInt(label, u"y", -1);
  const int32_t width = LayoutParams::getInt(label, u"width", -1);
  ItemRect caption;
  // The height follows the wording found under the item's name, not the label's own text setting.
  caption.height = labelHeight(wordingOf(context ? context->metaData : nullptr, name, u""));
  caption.width = width == -1 ? item.width : width;
  // By default the caption ends where the item begins: with one line of wording its height is 14,
  // so an item at y 50 has its caption at y 36.
  caption.y = y == -1 ? item.y - caption.height : y;
  caption.x = x == -1 ? item.x : x;
  auto icon = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"icon", ItemType::kHash));
  if (icon) {
    const ItemRect picture = itemRect(icon);
    // Shared edges count as touching, since the comparisons include equality. Both the horizontal
    // and the vertical ranges must meet.
    const bool touches = caption.x + caption.width >= picture.x && picture.x + picture.width >= caption.x &&
                         caption.y + caption.height >= picture.y && picture.y + picture.height >= caption.y;
    // Only x changes, so the caption keeps its width and its right edge moves too. A picture at x
    // 5 with width 16 moves a caption from x 10 to x 22. An icon without a size is ignored.
    if (picture.width > 0 && picture.height > 0 && touches) caption.x = picture.x + picture.width + 1;
  }
  return caption;
}

// Makes the container of an item and fills it with the children already built. The kind is used
// only for a group with a size and a label; otherwise a plain group is made. Returns null if the
// container could not be created.
std::shared_ptr<GuiContainer> createGroup(AgentFactory& factory, const Params& params, const std::u16string& name,
                                          const ItemRect& rect, int32_t kind) {
  auto context = screenContext(params);
  HWND window = context ? context->window : nullptr;
  std::shared_ptr<GuiContainer> group;
  // The label key is read in two ways: as a bool it can turn the caption off, and as a hash it
  // holds the position and text.
  if (rect.width >= 1 && rect.height >= 1 && LayoutParams::getBool(params, u"label", true)) {
    auto label = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"label", ItemType::kHash));
    group = GuiContainer::createFromMetadata(
        name, rect, window, context ? context->getControlIdPool() : nullptr, context ? context->metaData : nullptr,
        static_cast<GuiContainer::Kind>(kind), label ? LayoutParams::getText(label, u"text", u"") : u"");
  } else {
    group = GuiContainer::create(name, window);
  }
  if (!group) return nullptr;
  factory.keep(group);
  // Both forms of group receive the children, but only entries whose type matches the Gui pattern.
  for (const auto& child :
       collectComponentItems(LayoutParams::getAny(params, u"@children", ItemType::kArray), u"Gui::.*"))
    group->addChild(child);
  return group;
}

// Makes the small icon beside an item that opens the balloon dialog, with a coordinator behind it.
// Returns null if the balloon is turned off, the context is missing or building fails, so callers
// must allow for an item without the icon.
std::shared_ptr<GuiComponent> createBalloonIcon(AgentFactory& factory, const Params& params, const ItemRect& item,
                                                int32_t offset, bool watchOptions, const std::u16string& name,
                                                const std::u16string& option) {
  try {
    if (!LayoutParams::getBool(params, u"balloon", true)) return nullptr;
    auto context = screenContext(params);
    if (!context) return nullptr;
    std::shared_ptr<CommandBinding> command;
    // Without a screen the command stays empty, and the icon is still built.
    if (AnyRef screen = LayoutParams::getObject(params, u"screen", nullptr, ScreenType::kAnyScreen))
      command = factory.keep(makeTargetTextCommand(
          screen,
          [](const AnyRef& target, const std::u16string& dialog) {
            static_cast<ScreenWindow*>(target.get())->openDialog(dialog);
          },
          u"dialog_balloon"));
    auto storage = context->getLocalStorage();
    auto model = context->getDataModel();
    auto coordinator =
        factory.keep(option.empty() ? BalloonCoordinator::create(name, model, context->window, context->metaData,
                                                                 storage, command, watchOptions)
                                    : BalloonCoordinator::createForBalloon(name, option, model, context->window,
                                                                           context->metaData, storage, command));
    auto place = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"balloon", ItemType::kHash));
    const int32_t x = LayoutParams::getInt(place, u"x", -1);
    const int32_t y = LayoutParams::getInt(place, u"y", -1);
    ItemRect rect;
    // An item at x 40 gets its icon at x 22; with a width of 17 the icon ends at 39, one unit
    // before the item.
    rect.x = x == -1 ? item.x - 18 : x;
    // The offset is added to a configured y as well: with offset 2, an item at y 50 gives 52 and a
    // configured 60 gives 62.
    rect.y = (y == -1 ? item.y : y) + offset;
    rect.width = 17;
    rect.height = 17;
    auto icon =
        factory.keep(BalloonIconComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                                  context->metaData, storage, watchOptions));
    // The icon was created with the coordinator, so the link in the other direction can only
    // follow now.
    if (coordinator) coordinator->setIcon(icon);
    return icon;
  } catch (const std::bad_alloc&) {
    // Out of memory is raised again with a text naming this step, while other errors just cost the
    // item its icon.
    ThrowBadAllocation("Bad Allocation in GuiAgentFactory::CreateBalloonIcon");
  } catch (...) {
    return nullptr;
  }
}

// Makes the picture that belongs to an item's feature. It needs an icon hash with a size of at
// least 1 by 1 and a context; without them the result is null.
std::shared_ptr<GuiComponent> createFeatureIcon(AgentFactory& factory, const Params& params, const std::u16string& name,
                                                const std::shared_ptr<ControlAdapter>& adapter) {
  try {
    auto icon = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"icon", ItemType::kHash));
    if (!icon) return nullptr;
    ItemRect rect = itemRect(icon);
    const bool transparent = LayoutParams::getBool(icon, u"transparent", true);
    auto context = screenContext(params);
    if (rect.width < 1 || rect.height < 1 || !context) return nullptr;
    auto coordinator = factory.keep(ImageCoordinator::create(name, context->getDataModel(), context->window, u"", u""));
    std::shared_ptr<ImageBoxComponent> picture;
    // The adapter of the item's control decides the kind: with one the picture is a toggle icon
    // that receives it, without one a plain image.
    if (adapter)
      picture = ToggleIconComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                            context->metaData, context->getLocalStorage(), adapter, transparent);
    else
      picture = ImageBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                          context->metaData, context->getLocalStorage(), transparent);
    factory.keep(picture);
    // The picture already has the coordinator, and this completes the pair once both exist.
    if (coordinator) coordinator->setPictureBox(picture);
    return picture;
  } catch (const std::bad_alloc&) {
    ThrowBadAllocation("Bad Allocation in GuiAgentFactory::CreateFeatureIcon");
  } catch (...) {
    return nullptr;
  }
}

void addItemIcons(AgentFactory& factory, const Params& params, GuiContainer& group, const ItemRect& item,
                  int32_t offset, bool watchOptions, const std::u16string& name,
                  const std::shared_ptr<ControlAdapter>& adapter) {
  // Either icon can be null, and the result goes to the group without a check here.
  group.addChild(createBalloonIcon(factory, params, item, offset, watchOptions, name, u""));
  group.addChild(createFeatureIcon(factory, params, name, adapter));
}

// Picks the GUI components out of an array of data items, in the array's order. A null array or a
// value that is no item list gives an empty vector, so callers can loop over the result at once.
std::vector<std::shared_ptr<GuiComponent>> collectComponentItems(const DataItemRef& array,
                                                                 const std::u16string& pattern) {
  std::vector<std::shared_ptr<GuiComponent>> components;
  auto list = array ? valueAs<DI::Set::ItemList>(array->value()) : nullptr;
  if (!list) return components;
  for (const DataItemRef& element : *list) {
    // Null entries are skipped, and an empty pattern accepts every type.
    if (!element || (!pattern.empty() && !RegexMatch(element->type(), pattern))) continue;
    // An entry may match by type and still hold no GUI component; it is left out, so the result
    // has no null pointers.
    if (auto component = asGuiComponent(element->value())) components.push_back(component);
  }
  return components;
}

// Binds the screen's OK and Cancel actions for controls that take keys themselves. Both commands
// stay empty if the parameters hold no screen.
ScreenKeyCommands screenKeyCommands(AgentFactory& factory, const Params& params) {
  ScreenKeyCommands commands;
  auto screen = valueAs<ScreenWindow>(LayoutParams::getObject(params, u"screen", nullptr, ScreenType::kAnyScreen));
  if (!screen) return commands;
  // OK is a predicate command because pressOk returns a result, which the caller receives; the
  // cancel command below returns nothing.
  commands.ok = factory.keep(makeTargetPredicateCommand(
      screen, [](const AnyRef& target) { return static_cast<ScreenWindow*>(target.get())->pressOk(); }));
  commands.cancel =
      factory.keep(makeTargetCommand<ScreenWindow>(screen, [](ScreenWindow& target) { target.pressCancel(); }));
  return commands;
}

}  // namespace ItemBuilders
