// The order and kinds of messages Windows documents for creation, showing,
// focus, style changes, hooks and edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindows.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// Filled by logProc for frames and children alike. An entry ends with the window's control id, and
// a frame, which has none, shows as 0.
std::vector<std::string> g_log;

// Chooses which messages are logged: an empty name keeps a message out, so the expected lists need
// not name everything Windows sends. A new case here adds entries to the lists of all tests that
// use logProc.
std::string nameOf(UINT m) {
  switch (m) {
    case WM_CREATE:
      return "CREATE";
    case WM_SIZE:
      return "SIZE";
    case WM_MOVE:
      return "MOVE";
    case WM_SHOWWINDOW:
      return "SHOWWINDOW";
    case WM_WINDOWPOSCHANGING:
      return "POSCHANGING";
    case WM_WINDOWPOSCHANGED:
      return "POSCHANGED";
    case WM_PARENTNOTIFY:
      return "PARENTNOTIFY";
    case WM_SETFOCUS:
      return "SETFOCUS";
    case WM_KILLFOCUS:
      return "KILLFOCUS";
    case WM_STYLECHANGING:
      return "STYLECHANGING";
    case WM_STYLECHANGED:
      return "STYLECHANGED";
    case WM_CONTEXTMENU:
      return "CONTEXTMENU";
    case WM_RBUTTONDOWN:
      return "RBUTTONDOWN";
    case WM_RBUTTONUP:
      return "RBUTTONUP";
    case WM_RBUTTONDBLCLK:
      return "RBUTTONDBLCLK";
    default:
      return "";
  }
}

LRESULT CALLBACK logProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  std::string n = nameOf(m);
  if (!n.empty()) {
    // Records whether the visible bit was already set while WM_CREATE was being handled.
    if (m == WM_CREATE) n += (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) ? "+visible" : "-visible";
    if (m == WM_COMMAND) n += std::to_string(HIWORD(w));
    g_log.push_back(n + ":" + std::to_string(GetDlgCtrlID(h)));
  }
  if (m == WM_COMMAND) g_log.push_back("COMMAND:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
  // wParam tells which of the two style words is changing. The bit is added only to the normal
  // style, before it is stored, so a change of GWL_STYLE on any OrderLog window ends with bit 1
  // set.
  if (m == WM_STYLECHANGING && w == static_cast<WPARAM>(GWL_STYLE))
    reinterpret_cast<STYLESTRUCT*>(l)->styleNew |= 0x0001;  // the window may change what is set
  return DefWindowProcW(h, m, w, l);
}

