// Sub-screens as a user meets them: a tab menu switches the content shown
// below it (not away from an invalid entry), a tall content scrolls, frames
// embed a content of their own, and a screen with several sub-screens
// commits and checks every one.
#include <gtest/gtest.h>

#include "GuiComponent.h"
#include "InputChecker.h"
#include "ScreenHostFixture.h"
#include "ScrollBoxComponent.h"
#include "LocalStorage.h"
#include "OptionsSubScreen.h"
#include "StorageFileAccess.h"
#include "SubScreen.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"

namespace {

// The order of the names gives the tab numbers, 0 for short_tab and 1 for tall_tab, and each name
// is also that of the definition shown under the tab.
const char kTabMenu[] = R"({"type": "Gui::MenuList::Tab", "name": "finishing_menu",
    "params": {"x": 10, "y": 20, "width": 200, "height": 150, "subscreen_names": ["short_tab", "tall_tab"]}})";

// Adds two contents to the screen host: a short one that fits below the tabs and a tall one that
// has to scroll. Tests open() a screen and reach its first sub-screen through sub().
class SubScreens : public ScreenHostFixture {
 protected:
  void SetUp() override {
    ScreenHostFixture::SetUp();
    caps_.items[u"enablecollate"] = {u"pickone", u"off", u"off"};
    caps_.items[u"enablecollate"].options = {u"off", u"on"};
    // Length limits of 4 and 20: the initial report is valid, the ab typed by the tests is too
    // short, and abcd just passes.
    caps_.items[u"jobname"] = {u"string", u"report", u"", 0, 4, 20, true};
    define(u"short_tab", R"({"type": "Screen::SubScreen", "modules": [
        {"type": "Gui::CheckBox::Feature", "name": "enablecollate", "params": {"x": 10, "y": 10, "width": 100}}]})");
    // The check box at 300 lies far below the 124 units visible under the tabs, which forces this
    // content to scroll.
    define(u"tall_tab", R"({"type": "Screen::SubScreen", "modules": [
        {"type": "Gui::EditBox::Feature", "name": "jobname", "params": {"x": 10, "y": 20, "width": 100}},
        {"type": "Gui::CheckBox::Feature", "name": "enablecollate", "params": {"x": 10, "y": 300, "width": 100}}]})");
  }
  // The cast is unchecked, so the first child screen must be a SubScreen; without a child the
  // result is null, which the tests assert against.
  std::shared_ptr<SubScreen> sub() { return std::static_pointer_cast<SubScreen>(screen_->childScreen()); }
  HWND tabs() { return find(window_, u"SysTabControl32"); }
};

TEST_F(SubScreens, ATabMenuHandsItsSubScreenTheAreaBelowTheTabRow) {
  open(kTabMenu);
  ASSERT_TRUE(sub());
  // From the menu's 10, 20, 200 by 150 the tabs leave 1 unit at the left and 22 at the top, and
  // take 6 from the width and 26 from the height: 11, 42, 194 by 124.
  EXPECT_EQ(11, sub()->layoutRect().x);
  EXPECT_EQ(42, sub()->layoutRect().y);
  EXPECT_EQ(194, sub()->layoutRect().width);
  EXPECT_EQ(124, sub()->layoutRect().height);
  EXPECT_EQ(0u, sub()->flags()) << "no frame, title bar or restore button under tabs";
  EXPECT_EQ((std::vector<std::u16string>{u"short_tab", u"tall_tab"}), tesnav::ui::items(tabs()));
  EXPECT_EQ(u"short_tab", sub()->getName()) << "without an initial menu the first entry";
  EXPECT_TRUE(find(sub()->innerWindow(), u"Button")) << "the content's check box lies in the inner window";
  // The scroll bar exists even for a short content and is merely hidden.
  EXPECT_FALSE(IsWindowVisible(sub()->scrollBar()->getHwnd())) << "a short content needs no scroll bar";
}

