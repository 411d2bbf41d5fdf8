// The test driver: strict endings, modal scripts matched by more than the
// title, expected message boxes checked on the screen, readers and pickers of
// list views, tab controls and tree views; and the switches it relies on
// (the tick count, msvfw32, the template font's lifetime).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TemplateBuilder.h"
#include "commctrl.h"
#include "tesnav/Clock.h"
#include "tesnav/Gdi.h"
#include "tesnav/Media.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Windows.h"
#include "vfw.h"
#include "windows.h"

namespace {

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the focus; FALSE for other messages
// leaves them to its default handling.
INT_PTR CALLBACK plainProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

TEST(TestDriver, ADialogLeftOpenIsReportedAndClosedAtTheEnd) {
  TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 50, u"Forgotten");
  HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, plainProc, 0);
  ASSERT_TRUE(dialog);
  // The dialog is left open on purpose: endTest() must report it by its title as the one problem
  // and also destroy it.
  const std::vector<std::string> problems = tesnav::ui::endTest();
  ASSERT_EQ(1u, problems.size());
  EXPECT_NE(std::string::npos, problems[0].find("Forgotten"));
  EXPECT_FALSE(IsWindow(dialog));
}

TEST(TestDriver, AnUnscriptedBoxFailsInStrictModeAndAScriptedOneIsCheckedWhereItStands) {
  std::vector<std::string> failures;
  // Collects failures in a local vector instead of failing this test. The handler holds a
  // reference to that vector, so it is removed before the test returns.
  tesnav::ui::setFailureHandler([&](const std::string& f) { failures.push_back(f); });
  tesnav::msgbox::setBoxSize(300, 150);
  tesnav::ui::setDesktopSize(800, 600);
  RECT seen{};
  std::u16string caption;
  // The answer is queued before the box is shown, because MessageBoxW returns only once it is
  // answered. The callback runs while the box stands and copies out what is checked afterwards.
  tesnav::msgbox::expect(IDNO, [&](const tesnav::msgbox::Record& box) {
    seen = box.rect;
    caption = box.caption;
  });
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"Replace?", u"Question", MB_YESNO));
  EXPECT_EQ(u"Question", caption);
  // The box is centred on the desktop: (800 - 300) / 2 = 250 and (600 - 150) / 2 = 225.
  EXPECT_EQ(250, seen.left);
  EXPECT_EQ(225, seen.top);
  EXPECT_TRUE(failures.empty());
  // The single expectation is used up by now, so this box is reported as a failure, yet the call
  // still returns with IDOK instead of blocking.
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"Surprise", u"Nobody expected", MB_OK));
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("Nobody expected"));
  tesnav::ui::setFailureHandler(nullptr);
  tesnav::ui::reset();
  tesnav::msgbox::reset();
}

TEST(TestDriver, OnModalMatchesTheWindowAndWhatItHolds) {
  TemplateBuilder same1(WS_POPUP | WS_CAPTION, 100, 50, u"Same");
  same1.item(u"Button", u"First", 1, BS_PUSHBUTTON, 0, 0, 40, 14);
  TemplateBuilder same2(WS_POPUP | WS_CAPTION, 100, 50, u"Same");
  same2.item(u"Button", u"Second", 2, BS_PUSHBUTTON, 0, 0, 40, 14);
  std::vector<int> ended;
  // Both dialogs have the same title, so the second Match, for a button inside the dialog, decides
  // which script runs. Each script ends its dialog with a number of its own, which comes back as
  // the result of DialogBoxIndirectParamW and shows which one was chosen.
  tesnav::ui::onModal(tesnav::ui::Match{u"#32770", u"Same", -1}, tesnav::ui::Match{u"Button", u"Second", -1},
                      [&](HWND modal) { EndDialog(modal, 2); });
  tesnav::ui::onModal(tesnav::ui::Match{u"", u"Same", -1}, tesnav::ui::Match{u"", u"First", -1},
                      [&](HWND modal) { EndDialog(modal, 1); });
  // plainProc never ends a dialog, so these modal calls return only because a script does.
  EXPECT_EQ(2, DialogBoxIndirectParamW(nullptr, same2.get(), nullptr, plainProc, 0));
  EXPECT_EQ(1, DialogBoxIndirectParamW(nullptr, same1.get(), nullptr, plainProc, 0));
  tesnav::ui::clearModalScripts();
}

