// The list view on a headless screen: rows by key, one-line cells in the
// columns there are, a selection made at the next message, view switches,
// the icon grid and the name check.
#include <gtest/gtest.h>

#include "Command.h"
#include "ControlFixture.h"
#include "Coordinator.h"
#include "ListViewComponent.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// Fills list views with keyed rows and compares the rows the component keeps with the cells its
// window shows. The list helper creates a view, makes it the component the screen forwards to and
// shows it, and the owner counts the notifications it receives. A row selected by key is applied
// only when a later message passes through the view, so the tests send one with nextMessage. A
// selection simulated in the window takes effect at once.
class CountingOwner : public Coordinator {
 public:
  CountingOwner() : Coordinator(u"owner", nullptr, nullptr) {}
  void update() override {}
  void onNotify(int32_t, void*) override { ++notified; }
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"CountingOwner"; }
  int notified = 0;
};

class ListViews : public ControlFixture {
 protected:
  void SetUp() override {
    // The list view's window class has to be registered before a test creates the control.
    InitCommonControls();
    ControlFixture::SetUp();
  }
  std::shared_ptr<ListViewComponent> list(int32_t mode,
                                          std::vector<ListColumn> columns = {{u"name", 60}, {u"comment", 90}}) {
    auto view = ListViewComponent::create(u"shortcuts", {10, 10, 200, 60, 0}, screen_, owner_, pool_, nullptr, nullptr,
                                          mode, std::move(columns));
    // Set again for each view, since tests that loop over cases release the previous view before
    // making the next one.
    root() = view.get();
    view->updateText();
    return view;
  }
  std::u16string cell(const std::shared_ptr<ListViewComponent>& view, int item, int column) {
    // The buffer starts as zeros, so a cell the window has no text for reads as an empty string.
    char16_t buffer[128] = {};
    LVITEMW text{};
    text.iSubItem = column;
    text.pszText = buffer;
    text.cchTextMax = 128;
    SendMessageW(view->getHwnd(), LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&text));
    return buffer;
  }
  // A message other than a notification, as the screen passes every message on.
  void nextMessage(const std::shared_ptr<ListViewComponent>& view) {
    LRESULT result = 0;
    // Goes straight to the view instead of through the window. The message itself means nothing to
    // the test: its passing is what applies a waiting selection.
    view->onCommand(screen_, WM_TIMER, 0, 0, result);
  }

  std::shared_ptr<CountingOwner> owner_ = std::make_shared<CountingOwner>();
};

TEST_F(ListViews, RowsFillTheColumnsThereAreOnOneLine) {
  auto view = list(ListViewComponent::Details);
  view->addRow(u"a", {u"First", u"two\r\nwords", u"dropped"});
  view->addRow(u"b", {u"Second"});
  EXPECT_EQ(2, view->getRowCount());
  // The line break is removed without a space in its place. This affects only the window:
  // getRowCells still returns the text as given, along with the third cell that has no column.
  EXPECT_EQ(u"twowords", cell(view, 0, 1));
  EXPECT_EQ(u"", cell(view, 1, 1));
  EXPECT_EQ((std::vector<std::u16string>{u"First", u"two\r\nwords", u"dropped"}), view->getRowCells(u"a"));
  view->updateRow(u"b", {u"Second", u"note"});
  EXPECT_EQ(u"note", cell(view, 1, 1));

  view->deleteRow(u"a");
  EXPECT_EQ(1, view->getRowCount());
  // With a gone, b moves up to index 0, so the new row has to appear at index 1 with its own
  // cells.
  view->addRow(u"c", {u"Third", u"more"});
  EXPECT_EQ(u"more", cell(view, 1, 1));
  view->deleteLastRow();
  view->deleteLastRow();
  view->deleteLastRow();  // nothing left: nothing happens
  EXPECT_EQ(0, view->getRowCount());
  EXPECT_TRUE(tesnav::ui::items(view->getHwnd()).empty());
}

