// Registration of the common control classes and the WM_NOTIFY helpers.
#include "ComctlInternal.h"

namespace tesnav::comctl {

// Fills in the header and sends it synchronously, so the caller may keep it on the stack and read
// the parent's changes afterwards. Without a parent the result is 0.
LRESULT notify(HWND control, UINT code, NMHDR* header) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT notify(HWND control, UINT code) {
  NMHDR header{};
  return notify(control, code, &header);
}

void registerClasses() {
  // Makes repeated initialisation calls harmless: only the first one registers the classes.
  static bool done = false;
  if (done) return;
  done = true;
  struct Entry {
    const char16_t* name;
    WNDPROC proc;
  };
  const Entry entries[] = {
      {WC_TABCONTROLW, tabProc},    {UPDOWN_CLASSW, upDownProc},      {WC_LISTVIEWW, listViewProc},
      {WC_TREEVIEWW, treeViewProc}, {WC_COMBOBOXEXW, comboBoxExProc},
  };
  for (const Entry& e : entries) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Global classes can be used by windows of other modules, not just the one that registers
    // them.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = e.proc;
    wc.cbWndExtra = 8;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = e.name;
    RegisterClassExW(&wc);
  }
}

}  // namespace tesnav::comctl

extern "C" {

void InitCommonControls() { tesnav::comctl::registerClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // Only the size is checked; whichever classes the caller asks for, all of them are registered.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  tesnav::comctl::registerClasses();
  return TRUE;
}
}
