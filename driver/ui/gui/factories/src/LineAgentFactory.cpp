/*
 * Builds a sunken line from a start point, a length and a direction, and sets it directly as the
 * component, with no group around it.
 */
#include "LineAgentFactory.h"

#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "StaticComponent.h"

namespace {
constexpr int32_t kThickness = 2;
}

std::shared_ptr<ComponentAgent> LineAgentFactory::createComponent(const std::u16string& name,
                                                                  const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<LineAgentFactory>("Bad Allocation in LineAgentFactory::createComponent", name, params);
}

void LineAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const int32_t x = LayoutParams::getInt(params, u"x", 0);
  const int32_t y = LayoutParams::getInt(params, u"y", 0);
  const int32_t length = LayoutParams::getInt(params, u"length", 0);
  auto context = ItemBuilders::screenContext(params);
  const bool vertical = LayoutParams::getBool(params, u"vertical", false);
  if (!context) return;
  // The length goes to the long side and the thickness to the other: length 100 at 10, 20 gives a
  // rectangle 100 wide and 2 high, or 2 wide and 100 high when vertical is true.
  const ItemRect rect = vertical ? ItemRect{x, y, kThickness, length, 0} : ItemRect{x, y, length, kThickness, 0};
  setComponent(keep(StaticComponent::create(name, rect, context->window, context->getControlIdPool(), context->metaData,
                                            StaticComponent::SunkenLine, u"", false)));
}
