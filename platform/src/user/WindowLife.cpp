// Creating and destroying windows.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

// Drops each use of the handle in the settings, so focus, capture and the rest cannot name a
// destroyed window.
void clearReferences(HWND hwnd) {
  auto& s = settings();
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.capture == hwnd) s.capture = nullptr;
  if (s.foreground == hwnd) s.foreground = nullptr;
  if (s.active == hwnd) s.active = nullptr;
  if (s.locked == hwnd) s.locked = nullptr;
  // Messages already queued for the window go too, or they would be dispatched to a handle the
  // table no longer holds.
  auto& q = table().posted;
  q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), q.end());
}

void destroyTree(HWND hwnd, bool top) {
  // The shared pointer keeps the Window alive to the end of this function, even after the table
  // entry is erased.
  auto keep = hold(hwnd);
  if (!keep || keep->destroying) return;
  // Set before the first message: a handler that calls DestroyWindow on the same window comes back
  // here and returns at once.
  keep->destroying = true;
  if (top && keep->parent && !(keep->exStyle & WS_EX_NOPARENTNOTIFY))
    send(keep->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, keep->id), reinterpret_cast<LPARAM>(hwnd));
  // Owned pop-ups go first, as Windows destroys them before their owner.
  std::vector<HWND> owned;
  // Collected first and destroyed afterwards, because each destruction erases from the map being
  // walked.
  for (auto& [h, w] : table().windows)
    if (w->owner == hwnd && !w->destroying) owned.push_back(h);
  for (HWND h : owned) destroyTree(h, true);
  // The focus leaves the window first, with WM_KILLFOCUS / WM_SETFOCUS.
  if (settings().focus == hwnd || IsChild(hwnd, settings().focus)) moveFocusFrom(*keep);
  // The parent hears WM_DESTROY while its children still exist, and WM_NCDESTROY once they are
  // gone.
  send(hwnd, WM_DESTROY, 0, 0);
  // A copy, as each child unlinks itself from keep->children while the loop runs.
  const std::vector<HWND> children = keep->children;
  for (HWND c : children) destroyTree(c, false);
  send(hwnd, WM_NCDESTROY, 0, 0);
  // Needs the parent still in the table, and comes after the last message so handlers could still
  // find the window.
  unlink(*keep);
  clearReferences(hwnd);
  // A dialog deletes the font its template named.
  if (keep->ownedFont) DeleteObject(keep->ownedFont);
  keep->ownedFont = nullptr;
  table().windows.erase(hwnd);
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

// ---- creation and destruction ----

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = findClass(className, instance);
  if (!cls) {
    SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return nullptr;
  }
  Window* parentWindow = parent ? find(parent) : nullptr;
  if (parent && parent != HWND_MESSAGE && !parentWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // HWND_MESSAGE passes the check above but has no Window, so a WS_CHILD window under it is
  // refused here.
  if ((style & WS_CHILD) && !parentWindow) {
    SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
    return nullptr;
  }
  auto& t = table();
  auto w = std::make_shared<Window>();
  w->handle = reinterpret_cast<HWND>(t.nextHandle);
  // Handles run 0x10010, 0x10014 and so on, above the desktop's 0x10000.
  t.nextHandle += 4;
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style;
  w->exStyle = exStyle;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
  w->threadId = GetCurrentThreadId();
  if (style & WS_CHILD) {
    w->parent = parent;
    // For a child the menu argument is the control id that GetDlgItem looks for.
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    // The owner of a top-level window is the root of the window given.
    w->owner = parentWindow ? rootOf(parent) : nullptr;
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  // A negative size counts as 0: x = 10 and width = -5 give left = right = 10.
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // Dialogs built by the dialog manager carry their procedure from the start.
  HWND hwnd = w->handle;
  // Entered before the first message, so handlers of WM_NCCREATE can already use the handle.
  t.windows[hwnd] = w;
  // A new child goes to the bottom of its parent's z-order, a new top-level window to the top.
  if (w->parent)
    parentWindow->children.push_back(hwnd);
  else
    t.topLevels.insert(t.topLevels.begin(), hwnd);
  if (!w->parent) w->surface = tesnav::gdi::makeSurface(std::max(1, width), std::max(1, height), 0x00F0F0F0);

  // With 8-byte pointers the procedure's slot is bytes 8 to 15, hence the 16. Clearing the pending
  // value keeps windows created later from taking it.
  if (pendingDialogProc && w->extra.size() >= 16) {
    std::memcpy(w->extra.data() + DWLP_DLGPROC, &pendingDialogProc, sizeof(LONG_PTR));
    w->dialog = true;
    pendingDialogProc = 0;
  }

  // WS_VISIBLE is set after WM_CREATE, when the window is shown.
  const bool visible = (style & WS_VISIBLE) != 0;
  w->style &= ~WS_VISIBLE;
  // Carries the caller's style, WS_VISIBLE included, though the window itself has it cleared for
  // now.
  CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // Zero refuses the window. The handler may have destroyed it already, hence the IsWindow test
  // before destroyTree.
  if (!send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(hwnd)) destroyTree(hwnd, false);
    SetLastError(1400);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  NCCALCSIZE_PARAMS nc{};
  nc.rgrc[0] = w->rect;
  send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&nc.rgrc[0]));
  if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (IsWindow(hwnd)) destroyTree(hwnd, false);
    SetLastError(1400);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  w->created = true;
  const RECT c = clientRectInWindow(*w);
  // Sent after WM_CREATE, so a handler can lay out the controls it made there.
  send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + c.left, w->rect.top + c.top));
  if (w->parent && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(hwnd))
    send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(hwnd));
  if (visible && IsWindow(hwnd)) showWindow(hwnd, true, false);
  // Any handler above may have destroyed the window; w still holds the object, but the handle is
  // then dead.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!find(hwnd)) return static_cast<BOOL>(invalid());
  destroyTree(hwnd, true);
  return TRUE;
}

// Stays true during WM_DESTROY and WM_NCDESTROY, as the table entry is erased last.
BOOL IsWindow(HWND hwnd) { return hwnd && find(hwnd) != nullptr; }

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  Window* w = find(hwnd);
  if (!w) return static_cast<DWORD>(invalid());
  if (processId) *processId = GetCurrentProcessId();
  return w->threadId;
}

}  // extern "C"