TEST_F(ListViews, WithoutColumnsOneHeaderlessColumnSpansTheList) {
  auto view = list(ListViewComponent::Details, {});
  view->addRow(u"a", {u"Only", u"ignored"});
  EXPECT_EQ((std::vector<std::u16string>{u"Only"}), tesnav::ui::items(view->getHwnd()));
}

TEST_F(ListViews, TheSelectionWaitsForTheNextMessageAndReachesTheOwner) {
  auto view = list(ListViewComponent::Details);
  for (const char16_t* key : {u"a", u"b", u"c"}) view->addRow(key, {key});
  EXPECT_EQ(u"", view->getSelectedKey());
  view->selectRow(u"c");
  EXPECT_EQ(u"", view->getSelectedKey());
  nextMessage(view);
  EXPECT_EQ(u"c", view->getSelectedKey());
  // A key without a row selects the first row, so the selection moves from c to a.
  view->selectRow(u"nowhere");
  nextMessage(view);
  EXPECT_EQ(u"a", view->getSelectedKey());

  // The selections above may have notified the owner already, so only the increase from here is
  // checked.
  const int before = owner_->notified;
  tesnav::ui::selectItem(view->getHwnd(), 1);
  EXPECT_EQ(u"b", view->getSelectedKey());
  EXPECT_EQ(before + 1, owner_->notified);
  // In a disabled view a selection made in the window is no longer reported to the owner.
  view->setDisabled();
  tesnav::ui::selectItem(view->getHwnd(), 2);
  EXPECT_EQ(before + 1, owner_->notified);
}

TEST_F(ListViews, FixedViewsStayAndOthersSwitchOnce) {
  struct Case {
    int32_t created;
    int32_t asked;
    int32_t after;
  };
  // 17 and 18 are the modes 1 and 2 with 16 added. A view created that way keeps its mode whatever
  // is asked, while plain mode 1 changes to 2.
  const Case cases[] = {{17, 2, 17}, {1, 2, 2}, {2, 2, 2}, {18, 1, 18}};
  for (const Case& c : cases) {
    auto view = list(c.created);
    view->setViewMode(c.asked);
    EXPECT_EQ(c.after, view->viewMode()) << c.created << " " << c.asked;
    const LONG_PTR style = GetWindowLongPtrW(view->getHwnd(), GWL_STYLE);
    // The window's auto-arrange style has to agree with the mode after the switch, whether or not
    // the switch took place.
    EXPECT_EQ((c.after & ListViewComponent::Icons) != 0, (style & LVS_AUTOARRANGE) != 0) << c.created;
  }
}

TEST_F(ListViews, NamesMustBePresentDistinctAndUnreserved) {
  struct Case {
    std::vector<std::u16string> names;
    bool valid;
  };
  const Case cases[] = {
      {{u"Office", u"Home"}, true},
      {{u"Office", u""}, false},
      {{u"Office", u"Office"}, false},
      {{u"Office", u"Default"}, false},
  };
  for (const Case& c : cases) {
    auto view = list(ListViewComponent::Details);
    view->setReservedNames({u"Default"});
    // Each row gets its own key, a, b and so on, so the repeated Office is a clash of names and
    // not of keys.
    for (size_t i = 0; i < c.names.size(); ++i) view->addRow(std::u16string(1, u'a' + i), {c.names[i]});
    EXPECT_EQ(c.valid, view->validateNames());
  }
}

TEST_F(ListViews, RegisteredHandlersRunForTheirNotification) {
  auto view = list(ListViewComponent::Details);
  view->addRow(u"a", {u"Office"});
  int runs = 0;
  // The double click is reported to the screen window, which passes it through root() to the view,
  // and the view runs the command registered for that code.
  view->addNotifyHandler(NM_DBLCLK, std::make_shared<TargetCommandBinding>(
                                        std::make_shared<CallbackCommand>([&](const AnyRef&) { ++runs; }), owner_));
  tesnav::ui::doubleClick(view->getHwnd());
  EXPECT_EQ(1, runs);
}

}  // namespace
