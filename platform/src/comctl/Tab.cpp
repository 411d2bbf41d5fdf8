// The tab control (SysTabControl32): a row of tabs over a display area. A click
// on another tab sends TCN_SELCHANGING (a nonzero answer keeps the selection)
// and then TCN_SELCHANGE; TCM_SETCURSEL changes the selection silently.
#include <algorithm>

#include "../user/Glyphs.h"
#include "../user/UserInternal.h"
#include "ComctlInternal.h"

namespace tesnav::comctl {

namespace {

struct TabItem {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
};

struct TabState : user::ControlState {
  std::vector<TabItem> items;
  int current = -1;
  int focus = -1;
  int first = 0;  // the first tab shown when the row does not fit
};

TabState& tabs(HWND hwnd) { return user::state<TabState>(hwnd); }

int rowHeight(HWND) { return TAB_ROW_HEIGHT; }

int clientWidth(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  return client.right;
}

// The tabs laid out from the first one, as though the row were long enough.
std::vector<RECT> fullRow(HWND hwnd) {
  TabState& s = tabs(hwnd);
  std::vector<RECT> out;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, user::fontOf(hwnd));
  const int height = rowHeight(hwnd);
  int x = 2;
  for (const TabItem& item : s.items) {
    SIZE size{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
    const int width = std::max<int>(size.cx + 12, 24);
    out.push_back(RECT{x, 2, x + width, height});
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return out;
}

// A row wider than the control scrolls: two arrow buttons at its right end
// show the tabs before and after the ones in view.
bool overflows(HWND hwnd, const std::vector<RECT>& row) {
  return !row.empty() && row.back().right > clientWidth(hwnd) - 2;
}

RECT arrowButton(HWND hwnd, bool right) {
  const int width = clientWidth(hwnd), height = rowHeight(hwnd);
  const int size = height - 3;
  const int left = width - 2 * size - 1 + (right ? size : 0);
  return RECT{left, 1, left + size, 1 + size};
}

// Where the tabs lie in the control: the row moved left past the tabs
// before the first one in view (those and the ones past the end lie outside).
std::vector<RECT> itemRects(HWND hwnd) {
  std::vector<RECT> row = fullRow(hwnd);
  TabState& s = tabs(hwnd);
  if (!overflows(hwnd, row)) {
    s.first = 0;
    return row;
  }
  s.first = std::clamp(s.first, 0, static_cast<int>(row.size()) - 1);
  const int shift = row[static_cast<size_t>(s.first)].left - 2;
  for (RECT& r : row) OffsetRect(&r, -shift, 0);
  return row;
}

// The right edge the tabs in view must keep to: the arrows' left edge.
int visibleRight(HWND hwnd, const std::vector<RECT>& row) {
  return overflows(hwnd, row) ? arrowButton(hwnd, false).left : clientWidth(hwnd);
}

// Scrolls the row by whole tabs; the last step shows the last tab whole.
void scrollRow(HWND hwnd, int step) {
  TabState& s = tabs(hwnd);
  const std::vector<RECT> rects = itemRects(hwnd);
  if (!overflows(hwnd, rects)) return;
  if (step > 0 && rects.back().right <= visibleRight(hwnd, rects)) return;
  s.first = std::clamp(s.first + step, 0, static_cast<int>(rects.size()) - 1);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls the row until the tab is in view.
void showTab(HWND hwnd, int index) {
  TabState& s = tabs(hwnd);
  if (index < 0 || index >= static_cast<int>(s.items.size())) return;
  if (index < s.first) s.first = index;
  for (std::vector<RECT> rects = itemRects(hwnd);
       s.first < index && rects[static_cast<size_t>(index)].right > visibleRight(hwnd, rects); rects = itemRects(hwnd))
    ++s.first;
}

int hitTest(HWND hwnd, POINT p) {
  const std::vector<RECT> rects = itemRects(hwnd);
  if (p.x >= visibleRight(hwnd, rects)) return -1;
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], p)) return static_cast<int>(i);
  return -1;
}

// Moves the selection as the user does: TCN_SELCHANGING may refuse.
void userSelect(HWND hwnd, int index) {
  TabState& s = tabs(hwnd);
  if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.current) return;
  if (notify(hwnd, TCN_SELCHANGING)) return;
  if (!IsWindow(hwnd)) return;
  TabState& after = tabs(hwnd);
  if (index >= static_cast<int>(after.items.size())) return;
  after.current = after.focus = index;
  showTab(hwnd, index);
  InvalidateRect(hwnd, nullptr, TRUE);
  notify(hwnd, TCN_SELCHANGE);
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  HGDIOBJ old = SelectObject(dc, user::fontOf(hwnd));
  RECT client;
  GetClientRect(hwnd, &client);
  const COLORREF face = gdi::systemColor(COLOR_BTNFACE);
  const COLORREF shadow = gdi::systemColor(COLOR_BTNSHADOW);
  const COLORREF light = gdi::systemColor(COLOR_BTNHIGHLIGHT);
  // The row is the control's own; its display area shows what lies there
  // (the parent's background, or the window put in it), framed.
  const int height = rowHeight(hwnd);
  user::fillRect(dc, RECT{0, 0, client.right, height}, face);
  RECT body{0, height, client.right, client.bottom};
  user::frameRect(dc, body, shadow);
  user::fillRect(dc, RECT{body.left, body.top, body.right, body.top + 1}, light);
  TabState& s = tabs(hwnd);
  const std::vector<RECT> rects = itemRects(hwnd);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, gdi::systemColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    const bool selected = static_cast<int>(i) == s.current;
    if (selected) InflateRect(&r, 2, 0), r.top -= 2, r.bottom += 1;
    user::fillRect(dc, r, face);
    user::fillRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, light);
    user::fillRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, light);
    user::fillRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, shadow);
    user::drawText(dc, r, s.items[i].text, 1, true, user::prefixFormat(hwnd));
  }
  if (overflows(hwnd, rects)) {
    const RECT left = arrowButton(hwnd, false), right = arrowButton(hwnd, true);
    user::fillRect(dc, RECT{left.left, 0, client.right, height}, face);
    user::drawArrowButton(dc, left, user::Arrow::Left, s.first > 0);
    user::drawArrowButton(dc, right, user::Arrow::Right, rects.back().right > left.left);
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

bool readItem(const TCITEMW* in, TabItem& item) {
  if (!in) return false;
  if (in->mask & TCIF_TEXT) item.text = in->pszText ? std::u16string(in->pszText) : std::u16string();
  if (in->mask & TCIF_IMAGE) item.image = in->iImage;
  if (in->mask & TCIF_PARAM) item.param = in->lParam;
  return true;
}

}  // namespace

