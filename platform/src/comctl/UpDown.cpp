// The up-down control (msctls_updown32): two arrows that step a position
// within a range, optionally shown as a number in a buddy window. A click on
// an arrow sends UDN_DELTAPOS (a nonzero answer refuses the step), sets the
// buddy's text, then WM_VSCROLL / WM_HSCROLL SB_THUMBPOSITION; releasing the
// button sends SB_ENDSCROLL.
#include <algorithm>
#include <map>
#include <string>

#include "../user/Glyphs.h"
#include "../user/UserInternal.h"
#include "ComctlInternal.h"

namespace tesnav::comctl {

namespace {

// Holds a number between two bounds and steps it from clicks, from keys, or from keys typed in the
// buddy. These all meet in step, which takes over the number typed in the buddy, lets UDN_DELTAPOS
// refuse or alter the change, wraps or clamps, and then updates the buddy and the parent. The
// buddy is known in two places: the state's buddy field serves text and layout, and the static
// buddyHooks map serves subclassing, keyed by the buddy's handle. Attaching another buddy or
// destroying the control must release the hook, or keys would go on being directed at the old
// control.
struct UpDownState : user::ControlState {
  int low = 0;
  int high = 100;
  int pos = 0;
  HWND buddy = nullptr;
};

UpDownState& state(HWND hwnd) { return user::state<UpDownState>(hwnd); }

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

std::u16string formatNumber(int value, bool thousands) {
  // Widened before the sign is removed, because the magnitude of the lowest int does not fit in an
  // int.
  const std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  std::u16string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one before index 1
    // (6 left) and index 4 (3 left), giving 1,234,567. The test on i keeps 123 from starting with
    // a comma.
    if (thousands && i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += static_cast<char16_t>(digits[i]);
  }
  return value < 0 ? u"-" + out : out;
}

// The buddy's number; false when its text is no number.
bool readBuddy(HWND buddy, int& value) {
  WCHAR text[64] = {};
  GetWindowTextW(buddy, text, 64);
  long long v = 0;
  bool negative = false, any = false;
  for (const WCHAR* p = text; *p; ++p) {
    if (*p == u'-' && p == text)
      negative = true;
    else if (*p == u',')
      continue;
    else if (*p >= u'0' && *p <= u'9')
      v = v * 10 + (*p - u'0'), any = true;
    else
      return false;
    // Tested after every digit, so v cannot overflow however long the text is, and the cast to int
    // below stays in range.
    if (v > 0x7FFFFFFFLL) return false;
  }
  // Empty text, or a lone minus or comma, has no digit; value is then left untouched.
  if (!any) return false;
  value = static_cast<int>(negative ? -v : v);
  return true;
}

// The bounds may be reversed, and std::clamp needs them in order: low 100 with high 0 still clamps
// to 0 through 100.
int clampPos(const UpDownState& s, int pos) {
  return std::clamp(pos, std::min(s.low, s.high), std::max(s.low, s.high));
}

void showInBuddy(HWND hwnd, UpDownState& s) {
  if (!s.buddy || !(styleOf(hwnd) & UDS_SETBUDDYINT)) return;
  SetWindowTextW(s.buddy, formatNumber(s.pos, !(styleOf(hwnd) & UDS_NOTHOUSANDS)).c_str());
}

void step(HWND hwnd, int delta);

// With UDS_ARROWKEYS the up-down subclasses its buddy: Up and Down typed
// there step it. The previous procedure is called for everything else, so a
// subclass installed before or after this one keeps working.
struct BuddyHook {
  HWND upDown;
  WNDPROC previous;
};

std::map<HWND, BuddyHook>& buddyHooks() {
  static std::map<HWND, BuddyHook> hooks;
  return hooks;
}

LRESULT CALLBACK buddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = buddyHooks().find(buddy);
  if (it == buddyHooks().end()) return DefWindowProcW(buddy, message, wParam, lParam);
  // A copy, since the entry may be erased below before the previous procedure is called.
  const BuddyHook hook = it->second;
  // After unhookBuddy has cleared upDown, IsWindow is false and the arrow keys go on to the
  // previous procedure.
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(hook.upDown)) {
    step(hook.upDown, wParam == VK_UP ? 1 : -1);
    return 0;
  }
  // Adds to the previous answer instead of replacing it, so a dialog leaves the arrow keys to the
  // buddy and its other key wishes still hold.
  if (message == WM_GETDLGCODE) return CallWindowProcW(hook.previous, buddy, message, wParam, lParam) | DLGC_WANTARROWS;
  // Erased before the message is passed on, so that a later window given the same handle does not
  // inherit this entry.
  if (message == WM_NCDESTROY) buddyHooks().erase(buddy);
  return CallWindowProcW(hook.previous, buddy, message, wParam, lParam);
}

