// ComboBox: simple, drop-down and drop-down list, over the list data of
// ListData.h.
#include <algorithm>

#include "ListData.h"

namespace tesnav::user {

LRESULT CALLBACK comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = state<ListState>(hwnd);
  bool handled = false;
  const LRESULT r = listMessage(hwnd, s, message, wParam, lParam, true, handled);
  if (handled) return r;
  const DWORD kind = styleOf(hwnd) & 3;
  switch (message) {
    case WM_SETTEXT:
      if (kind == CBS_DROPDOWNLIST) {
        const std::u16string text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        const int found = s.items.empty() ? -1 : listFind(s, -1, text, true);
        if (found < 0) return CB_ERR;
        s.current = found;
      }
      s.editText = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      const int size = static_cast<int>(wParam);
      if (!out || size <= 0) return 0;
      const int count = std::min<int>(static_cast<int>(s.editText.size()), size - 1);
      std::copy(s.editText.begin(), s.editText.begin() + count, out);
      out[count] = 0;
      return count;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s.editText.size());
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (kind != CBS_DROPDOWNLIST ? DLGC_HASSETSEL : 0);
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      if (!s.dropped) {
        notifyParent(hwnd, CBN_DROPDOWN);
        s.dropped = true;
      } else {
        s.dropped = false;
        notifyParent(hwnd, CBN_CLOSEUP);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN: {
      const int n = static_cast<int>(s.items.size());
      if (!n) return 0;
      int i = s.current;
      switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return 0;
      }
      userSelect(hwnd, s, i, true);
      return 0;
    }
    case WM_CHAR:
      if (kind != CBS_DROPDOWNLIST) {
        const char16_t ch = static_cast<char16_t>(wParam);
        if (ch == u'\b') {
          if (!s.editText.empty()) s.editText.pop_back();
        } else if (ch >= 32) {
          s.editText += ch;
        } else {
          return 0;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, CBN_EDITUPDATE);
        notifyParent(hwnd, CBN_EDITCHANGE);
      }
      return 0;
    case WM_SETFOCUS: notifyParent(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
      if (s.dropped) {
        s.dropped = false;
        notifyParent(hwnd, CBN_CLOSEUP);
      }
      notifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PaintScope p(hwnd);
      RECT field = p.client;
      field.bottom = std::min<LONG>(field.bottom, field.top + 21);
      fillRect(p.dc, field, gdi::systemColor(COLOR_WINDOW));
      frameRect(p.dc, field, gdi::systemColor(COLOR_BTNSHADOW));
      RECT arrow{field.right - 17, field.top + 1, field.right - 1, field.bottom - 1};
      fillRect(p.dc, arrow, gdi::systemColor(COLOR_BTNFACE));
      RECT text{field.left + 3, field.top, arrow.left, field.bottom};
      SetTextColor(p.dc, gdi::systemColor(COLOR_WINDOWTEXT));
      drawText(p.dc, text, s.editText, 0, true);
      if (s.dropped) {
        RECT list{p.client.left, field.bottom, p.client.right, p.client.bottom};
        paintList(hwnd, s, list, p.dc);
      }
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::user