HWND makeFrame() {
  registerTestClass(u"OrderLog", logProc);
  return CreateWindowExW(0, u"OrderLog", u"Frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                         nullptr);
}

// Passing 0 as the style gives a hidden child. For a child window the menu argument carries the
// control id; the id is widened to pointer size before it is cast.
HWND makeChild(HWND parent, int id, DWORD style = WS_VISIBLE) {
  return CreateWindowExW(0, u"OrderLog", u"", WS_CHILD | style, 0, 0, 50, 20, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

TEST(MessageOrder, AVisibleChildNotifiesItsParentBeforeItIsShownAndIsVisibleOnlyAfterCreate) {
  HWND frame = makeFrame();
  // Creating the frame has logged messages of its own, which do not belong to the order under
  // test.
  g_log.clear();
  makeChild(frame, 7);
  // The child was asked for with WS_VISIBLE, yet WM_CREATE still finds it hidden. PARENTNOTIFY:0
  // is the frame's entry between the child's own messages.
  EXPECT_EQ((std::vector<std::string>{"CREATE-visible:7", "SIZE:7", "MOVE:7", "PARENTNOTIFY:0", "SHOWWINDOW:7",
                                      "POSCHANGING:7", "POSCHANGED:7"}),
            g_log);
  DestroyWindow(frame);
}

TEST(MessageOrder, OnlyShowWindowSendsShowWindow) {
  HWND frame = makeFrame();
  HWND child = makeChild(frame, 3, 0);
  g_log.clear();
  // The flags leave size, place and order alone, so showing is the only effect. The child becomes
  // visible without a WM_SHOWWINDOW.
  SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ((std::vector<std::string>{"POSCHANGING:3", "POSCHANGED:3"}), g_log);
  g_log.clear();
  ShowWindow(child, SW_HIDE);
  EXPECT_EQ((std::vector<std::string>{"SHOWWINDOW:3", "POSCHANGING:3", "POSCHANGED:3"}), g_log);
  DestroyWindow(frame);
}

TEST(MessageOrder, HidingOrDestroyingTheFocusMovesItWithKillAndSetFocus) {
  HWND frame = makeFrame();
  HWND a = makeChild(frame, 1);
  HWND b = makeChild(frame, 2);
  SetFocus(a);
  g_log.clear();
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(frame, GetFocus());
  // The focus moves in the middle of the hiding, between POSCHANGING and POSCHANGED, and goes to
  // the frame, which logs as 0.
  EXPECT_EQ((std::vector<std::string>{"SHOWWINDOW:1", "POSCHANGING:1", "KILLFOCUS:1", "SETFOCUS:0", "POSCHANGED:1"}),
            g_log);
  SetFocus(b);
  g_log.clear();
  DestroyWindow(b);
  // The parent hears of the destruction first, then the focus moves.
  ASSERT_GE(g_log.size(), 3u);
  EXPECT_EQ("PARENTNOTIFY:0", g_log[0]);
  EXPECT_EQ("KILLFOCUS:2", g_log[1]);
  EXPECT_EQ("SETFOCUS:0", g_log[2]);
  EXPECT_EQ(frame, GetFocus());
  DestroyWindow(frame);
  // With its last window gone the focus has no parent left to go to.
  EXPECT_EQ(nullptr, GetFocus());
}

std::vector<std::string> g_edit;
// Keeps only the notification code, which WM_COMMAND carries in the high word of wParam. Which
// control sent it is not logged.
LRESULT CALLBACK editParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_edit.push_back(std::to_string(HIWORD(w)));
  return DefWindowProcW(h, m, w, l);
}

TEST(MessageOrder, AnEditTellsItsParentItLostTheFocusWhenItIsDestroyed) {
  registerTestClass(u"EditParent", editParentProc);
  HWND frame =
      CreateWindowExW(0, u"EditParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, frame, reinterpret_cast<HMENU>(5),
                              nullptr, nullptr);
  SetFocus(edit);
  // Drops what gaining the focus reported, so that only the destruction is seen.
  g_edit.clear();
  DestroyWindow(edit);
  EXPECT_EQ((std::vector<std::string>{std::to_string(EN_KILLFOCUS)}), g_edit);
  DestroyWindow(frame);
}

TEST(MessageOrder, StyleChangesSendChangingThenChangedWithTheWindowsAnswer) {
  HWND frame = makeFrame();
  HWND child = makeChild(frame, 4);
  g_log.clear();
  const LONG old = GetWindowLongW(child, GWL_STYLE);
  // SetWindowLongW returns the value from before the change.
  EXPECT_EQ(old, SetWindowLongW(child, GWL_STYLE, old | WS_BORDER));
  EXPECT_EQ((std::vector<std::string>{"STYLECHANGING:4", "STYLECHANGED:4"}), g_log);
  // Three parts make up the result: the old style, the border asked for, and the bit that logProc
  // added during STYLECHANGING. The casts keep the signed LONG and the unsigned flags comparable.
  EXPECT_EQ(static_cast<DWORD>(old) | WS_BORDER | 0x0001u, static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)));
  g_log.clear();
  // The extended style goes through the same pair of messages, but logProc leaves its value as it
  // is.
  SetWindowLongW(child, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  EXPECT_EQ((std::vector<std::string>{"STYLECHANGING:4", "STYLECHANGED:4"}), g_log);
  DestroyWindow(frame);
}

TEST(MessageOrder, AControlRepaintsWhenItsStyleChanges) {
  HWND frame = makeFrame();
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, frame, nullptr, nullptr, nullptr);
  // Paints what creation left pending. The check that follows proves that the update region is
  // empty, so the later one can only come from the style change.
  tesnav::ui::pumpUntilIdle();
  RECT pending{};
  EXPECT_FALSE(GetUpdateRect(edit, &pending, FALSE));
  SetWindowLongW(edit, GWL_STYLE, GetWindowLongW(edit, GWL_STYLE) | ES_READONLY);
  EXPECT_TRUE(GetUpdateRect(edit, &pending, FALSE));
  DestroyWindow(frame);
}

