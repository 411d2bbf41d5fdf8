/*
 * Builds a group with one image box and the coordinator that draws the machine picture into it.
 * The layout rectangle goes to the picture, while the group gets an empty one.
 */
#include "MachineImageAgentFactory.h"

#include "GuiContainer.h"
#include "ImageBoxComponent.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "MachineImageCoordinator.h"
#include "ScreenContext.h"

std::shared_ptr<ComponentAgent> MachineImageAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<MachineImageAgentFactory>("Bad Allocation in MachineImageAgentFactory::createComponent", name,
                                               params);
}

void MachineImageAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  // Selected-tray display is off unless the layout asks for it.
  const bool displaySelectedTray = LayoutParams::getBool(params, u"display_selected_tray", false);
  auto group = ItemBuilders::createGroup(*this, params, name, ItemRect{}, 1);
  if (!context || !group) return;
  // create returns null when there is no driver information, and a failed initialisation throws
  // out of build.
  auto coordinator = keep(MachineImageCoordinator::create(name, context->getDataModel(), context->window,
                                                          context->getDriverInfo(), displaySelectedTray));
  auto picture =
      keep(ImageBoxComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                     context->getControlIdPool(), context->metaData, context->getLocalStorage(), true));
  if (!picture) return;
  group->addChild(picture);
  // The coordinator may be null here. The picture is then still added to the group, but no
  // coordinator is linked to it.
  if (coordinator) coordinator->setPictureBox(picture);
  setComponent(group);
}
