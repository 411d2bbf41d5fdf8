// Window classes: the built-in classes and the ones modules register.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"
#include "tesnav/Paths.h"

namespace tesnav::user {

namespace {
// Keeps one list of window classes in table().classes, holding the built-in controls beside the
// classes that modules register, and handles lookup, registration, removal and queries on it.
// Names and atoms both go through classKey, which yields one lower-case key, so comparisons ignore
// ASCII case. The built-ins are added on first use by registerSystemClasses, which runs before the
// list is searched by name or changed, so they precede the classes of modules. Windows share
// ownership of their class, and removal compares those pointers to see whether a class is still in
// use.
std::u16string lower(const std::u16string& s) { return detail::lowerAscii(s); }
}  // namespace

// A known atom becomes its class's name, so 0x80 gives "button"; an unknown one becomes "#" and
// its decimal value. That also lets the integer 32770 reach the dialog class, whose name is
// "#32770", as long as no class holds that number as its atom. Null gives an empty key.
std::u16string classKey(LPCWSTR name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name)) {
    const WORD atom = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : table().classes)
      if (c->atom == atom) return lower(c->name);
    return u"#" + tesnav::utf16FromUtf8(std::to_string(atom));
  }
  return lower(name);
}

// A module's own class wins at once over a built-in of the same name. Any other match is only
// remembered, and the last one remembered is returned when the loop ends without an exact instance
// match.
std::shared_ptr<WindowClass> findClass(LPCWSTR name, HINSTANCE instance) {
  registerSystemClasses();
  const std::u16string key = classKey(name);
  std::shared_ptr<WindowClass> global;
  for (auto& c : table().classes) {
    if (lower(c->name) != key) continue;
    if (!c->system && instance && c->instance == instance) return c;
    global = c;
  }
  return global;
}

void registerSystemClasses() {
  auto& t = table();
  if (t.systemClasses) return;
  // Set before the list is filled, so a nested call returns at once instead of adding the
  // built-ins twice.
  t.systemClasses = true;
  struct Builtin {
    const char16_t* name;
    WNDPROC proc;
    int extra;
    UINT style;
    ATOM atom;
  };
  const Builtin builtins[] = {
      {u"Button", buttonProc, 8, CS_DBLCLKS, 0x80},
      {u"Edit", editProc, 8, CS_DBLCLKS, 0x81},
      {u"Static", staticProc, 8, 0, 0x82},
      {u"ListBox", listBoxProc, 8, CS_DBLCLKS, 0x83},
      {u"ScrollBar", scrollBarProc, 8, CS_DBLCLKS, 0x84},
      {u"ComboBox", comboBoxProc, 8, CS_DBLCLKS, 0x85},
      {u"ComboLBox", comboListProc, 8, CS_DBLCLKS, 0},
      {u"#32770", DefDlgProcW, DLGWINDOWEXTRA, CS_DBLCLKS, 0},
  };
  for (const Builtin& b : builtins) {
    auto c = std::make_shared<WindowClass>();
    c->name = b.name;
    c->proc = b.proc;
    c->windowExtra = b.extra;
    c->style = b.style | CS_GLOBALCLASS;
    c->system = true;
    // Entries with atom 0 in the table draw the next number from the same counter that
    // RegisterClassExW uses.
    c->atom = b.atom ? b.atom : t.nextAtom++;
    c->cursor = LoadCursorW(nullptr, IDC_ARROW);
    t.classes.push_back(c);
  }
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

// ---- classes ----

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  registerSystemClasses();
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string key = classKey(wc->lpszClassName);
  // Built-ins are left out of the duplicate test, so a module may register its own "Edit"; only
  // the same name under the same instance is refused.
  for (auto& c : table().classes)
    if (!c->system && tesnav::detail::lowerAscii(c->name) == key && c->instance == wc->hInstance) {
      SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
      return 0;
    }
  auto c = std::make_shared<WindowClass>();
  // The caller's spelling is kept for GetClassNameW. An integer name has no text to copy, so its
  // key is stored instead.
  c->name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::u16string(wc->lpszClassName);
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->classExtra = wc->cbClsExtra;
  // A negative size counts as no extra bytes.
  c->windowExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->atom = table().nextAtom++;
  table().classes.push_back(c);
  return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The positional order must follow the WNDCLASSEXW fields; the final nullptr is the small icon,
  // which WNDCLASSW lacks.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  registerSystemClasses();
  auto& classes = table().classes;
  const std::u16string key = classKey(className);
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if ((*it)->system || tesnav::detail::lowerAscii((*it)->name) != key || (*it)->instance != instance) continue;
    // A class must outlive its windows as a registered entry, so one window of it is enough to
    // refuse the removal.
    for (auto& [h, w] : table().windows)
      if (w->cls == *it) {
        SetLastError(1412);  // ERROR_CLASS_HAS_WINDOWS
        return FALSE;
      }
    // Erasing invalidates the iterator, which is why the function returns right after it.
    classes.erase(it);
    return TRUE;
  }
  SetLastError(1411);  // ERROR_CLASS_DOES_NOT_EXIST
  return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc) {
  auto c = findClass(className, instance);
  if (!c || !wc) {
    SetLastError(1411);
    return FALSE;
  }
  // Fields that WindowClass doesn't supply here, such as the icons and the menu name, read as
  // null.
  std::memset(wc, 0, sizeof *wc);
  wc->cbSize = sizeof *wc;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->classExtra;
  wc->cbWndExtra = c->windowExtra;
  wc->hInstance = c->instance;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // This is the caller's own pointer, not the stored name, so it lives only as long as the
  // caller's string.
  wc->lpszClassName = className;
  // The atom serves as the nonzero success value.
  return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int size) {
  Window* w = find(hwnd);
  if (!w) return static_cast<int>(invalid());
  if (!name || size <= 0) return 0;
  const std::u16string& n = w->cls->name;
  // One place is reserved for the terminator: with size 5, "Button" gives min(6, 4) = 4, so "Butt"
  // is copied and 4 returned.
  const int count = std::min<int>(static_cast<int>(n.size()), size - 1);
  std::copy(n.begin(), n.begin() + count, name);
  name[count] = 0;
  return count;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  Window* w = find(hwnd);
  if (!w) return static_cast<ULONG_PTR>(invalid());
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(w->cls->background);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(w->cls->proc);
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(w->cls->windowExtra);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

}  // extern "C"
