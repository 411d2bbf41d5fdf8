#include "ItemBuilders.h"

#include "FactoryHelpers.h"
#include "GuiContainer.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "StringUtil.h"
#include "Wordings.h"

namespace ItemBuilders {

std::shared_ptr<ScreenContext> screenContext(const Params& params) {
  return valueAs<ScreenContext>(LayoutParams::getObject(params, u"context", nullptr, u"ScreenContext"));
}

ItemRect itemRect(const Params& params) {
  ItemRect rect;
  rect.height = LayoutParams::getInt(params, u"height", 0);
  rect.width = LayoutParams::getInt(params, u"width", 0);
  rect.y = LayoutParams::getInt(params, u"y", 0);
  rect.x = LayoutParams::getInt(params, u"x", 0);
  return rect;
}

ItemRect getLabelLayout(const Params& params, const std::u16string& name, const ItemRect& item) {
  auto context = screenContext(params);
  auto label = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"label", ItemType::kHash));
  const int32_t x = LayoutParams::getInt(label, u"x", -1);
  const int32_t y = LayoutParams::getInt(label, u"y", -1);
  const int32_t width = LayoutParams::getInt(label, u"width", -1);
  ItemRect caption;
  caption.height = labelHeight(wordingOf(context ? context->metaData : nullptr, name, u""));
  caption.width = width == -1 ? item.width : width;
  caption.y = y == -1 ? item.y - caption.height : y;
  caption.x = x == -1 ? item.x : x;
  return caption;
}

std::shared_ptr<GuiContainer> createGroup(AgentFactory& factory, const Params& params, const std::u16string& name,
                                          const ItemRect& rect, int32_t kind) {
  auto context = screenContext(params);
  HWND window = context ? context->window : nullptr;
  std::shared_ptr<GuiContainer> group;
  if (rect.width >= 1 && rect.height >= 1 && LayoutParams::getBool(params, u"label", true)) {
    auto label = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"label", ItemType::kHash));
    group = GuiContainer::createFromMetadata(name, rect, window, context ? context->getControlIdPool() : nullptr,
                                             context ? context->metaData : nullptr,
                                             static_cast<GuiContainer::Kind>(kind),
                                             label ? LayoutParams::getText(label, u"text", u"") : u"");
  } else {
    group = GuiContainer::create(name, window);
  }
  if (!group) return nullptr;
  factory.keep(group);
  for (const auto& child :
       collectComponentItems(LayoutParams::getAny(params, u"@children", ItemType::kArray), u"Gui::.*"))
    group->addChild(child);
  return group;
}

std::vector<std::shared_ptr<GuiComponent>> collectComponentItems(const DataItemRef& array,
                                                                 const std::u16string& pattern) {
  std::vector<std::shared_ptr<GuiComponent>> components;
  auto list = array ? valueAs<DI::Set::ItemList>(array->value()) : nullptr;
  if (!list) return components;
  for (const DataItemRef& element : *list) {
    if (!element || (!pattern.empty() && !RegexMatch(element->type(), pattern))) continue;
    if (auto component = asGuiComponent(element->value())) components.push_back(component);
  }
  return components;
}

}  // namespace ItemBuilders
