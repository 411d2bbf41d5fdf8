// Showing, enabling, the focus and the mouse capture.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

void moveFocusFrom(const Window& w) {
  HWND next = w.parent ? w.parent : w.owner;
  Window* n = next ? find(next) : nullptr;
  // A target that is gone, being destroyed or hidden is replaced by null, which makes SetFocus
  // clear the focus.
  if (!n || n->destroying || !(n->style & WS_VISIBLE)) next = nullptr;
  SetFocus(next);
  // SetFocus refuses a disabled window (an owner under a modal loop).
  if (GetFocus() && (GetFocus() == w.handle || IsChild(w.handle, GetFocus()))) SetFocus(nullptr);
}

void showWindow(HWND hwnd, bool show, bool activate) {
  Window* w = find(hwnd);
  if (!w) return;
  send(hwnd, WM_SHOWWINDOW, show, 0);
  // The window may be destroyed while it handles a message, so its entry is looked up again after
  // each send before it is used.
  w = find(hwnd);
  if (!w) return;
  WINDOWPOS pos{hwnd,
                nullptr,
                w->rect.left,
                w->rect.top,
                w->rect.right - w->rect.left,
                w->rect.bottom - w->rect.top,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW)};
  send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  w = find(hwnd);
  if (!w) return;
  if (show) {
    w->style |= WS_VISIBLE;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (activate && isTopLevel(*w)) {
      settings().active = hwnd;
      // Showing a window takes the foreground only when no window has it; the active window
      // changes each time.
      if (!settings().foreground) settings().foreground = hwnd;
    }
  } else {
    w->style &= ~WS_VISIBLE;
    // The parent has to redraw the area that the hidden window covered.
    if (w->parent) InvalidateRect(w->parent, &w->rect, TRUE);
    // The focus must not stay in a hidden window or in one of its children.
    if (settings().focus == hwnd || IsChild(hwnd, settings().focus)) moveFocusFrom(*w);
  }
  if (IsWindow(hwnd)) send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

// ---- showing, enabling, focus ----

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = find(hwnd);
  if (!w) return static_cast<BOOL>(invalid());
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  // Only the window's own style bit is compared, not its parents'. When it already matches, no
  // messages are sent.
  if (was == show) return was;
  showWindow(hwnd, show, command != SW_SHOWNA && command != SW_SHOWNOACTIVATE);
  return was;
}

// Climbs to the top-level window and needs the visible bit at each step, so a shown child of a
// hidden parent counts as not visible.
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
  // Nothing changes when the state already matches: TRUE on an enabled window returns FALSE and
  // sends no WM_ENABLE.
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
  // Looks at this window only; a disabled parent does not count.
  return w && !(w->style & WS_DISABLED);
}

HWND SetFocus(HWND hwnd) {
  auto& s = settings();
  HWND old = s.focus;
  if (hwnd && !find(hwnd)) return reinterpret_cast<HWND>(invalid());
  if (hwnd && !IsWindowEnabled(hwnd)) return nullptr;
  if (old == hwnd) return old;
  // Stored before any message goes out, so a WM_KILLFOCUS handler that calls GetFocus already sees
  // the new window.
  s.focus = hwnd;
  if (old && IsWindow(old)) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have destroyed the new window or moved the focus elsewhere.
  // WM_SETFOCUS is then left out, as the window no longer holds the focus.
  if (hwnd && IsWindow(hwnd) && s.focus == hwnd) {
    HWND root = rootOf(hwnd);
    s.active = root;
    // The dialog remembers which of its controls had the focus last.
    if (Window* d = find(dialogOf(hwnd))) d->lastFocus = hwnd;
    send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() { return settings().focus; }

SHORT GetKeyState(int virtualKey) {
  const auto& down = settings().keysDown;
  // 0x8000 sets the sign bit, so a held key reads as negative, which is what editProc tests for
  // Ctrl. The toggle bit is never set.
  return std::find(down.begin(), down.end(), virtualKey) != down.end() ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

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
  // Beeps are counted instead of sounded, and the requested type is ignored.
  ++settings().beeps;
  return TRUE;
}

}  // extern "C"
