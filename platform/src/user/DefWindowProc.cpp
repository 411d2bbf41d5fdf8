// The default window procedure.
#include <algorithm>

#include "UserInternal.h"

namespace {

using namespace tesnav::user;

// A class background is either a real brush handle or a system colour index plus one, so values 1
// to 31 are turned back into an index: 6 gives the brush of colour 5. The plus one keeps colour 0
// apart from a null background, which comes back as null and makes WM_ERASEBKGND report nothing
// erased.
HBRUSH classBrush(const Window& w) {
  HBRUSH b = w.cls->background;
  const uintptr_t v = reinterpret_cast<uintptr_t>(b);
  if (v > 0 && v <= 31) return GetSysColorBrush(static_cast<int>(v - 1));
  return b;
}

}  // namespace

namespace tesnav::user {

// The size counts characters including the terminator. A five-character text with size 4 copies
// three characters, ends them with a zero and returns 3. A null buffer or a size of zero writes
// nothing.
LRESULT textOut(const std::u16string& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<LPWSTR>(buffer);
  const int room = static_cast<int>(size);
  if (!out || room <= 0) return 0;
  const int count = std::min<int>(static_cast<int>(text.size()), room - 1);
  std::copy(text.begin(), text.begin() + count, out);
  out[count] = 0;
  return count;
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // An integer resource value is not a pointer to text, so it must be ruled out before the
      // string is read.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      if (!(w->style & WS_CHILD)) {
        RECT whole{0, 0, 0, 0};
        (void)whole;
        w->erase = true;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT:
      return textOut(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off before comparing, so 0xF063 still counts as SC_CLOSE
      // (0xF060). Sending WM_CLOSE instead of destroying here lets the window's own procedure
      // decide first.
      if ((wParam & 0xFFF0) == SC_CLOSE) send(hwnd, WM_CLOSE, 0, 0);
      // The "?" button: the next click in the window asks for help (WM_HELP).
      if ((wParam & 0xFFF0) == SC_CONTEXTHELP) settings().contextHelp = rootOf(hwnd);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      // The point is packed in screen coordinates as two 16-bit halves. A negative one survives
      // because the GET_X_LPARAM family sign-extends: -5 travels as 0xFFFB.
      send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
           MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
    case WM_MOUSEWHEEL:
      if ((w->style & WS_CHILD) && w->parent) return send(w->parent, message, wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      // The parent is asked first, and a nonzero answer stops the child from setting its class
      // cursor over the parent's choice.
      if ((w->style & WS_CHILD) && w->parent && send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT && w->cls->cursor) SetCursor(w->cls->cursor);
      return FALSE;
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT wr;
      GetWindowRect(hwnd, &wr);
      if (!PtInRect(&wr, p)) return HTNOWHERE;
      POINT local = p;
      ScreenToClient(hwnd, &local);
      RECT client;
      GetClientRect(hwnd, &client);
      if (PtInRect(&client, local)) return HTCLIENT;
      const POINT inWindow{p.x - wr.left, p.y - wr.top};
      RECT button;
      if (helpButtonRect(*w, button) && PtInRect(&button, inWindow)) return HTHELP;
      if (closeButtonRect(*w, button) && PtInRect(&button, inWindow)) return HTCLOSE;
      // WS_CAPTION is made of two bits, so the whole mask is compared; a plain WS_BORDER window
      // would pass a nonzero test. With the top at 100, y 125 is still caption and 126 is border.
      if ((w->style & WS_CAPTION) == WS_CAPTION && p.y - wr.top < 26) return HTCAPTION;
      return 18;  // HTBORDER
    }
    case WM_ERASEBKGND: {
      HBRUSH b = classBrush(*w);
      if (!b) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, b);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      const RECT c = clientRectInWindow(*w);
      if (pos && !(pos->flags & SWP_NOMOVE))
        send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + c.left, w->rect.top + c.top));
      // The WM_MOVE handler may have destroyed the window, hence the IsWindow check. After that
      // send only the copied rectangle is used, not w.
      if (pos && !(pos->flags & SWP_NOSIZE) && IsWindow(hwnd))
        send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      return 0;
    }
    case WM_CHANGEUISTATE:
      if ((w->style & WS_CHILD) && w->parent) return send(w->parent, message, wParam, lParam);
      // The request has climbed to a window with no parent to pass it to; from here it turns into
      // an update that travels down the tree.
      return send(hwnd, WM_UPDATEUISTATE, wParam, lParam);
    case WM_UPDATEUISTATE: {
      // Changes of state only: forwarding by subclassed children ends here.
      const DWORD bits = HIWORD(wParam);
      const WORD action = LOWORD(wParam);
      DWORD state = w->uiState;
      if (action == 1)
        state |= bits;  // UIS_SET
      else if (action == 2)
        state &= ~bits;  // UIS_CLEAR
      if (state == w->uiState) return 0;
      w->uiState = state;
      // Iterates over a copy, since a handler may add or remove children and invalidate the
      // iterators.
      const std::vector<HWND> children = w->children;
      for (HWND c : children) send(c, WM_UPDATEUISTATE, wParam, lParam);
      return 0;
    }
    case WM_QUERYUISTATE:
      return w->uiState;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, tesnav::gdi::systemColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, tesnav::gdi::systemColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, tesnav::gdi::systemColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, tesnav::gdi::systemColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    default:
      return 0;
  }
}

}  // extern "C"
