/*
 * Checks the up-down control together with the edit box it steps, its buddy. Fixture builds a
 * parent window with both controls; parentProc writes the notifications it receives to g_log and
 * refuses steps while g_refuse is set. Both globals outlive a test, so each test sets what it
 * depends on before it creates its Fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commctrl.h"
#include "tesnav/Windows.h"

namespace {

std::vector<std::string> g_log;
bool g_refuse = false;

LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) {
    const auto* n = reinterpret_cast<const NMUPDOWN*>(l);
    if (n->hdr.code == UDN_DELTAPOS) {
      g_log.push_back("DELTAPOS:" + std::to_string(n->iPos) + ":" + std::to_string(n->iDelta));
      // A nonzero answer to UDN_DELTAPOS cancels the step before the position changes.
      return g_refuse;
    }
  }
  // The low word is the scroll code, the high word the position.
  if (m == WM_VSCROLL) g_log.push_back("VSCROLL:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
  return DefWindowProcW(h, m, w, l);
}

struct Fixture {
  HWND parent, edit, spin;
  Fixture(DWORD extra) {
    InitCommonControls();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = u"SpinParent";
    RegisterClassExW(&wc);
    parent = CreateWindowExW(0, u"SpinParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                             nullptr);
    // The edit has to be created just before the spin control, because UDS_AUTOBUDDY takes the
    // previous window in z-order as the buddy.
    edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 20, parent, nullptr, nullptr,
                           nullptr);
    spin = CreateWindowExW(0, UPDOWN_CLASSW, u"",
                           WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | extra, 0, 0, 16,
                           20, parent, nullptr, nullptr, nullptr);
    // The range is set first, so that the position 4 is judged against 1 to 5.
    SendMessageW(spin, UDM_SETRANGE32, 1, 5);
    SendMessageW(spin, UDM_SETPOS32, 0, 4);
  }
  ~Fixture() { DestroyWindow(parent); }
};

TEST(UpDown, ArrowClicksStepTheBuddyInWindowsOrderAndRefusalKeepsIt) {
  g_log.clear();
  g_refuse = false;
  Fixture f(0);
  EXPECT_EQ(f.edit, reinterpret_cast<HWND>(SendMessageW(f.spin, UDM_GETBUDDY, 0, 0)));
  EXPECT_EQ(u"4", tesnav::ui::text(f.edit));
  RECT spin = tesnav::ui::windowRect(f.spin), edit = tesnav::ui::windowRect(f.edit);
  EXPECT_EQ(edit.right, spin.left);  // placed at the buddy's right
  // The control is 20 high, so y = 2 hits the upper arrow and y = 18 the lower.
  tesnav::ui::click(f.spin, 8, 2);   // up
  tesnav::ui::click(f.spin, 8, 2);   // up: stops at the top
  tesnav::ui::click(f.spin, 8, 18);  // down
  // Each click logs the old position with the proposed step, then code 4 (thumb position) and code
  // 8 (end of scroll) with the resulting position. The second click proposes 5 + 1, stays at 5 and
  // still sends both scroll messages.
  const std::vector<std::string> want = {"DELTAPOS:4:1", "VSCROLL:4:5",   "VSCROLL:8:5", "DELTAPOS:5:1", "VSCROLL:4:5",
                                         "VSCROLL:8:5",  "DELTAPOS:5:-1", "VSCROLL:4:4", "VSCROLL:8:4"};
  EXPECT_EQ(want, g_log);
  EXPECT_EQ(u"4", tesnav::ui::text(f.edit));
  g_refuse = true;
  tesnav::ui::click(f.spin, 8, 18);
  EXPECT_EQ(4, SendMessageW(f.spin, UDM_GETPOS32, 0, 0));
  // What the user typed into the buddy is the position; letters are an error.
  SetWindowTextW(f.edit, u"2");
  // Starts as TRUE, so that FALSE afterwards proves the call wrote it.
  BOOL error = TRUE;
  EXPECT_EQ(2, SendMessageW(f.spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
  EXPECT_FALSE(error);
  SetWindowTextW(f.edit, u"x");
  // UDM_GETPOS reports an unreadable buddy text in its high word.
  EXPECT_EQ(1, HIWORD(SendMessageW(f.spin, UDM_GETPOS, 0, 0)));
}

TEST(UpDown, WrapAndThousands) {
  g_refuse = false;
  Fixture f(UDS_WRAP);
  SendMessageW(f.spin, UDM_SETPOS32, 0, 5);
  // With UDS_WRAP a step up from 5 goes to the bottom of the range, 1.
  tesnav::ui::click(f.spin, 8, 2);
  EXPECT_EQ(u"1", tesnav::ui::text(f.edit));
  SendMessageW(f.spin, UDM_SETRANGE32, 0, 100000);
  SendMessageW(f.spin, UDM_SETPOS32, 0, 12345);
  // The buddy shows a thousands separator, and reading the position back must cope with it.
  EXPECT_EQ(u"12,345", tesnav::ui::text(f.edit));
  EXPECT_EQ(12345, SendMessageW(f.spin, UDM_GETPOS32, 0, 0));
}

}  // namespace
