// What the built-in controls share: their state, the paint scope and the
// owner-draw notification.
#pragma once
#include <memory>

#include "UserInternal.h"

namespace tesnav::user {

DWORD styleOf(HWND hwnd);

// BeginPaint with the control's font and text colour selected; EndPaint on exit.
struct PaintScope {
  HWND hwnd;
  PAINTSTRUCT ps{};
  HDC dc;
  HGDIOBJ oldFont;
  RECT client{};
  explicit PaintScope(HWND h) : hwnd(h) {
    dc = BeginPaint(h, &ps);
    oldFont = SelectObject(dc, fontOf(h));
    GetClientRect(h, &client);
    SetTextColor(dc, IsWindowEnabled(h) ? gdi::systemColor(COLOR_BTNTEXT) : gdi::systemColor(COLOR_GRAYTEXT));
  }
  ~PaintScope() {
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
  }
};

// WM_DRAWITEM to the control's parent for the whole client area.
void sendDrawItem(HWND hwnd, HDC dc, UINT type, UINT action, UINT itemState);

}  // namespace tesnav::user
