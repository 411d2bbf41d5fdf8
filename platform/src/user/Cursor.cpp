// The cursor, its position (a virtual one tests move) and the system
// cursors and icons.
#include "UserInternal.h"

using namespace tesnav::user;

extern "C" {

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = settings().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  settings().cursor = POINT{x, y};
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = settings();
  ++s.setCursorCalls;
  HCURSOR old = s.currentCursor;
  s.currentCursor = cursor;
  return old;
}

HCURSOR GetCursor() { return settings().currentCursor; }

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  // System cursors are shared handles that name the cursor id.
  if (!instance && IS_INTRESOURCE(name)) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= 32512 && id <= 32651) return reinterpret_cast<HCURSOR>(0x70000 + id);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (!instance && IS_INTRESOURCE(name)) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= 32512 && id <= 32518) return reinterpret_cast<HICON>(0x80000 + id);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

BOOL DestroyIcon(HICON) { return TRUE; }

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  if (!icon) return FALSE;
  RECT r{x, y, x + 32, y + 32};
  frameRect(dc, r, tesnav::gdi::systemColor(COLOR_BTNTEXT));
  return TRUE;
}

}  // extern "C"
