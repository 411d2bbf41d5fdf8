/*
 * Builds a captioned list from the layout parameters and wires it to a ShortcutCoordinator. The
 * group comes first, then the coordinator, because the two captions and the list are handed to it
 * as they are made. The list is also registered with the screen's input checker, and the command
 * coordinators of two buttons are looked up so that a double click can run them. If the context,
 * group, coordinator or list is lacking, build returns before the group is set as the component.
 */
#include "ShortcutAgentFactory.h"

#include "GuiContainer.h"
#include "InputChecker.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ListNameValidator.h"
#include "ListViewComponent.h"
#include "ScreenContext.h"
#include "ShortcutCoordinator.h"
#include "StaticComponent.h"

namespace {

// The command coordinator of a button of the same screen; empty when the key
// names no button of the type or its group has none.
std::shared_ptr<Coordinator> buttonInvoker(const LayoutParams::Params& params, const std::u16string& key,
                                           const std::u16string& type) {
  auto button = asGuiComponent(LayoutParams::getObject(params, key, {}, type));
  return button ? button->findOwner(u"CommandInvoker", u"") : nullptr;
}

// Only the two known names give a Fixed mode; an empty or other view type gives plain Icons.
int32_t viewModeOf(const std::u16string& viewType) {
  if (viewType == u"list") return ListViewComponent::Details | ListViewComponent::Fixed;
  if (viewType == u"icon") return ListViewComponent::Icons | ListViewComponent::Fixed;
  return ListViewComponent::Icons;
}

}  // namespace

std::shared_ptr<ComponentAgent> ShortcutAgentFactory::createComponent(const std::u16string& name,
                                                                      const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ShortcutAgentFactory>("Bad Allocation in ShortcutAgentFactory::createComponent", name, params);
}

void ShortcutAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  const std::u16string viewType = LayoutParams::getText(params, u"view_type", u"");
  // The icon layout is optional: without it all three numbers are 0, and the grid call further
  // down is skipped.
  auto iconLayout =
      std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"icon_layout", ItemType::kHash));
  const int32_t iconSize = iconLayout ? LayoutParams::getInt(iconLayout, u"size", 0) : 0;
  const int32_t across = iconLayout ? LayoutParams::getInt(iconLayout, u"horizontal", 0) : 0;
  const int32_t down = iconLayout ? LayoutParams::getInt(iconLayout, u"vertical", 0) : 0;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemRect{}, 1);
  if (!group) return;
  auto coordinator = keep(ShortcutCoordinator::create(name, context->lock, context->getDataModel(), context->window,
                                                      context->metaData, context->getShortcutModel(), iconSize));
  if (!coordinator) return;
  // The suffixes must match the "label_list" and "label_icon" keys by which the coordinator later
  // shows one caption and hides the other.
  for (const char16_t* suffix : {u"_list", u"_icon"}) {
    auto label = keep(StaticComponent::create(name + suffix, ItemBuilders::getLabelLayout(params, name + suffix, rect),
                                              context->window, context->getControlIdPool(), context->metaData,
                                              StaticComponent::Text, u"", true));
    group->addChild(label);
    coordinator->addShortcutLabel(std::u16string(u"label") + suffix, label);
  }
  // The comment column takes the rounding remainder so that both add up to the list's width: a
  // width of 100 gives 33 and 67.
  const std::vector<ListColumn> columns{{u"name", rect.width / 3}, {u"comment", rect.width - rect.width / 3}};
  // The list gets the coordinator as a weak pointer because the coordinator holds the list by a
  // shared one; two shared pointers would keep both alive forever.
  auto list = keep(ListViewComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                             context->getControlIdPool(), context->metaData, context->getLocalStorage(),
                                             viewModeOf(viewType), columns));
  if (!list) return;
  if (across != 0 && down != 0) list->setIconLayout(iconSize, iconSize, across, down);
  group->addChild(list);
  coordinator->setComponent(list);
  if (auto checker = context->getInputChecker()) checker->addValidator(keep(std::make_shared<ListNameValidator>(list)));
  // Both buttons are optional: where none is found, the coordinator keeps an empty invoker and the
  // matching double click does nothing.
  if (auto manager = buttonInvoker(params, u"manager_button", u"Gui::PushButton::OpenDialog"))
    coordinator->setManagerButton(manager);
  if (auto registration = buttonInvoker(params, u"register_button", u"Gui::PushButton::RegisterShortcut"))
    coordinator->setRegisterButton(registration);
  setComponent(group);
}
