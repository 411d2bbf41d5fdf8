/*
 * Builds the about box as a labelled group around one list box, with a licence coordinator beside
 * it that is given the licence text address from the parameters. Without a screen context, a group
 * or a list, build stops before setComponent, so the agent is returned without a component.
 */
#include "AboutAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "LicenseCoordinator.h"
#include "ListBoxComponent.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> AboutAgentFactory::createComponent(const std::u16string& name,
                                                                   const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<AboutAgentFactory>("Bad Allocation in AboutAgentFactory::createComponent", name, params);
}

void AboutAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  const std::u16string licenseUri = LayoutParams::getText(params, u"license_txt_uri", u"");
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  if (!group) return;
  auto coordinator =
      keep(LicenseCoordinator::create(name, context->getDataModel(), context->window, context->getLocalStorage(),
                                      context->metaData, context->getDriverInfo(), licenseUri));
  // The list needs the coordinator at creation and holds it weakly; the opposite link is set
  // below, once the list exists.
  auto list = keep(ListBoxComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                            context->getControlIdPool(), context->metaData));
  if (!list) return;
  // A missing coordinator does not stop the list from being added.
  if (coordinator) coordinator->setComponent(list);
  group->addChild(list);
  setComponent(group);
}