std::vector<UINT> g_before, g_after;
// The two hooks get different structures: CWPRETSTRUCT begins with the result of the call, so the
// message lies at another place than in CWPSTRUCT. Each hook must cast to its own.
LRESULT CALLBACK beforeHook(int code, WPARAM w, LPARAM l) {
  g_before.push_back(reinterpret_cast<CWPSTRUCT*>(l)->message);
  return CallNextHookEx(nullptr, code, w, l);
}
LRESULT CALLBACK afterHook(int code, WPARAM w, LPARAM l) {
  g_after.push_back(reinterpret_cast<CWPRETSTRUCT*>(l)->message);
  return CallNextHookEx(nullptr, code, w, l);
}

TEST(MessageOrder, HooksSeeSentMessagesOnlyTheCallHookBeforeAndTheReturnHookAfter) {
  HWND frame = makeFrame();
  tesnav::ui::pumpUntilIdle();  // painted before the hooks watch
  HHOOK before = SetWindowsHookExW(WH_CALLWNDPROC, beforeHook, nullptr, GetCurrentThreadId());
  HHOOK after = SetWindowsHookExW(WH_CALLWNDPROCRET, afterHook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(before && after);
  g_before.clear();
  g_after.clear();
  SendMessageW(frame, WM_USER + 1, 0, 0);
  // A posted message goes through the queue and is dispatched by the pump while both hooks are
  // still set, so its absence from both lists means something.
  PostMessageW(frame, WM_USER + 2, 0, 0);
  tesnav::ui::pumpUntilIdle();
  // The hooks go before the frame is destroyed, as that sends messages too.
  UnhookWindowsHookEx(before);
  UnhookWindowsHookEx(after);
  EXPECT_EQ((std::vector<UINT>{WM_USER + 1}), g_before);
  EXPECT_EQ((std::vector<UINT>{WM_USER + 1}), g_after);
  DestroyWindow(frame);
}

TEST(MessageOrder, AMultiLineEditSendsNoChangeForSetText) {
  registerTestClass(u"EditParent2", editParentProc);
  HWND frame = CreateWindowExW(0, u"EditParent2", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                               nullptr);
  HWND single = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, frame, nullptr, nullptr, nullptr);
  HWND multi = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 30, 80, 40, frame, nullptr,
                               nullptr, nullptr);
  // Both edits report to the same parent and log, which is cleared before each step to keep them
  // apart.
  g_edit.clear();
  SetWindowTextW(single, u"a");
  EXPECT_EQ((std::vector<std::string>{std::to_string(EN_UPDATE), std::to_string(EN_CHANGE)}), g_edit);
  g_edit.clear();
  SetWindowTextW(multi, u"a");
  // EN_UPDATE comes but EN_CHANGE does not, unlike the single-line edit above.
  EXPECT_EQ((std::vector<std::string>{std::to_string(EN_UPDATE)}), g_edit);
  g_edit.clear();
  SetFocus(multi);
  // Taking the focus is reported as well and would stand before the codes for typing.
  g_edit.clear();
  tesnav::ui::type(u"b");  // typing still changes
  EXPECT_EQ((std::vector<std::string>{std::to_string(EN_UPDATE), std::to_string(EN_CHANGE)}), g_edit);
  DestroyWindow(frame);
}

