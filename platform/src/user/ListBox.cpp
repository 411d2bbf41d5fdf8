// ListBox: a list of strings the user picks from.
#include <algorithm>

#include "ListData.h"

namespace tesnav::user {

LRESULT CALLBACK listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<ListState>(hwnd);
  bool handled = false;
  const LRESULT r = listMessage(hwnd, s, message, wParam, lParam, false, handled);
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
