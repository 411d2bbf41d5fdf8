// Window data: Get/SetWindowLongPtrW, the control id and the window text.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace {

using namespace tesnav::user;

// WM_STYLECHANGING (the window may change the new style), the change, then
// WM_STYLECHANGED; the built-in controls repaint on the latter.
LONG_PTR changeStyle(HWND hwnd, int index, DWORD value) {
  Window* w = find(hwnd);
  DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
  STYLESTRUCT change{field, value};
  // The handler sees the current visibility bit in the proposed style, whatever the caller asked
  // for; the requested change of that bit is applied after the message.
  if (index == GWL_STYLE) change.styleNew = (value & ~WS_VISIBLE) | (field & WS_VISIBLE);
  send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  // The handler may have destroyed the window, so the earlier pointer and the reference into it
  // must not be used past the send.
  w = find(hwnd);
  if (!w) return 0;
  DWORD& now = index == GWL_STYLE ? w->style : w->exStyle;
  // Read again after the message, because a handler may itself have changed the style in the
  // meantime.
  const DWORD old = now;
  now = change.styleNew;
  // WS_VISIBLE given through the style still shows or hides at once.
  if (index == GWL_STYLE && ((value ^ old) & WS_VISIBLE)) now ^= WS_VISIBLE;
  change.styleOld = old;
  send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  // WM_STYLECHANGED can destroy the window too, so it is looked up once more before its class is
  // read.
  w = find(hwnd);
  if (w && (w->cls->system || (w->cls->style & CS_GLOBALCLASS))) InvalidateRect(hwnd, nullptr, TRUE);
  // Going through LONG sign-extends the 32-bit style, matching what GetWindowLongPtrW returns for
  // it.
  return static_cast<LONG>(old);
}

}  // namespace

using namespace tesnav::user;

extern "C" {

// ---- window data ----

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  // Indexes from 0 up are byte offsets into the window's extra bytes; negative ones select a field
  // of the window.
  Window* w = find(hwnd);
  if (!w) return invalid();
  if (index >= 0) {
    // The whole value must fit: with 8 extra bytes and an 8-byte LONG_PTR, offset 0 passes (8 > 8
    // is false) and offset 4 fails (12 > 8).
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
      SetLastError(1413);  // ERROR_INVALID_INDEX
      return 0;
    }
    LONG_PTR v;
    // Copied bytewise because an offset need not be aligned for a LONG_PTR.
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // A child reports its parent; a window without one reports its owner, which may be null.
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
      return w->userData;
    default:
      SetLastError(1413);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = find(hwnd);
  if (!w) return invalid();
  // A previous value of 0 is a valid result, so the error is cleared first and callers can tell it
  // from a failure by the last error. An unknown handle has already returned by then.
  SetLastError(0);
  LONG_PTR old = 0;
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
      SetLastError(1413);
      return 0;
    }
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->owner);
      // Only a window without a parent takes a new owner here; the parent link itself is not
      // changed by this call.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
      // Styles go through messages, so a window procedure runs inside this call and w may be stale
      // afterwards; the result is returned without touching w again.
      return changeStyle(hwnd, index, static_cast<DWORD>(value));
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      SetLastError(1413);
      return 0;
  }
}

// Narrowing drops the upper half of a 64-bit value, so pointers need the Ptr form.
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return static_cast<int>(invalid());
  // The id means a control number only for a child, so a window without a parent reports 0.
  return w->parent ? static_cast<int>(w->id) : 0;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!find(hwnd)) return static_cast<BOOL>(invalid());
  // The text travels as a message, so the window's procedure decides how it is stored and whether
  // the call succeeds.
  return send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int size) {
  if (!find(hwnd)) return static_cast<int>(invalid());
  if (!text || size <= 0) return 0;
  // Leaves a valid empty string in the buffer even if the procedure writes nothing.
  text[0] = 0;
  return static_cast<int>(send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd) {
  if (!find(hwnd)) return static_cast<int>(invalid());
  return static_cast<int>(send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

}  // extern "C"
