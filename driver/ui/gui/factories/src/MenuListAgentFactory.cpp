/*
 * Builds a menu together with the sub-screen area it switches, either as a row of tabs or as a
 * list of icons. The two public creators differ in the kind they store, and build reads that kind
 * to choose the area, the sub-screen options and the menu control. The sub-screen comes first,
 * then the coordinator that is given it, then the control that takes the coordinator; last, an
 * adapter around the control is handed to the coordinator as its switcher. The group holding the
 * control becomes the component.
 */
#include "MenuListAgentFactory.h"

#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ListViewComponent.h"
#include "MenuListAdapter.h"
#include "PageAgentFactory.h"
#include "ResourceUri.h"
#include "ScreenContext.h"
#include "ScreenWindow.h"
#include "SubScreen.h"
#include "SubScreenCoordinator.h"
#include "SubScreenParts.h"
#include "TabComponent.h"
#include "UriValues.h"

namespace {

// The tab row takes 22 layout units above the area; the area keeps 2 units
// of the tab control's border on each side.
ItemRect tabArea(const ItemRect& menu) { return {menu.x, menu.y + 22, menu.width - 4, menu.height - 26, 0}; }

// Below the icons unless "subscreen_area" says otherwise; the icons' own
// rectangle without it. An area with no members reads 0 for each side, as
// every set without entries does.
ItemRect iconArea(const ItemRect& menu, const std::shared_ptr<DI::Set::Hash>& params) {
  // The type pattern is what makes the static cast to a nested set valid; an item of another type
  // comes back as null and counts as no area.
  auto area = std::static_pointer_cast<DI::Set::Hash>(LayoutParams::getAny(params, u"subscreen_area", ItemType::kHash));
  if (!area) return menu;
  if (!area->entries()) return ItemRect{};
  ItemRect s;
  // Each side has its own default. For a menu at 10, 20 that is 300 wide and 60 high, an area
  // giving only height 200 becomes x 10, y 80, width 300, height 200. A missing height is 0, not
  // the menu's height.
  s.x = LayoutParams::getInt(area, u"x", menu.x);
  s.y = LayoutParams::getInt(area, u"y", menu.y + menu.height);
  s.width = LayoutParams::getInt(area, u"width", menu.width);
  s.height = LayoutParams::getInt(area, u"height", 0);
  return s;
}

}  // namespace

template <MenuListAgentFactory::Kind K>
std::shared_ptr<ComponentAgent> MenuListAgentFactory::createMenuList(const char* allocationText,
                                                                     const std::u16string& name,
                                                                     const std::shared_ptr<DI::Set::Hash>& params) {
  // build depends on kind_, so the callback has to store it before build runs.
  return createAgent<MenuListAgentFactory>(allocationText, name, params,
                                           [](MenuListAgentFactory& factory) { factory.kind_ = K; });
}

std::shared_ptr<ComponentAgent> MenuListAgentFactory::createIconMenuList(const std::u16string& name,
                                                                         const std::shared_ptr<DI::Set::Hash>& params) {
  return createMenuList<IconMenu>("Bad Allocation in MenuListAgentFactory::createIconMenuList", name, params);
}

std::shared_ptr<ComponentAgent> MenuListAgentFactory::createTabMenuList(const std::u16string& name,
                                                                        const std::shared_ptr<DI::Set::Hash>& params) {
  return createMenuList<TabMenu>("Bad Allocation in MenuListAgentFactory::createTabMenuList", name, params);
}

void MenuListAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect menu = ItemBuilders::itemRect(params);
  auto screen = SubScreenParts::holdingScreen(params);
  auto context = ItemBuilders::screenContext(params);
  const ResourceUriResolver resolver(context ? context->getLocalStorage() : nullptr);
  const std::u16string initial =
      ResourceUri::readText(resolver, LayoutParams::getText(params, u"initial_menu_uri", u""));
  const std::vector<std::u16string> names = LayoutParams::getTextList(params, u"subscreen_names");
  const bool restoreDefaults = LayoutParams::getBool(params, u"restoredefaults", true);
  const int32_t iconNumber = LayoutParams::getInt(params, u"icon_number", 5);
  // For tabs, a menu at 10, 10 of 200 by 100 gives an area at 10, 32 of 196 by 74.
  const ItemRect area = kind_ == TabMenu ? tabArea(menu) : iconArea(menu, params);
  // Tabs get a sub-screen without frame or title bar. Icon menus get both, and also the restore
  // button unless "restoredefaults" is false.
  const uint32_t options = kind_ == TabMenu  ? 0
                           : restoreDefaults ? SubScreen::Frame | SubScreen::TitleBar | SubScreen::RestoreButton
                                             : SubScreen::Frame | SubScreen::TitleBar;
  // The reads above cope with a missing screen or context; from here on both are dereferenced.
  if (!screen || !context) return;
  auto subScreen = makeShared(new SubScreen(makeGuiContext(*context), area.x, area.y, area.width, area.height, screen,
                                            context->getControlIdPool(), options, false));
  SubScreenParts::adopt(*this, subScreen, *screen);
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, menu), 1);
  if (!group) return;
  // Has to come before the menu control, which takes the coordinator at creation.
  auto coordinator = SubScreenParts::coordinate(*this, name, *context, subScreen, names, initial);
  if (kind_ == TabMenu) {
    auto tabs = keep(
        TabComponent::create(name, menu, context->window, coordinator, context->getControlIdPool(), context->metaData));
    group->addChild(tabs);
    if (coordinator) coordinator->setSwitcher(keep(makeShared(new TabMenuAdapter(tabs))));
    // Comes before the isThemed test below, so that the test already sees the theme and can pass
    // it on to the sub-screen.
    screen->enableTheme();
    subScreen->setMenuComponent(tabs);
  } else {
    // Works on a copy because the alignment style belongs to the list view's rectangle alone.
    ItemRect icons = menu;
    icons.style = LVS_ALIGNLEFT;
    auto list =
        keep(ListViewComponent::create(name, icons, context->window, coordinator, context->getControlIdPool(),
                                       context->metaData, context->getLocalStorage(), ListViewComponent::Icons, {}));
    group->addChild(list);
    if (coordinator) coordinator->setSwitcher(keep(makeShared(new MenuListAdapter(list))));
    if (list) list->setIconLayout(0, 0, iconNumber, 1);
    subScreen->setMenuComponent(list);
  }
  if (screen->isThemed()) subScreen->enableTheme();
  SubScreenParts::intercept(*this, name, *context, subScreen, *group);
  setComponent(group);
}
