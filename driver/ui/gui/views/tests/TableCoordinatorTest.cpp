// A table feature on a headless screen: rows entered through the column
// features, ranges split and sorted, refusals warned about and undone, rows
// found through their list position whatever the list shows, and the
// factory's column layout.
#include <gtest/gtest.h>

#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "ListViewComponent.h"
#include "MetaDataAdapter.h"
#include "PushButtonComponent.h"
#include "RowFilter.h"
#include "TableAgentFactory.h"
#include "TableCoordinator.h"
#include "commctrl.h"
#include "tesnav/MessageBoxLog.h"
#include "windows.h"

namespace {

// Runs the table coordinator with real list and button windows over a fake database. Tests call
// table() first, since it creates the list, the group and the buttons that the other helpers use,
// then enter values, select rows and compare the stored text.
class TableScreen : public ::testing::Test {
 protected:
  // The window procedure is a static function with no fixture to ask, so the component that gets
  // the messages is kept in this static.
  static ScreenComponent*& root() {
    static ScreenComponent* component = nullptr;
    return component;
  }
  static LRESULT CALLBACK screenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // No component is set while the screen window is being created, so those first messages go to
    // the default procedure.
    if (root() && root()->onCommand(window, message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  void SetUp() override {
    InitCommonControls();
    WNDCLASSW screenClass{};
    screenClass.lpfnWndProc = screenProc;
    screenClass.lpszClassName = u"TableScreen";
    RegisterClassW(&screenClass);
    screen_ = CreateWindowExW(0, u"TableScreen", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    // The last argument, 4, is the row limit that the add test runs into.
    caps_.items[u"pages"] = FakeItem(u"table", u"", u"", 0, 0, 4);
    // The column names are written in the form of a row: a colon between the cells and a semicolon
    // at the end, as in "2:tray1;".
    caps_.items[u"pages"].columns = u"page:tray;";
    caps_.items[u"page"] = FakeItem(u"string", u"", u"");
    caps_.items[u"tray"] = FakeItem(u"pickone", u"tray1", u"tray1");
    caps_.items[u"tray"].options = {u"tray1", u"tray2"};
    access_ = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta_));
    model_ = DataModel::create(&meta_, nullptr, access_);
    tesnav::msgbox::reset();
  }
  void TearDown() override {
    // Cleared before DestroyWindow, whose messages still pass through screenProc and must not
    // reach the group any more.
    root() = nullptr;
    tesnav::msgbox::reset();
    DestroyWindow(screen_);
  }

  // The table on the screen, with the value given and the buttons named.
  std::shared_ptr<TableCoordinator> table(const std::u16string& value, int32_t sortMode = TableCoordinator::SortAsRange,
                                          std::shared_ptr<RowFilter> filter = nullptr,
                                          std::vector<std::u16string> buttons = {u"add", u"modify", u"delete",
                                                                                 u"deleteall"}) {
    // The value is set in the database directly, not through the model, so that the coordinator
    // reads it as its starting state and no refusal can hold it back.
    caps_.items[u"pages"].current = value;
    auto coordinator = TableCoordinator::create(u"pages", model_, screen_, nullptr, sortMode, std::move(filter));
    // Makes the page column a key of ranges: "7, 4-5" can be split into rows, and 1-3 clashes with
    // 2.
    coordinator->addValueRangeColumn(u"page");
    group_ = GuiContainer::create(u"pages", screen_);
    list_ = ListViewComponent::create(u"pages", {0, 0, 200, 80, 0}, screen_, coordinator, pool_, nullptr, nullptr,
                                      ListViewComponent::Details, {{u"page", 100}, {u"tray", 100}});
    group_->addChild(list_);
    coordinator->setListView(list_);
    coordinator->setWholeGui(group_);
    for (const std::u16string& name : buttons) {
      // The buttons get no owner, because the tests call the coordinator's operations themselves;
      // binding lets the coordinator enable and disable them.
      buttons_[name] = PushButtonComponent::create(name, {0, 90, 40, 14, 0}, screen_, {}, pool_, nullptr);
      group_->addChild(buttons_[name]);
      coordinator->bindButton(name, buttons_[name]);
    }
    // From here on, notifications sent to the screen window reach the list and the buttons through
    // the group. The pointer doesn't own the group; group_ does.
    root() = group_.get();
    group_->updateText();  // as the screen shows its items
    coordinator->update();
    coordinator->onValueChanged();
    settle();
    return coordinator;
  }
  // Goes through the model, unlike table(), so the coordinator hears of the change and updates its
  // buttons.
  void enter(const std::u16string& page, const std::u16string& tray) {
    model_->setValue(u"page", page, true);
    model_->setValue(u"tray", tray, true);
  }
  // A message other than a notification: the list makes its pending selection.
  void settle() {
    LRESULT result = 0;
    list_->onCommand(screen_, WM_TIMER, 0, 0, result);
  }
  // The key is the row's position from 0 as text, so "1" is the second row whatever its page says.
  // The selection is only pending until settle() runs.
  void select(const std::u16string& itemKey) {
    list_->selectRow(itemKey);
    settle();
  }
  // Reads the database and not the coordinator's table, so a change that was never written back
  // shows up here.
  std::u16string stored() { return caps_.items[u"pages"].current; }
  // The texts of the boxes since the last reset or clearRecords(), in the order they appeared.
  std::vector<std::u16string> texts() {
    std::vector<std::u16string> out;
    for (const auto& box : tesnav::msgbox::records()) out.push_back(box.text);
    return out;
  }

  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  HWND screen_ = nullptr;
  std::shared_ptr<ControlIdPool> pool_ = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access_;
  std::shared_ptr<DataModel> model_;
  std::shared_ptr<GuiContainer> group_;
  std::shared_ptr<ListViewComponent> list_;
  std::map<std::u16string, std::shared_ptr<PushButtonComponent>> buttons_;
};

TEST_F(TableScreen, EnteredRangesBecomeSortedRows) {
  auto coordinator = table(u"2:tray1;");
  enter(u"1-3", u"tray2");
  EXPECT_TRUE(buttons_[u"add"]->isDisabled());  // 1-3 clashes with 2
  // The entry is split at the comma and sorted: 4-5 and 7 become two rows with the same tray, and
  // neither touches row 2.
  enter(u"7, 4-5", u"tray2");
  EXPECT_TRUE(buttons_[u"add"]->isEnabled());
  EXPECT_TRUE(buttons_[u"modify"]->isDisabled());  // no row is exactly 4-5, 7
  EXPECT_TRUE(coordinator->add());
  EXPECT_EQ(stored(), u"2:tray1;4-5:tray2;7:tray2;");
  EXPECT_EQ(list_->getRowCount(), 3);
  EXPECT_EQ(list_->getRowCells(u"1"), (std::vector<std::u16string>{u"4-5", u"tray2"}));
  settle();
  // After an add the first of the new rows is selected: 4-5, at position 1.
  EXPECT_EQ(list_->getSelectedKey(), u"1");

  // The fourth row reaches the limit; a fifth is refused with a warning.
  enter(u"9", u"tray1");
  EXPECT_TRUE(coordinator->add());
  enter(u"10", u"tray1");
  // The reply is queued before the call, since the warning opens inside add(). Page 10 clashes
  // with nothing, so only the limit of four rows refuses it.
  tesnav::msgbox::scriptReplies({IDOK});
  EXPECT_FALSE(coordinator->add());
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"warning_pages_add"}));
  EXPECT_EQ(stored(), u"2:tray1;4-5:tray2;7:tray2;9:tray1;");
  EXPECT_EQ(list_->getRowCount(), 4);
}

