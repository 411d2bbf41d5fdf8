/*
 * Builds a fixed text from the "display_string" parameter, empty if not given, and sets it as the
 * component without a group or coordinator.
 */
#include "StaticTextAgentFactory.h"

#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "StaticComponent.h"

std::shared_ptr<ComponentAgent> StaticTextAgentFactory::createComponent(const std::u16string& name,
                                                                        const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<StaticTextAgentFactory>("Bad Allocation", name, params);
}

void StaticTextAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  const int32_t height = LayoutParams::getInt(params, u"height", -1);
  // Here -1 stands for a height that was not given: without one, or with -1 itself, the text is 22
  // high, while 40 or even 0 is used as it is.
  rect.height = height == -1 ? 22 : height;
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  const std::u16string display = LayoutParams::getText(params, u"display_string", u"");
  auto component = StaticComponent::create(name, rect, context->window, context->getControlIdPool(), context->metaData,
                                           StaticComponent::Text, display, false);
  setComponent(keep(component));
}
