// Geometry: the non-client insets, window and client rectangles, moving and
// z-order, coordinate mapping, metrics and hit testing.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

// Turns window styles into frame sizes and builds rectangles, coordinate mapping, moving, z-order
// and hit testing on them. A window's rect is stored in its parent's client coordinates, or in
// screen coordinates without a parent, so screen positions come from clientOrigin walking up the
// parents. The insets feed the client rectangle, which in turn feeds clientOrigin and the mapping
// functions. SetWindowPos changes the stored rect and the sibling order, sending messages before
// and after, and hit testing reads the child and top-level lists from the front.
RECT nonClientInsets(DWORD style, DWORD exStyle, bool scrollBars) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so it needs the equality test; a
  // plain bit test would also match a simple border.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = (style & WS_THICKFRAME) ? 4 : 3;
  else if (style & WS_THICKFRAME)
    frame = 4;
  else if (style & WS_BORDER)
    frame = 1;
  // Edges add to the frame chosen above: WS_BORDER with WS_EX_CLIENTEDGE gives 1 + 2 = 3 on each
  // side.
  if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
  if (exStyle & WS_EX_STATICEDGE) frame += 1;
  r.left = r.top = r.right = r.bottom = frame;
  // A caption without WS_THICKFRAME or edges gives a top inset of 3 + 23 = 26, the bottom that
  // captionTextRect uses.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += 23;
  if (scrollBars) {
    if (style & WS_VSCROLL) r.right += 17;
    if (style & WS_HSCROLL) r.bottom += 17;
  }
  return r;
}

