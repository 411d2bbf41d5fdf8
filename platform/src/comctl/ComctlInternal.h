// Shared parts of the common controls: class registration and WM_NOTIFY.
#pragma once
#include "commctrl.h"

namespace tesnav::comctl {

// Sends WM_NOTIFY with a bare NMHDR from `control` to its parent.
LRESULT notify(HWND control, UINT code);
// Sends WM_NOTIFY with `header` (filled in with the control's handle and id).
LRESULT notify(HWND control, UINT code, NMHDR* header);
// Registers the common control classes (once).
void registerClasses();

LRESULT CALLBACK tabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK upDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK treeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboBoxExProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace tesnav::comctl
