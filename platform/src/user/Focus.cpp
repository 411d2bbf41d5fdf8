// Showing, enabling, the focus and the mouse capture.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

void setFocusQuiet(HWND hwnd) { settings().focus = hwnd; }

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

// ---- showing, enabling, focus ----

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = find(hwnd);
  if (!w) return static_cast<BOOL>(invalid());
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (was == show) return was;
  send(hwnd, WM_SHOWWINDOW, show, 0);
  if (!IsWindow(hwnd)) return was;
  if (show) {
    w->style |= WS_VISIBLE;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (isTopLevel(*w) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
      settings().active = hwnd;
      if (!settings().foreground) settings().foreground = hwnd;
    }
  } else {
    w->style &= ~WS_VISIBLE;
    if (w->parent) InvalidateRect(w->parent, &w->rect, TRUE);
    if (settings().focus == hwnd || IsChild(hwnd, settings().focus)) setFocusQuiet(w->parent);
  }
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = find(hwnd);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!w->parent) return TRUE;
    w = find(w->parent);
  }
  return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = find(hwnd);
  if (!w) return static_cast<BOOL>(invalid());
  const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    if (settings().focus == hwnd || IsChild(hwnd, settings().focus)) SetFocus(nullptr);
  }
  send(hwnd, WM_ENABLE, enable, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

HWND SetFocus(HWND hwnd) {
  auto& s = settings();
  HWND old = s.focus;
  if (hwnd && !find(hwnd)) return reinterpret_cast<HWND>(invalid());
  if (hwnd && !IsWindowEnabled(hwnd)) return nullptr;
  if (old == hwnd) return old;
  s.focus = hwnd;
  if (old && IsWindow(old)) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && IsWindow(hwnd) && s.focus == hwnd) {
    HWND root = rootOf(hwnd);
    s.active = root;
    if (Window* d = find(dialogOf(hwnd))) d->lastFocus = hwnd;
    send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() { return settings().focus; }

HWND SetCapture(HWND hwnd) {
  HWND old = settings().capture;
  settings().capture = hwnd;
  return old;
}

BOOL ReleaseCapture() {
  settings().capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return settings().capture; }

BOOL MessageBeep(UINT) {
  ++settings().beeps;
  return TRUE;
}

}  // extern "C"