void unhookBuddy(HWND upDown) {
  for (auto it = buddyHooks().begin(); it != buddyHooks().end(); ++it) {
    if (it->second.upDown != upDown) continue;
    // Unhooked only when ours is the outermost procedure; otherwise it stays
    // in the chain and passes everything on.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(it->first, GWLP_WNDPROC)) == buddyProc) {
      SetWindowLongPtrW(it->first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
      buddyHooks().erase(it);
    } else {
      // The entry itself must stay: buddyProc is still called from further up the chain and needs
      // previous to pass messages on.
      it->second.upDown = nullptr;
    }
    return;
  }
}

void hookBuddy(HWND upDown, HWND buddy) {
  // One hook per buddy. Hooking again while ours is installed would record buddyProc as its own
  // previous procedure, and each forwarded message would recurse without end.
  if (!buddy || buddyHooks().count(buddy)) return;
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
  // Stored before the procedure is replaced, so buddyProc finds its entry from the first message
  // on.
  buddyHooks()[buddy] = BuddyHook{upDown, previous};
  SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddyProc));
}

void attachBuddy(HWND hwnd, HWND buddy) {
  UpDownState& s = state(hwnd);
  // Releases the old buddy before another is hooked, as unhookBuddy stops at the first entry
  // naming this control.
  unhookBuddy(hwnd);
  s.buddy = buddy;
  if (buddy && (styleOf(hwnd) & UDS_ARROWKEYS)) hookBuddy(hwnd, buddy);
  const DWORD style = styleOf(hwnd);
  if (!buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT b, me;
  GetWindowRect(buddy, &b);
  GetWindowRect(hwnd, &me);
  HWND parent = GetParent(hwnd);
  // GetWindowRect gives screen coordinates, while MoveWindow wants the parent's. The control's own
  // rectangle needs no mapping, as just its width is used.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  const int width = me.right - me.left;
  if (style & UDS_ALIGNRIGHT) {
    // The control takes its width out of the buddy's: a buddy from 10 to 110 and a control 16 wide
    // end up at 10 to 94 and 94 to 110.
    MoveWindow(buddy, b.left, b.top, b.right - b.left - width, b.bottom - b.top, TRUE);
    MoveWindow(hwnd, b.right - width, b.top, width, b.bottom - b.top, TRUE);
  } else {
    MoveWindow(buddy, b.left + width, b.top, b.right - b.left - width, b.bottom - b.top, TRUE);
    MoveWindow(hwnd, b.left, b.top, width, b.bottom - b.top, TRUE);
  }
}

void step(HWND hwnd, int delta) {
  UpDownState& s = state(hwnd);
  if (s.buddy && (styleOf(hwnd) & UDS_SETBUDDYINT)) {
    int v;
    // A number typed since the last step becomes the starting point; unreadable text leaves the
    // stored position in use.
    if (readBuddy(s.buddy, v)) s.pos = clampPos(s, v);
  }
  // Up means towards high. With low 100, high 0 and position 50, a delta of 1 turns into -1 and
  // leads to 49.
  if (s.high < s.low) delta = -delta;
  NMUPDOWN n{};
  n.iPos = s.pos;
  n.iDelta = delta;
  if (notify(hwnd, UDN_DELTAPOS, &n.hdr)) return;
  // The notification's handler may have destroyed the control, so the state is used again only
  // after this test and is fetched anew.
  if (!IsWindow(hwnd)) return;
  UpDownState& after = state(hwnd);
  const int lo = std::min(after.low, after.high), hi = std::max(after.low, after.high);
  // The delta is read back from the structure, so a handler can change the step. The wider type
  // keeps the sum from overflowing at the ends of the int range.
  long long next = static_cast<long long>(after.pos) + n.iDelta;
  // Passing the end lands exactly on a bound: in 0 to 100, going 5 up from 98 gives 0 with
  // UDS_WRAP and 100 without.
  if (next > hi) next = (styleOf(hwnd) & UDS_WRAP) ? lo : hi;
  if (next < lo) next = (styleOf(hwnd) & UDS_WRAP) ? hi : lo;
  after.pos = static_cast<int>(next);
  // Comes before the scroll message, so a parent that reads the buddy while handling it sees the
  // new number.
  showInBuddy(hwnd, after);
  const UINT scroll = (styleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  // The message carries the low 16 bits of the position: -1 arrives as 65535 unless the parent
  // casts it back to short.
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(after.pos)),
                 reinterpret_cast<LPARAM>(hwnd));
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  user::fillRect(dc, r, gdi::systemColor(COLOR_BTNFACE));
  const bool horizontal = (styleOf(hwnd) & UDS_HORZ) != 0;
  RECT first = r, second = r;
  if (horizontal)
    first.right = second.left = (r.left + r.right) / 2;
  else
    first.bottom = second.top = (r.top + r.bottom) / 2;
  const COLORREF shadow = gdi::systemColor(COLOR_BTNSHADOW);
  user::frameRect(dc, first, shadow);
  user::frameRect(dc, second, shadow);
  const COLORREF arrow = gdi::systemColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  user::drawArrow(dc, first, horizontal ? user::Arrow::Left : user::Arrow::Up, arrow);
  user::drawArrow(dc, second, horizontal ? user::Arrow::Right : user::Arrow::Down, arrow);
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK upDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Takes the window just before this one in Z order; with none there, attachBuddy gets null
      // and leaves the control without a buddy.
      if (styleOf(hwnd) & UDS_AUTOBUDDY) attachBuddy(hwnd, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE: {
      UpDownState& s = state(hwnd);
      // The high bound is in the low word. The casts restore the sign, so 0xFFFF is read as -1.
      s.high = static_cast<short>(LOWORD(lParam));
      s.low = static_cast<short>(HIWORD(lParam));
      s.pos = clampPos(s, s.pos);
      return 0;
    }
    case UDM_SETRANGE32: {
      UpDownState& s = state(hwnd);
      s.low = static_cast<int>(wParam);
      s.high = static_cast<int>(lParam);
      s.pos = clampPos(s, s.pos);
      return 0;
    }
    case UDM_GETRANGE: {
      const UpDownState& s = state(hwnd);
      return MAKELONG(static_cast<WORD>(s.high), static_cast<WORD>(s.low));
    }
    case UDM_GETRANGE32: {
      const UpDownState& s = state(hwnd);
      if (wParam) *reinterpret_cast<int*>(wParam) = s.low;
      if (lParam) *reinterpret_cast<int*>(lParam) = s.high;
      return 0;
    }
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      UpDownState& s = state(hwnd);
      const int previous = s.pos;
      // UDM_SETPOS has a signed 16-bit position in the low word; UDM_SETPOS32 uses the whole int.
      s.pos = clampPos(s, message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
      showInBuddy(hwnd, s);
      return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      UpDownState& s = state(hwnd);
      bool error = false;
      if (s.buddy && (styleOf(hwnd) & UDS_SETBUDDYINT)) {
        int v;
        if (readBuddy(s.buddy, v))
          s.pos = clampPos(s, v);
        else
          error = true;
      }
      if (message == UDM_GETPOS32) {
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
        return s.pos;
      }
      // The position is in the low word and the error flag in the high word, so a caller has to
      // separate them.
      return MAKELONG(static_cast<WORD>(s.pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
      // Read first, because attachBuddy overwrites it.
      HWND previous = state(hwnd).buddy;
      attachBuddy(hwnd, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(state(hwnd).buddy);
    case WM_LBUTTONDOWN: {
      RECT r;
      GetClientRect(hwnd, &r);
      const bool horizontal = (styleOf(hwnd) & UDS_HORZ) != 0;
      // The right half increases when horizontal, the upper half when vertical. At a height of 20,
      // y = 9 steps up and y = 10 steps down.
      const bool increase =
          horizontal ? GET_X_LPARAM(lParam) >= (r.left + r.right) / 2 : GET_Y_LPARAM(lParam) < (r.top + r.bottom) / 2;
      step(hwnd, increase ? 1 : -1);
      return 0;
    }
    case WM_LBUTTONUP:
      if (HWND parent = GetParent(hwnd))
        SendMessageW(parent, (styleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(state(hwnd).pos)), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_RIGHT)
        step(hwnd, 1);
      else if (wParam == VK_DOWN || wParam == VK_LEFT)
        step(hwnd, -1);
      return 0;
    case WM_DESTROY:
      // Takes buddyProc off a buddy that may outlive this control.
      unhookBuddy(hwnd);
      break;
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::comctl