// Uses the system's own dialog class, so nothing has to be registered first.
HWND makeFrame() {
  return CreateWindowExW(0, u"#32770", u"Lists", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(TestDriver, ReadsAndPicksListViewTabAndTreeItems) {
  InitCommonControls();
  HWND frame = makeFrame();
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, 200, 100,
                              frame, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 150;
  column.pszText = const_cast<LPWSTR>(u"Name");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"}) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // An index past the end appends, so 99 turns into 0, 1 and 2 in turn and the names keep their
    // order.
    item.iItem = 99;
    item.pszText = const_cast<LPWSTR>(name);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}), tesnav::ui::items(list));
  EXPECT_TRUE(tesnav::ui::selectItem(list, 2));
  EXPECT_EQ(2, tesnav::ui::selection(list));

  HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 120, 300, 100, frame,
                             reinterpret_cast<HMENU>(2), nullptr, nullptr);
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(i ? u"&Paper" : u"&General");
    // Here wParam is the position to insert at, so General becomes tab 0 and Paper tab 1.
    SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // The mnemonic ampersands are part of the text that is read back.
  EXPECT_EQ((std::vector<std::u16string>{u"&General", u"&Paper"}), tesnav::ui::items(tab));
  EXPECT_TRUE(tesnav::ui::selectItem(tab, 1));
  EXPECT_EQ(1, tesnav::ui::selection(tab));
  // Picking a tab must also leave the focus on the tab control.
  EXPECT_EQ(tab, GetFocus());

  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 210, 0, 180, 100, frame,
                              reinterpret_cast<HMENU>(3), nullptr, nullptr);
  // Appends an item as the parent's last child and returns its handle, so the result can serve as
  // the parent of further items.
  auto insert = [&](HTREEITEM parent, const char16_t* text) {
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
  };
  HTREEITEM root = insert(TVI_ROOT, u"Device");
  insert(root, u"Trays");
  insert(TVI_ROOT, u"Job");
  // items() flattens the tree depth first with two spaces per level, and lists Trays although the
  // test never expanded Device. selectItem() and selection() count in the same flat order, so
  // index 1 is Trays.
  EXPECT_EQ((std::vector<std::u16string>{u"Device", u"  Trays", u"Job"}), tesnav::ui::items(tree));
  EXPECT_TRUE(tesnav::ui::selectItem(tree, 1));
  EXPECT_EQ(1, tesnav::ui::selection(tree));
  // Destroying the frame destroys its child list, tab and tree as well.
  DestroyWindow(frame);
}

TEST(TestDriver, TheTickCountIsInjectable) {
  // From here time moves only when told to: 1000 + 499 = 1499, in both the 32-bit and the 64-bit
  // count.
  tesnav::clock::setTickCount(1000);
  EXPECT_EQ(1000u, GetTickCount());
  tesnav::clock::advanceTickCount(499);
  EXPECT_EQ(1499u, GetTickCount());
  EXPECT_EQ(1499u, GetTickCount64());
  // Later tests would otherwise see a clock that stands still.
  tesnav::clock::useRealTickCount();
}

TEST(TestDriver, TheAnimationLibraryLoadsByNameUnlessSwitchedOff) {
  HMODULE vfw = LoadLibraryW(u"msvfw32.dll");
  ASSERT_NE(nullptr, vfw);
  EXPECT_NE(nullptr, GetProcAddress(vfw, "MCIWndCreateW"));
  FreeLibrary(vfw);
  tesnav::media::setMciAvailable(false);
  // The name is matched without regard to case and with or without its extension, so the failure
  // here comes from the switch alone; the same name loads again after reset().
  EXPECT_EQ(nullptr, LoadLibraryW(u"MSVFW32"));
  tesnav::media::reset();
  HMODULE again = LoadLibraryW(u"MSVFW32");
  EXPECT_NE(nullptr, again);
  FreeLibrary(again);
}

TEST(TestDriver, ADialogDeletesTheFontItsTemplateNamed) {
  TemplateBuilder t(WS_POPUP | WS_CAPTION, 100, 50, u"Font");
  // Other fonts may already exist, so the checks compare with this starting count.
  const int before = tesnav::gdi::liveObjects(OBJ_FONT);
  for (int i = 0; i < 3; ++i) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, plainProc, 0);
    ASSERT_TRUE(dialog);
    // Exactly one more font each round: if an earlier dialog had kept its font, the count would
    // climb to before + 2 and before + 3.
    EXPECT_EQ(before + 1, tesnav::gdi::liveObjects(OBJ_FONT));
    DestroyWindow(dialog);
  }
  EXPECT_EQ(before, tesnav::gdi::liveObjects(OBJ_FONT));
}

}  // namespace