TEST_F(SubScreens, AnIconMenuPlacesItsSubScreenByItsAreaWithTitleBarAndRestoreButton) {
  // The expected area before its insets, and the flags: 7 stands for frame, title bar and restore
  // button together, and turning restoredefaults off leaves 3.
  struct Case {
    const char* area;
    int32_t x, y, width;
    uint32_t flags;
  } cases[] = {
      {"", 10, 20, 200, 7},                                        // the icons' own rectangle
      {R"(, "subscreen_area": {})", 0, 0, 0, 7},                   // no members: all zero
      {R"(, "subscreen_area": {"height": 100})", 10, 70, 200, 7},  // directly below the icons
      {R"(, "restoredefaults": false, "subscreen_area": {"x": 30, "y": 90, "width": 150, "height": 80})", 30, 90, 150,
       3},
  };
  for (const Case& c : cases) {
    // The text stops inside the params object, so each area begins with a comma and the braces
    // added after it close params and module.
    open(std::string(R"({"type": "Gui::MenuList::Icon", "name": "icons", "params": {"x": 10, "y": 20, "width": 200,
        "height": 50, "subscreen_names": ["short_tab", "tall_tab"])") +
         c.area + "}}");
    ASSERT_TRUE(sub());
    EXPECT_EQ(c.flags, sub()->flags()) << c.area;
    // The insets are the same whatever the area. With only a height given, x and width come from
    // the icons and y is 20 + 50 = 70, which puts the content at 11, 100 with a width of 198. The
    // empty area even yields a width of -2, as nothing is held at zero.
    EXPECT_EQ(c.x + 1, sub()->layoutRect().x) << c.area;
    EXPECT_EQ(c.y + 30, sub()->layoutRect().y) << c.area << ": below the title bar";
    EXPECT_EQ(c.width - 2, sub()->layoutRect().width) << c.area;
    EXPECT_EQ(c.flags & SubScreen::RestoreButton ? 1u : 0u, sub()->restoreButton() ? 1u : 0u) << c.area;
    EXPECT_EQ((std::vector<std::u16string>{u"short_tab", u"tall_tab"}),
              tesnav::ui::items(find(window_, u"SysListView32")));
    // Every case opens a screen of its own, so the old window goes first and its handle is cleared
    // before the next open().
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

TEST_F(SubScreens, SwitchingTabsRebuildsTheContentAndATallOneScrolls) {
  open(kTabMenu);
  // The sub-screen object stays and changes its content, so sub() is valid before and after the
  // switch.
  tesnav::ui::selectItem(tabs(), 1);
  ASSERT_EQ(u"tall_tab", sub()->getName());
  EXPECT_TRUE(find(sub()->innerWindow(), u"Edit"));
  HWND bar = sub()->scrollBar()->getHwnd();
  EXPECT_TRUE(IsWindowVisible(bar));
  const RECT outer = tesnav::ui::windowRect(sub()->outerWindow());
  EXPECT_EQ(194 - 20, outer.right - outer.left) << "the scroll bar takes its width from the visible area";
  EXPECT_GT(sub()->contentHeight(), sub()->pixelRect().height);
  // The pointer is put over the middle of the visible area before the wheel is turned there.
  tesnav::ui::setCursorPos((outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2);
  // Three notches of 120 in one message still move the content by a single step of 25. The offset
  // is negative because the content moves up.
  tesnav::ui::wheel(sub()->innerWindow(), -360);
  EXPECT_EQ(-25, sub()->scrollOffset()) << "one step per wheel message, whatever its delta";
  tesnav::ui::wheel(sub()->innerWindow(), 120);
  EXPECT_EQ(0, sub()->scrollOffset());
  tesnav::ui::scroll(bar, SB_CTL, SB_BOTTOM);
  // The furthest offset is the part of the content that does not fit, plus 1.
  EXPECT_EQ(-(sub()->contentHeight() - sub()->pixelRect().height + 1), sub()->scrollOffset());
}

TEST_F(SubScreens, TabbingToAHiddenControlScrollsItIntoView) {
  open(kTabMenu);
  tesnav::ui::selectItem(tabs(), 1);
  HWND below = find(sub()->innerWindow(), u"Button", u"enablecollate");
  ASSERT_TRUE(below);
  // ensureFocusVisible() goes by the control holding the focus, so the focus is set, and checked,
  // before the call.
  SetFocus(below);
  ASSERT_EQ(below, GetFocus());
  ASSERT_EQ(sub()->innerWindow(), GetParent(below));
  sub()->ensureFocusVisible();
  // Both rectangles are in screen coordinates, and the outer window is the visible part, so the
  // check box must lie wholly between its top and bottom.
  const RECT control = tesnav::ui::windowRect(below), area = tesnav::ui::windowRect(sub()->outerWindow());
  EXPECT_LT(sub()->scrollOffset(), 0);
  EXPECT_GE(control.top, area.top);
  EXPECT_LE(control.bottom, area.bottom);
}

TEST_F(SubScreens, AnInvalidEntryKeepsTheOldTab) {
  tesnav::msgbox::reset();
  // The warning waits for an answer, so the reply is queued before the entry is made.
  tesnav::msgbox::scriptReplies({IDOK});
  open(kTabMenu);
  tesnav::ui::selectItem(tabs(), 1);
  HWND edit = find(sub()->innerWindow(), u"Edit");
  SetFocus(edit);
  // Selects the whole text, so that typing replaces report; added to it, ab would make a valid
  // entry of eight characters.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  tesnav::ui::type(u"ab");
  tesnav::ui::selectItem(tabs(), 0);
  EXPECT_EQ(u"tall_tab", sub()->getName());
  // The tab control is set back as well, so the marked tab and the shown content still agree.
  EXPECT_EQ(1, tesnav::ui::selection(tabs()));
  EXPECT_EQ(1u, tesnav::msgbox::records().size()) << "the input checker's warning";
  // The same handle is used again, which works only because the refused switch did not rebuild the
  // content.
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  tesnav::ui::type(u"abcd");
  tesnav::ui::selectItem(tabs(), 0);
  EXPECT_EQ(u"short_tab", sub()->getName());
}

TEST_F(SubScreens, AFrameEmbedsItsContentNamedLikeTheItemUnlessTold) {
  open(R"({"type": "Gui::Frame", "name": "short_tab", "params": {"x": 10, "y": 20, "width": 200, "height": 100}},
          {"type": "Gui::Frame", "name": "second", "params": {"x": 10, "y": 150, "width": 200, "height": 100,
           "subscreen_name": "tall_tab", "frame_edge": false}})");
  ASSERT_EQ(2u, screen_->childScreens().size());
  auto first = std::static_pointer_cast<SubScreen>(screen_->childScreens()[0]);
  auto second = std::static_pointer_cast<SubScreen>(screen_->childScreens()[1]);
  // childScreen() is the first entry of childScreens(), so code that uses it alone sees just one
  // of the two.
  EXPECT_EQ(first, screen_->childScreen()) << "help and defaults turn to the first";
  EXPECT_EQ(u"short_tab", first->getName());
  EXPECT_EQ(u"tall_tab", second->getName());
  // The content lies 1 unit inside the item at the left and right: 10 + 1, and 200 - 2.
  EXPECT_EQ(11, first->layoutRect().x);
  EXPECT_EQ(198, first->layoutRect().width);
  ASSERT_TRUE(first->frame());
  const RECT frame = tesnav::ui::windowRect(first->frame()->getHwnd());
  EXPECT_EQ(10, frame.left);
  // The frame starts 1 unit above the item and is 2 taller, so it runs from 19 to 121 around an
  // item from 20 to 120.
  EXPECT_EQ(19, frame.top);
  EXPECT_EQ(200, frame.right - frame.left);
  EXPECT_EQ(102, frame.bottom - frame.top);
  EXPECT_FALSE(second->frame());
}

TEST_F(SubScreens, EverySubScreenOfAScreenIsCheckedNotOnlyTheFirst) {
  open(R"({"type": "Gui::Frame", "name": "short_tab", "params": {"x": 10, "y": 20, "width": 200, "height": 100}},
          {"type": "Gui::Frame", "name": "second", "params": {"x": 10, "y": 150, "width": 200, "height": 100,
           "subscreen_name": "tall_tab"}})");
  // Both contents are valid at first, so the later refusal can only come from the typed text.
  EXPECT_TRUE(screen_->validate(false));
  // The wrong entry goes into the second sub-screen. The first holds nothing but a check box, so a
  // check that stopped there would still pass.
  auto second = std::static_pointer_cast<SubScreen>(screen_->childScreens()[1]);
  HWND edit = find(second->innerWindow(), u"Edit");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  tesnav::ui::type(u"ab");
  EXPECT_FALSE(screen_->validate(false));
}

TEST_F(SubScreens, DestroyingASubScreensWindowsLeavesTheHoldingScreenAlone) {
  open(kTabMenu);
  ASSERT_TRUE(screen_->root());
  DestroyWindow(sub()->outerWindow());
  // The sub-screen's windows send destroy messages of their own, and these must not count as the
  // end of the holding screen.
  EXPECT_EQ(0, screen_->destroyed);
  EXPECT_TRUE(screen_->root()) << "the holding screen was not torn down";
}

TEST_F(SubScreens, SelectingTheShownContentDoesNotRebuild) {
  open(kTabMenu);
  HWND box = find(sub()->innerWindow(), u"Button");
  sub()->selectContent(u"short_tab");
  // The same handle, still a live window, shows that the check box was kept and not made anew.
  EXPECT_EQ(box, find(sub()->innerWindow(), u"Button"));
  EXPECT_TRUE(IsWindow(box));
}

TEST_F(SubScreens, WithoutAColourSchemeTheTitleBarHasTheBuiltInColours) {
  open(R"({"type": "Gui::StaticText", "name": "note"})");
  // Made directly, with the title bar as its only flag, so neither a frame nor a restore button
  // plays a part.
  auto titled = std::make_shared<SubScreen>(context_, 10, 40, 200, 100, screen_, nullptr, SubScreen::TitleBar, false);
  // The colours can be loaded before the windows exist.
  titled->loadTitleBarColours();
  ASSERT_EQ(2u, titled->barColours().size());
  EXPECT_EQ(3u, titled->barColours()[0].size());
  EXPECT_EQ((SubScreen::Colour{224, 232, 248}), titled->barColours()[0][0]);
  EXPECT_EQ((SubScreen::Colour{47, 54, 153}), titled->titleColour());
  titled->createWindows();
  // The area given starts at 40, so the content begins at 70.
  EXPECT_EQ(70, titled->layoutRect().y) << "the title bar takes 30 units from the top";
}

TEST_F(SubScreens, TheOptionsAreWrittenAsCheckBoxesAndComboBoxesInTwoColumns) {
  // The items cover the choices the writer makes: two options, a hidden item, a single option,
  // three options, and a name that needs escaping.
  struct Option {
    const char16_t* name;
    std::vector<std::u16string> options;
    uint32_t hidden;
  } items[] = {
      {u"relayunit", {u"off", u"on"}, 0},         {u"hiddenunit", {u"off", u"on"}, 1}, {u"finisherunit", {u"on"}, 0},
      {u"trayunit", {u"off", u"on", u"auto"}, 0}, {u"punch\"unit", {u"off"}, 0},
  };
  for (const Option& o : items) {
    caps_.items[o.name] = {u"pickone", u"off", u"off"};
    caps_.items[o.name].options = o.options;
    caps_.items[o.name].hidden = o.hidden;
    caps_.optionNames.push_back(o.name);
  }
  open(R"({"type": "Gui::StaticText", "name": "note"})");
  auto options = std::make_shared<OptionsSubScreen>(context_, 10, 20, 202, 100, screen_,
                                                    std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF), u"");
  options->build(window_);
  // Items with one or two options become check boxes, and the one with three becomes a combo box.
  // Check boxes come first, so trayunit is last although it was added before the quoted name. The
  // columns start at 25 and 109; the third check box wraps to 60, and the combo box opens a row of
  // its own at 101.
  EXPECT_EQ(
      "{\"type\":\"Screen::SubScreen\",\"modules\":[{\"type\":\"Gui::GroupBox\",\"name\":\"options\","
      "\"params\":{\"x\":4,\"y\":4,\"width\":172,\"height\":129},\"modules\":["
      "{\"type\":\"Gui::CheckBox::Feature\",\"name\":\"relayunit\",\"params\":{\"x\":25,\"y\":32,\"width\":63,"
      "\"height\":0}},"
      "{\"type\":\"Gui::CheckBox::Feature\",\"name\":\"finisherunit\",\"params\":{\"x\":109,\"y\":32,\"width\":63,"
      "\"height\":0}},"
      "{\"type\":\"Gui::CheckBox::Feature\",\"name\":\"punch\\\"unit\",\"params\":{\"x\":25,\"y\":60,\"width\":63,"
      "\"height\":0}},"
      "{\"type\":\"Gui::ComboBox::Feature\",\"name\":\"trayunit\",\"params\":{\"x\":25,\"y\":101,\"width\":63,"
      "\"height\":0}}]}]}",
      options->writeDefinition())
      << "the hidden item is left out; a quote in a name stays inside its string";
  // Without options the group box is still written, with a height of 32 and with no modules
  // member, not an empty one.
  caps_.optionNames.clear();
  EXPECT_EQ(
      "{\"type\":\"Screen::SubScreen\",\"modules\":[{\"type\":\"Gui::GroupBox\",\"name\":\"options\","
      "\"params\":{\"x\":4,\"y\":4,\"width\":172,\"height\":32}}]}",
      options->writeDefinition());
  // Built outside a screen, so nothing else takes its content down.
  options->teardown();
}

TEST_F(SubScreens, TheTitleBarTakesTheSchemeTheDefaultsName) {
  FolderStorageFileAccess files;
  std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Tesnav Driver", u"printer1", &files));
  // The scheme's name is looked up in the defaults document, so the storage must be told which
  // document that is before the colours are loaded.
  storage->setDefaultsDocument(u"gui/main", u"test_defaults");
  (*storage->getOrInsertDocument(u"gui/main", u"test_defaults"))["subscreen_titlebar_color"] = "calm";
  Json::Value& colours = *storage->getOrInsertDocument(u"gui/config", u"titlebarcolor");
  Json::Value bright(Json::arrayValue), flat(Json::arrayValue);
  // The 300 is out of range on purpose, to show the limit at 255.
  for (int v : {300, 10, 20}) bright.append(v);
  // A bar is a list of colours and a scheme holds a list of bars, so a single colour needs two
  // lists around it.
  flat.append(bright);
  colours["calm"]["title"] = bright;
  colours["calm"]["bar"].append(flat);
  // Has a title colour but no bars, for the fallback at the end.
  colours["bare"]["title"] = bright;
  // Put into the context before the sub-screen is made from it.
  context_.localStorage = storage;
  open(R"({"type": "Gui::StaticText", "name": "note"})");
  auto titled = std::make_shared<SubScreen>(context_, 10, 40, 200, 100, screen_, nullptr, SubScreen::TitleBar, false);
  titled->loadTitleBarColours();
  ASSERT_EQ(1u, titled->barColours().size());
  // The one colour is doubled, so the band has a start and an end that are the same.
  EXPECT_EQ((SubScreen::Bar{{255, 10, 20}, {255, 10, 20}}), titled->barColours()[0])
      << "one colour is a flat band; above 255 counts as 255";
  EXPECT_EQ((SubScreen::Colour{255, 10, 20}), titled->titleColour());
  (*storage->getOrInsertDocument(u"gui/main", u"test_defaults"))["subscreen_titlebar_color"] = "bare";
  // Loading again replaces the earlier colours and does not add to them.
  titled->loadTitleBarColours();
  EXPECT_EQ(2u, titled->barColours().size()) << "a scheme without bars takes the built-in one";
  // The fallback takes the scheme as a whole: the 255, 10, 20 that bare does name is not mixed
  // with the built-in bars.
  EXPECT_EQ((SubScreen::Colour{47, 54, 153}), titled->titleColour()) << "with its title colour";
}

TEST_F(SubScreens, TheDriverArchiveNamesItsStandardSchemeAndHoldsAnother) {
  StorageZipAccess archive;
  // The archive's path is set before the storage is created on it.
  archive.setArchivePath(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnav.cfz"));
  std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Tesnav Driver", u"printer1", &archive));
  storage->setDefaultsDocument(u"gui/main", u"documentproperties_defaults");
  context_.localStorage = storage;
  open(R"({"type": "Gui::StaticText", "name": "note"})");
  auto titled = std::make_shared<SubScreen>(context_, 10, 40, 200, 100, screen_, nullptr, SubScreen::TitleBar, false);
  titled->loadTitleBarColours();
  ASSERT_EQ(2u, titled->barColours().size());
  // The bar is what shows that the archive's scheme was read, because its title colour, 47, 54,
  // 153, is the same as the built-in one.
  EXPECT_EQ((SubScreen::Bar{{176, 200, 224}, {184, 208, 232}, {208, 232, 240}}), titled->barColours()[1]);
  EXPECT_EQ((SubScreen::Colour{47, 54, 153}), titled->titleColour());
  (*storage->getOrInsertDocument(u"gui/main", u"documentproperties_defaults"))["subscreen_titlebar_color"] = "slate";
  // The name was changed only in the loaded defaults document; the colours of slate come from the
  // archive. Its bars have two colours where the standard one has three, so a bar's length is not
  // fixed.
  titled->loadTitleBarColours();
  ASSERT_EQ(2u, titled->barColours().size());
  EXPECT_EQ((SubScreen::Bar{{112, 120, 136}, {88, 96, 112}}), titled->barColours()[0]);
  EXPECT_EQ((SubScreen::Colour{255, 255, 255}), titled->titleColour());
}

}  // namespace
