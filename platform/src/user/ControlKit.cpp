// What the built-in controls share.
#include "ControlKit.h"

namespace tesnav::user {

// Looks up the style of a window that must exist, and packs owner-draw requests into a zeroed
// structure that the parent handles during the SendMessageW call; without a parent nothing is
// sent.
DWORD styleOf(HWND hwnd) { return find(hwnd)->style; }

void sendDrawItem(HWND hwnd, HDC dc, UINT type, UINT action, UINT itemState) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  DRAWITEMSTRUCT d{};
  d.CtlType = type;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  d.itemAction = action;
  d.itemState = itemState;
  d.hwndItem = hwnd;
  d.hDC = dc;
  GetClientRect(hwnd, &d.rcItem);
  SendMessageW(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

}  // namespace tesnav::user