// The result is relative to the window's own top left corner. A 200 by 100 window with WS_BORDER
// and WS_VSCROLL has insets 1, 1, 18, 1, giving the rectangle 1, 1, 182, 99.
RECT clientRectInWindow(const Window& w) {
  const RECT in = nonClientInsets(w.style, w.exStyle, true);
  RECT r{in.left, in.top, (w.rect.right - w.rect.left) - in.right, (w.rect.bottom - w.rect.top) - in.bottom};
  // A window smaller than its frame gets an empty client area rather than an inverted one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Recurses up the parents. For a parent at 100, 50 with insets 3 and 26, the origin is 103, 76; a
// frameless child at 10, 20 inside it then starts at 113, 96 on the screen.
POINT clientOrigin(const Window& w) {
  const RECT c = clientRectInWindow(w);
  POINT p{w.rect.left + c.left, w.rect.top + c.top};
  if (w.parent)
    if (Window* parent = find(w.parent)) {
      const POINT o = clientOrigin(*parent);
      p.x += o.x;
      p.y += o.y;
    }
  return p;
}

// Coordinates are relative to the window's corner. A width of 200 puts the 17 by 17 button at x
// 176 to 193. On false, r is left untouched.
bool closeButtonRect(const Window& w, RECT& r) {
  if ((w.style & WS_CAPTION) != WS_CAPTION || !(w.style & WS_SYSMENU)) return false;
  const int width = w.rect.right - w.rect.left;
  r = RECT{width - 24, 6, width - 7, 23};
  return true;
}

// Placed from the close button, so it exists only where that one does: with a close button at x
// 176, it spans 156 to 173, leaving a gap of 3.
bool helpButtonRect(const Window& w, RECT& r) {
  RECT close;
  if (!closeButtonRect(w, close)) return false;
  // DS_CONTEXTHELP shares its style bits with other classes' own styles, so it counts only when
  // the window is a dialog.
  if (!(w.exStyle & WS_EX_CONTEXTHELP) && !((w.style & DS_CONTEXTHELP) && w.dialog)) return false;
  r = RECT{close.left - 20, close.top, close.left - 3, close.bottom};
  return true;
}

bool captionTextRect(const Window& w, RECT& r) {
  if ((w.style & WS_CAPTION) != WS_CAPTION) return false;
  const int width = w.rect.right - w.rect.left;
  r = RECT{3 + 4, 3, width - 3, 26};
  RECT button;
  if (closeButtonRect(w, button)) r.right = button.left - 3;
  // Checked after the close button because it lies further left and must set the final limit: at
  // width 200 the text ends at 173 with the close button alone and at 153 with both.
  if (helpButtonRect(w, button)) r.right = button.left - 3;
  if (r.right < r.left) r.right = r.left;
  return true;
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

// ---- geometry ----

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (hwnd == GetDesktopWindow()) {
    *rect = RECT{0, 0, settings().desktopWidth, settings().desktopHeight};
    return TRUE;
  }
  Window* w = find(hwnd);
  if (!w || !rect) return static_cast<BOOL>(invalid());
  *rect = w->rect;
  // The stored rect of a child is relative to the parent's client area, so it is shifted to screen
  // coordinates.
  if (w->parent) {
    const POINT o = clientOrigin(*find(w->parent));
    OffsetRect(rect, o.x, o.y);
  }
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (hwnd == GetDesktopWindow()) return GetWindowRect(hwnd, rect);
  Window* w = find(hwnd);
  if (!w || !rect) return static_cast<BOOL>(invalid());
  const RECT c = clientRectInWindow(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // Keeps the Window object usable while handlers run, since one of them may destroy the window;
  // IsWindow then tells whether it still exists.
  auto keep = hold(hwnd);
  if (!keep) return static_cast<BOOL>(invalid());
  Window& w = *keep;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  // Values the caller asked to ignore are replaced by the current ones, so the handler sees a
  // complete position and the comparison below finds no change.
  if (flags & SWP_NOMOVE) {
    pos.x = w.rect.left;
    pos.y = w.rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w.rect.right - w.rect.left;
    pos.cy = w.rect.bottom - w.rect.top;
  }
  // The handler may edit pos; the move and resize below use its values, not the original
  // arguments.
  send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!IsWindow(hwnd)) return FALSE;
  const RECT old = w.rect;
  // Must use the old rect, before it is overwritten, so the parent repaints the area the window
  // leaves.
  if (w.parent && IsWindow(w.parent)) InvalidateRect(w.parent, &old, TRUE);
  UINT done = pos.flags;
  // Tells the WM_WINDOWPOSCHANGED handler what really changed: a call with the same position and a
  // new size gains SWP_NOMOVE only.
  if (pos.x == old.left && pos.y == old.top) done |= SWP_NOMOVE;
  if (pos.cx == old.right - old.left && pos.cy == old.bottom - old.top) done |= SWP_NOSIZE;
  w.rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  // A new size needs a new surface, and the old pixels are not carried over. Each side is at least
  // 1 even when the window rect is empty.
  if (!(done & SWP_NOSIZE) && w.surface)
    w.surface = tesnav::gdi::makeSurface(std::max(1, pos.cx), std::max(1, pos.cy), 0x00F0F0F0);
  if (!(flags & SWP_NOZORDER)) {
    auto& sib = siblingsOf(w);
    // Removed before it is inserted again, so the handle never appears twice. Placing C after A in
    // A, B, C gives A, B and then A, C, B.
    sib.erase(std::remove(sib.begin(), sib.end(), hwnd), sib.end());
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      sib.insert(sib.begin(), hwnd);
    } else if (insertAfter == HWND_BOTTOM) {
      sib.push_back(hwnd);
    } else {
      auto it = std::find(sib.begin(), sib.end(), insertAfter);
      // A window that isn't among the siblings can't serve as an anchor, so this one goes to the
      // front.
      sib.insert(it == sib.end() ? sib.begin() : it + 1, hwnd);
    }
  }
  // No WM_SHOWWINDOW here: only ShowWindow sends it.
  if ((flags & SWP_SHOWWINDOW) && !(w.style & WS_VISIBLE)) w.style |= WS_VISIBLE;
  if ((flags & SWP_HIDEWINDOW) && (w.style & WS_VISIBLE)) {
    w.style &= ~WS_VISIBLE;
    // Focus must not stay on a hidden window or on one of its descendants.
    if (settings().focus == hwnd || IsChild(hwnd, settings().focus)) moveFocusFrom(w);
  }
  pos.flags = done;
  send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (IsWindow(hwnd) && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // The null second argument equals HWND_TOP, so SWP_NOZORDER is what stops each move from raising
  // the window.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // A null or desktop handle stands for screen coordinates, whose origin stays 0, 0.
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) {
    Window* w = find(from);
    if (!w) return static_cast<int>(invalid());
    a = clientOrigin(*w);
  }
  if (to && to != GetDesktopWindow()) {
    Window* w = find(to);
    if (!w) return static_cast<int>(invalid());
    b = clientOrigin(*w);
  }
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // A shift of 0, 0 returns 0 just as a failure may, so the cleared error marks success.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = find(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = clientOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = find(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = clientOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // Scroll bars are left out, so callers that want them must add their size themselves. A 300 by
  // 200 rect at 0, 0 with WS_CAPTION and no menu becomes -3, -26, 303, 203.
  const RECT in = nonClientInsets(style, exStyle, false);
  rect->left -= in.left;
  rect->top -= in.top + (menu ? 20 : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// The frame, caption, edge and scroll bar sizes repeat the numbers in nonClientInsets and must
// change together with them. An unknown index gives 0, with no error set.
int GetSystemMetrics(int index) {
  auto& s = settings();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return s.desktopWidth;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return s.desktopHeight;
    case SM_CYFULLSCREEN:
      return s.desktopHeight - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION:
      return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 20;
    default:
      return 0;
  }
}

DWORD GetSysColor(int index) { return tesnav::gdi::systemColor(index); }

// The point is in the parent's client coordinates, like the children's rects. The first visible
// child in list order wins, and grandchildren are not searched.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  Window* p = find(parent);
  if (!p) return nullptr;
  for (HWND c : p->children) {
    Window* w = find(c);
    if ((w->style & WS_VISIBLE) && PtInRect(&w->rect, point)) return c;
  }
  RECT client;
  GetClientRect(parent, &client);
  // A point outside both the children and the client area gives null, so the frame doesn't count
  // as the parent.
  return PtInRect(&client, point) ? parent : nullptr;
}

HWND WindowFromPoint(POINT point) {
  // The first visible top-level window containing the point settles the search; those after it are
  // never tried.
  for (HWND top : table().topLevels) {
    Window* w = find(top);
    if (!(w->style & WS_VISIBLE) || !PtInRect(&w->rect, point)) continue;
    HWND h = top;
    for (;;) {
      Window* cur = find(h);
      POINT local = point;
      // Child rects are relative to the client area of the current window, so the screen point is
      // converted anew at each level.
      ScreenToClient(h, &local);
      HWND next = nullptr;
      for (HWND c : cur->children) {
        Window* cw = find(c);
        if (!(cw->style & WS_VISIBLE) || !PtInRect(&cw->rect, local)) continue;
        POINT inChild = point;
        ScreenToClient(c, &inChild);
        const LRESULT hit =
            send(c, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
        // A transparent child lets the search go on to the siblings after it, and to its parent if
        // none of them takes the point.
        if (hit == HTTRANSPARENT) continue;
        next = c;
        break;
      }
      // No child took the point, so the current window is the deepest match.
      if (!next) return h;
      h = next;
    }
  }
  return nullptr;
}

}  // extern "C"
