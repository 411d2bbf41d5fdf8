// Relations between windows: parents, owners, siblings, the desktop,
// the foreground and active windows, enumeration and look-ups.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

using namespace tesnav::user;

extern "C" {

// ---- relations ----

HWND GetParent(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return reinterpret_cast<HWND>(invalid());
  // A child's parent, a pop-up's owner; an owned overlapped window answers NULL.
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND parent) {
  Window* w = find(child);
  if (!w || (parent && !find(parent))) return reinterpret_cast<HWND>(invalid());
  HWND old = w->parent;
  // Must come before w->parent changes, because unlink picks the list to search by the old parent.
  unlink(*w);
  if (parent) {
    w->parent = parent;
    // The window arrives at the top of its new parent's z-order, unlike a newly created child,
    // which goes to the bottom.
    find(parent)->children.insert(find(parent)->children.begin(), child);
  } else {
    w->parent = nullptr;
    table().topLevels.insert(table().topLevels.begin(), child);
  }
  // A window that was top-level reports the desktop as its old parent, so NULL is left to mean
  // failure.
  return old ? old : GetDesktopWindow();
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent : GetDesktopWindow();
    case GA_ROOT:
      return rootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = rootOf(hwnd);
      // Climbs by turns from a window to its owner and from there to the owner's root. A button in
      // a dialog owned by a frame gives the dialog first, then the frame.
      while (Window* r = find(h)) {
        if (!r->owner) break;
        h = rootOf(r->owner);
      }
      return h;
    }
    default:
      return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT command) {
  Window* w = find(hwnd);
  if (!w) return reinterpret_cast<HWND>(invalid());
  // Child and owner are read from the window itself; the other commands need its place among its
  // siblings.
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_OWNER) return w->owner;
  auto& sib = siblingsOf(*w);
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return nullptr;
  switch (command) {
    // The front of the list is the top of the z-order, so next means lower and previous means
    // higher.
    case GW_HWNDFIRST:
      return sib.front();
    case GW_HWNDLAST:
      return sib.back();
    case GW_HWNDNEXT:
      return it + 1 == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == sib.begin() ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// A fixed handle below the first one given out (0x10010). It has no table entry, so find answers
// null for it.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000)); }

HWND GetForegroundWindow() { return settings().foreground; }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!find(hwnd)) return FALSE;
  // The root is stored, so naming a control brings its top-level window forward. The active window
  // is left as it is.
  settings().foreground = rootOf(hwnd);
  return TRUE;
}

HWND GetActiveWindow() { return settings().active; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = settings().active;
  // NULL is allowed and clears the active window; an unknown handle changes nothing.
  if (hwnd && !find(hwnd)) return nullptr;
  settings().active = hwnd ? rootOf(hwnd) : nullptr;
  return old;
}

// Follows parents only, not owners. A window is not its own child, and a null handle gives FALSE,
// which destroyTree relies on when nothing has the focus.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = find(hwnd);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = find(w->parent);
  }
  return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  // The handles are listed before the first callback, since a callback may create or destroy
  // windows; those gone by their turn are skipped.
  std::vector<HWND> order;
  std::function<void(HWND)> walk = [&](HWND h) {
    Window* w = find(h);
    if (!w) return;
    // Each child comes before its own children: A with child A1, then B, gives A, A1, B.
    for (HWND c : w->children) {
      order.push_back(c);
      walk(c);
    }
  };
  if (parent) {
    walk(parent);
  } else {
    // Without a parent the top-level windows alone are listed, not their descendants.
    for (HWND h : table().topLevels) order.push_back(h);
  }
  for (HWND h : order)
    if (IsWindow(h) && !proc(h, param)) break;
  return TRUE;
}

HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName) {
  const std::vector<HWND>* list = &table().topLevels;
  if (parent && parent != GetDesktopWindow()) {
    Window* p = find(parent);
    if (!p) return nullptr;
    list = &p->children;
  }
  // The search begins just below `after`. If that window is not in the list, nothing is found.
  bool started = after == nullptr;
  const std::u16string key = classKey(className);
  for (HWND h : *list) {
    if (!started) {
      started = h == after;
      continue;
    }
    Window* w = find(h);
    // A null class or title matches any window. Classes compare without regard to ASCII case,
    // titles exactly.
    if (className && tesnav::detail::lowerAscii(w->cls->name) != key) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = find(dialog);
  if (!w) return reinterpret_cast<HWND>(invalid());
  // Looks at direct children only, topmost first, so the first of two equal ids is the one found.
  for (HWND c : w->children)
    if (find(c)->id == id) return c;
  SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
  return nullptr;
}

}  // extern "C"