TEST(MessageOrder, GetParentAnswersTheOwnerOfAPopUpOnly) {
  HWND frame = makeFrame();
  HWND popup = CreateWindowExW(0, u"OrderLog", u"", WS_POPUP, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  // WS_OVERLAPPED is 0, so this window is neither child nor pop-up. The handle passed as parent
  // becomes its owner, which GetParent does not tell but GW_OWNER does.
  HWND overlapped = CreateWindowExW(0, u"OrderLog", u"", WS_OVERLAPPED, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  EXPECT_EQ(frame, GetParent(popup));
  EXPECT_EQ(nullptr, GetParent(overlapped));
  EXPECT_EQ(frame, GetWindow(overlapped, GW_OWNER));
  DestroyWindow(frame);
}

TEST(MessageOrder, RightButtonMessagesAndTheContextMenuClimbToTheParent) {
  HWND frame = makeFrame();
  HWND child = makeChild(frame, 9);
  g_log.clear();
  // The last argument asks for a second click, whose press arrives as RBUTTONDBLCLK.
  tesnav::ui::rightClick(child, 5, 5, true);
  // Each release leads to a WM_CONTEXTMENU for the child. logProc passes it to DefWindowProcW,
  // which hands it on to the parent, hence the entry for 0 after the one for 9.
  EXPECT_EQ((std::vector<std::string>{"RBUTTONDOWN:9", "RBUTTONUP:9", "CONTEXTMENU:9", "CONTEXTMENU:0",
                                      "RBUTTONDBLCLK:9", "RBUTTONUP:9", "CONTEXTMENU:9", "CONTEXTMENU:0"}),
            g_log);
  DestroyWindow(frame);
}

}  // namespace

namespace {

std::vector<std::string> g_user;
// Notes whether the tab already has the focus at the moment it notifies, which shows the order of
// focus and change without logging the focus messages.
LRESULT CALLBACK userParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    const auto* n = reinterpret_cast<const NMHDR*>(l);
    if (n->code == TCN_SELCHANGING || n->code == TCN_SELCHANGE)
      g_user.push_back(std::string(n->code == TCN_SELCHANGING ? "SELCHANGING" : "SELCHANGE") +
                       (GetFocus() == n->hwndFrom ? "+focus" : ""));
  }
  if (m == WM_COMMAND && HIWORD(w) == LBN_SELCHANGE) g_user.push_back("LBN_SELCHANGE");
  return DefWindowProcW(h, m, w, l);
}

HWND userFrame() {
  registerTestClass(u"UserParent", userParent);
  return CreateWindowExW(0, u"UserParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                         nullptr);
}

// The orders Microsoft's documentation leaves open, as this stand-in takes them.
TEST(MessageOrder, ATabTakesTheFocusBeforeItAsksToChangeAndAListBoxSelectsOnButtonDown) {
  InitCommonControls();
  HWND frame = userFrame();
  HWND tab =
      CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 60, frame, nullptr, nullptr, nullptr);
  // Two tabs are needed, because choosing the one already selected would be no change.
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(i ? u"Two" : u"One");
    SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  // Inserting the tabs may notify too; only the choice of tab 1 is to be compared.
  g_user.clear();
  tesnav::ui::selectItem(tab, 1);
  EXPECT_EQ((std::vector<std::string>{"SELCHANGING+focus", "SELCHANGE+focus"}), g_user);
  HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 70, 100, 60, frame, nullptr,
                              nullptr, nullptr);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
  g_user.clear();
  // y = 16 falls in the second row, just past the 13 pixels of the first. LBS_NOTIFY in the list's
  // style is what makes it report the selection to the parent.
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 13 + 3));  // no button-up yet
  EXPECT_EQ((std::vector<std::string>{"LBN_SELCHANGE"}), g_user);
  EXPECT_EQ(1, SendMessageW(list, LB_GETCURSEL, 0, 0));
  DestroyWindow(frame);
}

}  // namespace

namespace {

TEST(MessageOrder, AListViewLaysItselfOutAgainWhenItsViewBitsChange) {
  InitCommonControls();
  HWND frame = makeFrame();
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0, 200, 100, frame, nullptr,
                              nullptr, nullptr);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"One");
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // A left of 0 is LVIR_BOUNDS, so the zeroed rectangle asks for the whole item.
  RECT icon{};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
  // Clears the pending paint, so the update region found below stems from the style change.
  tesnav::ui::pumpUntilIdle();
  // The view types share a group of bits and are not separate flags, so the old type is masked out
  // before the new one is set. The other style bits stay.
  SetWindowLongW(list, GWL_STYLE, (GetWindowLongW(list, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_REPORT);
  RECT pending{};
  EXPECT_TRUE(GetUpdateRect(list, &pending, FALSE));  // repainted
  RECT row{};
  SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  // The item is the same, so a different rectangle shows that the layout was made anew for the
  // report view.
  EXPECT_FALSE(EqualRect(&icon, &row));
  DestroyWindow(frame);
}

}  // namespace