TEST_F(TableScreen, ModifyChangesTheRowOfTheEnteredKeyElseTheSelectedOne) {
  auto coordinator = table(u"1:tray1;5:tray1;");
  select(u"1");
  enter(u"1", u"tray2");
  EXPECT_TRUE(coordinator->modify());  // the row of key 1, though 5 is selected
  EXPECT_EQ(stored(), u"1:tray2;5:tray1;");
  // Position 1 is the row of page 5, which the next modify turns into 6.
  select(u"1");
  enter(u"6", u"tray2");
  EXPECT_TRUE(coordinator->modify());  // no row 6: the selected row takes it
  EXPECT_EQ(stored(), u"1:tray2;6:tray2;");
  select(u"1");
  enter(u"1-2", u"tray2");
  tesnav::msgbox::scriptReplies({IDOK});
  // No row has the key 1-2, so the selected row 6 would have to take it, and the overlap with row
  // 1 forbids that.
  EXPECT_FALSE(coordinator->modify());  // 1-2 clashes with row 1
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"warning_pages_modify"}));
  EXPECT_EQ(stored(), u"1:tray2;6:tray2;");
}

TEST_F(TableScreen, DeleteAsksAndSelectsTheFollowingRow) {
  auto coordinator = table(u"1:tray1;2:tray1;3:tray2;");
  select(u"1");
  tesnav::msgbox::scriptReplies({IDNO});
  // The answer No ends the operation as a failure, but without a warning, and the rows stay.
  EXPECT_FALSE(coordinator->deleteRow());
  EXPECT_EQ(stored(), u"1:tray1;2:tray1;3:tray2;");
  tesnav::msgbox::scriptReplies({IDYES});
  EXPECT_TRUE(coordinator->deleteRow());
  EXPECT_EQ(stored(), u"1:tray1;3:tray2;");
  settle();
  EXPECT_EQ(list_->getSelectedKey(), u"1");  // row 3 now stands at position 1
  tesnav::msgbox::scriptReplies({IDYES});
  EXPECT_TRUE(coordinator->deleteRow());
  settle();
  // Rows 1 and 3 were left and position 1 was deleted; nothing follows it, so the selection falls
  // back to position 0.
  EXPECT_EQ(list_->getSelectedKey(), u"0");  // the last row went: the one before it
  tesnav::msgbox::scriptReplies({IDYES});
  EXPECT_TRUE(coordinator->deleteAll());
  EXPECT_EQ(stored(), u"");
  EXPECT_EQ(list_->getRowCount(), 0);
  EXPECT_TRUE(buttons_[u"delete"]->isDisabled());
  // Three delete questions, the first of them answered No, then the one for all rows; no warning
  // is among them.
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"ask_pages_delete", u"ask_pages_delete", u"ask_pages_delete",
                                                  u"ask_pages_deleteall"}));
}

