/*
 * Shows the configured entries as lines of a text component. The coordinator comes from
 * createListing, so no store URI is read, and an adapter turns the entries into text. The screen's
 * OK and Cancel commands are handed to the text component as well, and the group holding it all
 * has no caption.
 */
#include "EnumTextConfigAgentFactory.h"

#include "ConfiguredChoice.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "PickOneConfigCoordinator.h"
#include "ScreenContext.h"
#include "TextComponent.h"

namespace {

// The box's style: always a border, scroll bars unless turned off.
int32_t listStyle(const std::shared_ptr<DI::Set::Hash>& params) {
  int32_t style = WS_BORDER;
  // Each switch controls a scroll bar together with the matching automatic scrolling. With
  // h_scroll off, the style is WS_BORDER, WS_VSCROLL and ES_AUTOVSCROLL.
  if (LayoutParams::getBool(params, u"h_scroll", true)) style |= WS_HSCROLL | ES_AUTOHSCROLL;
  if (LayoutParams::getBool(params, u"v_scroll", true)) style |= WS_VSCROLL | ES_AUTOVSCROLL;
  return style;
}

}  // namespace

std::shared_ptr<ComponentAgent> EnumTextConfigAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<EnumTextConfigAgentFactory>("Bad Allocation in EnumTextConfigAgentFactory::createComponent", name,
                                                 params);
}

void EnumTextConfigAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  rect.height = LayoutParams::getInt(params, u"height", -1);
  // Only the height falls back to 22; the style set below does not depend on whether a height was
  // given.
  if (rect.height == -1) rect.height = 22;
  rect.style = listStyle(params);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  // An empty rectangle has no size, so createGroup makes a plain group without a frame or label.
  // Configured children are still added.
  auto group = ItemBuilders::createGroup(*this, params, name, ItemRect{}, 1);
  auto coordinator = keep(ConfiguredChoice::createListing(name, params, *context));
  // Both commands are empty if no screen is found, and the text component is created all the same.
  const ItemBuilders::ScreenKeyCommands keys = ItemBuilders::screenKeyCommands(*this, params);
  auto text = keep(TextComponent::create(name, rect, context->window, context->getControlIdPool(), context->metaData,
                                         keys.ok, keys.cancel, false, u""));
  if (!group || !coordinator || !text) return;
  group->addChild(text);
  // Every entry becomes a line of the text; choosing one changes nothing.
  coordinator->setControlAdapter(keep(std::make_shared<TextLinesAdapter>(text, context->metaData)));
  coordinator->setWholeGui(group);
  setComponent(group);
}