LRESULT CALLBACK tabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TabState& s = tabs(hwnd);
  const int count = static_cast<int>(s.items.size());
  switch (message) {
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMW: {
      TabItem item;
      if (!readItem(reinterpret_cast<const TCITEMW*>(lParam), item)) return -1;
      const int at = std::clamp(static_cast<int>(wParam), 0, count);
      s.items.insert(s.items.begin() + at, item);
      if (s.current >= at) ++s.current;
      if (s.current < 0) s.current = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMW: {
      const int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return FALSE;
      readItem(reinterpret_cast<const TCITEMW*>(lParam), s.items[i]);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETITEMW: {
      const int i = static_cast<int>(wParam);
      auto* out = reinterpret_cast<TCITEMW*>(lParam);
      if (i < 0 || i >= count || !out) return FALSE;
      if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        const size_t n = std::min<size_t>(s.items[i].text.size(), out->cchTextMax - 1);
        std::copy_n(s.items[i].text.begin(), n, out->pszText);
        out->pszText[n] = 0;
      }
      if (out->mask & TCIF_IMAGE) out->iImage = s.items[i].image;
      if (out->mask & TCIF_PARAM) out->lParam = s.items[i].param;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      const int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return FALSE;
      s.items.erase(s.items.begin() + i);
      if (s.current == i)
        s.current = -1;
      else if (s.current > i)
        --s.current;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s.items.clear();
      s.current = s.focus = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
      return s.current;
    case TCM_GETCURFOCUS:
      return s.focus >= 0 ? s.focus : s.current;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      const int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return -1;
      const int previous = s.current;
      s.current = s.focus = i;
      showTab(hwnd, i);
      InvalidateRect(hwnd, nullptr, TRUE);
      return message == TCM_SETCURSEL ? previous : 0;
    }
    case TCM_GETITEMRECT: {
      const std::vector<RECT> rects = itemRects(hwnd);
      const int i = static_cast<int>(wParam);
      if (i < 0 || i >= count || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = rects[i];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      const int i = hitTest(hwnd, info->pt);
      info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return i;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      const int height = rowHeight(hwnd);
      if (wParam) {  // display rectangle -> window rectangle
        r->left -= TAB_DISPLAY_MARGIN, r->right += TAB_DISPLAY_MARGIN;
        r->top -= height + TAB_DISPLAY_MARGIN, r->bottom += TAB_DISPLAY_MARGIN;
      } else {
        r->left += TAB_DISPLAY_MARGIN, r->right -= TAB_DISPLAY_MARGIN;
        r->top += height + TAB_DISPLAY_MARGIN, r->bottom -= TAB_DISPLAY_MARGIN;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (overflows(hwnd, fullRow(hwnd)))
        for (const bool right : {false, true}) {
          const RECT arrow = arrowButton(hwnd, right);
          if (PtInRect(&arrow, p)) {
            scrollRow(hwnd, right ? 1 : -1);
            return 0;
          }
        }
      const int i = hitTest(hwnd, p);
      if (i >= 0) {
        if (!(GetWindowLongW(hwnd, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(hwnd);
        userSelect(hwnd, i);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (hitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) >= 0) notify(hwnd, NM_CLICK);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_LEFT)
        userSelect(hwnd, s.current - 1);
      else if (wParam == VK_RIGHT)
        userSelect(hwnd, s.current + 1);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_NCHITTEST: {
      // Below the row the mouse goes through to what lies in the display area.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd, &p);
      if (p.y >= rowHeight(hwnd)) return HTTRANSPARENT;
      break;
    }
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
