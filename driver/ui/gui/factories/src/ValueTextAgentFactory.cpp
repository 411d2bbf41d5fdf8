/*
 * Builds a text component for showing a value and hands it to a ValueMonitor made on the same data
 * model. The text itself becomes the factory's component, with no group around it, and starts out
 * empty. Both objects are passed to keep, so the factory holds the monitor although it is not part
 * of the component.
 */
#include "ValueTextAgentFactory.h"

#include "FactoryHelpers.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "TargetCommands.h"
#include "TextComponent.h"
#include "ValueMonitor.h"

namespace {
constexpr int32_t kDefaultHeight = 22;
}

std::shared_ptr<ComponentAgent> ValueTextAgentFactory::createComponent(const std::u16string& name,
                                                                       const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ValueTextAgentFactory>("Bad Allocation in ValueTextAgentFactory::createComponent", name, params);
}

void ValueTextAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  ItemRect rect = ItemBuilders::itemRect(params);
  const int32_t height = LayoutParams::getInt(params, u"height", -1);
  rect.height = height == -1 ? kDefaultHeight : height;
  rect.style = ES_AUTOVSCROLL | ES_AUTOHSCROLL;
  const bool showItemName = LayoutParams::getBool(params, u"show_item_name", true);
  // Everything below reads through the context, so without one the build ends with no component
  // set.
  if (!context) return;
  auto monitor = keep(ValueMonitor::create(name, context->getDataModel(), context->metaData, showItemName));
  const ItemBuilders::ScreenKeyCommands keys = ItemBuilders::screenKeyCommands(*this, params);
  auto text = keep(TextComponent::create(name, rect, context->window, context->getControlIdPool(), context->metaData,
                                         keys.ok, keys.cancel, false, u""));
  // The text becomes the component even when there is no monitor to join it to.
  if (monitor) monitor->setComponent(text);
  setComponent(text);
}
