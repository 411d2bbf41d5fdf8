/*
 * Builds a page as a bare group to which it adds no control, and packs a screen context into the
 * GuiContext that a sub-screen is constructed with.
 */
#include "PageAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> PageAgentFactory::createComponent(const std::u16string& name,
                                                                  const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<PageAgentFactory>("Bad Allocation in PageAgentFactory::createComponent", name, params);
}

void PageAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  setComponent(ItemBuilders::createGroup(*this, params, name, {}, 1));
}

// MenuListAgentFactory passes the result straight to the SubScreen constructor, so a field left
// out here reaches the sub-screen with its default value. A field added to GuiContext needs a line
// here too.
GuiContext makeGuiContext(const ScreenContext& context) {
  GuiContext out;
  out.printer = context.printer;
  out.metaData = context.metaData;
  out.lock = context.lock;
  out.driverInfo = context.getDriverInfo();
  out.layoutRepository = context.getLayoutRepository();
  out.featureAccess = context.getFeatureAccess();
  out.localStorage = context.getLocalStorage();
  out.shortcutModel = context.getShortcutModel();
  return out;
}
