/*
 * Builds the GUI of a string setting as a group with a text component inside. The layout
 * parameters give the rectangle, the style and a resource URI; the screen context gives the model,
 * the window and the storage. The coordinator reaches the text through a TextConfigListener and
 * knows the group as its whole GUI, and the group is what the factory hands out as its component.
 */
#include "TextConfigAgentFactory.h"

#include "Command.h"
#include "FactoryHelpers.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "StringConfigCoordinator.h"
#include "TargetCommands.h"
#include "TextComponent.h"
#include "TextConfigListener.h"

namespace {

constexpr int32_t kScrollingStyle = ES_AUTOVSCROLL | ES_AUTOHSCROLL;

}  // namespace

std::shared_ptr<ComponentAgent> TextConfigAgentFactory::createComponent(const std::u16string& name,
                                                                        const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<TextConfigAgentFactory>("Bad Allocation in TextConfigAgentFactory::createComponent", name, params);
}

void TextConfigAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  rect.height = LayoutParams::getInt(params, u"height", -1);
  // -1 marks a missing height, so a layout that states -1 also gets 22.
  if (rect.height == -1) rect.height = 22;
  rect.style = kScrollingStyle | (LayoutParams::getBool(params, u"centering", false) ? ES_CENTER : 0);
  const std::u16string resourceUri = LayoutParams::getText(params, u"resource_uri", u"");
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  // The empty rectangle gives a plain group without a caption window.
  auto group = ItemBuilders::createGroup(*this, params, name, ItemRect{}, 1);
  StringConfigCoordinator::Limits limits;
  limits.maximum = -1;
  auto coordinator = keep(StringConfigCoordinator::create(name, context->getDataModel(), context->window,
                                                          context->getLocalStorage(), resourceUri, limits, u""));
  const ItemBuilders::ScreenKeyCommands keys = ItemBuilders::screenKeyCommands(*this, params);
  // The box takes scroll bars as its text needs them, so that a stored text
  // taller or wider than the box (the reasons of a balloon) is never cut.
  auto text = keep(TextComponent::create(name, rect, context->window, context->getControlIdPool(), context->metaData,
                                         keys.ok, keys.cancel, true, u""));
  // The parts are joined only when all three exist; otherwise no component is set, though the
  // factory still keeps those that were made.
  if (!group || !coordinator || !text) return;
  group->addChild(text);
  coordinator->setControlAdapter(keep(std::make_shared<TextConfigListener>(text)));
  coordinator->setWholeGui(group);
  setComponent(group);
}