TEST_F(TableScreen, RefusalsWarnAndReadTheValueBack) {
  struct Case {
    const char* operation;
    // A member pointer, so that add, modify and both deletes run through the same checks.
    bool (TableCoordinator::*run)();
    // The table starts with two rows: a minimum of 2 forbids deleting one, and a minimum of 1
    // forbids deleting all.
    int32_t minimumRows;
    bool modelRefuses;
    // The boxes expected in order; their number also chooses the replies to queue.
    std::vector<std::u16string> boxes;
  };
  const Case cases[] = {
      {"delete at the minimum", &TableCoordinator::deleteRow, 2, false, {u"ask_pages_delete", u"warning_pages_delete"}},
      {"delete all with a minimum",
       &TableCoordinator::deleteAll,
       1,
       false,
       {u"ask_pages_deleteall", u"warning_pages_deleteall"}},
      {"delete refused by the model",
       &TableCoordinator::deleteRow,
       0,
       true,
       {u"ask_pages_delete", u"warning_pages_delete"}},
      {"delete all refused by the model",
       &TableCoordinator::deleteAll,
       0,
       true,
       {u"ask_pages_deleteall", u"warning_pages_deleteall"}},
      {"modify refused by the model", &TableCoordinator::modify, 0, true, {u"warning_pages_modify"}},
      {"add refused by the model", &TableCoordinator::add, 0, true, {u"warning_pages_add"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    caps_.items[u"pages"].minLength = c.minimumRows;
    caps_.items[u"pages"].refuseValues = false;
    auto coordinator = table(u"1:tray1;5:tray2;");
    // Only now does the table feature refuse values, after the start has been loaded. The page and
    // tray features still accept theirs, so enter() works in every case.
    caps_.items[u"pages"].refuseValues = c.modelRefuses;
    select(u"1");
    // Comes after the selection, which copies its row into the column features and would overwrite
    // the 8.
    enter(u"8", u"tray2");
    // Drops the boxes of the earlier cases, as all cases share one log.
    tesnav::msgbox::clearRecords();
    // Yes to a question, OK to the warning.
    tesnav::msgbox::scriptReplies(c.boxes.size() == 2 ? std::vector<int>{IDYES, IDOK} : std::vector<int>{IDOK});
    EXPECT_FALSE((coordinator.get()->*c.run)());
    EXPECT_EQ(texts(), c.boxes);
    // The coordinator's own table has to match the stored value again; a deleted row or the
    // entered 8 must not linger there or in the list.
    EXPECT_EQ(coordinator->table()->toText(), u"1:tray1;5:tray2;");
    EXPECT_EQ(list_->getRowCount(), 2);
    EXPECT_EQ(list_->getRowCells(u"1"), (std::vector<std::u16string>{u"5", u"tray2"}));
  }
}

TEST_F(TableScreen, RowsAreFoundByPositionWhateverTheListShows) {
  // The list shows the tray only: no shown text is a key.
  auto coordinator =
      table(u"1:tray1;4:tray2;", TableCoordinator::SortAsRange, std::make_shared<RowFilter>(u"[^:]*:([^;]*);"));
  EXPECT_EQ(list_->getRowCells(u"1"), (std::vector<std::u16string>{u"tray2"}));
  select(u"1");  // the selection copies the row into the column features
  // The page comes from the row at position 1 of the table, since the list has no text to take it
  // from.
  EXPECT_EQ(caps_.items[u"page"].current, u"4");
  EXPECT_EQ(caps_.items[u"tray"].current, u"tray2");
  tesnav::msgbox::scriptReplies({IDYES});
  EXPECT_TRUE(coordinator->deleteRow());
  EXPECT_EQ(stored(), u"1:tray1;");
}

TEST_F(TableScreen, TheDeleteKeyNeedsADeleteButton) {
  auto withoutDelete = table(u"1:tray1;", TableCoordinator::SortAsRange, nullptr, {u"add"});
  select(u"0");
  // The key goes straight to the list window. With only an add button bound, not even the question
  // appears, so no reply is queued.
  SendMessageW(list_->getHwnd(), WM_KEYUP, VK_DELETE, 0);
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(stored(), u"1:tray1;");

  auto withDelete = table(u"1:tray1;");
  select(u"0");
  tesnav::msgbox::scriptReplies({IDYES});
  // The same key now asks its question, and Yes removes the only row.
  SendMessageW(list_->getHwnd(), WM_KEYUP, VK_DELETE, 0);
  EXPECT_EQ(stored(), u"");
}

TEST_F(TableScreen, SortModes) {
  struct Case {
    int32_t mode;
    std::u16string sorted;
  };
  const Case cases[] = {
      {TableCoordinator::SortAsText, u"10:tray1;100:tray1;9:tray1;"},
      {TableCoordinator::SortAsValue, u"9:tray1;10:tray1;100:tray1;"},
      {TableCoordinator::NoSort, u"10:tray1;9:tray1;100:tray1;"},
  };
  for (const Case& c : cases) {
    auto coordinator = table(u"10:tray1;9:tray1;", c.mode);
    // Adding 100 sorts the whole table, including 10 and 9 which were loaded unsorted. As text
    // "10" and "100" come before "9"; as values 9 comes first; without sorting the new row goes to
    // the end.
    enter(u"100", u"tray1");
    EXPECT_TRUE(coordinator->add());
    EXPECT_EQ(stored(), c.sorted) << c.mode;
  }
}

TEST(RowFilter, ShowsTheGroupsThatTookPart) {
  struct Case {
    const char16_t* pattern;
    std::vector<std::u16string> shown;
  };
  const Case cases[] = {
      {u"", {u"1-3", u"tray1", u"oneside"}},
      {u"([^:]*):[^;]*;", {u"1-3"}},
      {u"([^:]*):(x)?[^:]*:([^;]*);", {u"1-3", u"oneside"}},
      {u"nothing", {u"1-3", u"tray1", u"oneside"}},
      {u"([", {u"1-3", u"tray1", u"oneside"}},  // no valid expression
  };
  for (const Case& c : cases) {
    RowFilter filter(c.pattern);
    // In the third pattern the optional (x) takes no part, so tray1 is left out and not shown as
    // an empty cell. A pattern that is empty, invalid or doesn't match leaves all cells.
    EXPECT_EQ(filter.apply({u"1-3", u"tray1", u"oneside"}), c.shown);
  }
}

TEST(TableAgentFactory, ColumnLayoutAndSortModes) {
  struct Case {
    std::vector<std::u16string> names;
    std::vector<int32_t> widths;
    int32_t itemWidth;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {{u"key", u"tray"}, {60}, 200, {60, 140}},
      {{u"a", u"b", u"c"}, {}, 100, {33, 33, 33}},
      {{u"a", u"b"}, {80, 80, 80}, 100, {80, 80}},
      {{u"a", u"b", u"c", u"d", u"e"}, {80, 80}, 100, {80, 80, -20, -20, -20}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> widths;
    // Columns without a width share what is left equally: 200 - 60 gives 140, and 100 / 3 gives 33
    // with the remainder dropped. Widths beyond the number of columns are ignored. In the last
    // case 100 - 160 = -60 is shared by three columns, -20 each.
    for (const ListColumn& column : TableAgentFactory::layoutColumns(c.names, c.widths, c.itemWidth))
      widths.push_back(column.width);
    EXPECT_EQ(widths, c.expected);
  }
  EXPECT_EQ(TableAgentFactory::sortModeOf(u"sort_as_range"), TableCoordinator::SortAsRange);
  // A name that isn't known, like an empty one, means no sorting and is not an error.
  EXPECT_EQ(TableAgentFactory::sortModeOf(u"Sort"), TableCoordinator::NoSort);
  EXPECT_EQ(TableAgentFactory::sortModeOf(u""), TableCoordinator::NoSort);
}

}  // namespace
