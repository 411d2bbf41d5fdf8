// Configuration lists built from a screen's definition: a tree and a list
// with their captions, a text without one, each showing its one item and
// following the model.
#include <gtest/gtest.h>

#include "DataModel.h"
#include "ScreenHostFixture.h"

namespace {

// Adds one pick-one item with two options to the hosted screen, so each list under test has a
// single item to show.
class ConfigListPage : public ScreenHostFixture {
 protected:
  // The base set-up runs first. The item has to be in the fake database before a test opens a
  // screen that names it.
  void SetUp() override {
    ScreenHostFixture::SetUp();
    caps_.items[u"duplex"] = FakeItem(u"pickone", u"off", u"off");
    caps_.items[u"duplex"].options = {u"off", u"opentoleft"};
  }
  // Asks the control itself for the text: the row travels in wParam, the column in iSubItem, and
  // the control writes at most 128 characters, terminator included, into the buffer. The buffer
  // starts zeroed, so an empty cell gives an empty string.
  std::u16string cell(HWND list, int item, int column) {
    char16_t buffer[128] = {};
    LVITEMW text{};
    text.iSubItem = column;
    text.pszText = buffer;
    text.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&text));
    return buffer;
  }
};

TEST_F(ConfigListPage, TreeListAndTextShowTheirItemAndFollowItsValue) {
  open(R"({"type": "Gui::ConfigList::Tree", "name": "tree",
           "params": {"x": 10, "y": 20, "width": 120, "height": 60, "item": "duplex"}},
          {"type": "Gui::ConfigList::ListView", "name": "list",
           "params": {"x": 140, "y": 20, "width": 120, "height": 60, "item": "duplex"}},
          {"type": "Gui::ConfigList::Text", "name": "text",
           "params": {"x": 10, "y": 100, "width": 120, "height": 40, "item": "duplex", "label": {"y": 90}}})");
  EXPECT_TRUE(find(window_, u"Static", u"tree"));
  EXPECT_TRUE(find(window_, u"Static", u"list"));
  EXPECT_FALSE(find(window_, u"Static", u"text")) << "a text has no caption, whatever its label says";
  HWND tree = find(window_, u"SysTreeView32");
  HWND list = find(window_, u"SysListView32");
  HWND text = find(window_, u"Edit");
  ASSERT_TRUE(tree && list && text);
  screen_->dataModel()->notifyUpdate();
  // Each tree level is indented by two spaces: the component's name at the root, the item below
  // it, its value below that.
  EXPECT_EQ((std::vector<std::u16string>{u"tree: ", u"  duplex: ", u"    off"}), tesnav::ui::items(tree));
  ASSERT_EQ(1, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(u"duplex", cell(list, 0, 0));
  EXPECT_EQ(u"off", cell(list, 0, 1));
  // An edit control breaks lines at "\r\n", so the name and the value stand on separate lines.
  EXPECT_EQ(u"duplex: \r\noff", tesnav::ui::text(text)) << "one item: no indent";

  // No notifyUpdate follows: the set alone has to bring the new value to all three controls.
  ASSERT_TRUE(screen_->dataModel()->setValue(u"duplex", u"opentoleft", true));
  EXPECT_EQ(u"    opentoleft", tesnav::ui::items(tree).back());
  EXPECT_EQ(u"opentoleft", cell(list, 0, 1));
  EXPECT_EQ(u"duplex: \r\nopentoleft", tesnav::ui::text(text));
}

}  // namespace
