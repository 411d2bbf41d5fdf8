// Static: text, frames, rectangles, images and owner draw.
#include <algorithm>
#include <cstring>

#include "ControlKit.h"

namespace tesnav::user {

// Holds the handle set by STM_SETIMAGE or STM_SETICON. The handle is only borrowed: nothing here
// deletes it, and a replaced one goes back to the sender.
struct StaticState : ControlState {
  HANDLE image = nullptr;
};

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD style = styleOf(hwnd);
  const DWORD type = style & SS_TYPEMASK;
  switch (message) {
    case WM_NCHITTEST:
      // Without SS_NOTIFY the control is transparent to the mouse, so clicks go to the window
      // beneath it; with it, clicks arrive here and are passed on as STN_CLICKED and STN_DBLCLK.
      return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONUP:
      if (style & SS_NOTIFY) notifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) notifyParent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      auto& s = state<StaticState>(hwnd);
      HANDLE old = s.image;
      // The two messages carry the handle in different parameters: STM_SETICON in wParam,
      // STM_SETIMAGE in lParam, where wParam is the image type.
      s.image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      // state makes an empty StaticState on first use, so a control that was never given an image
      // answers null.
      return reinterpret_cast<LRESULT>(state<StaticState>(hwnd).image);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT: {
      PaintScope p(hwnd);
      const RECT& c = p.client;
      if (type == SS_OWNERDRAW) {
        sendDrawItem(hwnd, p.dc, ODT_STATIC, ODA_DRAWENTIRE, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      } else if (type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME) {
        frameRect(p.dc, c, type == SS_BLACKFRAME ? 0 : type == SS_GRAYFRAME ? 0x808080 : 0xFFFFFF);
      } else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
        fillRect(p.dc, c, type == SS_BLACKRECT ? 0 : type == SS_GRAYRECT ? 0x808080 : 0xFFFFFF);
      } else if (type == SS_ETCHEDHORZ) {
        // Only a line one pixel high along the top edge is drawn, whatever the control's height.
        fillRect(p.dc, RECT{c.left, c.top, c.right, c.top + 1}, gdi::systemColor(COLOR_BTNSHADOW));
      } else if (type == SS_BITMAP || type == SS_ICON) {
        HANDLE image = state<StaticState>(hwnd).image;
        if (image && type == SS_BITMAP) {
          BITMAP bm{};
          // GetObjectW gives 0 for a handle that is not a bitmap, and then nothing is drawn.
          // Otherwise the bitmap is copied unscaled to the top-left corner.
          if (GetObjectW(image, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(p.dc);
            HGDIOBJ old = SelectObject(mem, image);
            BitBlt(p.dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The DC's first bitmap is selected back before the DC is deleted, so that the
            // caller's image is not left selected in it.
            SelectObject(mem, old);
            DeleteDC(mem);
          }
        } else if (image) {
          DrawIcon(p.dc, 0, 0, static_cast<HICON>(image));
        }
      } else {
        // These are drawText's alignment codes; every type not handled above, such as SS_SIMPLE,
        // falls to 0, left.
        const UINT align = type == SS_CENTER ? 1 : type == SS_RIGHT ? 2 : 0;
        // Plain text wraps at spaces; SS_LEFTNOWORDWRAP, SS_SIMPLE and
        // SS_CENTERIMAGE keep one line each.
        const bool wraps = (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && !(style & SS_CENTERIMAGE);
        // With SS_NOPREFIX an "&" is plain text; otherwise prefixFormat decides how the marked
        // letter is shown, following the window's UI state.
        const UINT format = ((style & SS_NOPREFIX) ? 0 : prefixFormat(hwnd)) | (wraps ? kTextWrap : 0);
        drawText(p.dc, c, find(hwnd)->text, align, (style & SS_CENTERIMAGE) != 0, format);
      }
      // Drawn last so that the content cannot cover the edge; it applies to each type, owner draw
      // included.
      if (style & SS_SUNKEN) frameRect(p.dc, c, gdi::systemColor(COLOR_BTNSHADOW));
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tesnav::user
