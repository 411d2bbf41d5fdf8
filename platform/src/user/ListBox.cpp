// ListBox: a list of strings the user picks from.
#include <algorithm>

#include "Glyphs.h"
#include "ListData.h"

namespace tesnav::user {

namespace {

// Without LBS_DISABLENOSCROLL a list box shows its vertical bar only while
// its entries are more than its height holds, and its horizontal bar only
// while its horizontal extent is wider than it.
void fitBars(HWND hwnd, const ListState& s) {
  if (!s.barsAsked || (styleOf(hwnd) & LBS_DISABLENOSCROLL)) return;
  RECT window{};
  GetWindowRect(hwnd, &window);
  const RECT in = nonClientInsets(styleOf(hwnd), static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), false);
  const int width = window.right - window.left - in.left - in.right;
  const int height = window.bottom - window.top - in.top - in.bottom;
  const int rows = static_cast<int>(s.items.size()) * s.itemHeight;
  bool vertical = false, horizontal = false;
  for (int pass = 0; pass < 2; ++pass) {
    vertical = (s.barsAsked & WS_VSCROLL) && rows > height - (horizontal ? kScrollArrow : 0);
    horizontal = (s.barsAsked & WS_HSCROLL) && s.horizontalExtent > width - (vertical ? kScrollArrow : 0);
  }
  ShowScrollBar(hwnd, SB_VERT, vertical);
  ShowScrollBar(hwnd, SB_HORZ, horizontal);
}

// The messages after which the bars a list box needs may change.
bool changesBars(UINT message) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETHORIZONTALEXTENT:
    case WM_SIZE:
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT CALLBACK listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<ListState>(hwnd);
  if (message == WM_CREATE) {
    s.barsAsked = styleOf(hwnd) & (WS_VSCROLL | WS_HSCROLL);
    fitBars(hwnd, s);
  }
  bool handled = false;
  const LRESULT r = listMessage(hwnd, s, message, wParam, lParam, false, handled);
  if (changesBars(message)) fitBars(hwnd, s);
  if (handled) return r;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const int i = itemAt(hwnd, s, GET_Y_LPARAM(lParam));
      if (i >= 0) userSelect(hwnd, s, i, false);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const int i = itemAt(hwnd, s, GET_Y_LPARAM(lParam));
      if (i >= 0) {
        userSelect(hwnd, s, i, false);
        if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_DBLCLK);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const int i = itemForKey(s, static_cast<int>(wParam));
      if (i >= 0) userSelect(hwnd, s, i, false);
      return 0;
    }
    case WM_SETFOCUS:
      if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope p(hwnd);
      paintList(hwnd, s, p.client, p.dc);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::user
