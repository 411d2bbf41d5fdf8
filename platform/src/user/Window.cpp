// Windows: classes, the window table, creation and destruction, window data,
// relations, geometry, messages, hooks and focus.
#include <algorithm>
#include <cstring>

#include "../Internal.h"
#include "tesnav/Paths.h"
#include "UserInternal.h"

namespace tesnav::user {

// Emulates the Win32 window manager inside the process: windows are shared objects in one table
// keyed by handle, while relations between them are kept as bare handles. The exported functions
// look a window up, change its record and pass messages through send, which calls the window
// procedure synchronously and then the hooks. Posted messages wait in a queue that the peek, get
// and dispatch functions drain. Focus, capture, activation and desktop size live in a second
// shared record, Settings. Because a handler may destroy any window, code that sends a message
// must hold the object or check the handle again afterwards.
ControlState::~ControlState() = default;

namespace {

// A thread of 0 matches all threads. An entry flagged as removed stays in the list while hook
// procedures are running, so that CallNextHookEx can still find its place in the chain.
struct Hook {
  HHOOK handle;
  int id;
  HOOKPROC proc;
  DWORD thread;
  bool removed = false;
};

// Process-wide state behind all the functions below. The map owns the windows; the lists of
// top-level windows and children hold handles only and must be kept in step with it.
struct Table {
  std::map<HWND, std::shared_ptr<Window>> windows;
  // Kept in z-order with the topmost window at the front; hit testing and GetWindow depend on that
  // order.
  std::vector<HWND> topLevels;
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::deque<MSG> posted;
  // Quitting is a flag and not a queued message, so messages already posted are delivered before
  // WM_QUIT.
  bool quit = false;
  int quitCode = 0;
  std::vector<Hook> hooks;
  // Window handles go up by 4, so the first two are 0x10010 and 0x10014. Both lie above the fixed
  // desktop handle 0x10000, which has no entry in the map.
  uintptr_t nextHandle = 0x10010;
  uintptr_t nextHook = 0x20010;
  ATOM nextAtom = 0xC001;
  // Number of hook procedures now on the call stack. Entries may be erased from hooks only while
  // this is 0.
  int hookDepth = 0;
  // A counter raised by one for each posted message, not a clock reading.
  DWORD lastMessageTime = 0;
  bool systemClasses = false;
};

Table& table() {
  static Table t;
  return t;
}

std::u16string lower(const std::u16string& s) { return detail::lowerAscii(s); }

// Turns a class name or an atom into the lower-case key used for comparisons. An atom that no
// class owns becomes "#" plus its decimal value, so the integer name 32770 yields "#32770" and
// still finds the dialog class. Null gives an empty key.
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

// An application class registered by the same instance wins at once, even over a built-in of the
// same name. Failing that, the last class with this name in registration order is returned, or
// null if there is none.
std::shared_ptr<WindowClass> findClass(LPCWSTR name, HINSTANCE instance) {
  // The built-in classes are registered on demand, so a lookup made before any other call can
  // already find them.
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

// Takes the handle out of the list that w.parent selects, and leaves the parent field and the map
// entry as they are. Call it before changing w.parent, or the handle stays behind in the old list.
void unlink(Window& w) {
  auto& t = table();
  if (w.parent) {
    if (Window* p = find(w.parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
    }
  } else {
    auto& c = t.topLevels;
    c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
  }
}

// Returns the live list, not a copy, so edits through it change the z-order. The reference must
// not be kept across a send, since a handler may destroy the parent that owns the list.
std::vector<HWND>& siblingsOf(Window& w) {
  if (w.parent)
    if (Window* p = find(w.parent)) return p->children;
  return table().topLevels;
}

// Runs after the window procedure has returned, so the hook sees the result but cannot change it.
// One hook is called directly; older ones are reached when that hook calls CallNextHookEx.
void runHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result) {
  auto& t = table();
  if (t.hooks.empty()) return;
  const DWORD thread = GetCurrentThreadId();
  // Newest hook first; CallNextHookEx walks on from the hook it names.
  for (auto it = t.hooks.rbegin(); it != t.hooks.rend(); ++it) {
    if (it->removed || it->id != WH_CALLWNDPROCRET || (it->thread && it->thread != thread)) continue;
    // The fields are filled by position: result, lParam, wParam, message, window, which reverses
    // the order of this function's parameters.
    CWPRETSTRUCT cwp{result, lParam, wParam, message, hwnd};
    HOOKPROC proc = it->proc;
    ++t.hookDepth;
    proc(HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
    --t.hookDepth;
    // Stopping here also matters for the iterator: the hook procedure may have installed another
    // hook, and growing the vector would invalidate it.
    break;
  }
  // Hooks removed while a procedure was running were only flagged; the outermost call erases them.
  // A nested send inside a hook still sees a depth of at least 1 and leaves them alone.
  if (t.hookDepth == 0)
    t.hooks.erase(std::remove_if(t.hooks.begin(), t.hooks.end(), [](const Hook& h) { return h.removed; }),
                  t.hooks.end());
}

// Moves the focus without WM_KILLFOCUS or WM_SETFOCUS, unlike SetFocus.
void setFocusQuiet(HWND hwnd) { settings().focus = hwnd; }

void destroyTree(HWND hwnd, bool top);

// Drops what still points at a window about to leave the table: the shared handles in Settings and
// its queued messages, which would otherwise be retrieved for a dead handle.
void clearReferences(HWND hwnd) {
  auto& s = settings();
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.capture == hwnd) s.capture = nullptr;
  if (s.foreground == hwnd) s.foreground = nullptr;
  if (s.active == hwnd) s.active = nullptr;
  if (s.locked == hwnd) s.locked = nullptr;
  auto& q = table().posted;
  q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), q.end());
}

// Destroys a window with everything it owns and contains. WM_DESTROY reaches a parent before its
// children, WM_NCDESTROY after them. The top flag marks the window where destruction starts, or an
// owned one; children below it pass false, so the parent gets no WM_PARENTNOTIFY for them.
void destroyTree(HWND hwnd, bool top) {
  // The reference keeps the object alive to the end of this function, even after its map entry is
  // erased.
  auto keep = hold(hwnd);
  // A handler may call DestroyWindow on the same window again; the flag turns that inner call into
  // a no-op.
  if (!keep || keep->destroying) return;
  keep->destroying = true;
  if (top && keep->parent && !(keep->exStyle & WS_EX_NOPARENTNOTIFY))
    send(keep->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, keep->id), reinterpret_cast<LPARAM>(hwnd));
  // Owned pop-ups go first, as Windows destroys them before their owner.
  std::vector<HWND> owned;
  // Handles are gathered first because the recursive calls erase map entries, which would break
  // this iteration.
  for (auto& [h, w] : table().windows)
    if (w->owner == hwnd && !w->destroying) owned.push_back(h);
  for (HWND h : owned) destroyTree(h, true);
  // Focus inside the doomed tree passes to the parent, or to the owner if there is no parent. If
  // that window is being destroyed too, nobody keeps the focus. No focus messages are sent.
  if (settings().focus == hwnd || IsChild(hwnd, settings().focus)) {
    HWND next = keep->parent ? keep->parent : keep->owner;
    settings().focus = nullptr;
    if (next && IsWindow(next) && !find(next)->destroying) settings().focus = next;
  }
  send(hwnd, WM_DESTROY, 0, 0);
  // Iterates over a copy, since each child removes itself from keep->children through unlink.
  const std::vector<HWND> children = keep->children;
  for (HWND c : children) destroyTree(c, false);
  // The window must still be in the table here, because send looks the handle up. Unlinking and
  // erasing therefore come last.
  send(hwnd, WM_NCDESTROY, 0, 0);
  unlink(*keep);
  clearReferences(hwnd);
  table().windows.erase(hwnd);
}

// Records the error and returns 0, which callers cast to their own failure value: null, FALSE or
// 0.
LRESULT invalid(DWORD error = ERROR_INVALID_WINDOW_HANDLE) {
  SetLastError(error);
  return 0;
}

}  // namespace

// The raw pointer is good only while the window stays in the table. Any send may end that, so use
// hold when the object is needed across a message.
Window* find(HWND hwnd) {
  auto& w = table().windows;
  auto it = w.find(hwnd);
  return it == w.end() ? nullptr : it->second.get();
}

// Like find, but the caller shares ownership, so the object outlives its destruction by a handler.
// It may then no longer be in the table; IsWindow tells.
std::shared_ptr<Window> hold(HWND hwnd) {
  auto& w = table().windows;
  auto it = w.find(hwnd);
  return it == w.end() ? nullptr : it->second;
}

const std::vector<HWND>& topLevels() { return table().topLevels; }

// Style and link both count: a WS_CHILD window detached by SetParent with a null parent is treated
// as top-level as well.
bool isTopLevel(const Window& w) { return !(w.style & WS_CHILD) || !w.parent; }

// Climbs parent links and ignores owners. A handle without a window comes back unchanged, so the
// result alone does not prove that a window exists.
HWND rootOf(HWND hwnd) {
  Window* w = find(hwnd);
  while (w && w->parent) {
    hwnd = w->parent;
    w = find(hwnd);
  }
  return hwnd;
}

// Computes the border widths on the four sides as positive distances. WS_CAPTION with
// WS_THICKFRAME gives 4 on three sides and 4 + 23 = 27 on top; adding WS_EX_CLIENTEDGE makes that
// 6 and 29. The numbers must agree with GetSystemMetrics.
RECT nonClientInsets(DWORD style, DWORD exStyle, bool scrollBars) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, so it needs the full comparison. A
  // plain bit test would take a window with only WS_BORDER for a captioned one.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = (style & WS_THICKFRAME) ? 4 : 3;
  else if (style & WS_THICKFRAME)
    frame = 4;
  else if (style & WS_BORDER)
    frame = 1;
  if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
  if (exStyle & WS_EX_STATICEDGE) frame += 1;
  r.left = r.top = r.right = r.bottom = frame;
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += 23;
  if (scrollBars) {
    if (style & WS_VSCROLL) r.right += 17;
    if (style & WS_HSCROLL) r.bottom += 17;
  }
  return r;
}

// The result is relative to the window's own top-left corner. A 100 by 50 window with WS_CAPTION
// alone has the client area 3, 26, 97, 47.
RECT clientRectInWindow(const Window& w) {
  const RECT in = nonClientInsets(w.style, w.exStyle, true);
  RECT r{in.left, in.top, (w.rect.right - w.rect.left) - in.right, (w.rect.bottom - w.rect.top) - in.bottom};
  // A window smaller than its frame gets an empty client area instead of a reversed one: at height
  // 20 the same caption gives top 26 and bottom 17, and bottom is raised to 26.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Screen position of the client area's corner. A child's rect is relative to its parent's client
// area, so the offsets add up along the chain: a captioned parent at 100, 100 has its origin at
// 103, 126, and a borderless child at 10, 10 inside it has 113, 136.
POINT clientOrigin(const Window& w) {
  const RECT c = clientRectInWindow(w);
  POINT p{w.rect.left + c.left, w.rect.top + c.top};
  if (w.parent)
    if (Window* parent = find(w.parent)) {
      const POINT o = clientOrigin(*parent);
      p.x += o.x;
      p.y += o.y;
    }
  return p;
}

// The single path for sent messages: the procedure runs at once on the calling thread, then the
// hooks. An unknown handle sets the last error and yields 0, which a caller cannot tell from a
// procedure's own 0.
LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Holds the window so that its object survives a procedure that destroys it.
  auto keep = hold(hwnd);
  if (!keep) return invalid();
  WNDPROC proc = keep->proc;
  const LRESULT result = proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
  runHooks(hwnd, message, wParam, lParam, result);
  return result;
}

// Reports a control event as WM_COMMAND, with the control's id in the low word and the code in the
// high word. The parent's handler may destroy the control, so callers must not assume that it
// still exists afterwards.
void notifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  send(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

Settings& settings() {
  static Settings s;
  return s;
}

// ---- built-in classes ----

void registerSystemClasses() {
  auto& t = table();
  // Several entry points call this before touching the class list; the flag makes the calls after
  // the first one free of effect.
  if (t.systemClasses) return;
  t.systemClasses = true;
  struct Builtin {
    const char16_t* name;
    WNDPROC proc;
    int extra;
    UINT style;
    ATOM atom;
  };
  // An atom of 0 in this table means that the next free one is taken. The dialog class is the
  // first to do so and gets 0xC001.
  const Builtin builtins[] = {
      {u"Button", buttonProc, 8, CS_DBLCLKS, 0x80},
      {u"Edit", editProc, 8, CS_DBLCLKS, 0x81},
      {u"Static", staticProc, 8, 0, 0x82},
      {u"ListBox", listBoxProc, 8, CS_DBLCLKS, 0x83},
      {u"ScrollBar", scrollBarProc, 8, CS_DBLCLKS, 0x84},
      {u"ComboBox", comboBoxProc, 8, CS_DBLCLKS, 0x85},
      {u"#32770", DefDlgProcW, DLGWINDOWEXTRA, CS_DBLCLKS, 0},
  };
  for (const Builtin& b : builtins) {
    auto c = std::make_shared<WindowClass>();
    c->name = b.name;
    c->proc = b.proc;
    c->windowExtra = b.extra;
    c->style = b.style | CS_GLOBALCLASS;
    c->system = true;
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
  // The structure size must match exactly; name and window procedure are mandatory.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string key = classKey(wc->lpszClassName);
  // A class is a duplicate only if both name and instance match. Built-ins are skipped, so an
  // application may register its own "Button", which findClass then prefers for that instance.
  for (auto& c : table().classes)
    if (!c->system && tesnav::detail::lowerAscii(c->name) == key && c->instance == wc->hInstance) {
      SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
      return 0;
    }
  auto c = std::make_shared<WindowClass>();
  c->name = IS_INTRESOURCE(wc->lpszClassName) ? key : std::u16string(wc->lpszClassName);
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->classExtra = wc->cbClsExtra;
  // Negative sizes become 0. CreateWindowExW converts this value to size_t, where -1 would turn
  // into an enormous allocation.
  c->windowExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->atom = table().nextAtom++;
  table().classes.push_back(c);
  return c->atom;
}

// Widens the older structure and lets RegisterClassExW do the checks. The trailing null is the
// small icon, which WNDCLASSW does not have.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

// The instance must match exactly here; the fallback to another class of the same name that
// findClass offers does not apply. Built-in classes cannot be removed.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  registerSystemClasses();
  auto& classes = table().classes;
  const std::u16string key = classKey(className);
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if ((*it)->system || tesnav::detail::lowerAscii((*it)->name) != key || (*it)->instance != instance) continue;
    // A class with living windows stays registered, so the call fails instead of taking the class
    // away from under them.
    for (auto& [h, w] : table().windows)
      if (w->cls == *it) {
        SetLastError(1412);  // ERROR_CLASS_HAS_WINDOWS
        return FALSE;
      }
    classes.erase(it);
    return TRUE;
  }
  SetLastError(1411);  // ERROR_CLASS_DOES_NOT_EXIST
  return FALSE;
}

// The atom serves as the nonzero success value. The returned lpszClassName is the caller's own
// pointer, not a copy of the stored name.
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW wc) {
  auto c = findClass(className, instance);
  if (!c || !wc) {
    SetLastError(1411);
    return FALSE;
  }
  std::memset(wc, 0, sizeof *wc);
  wc->cbSize = sizeof *wc;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->classExtra;
  wc->cbWndExtra = c->windowExtra;
  wc->hInstance = c->instance;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszClassName = className;
  return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR name, int size) {
  Window* w = find(hwnd);
  if (!w) return static_cast<int>(invalid());
  if (!name || size <= 0) return 0;
  const std::u16string& n = w->cls->name;
  // One place is reserved for the terminator: "Button" with a buffer of 4 yields "But" and returns
  // 3.
  const int count = std::min<int>(static_cast<int>(n.size()), size - 1);
  std::copy(n.begin(), n.begin() + count, name);
  name[count] = 0;
  return count;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  Window* w = find(hwnd);
  if (!w) return static_cast<ULONG_PTR>(invalid());
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(w->cls->background);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(w->cls->proc);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(w->cls->windowExtra);
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

// ---- creation and destruction ----

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Order matters throughout: the window is fully linked into the table before its first message,
  // so handlers can use the handle. Then come WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and
  // WM_MOVE, and after them the show and parent notifications. The first and third of these can
  // refuse the window.
  auto cls = findClass(className, instance);
  if (!cls) {
    SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return nullptr;
  }
  Window* parentWindow = parent ? find(parent) : nullptr;
  // HWND_MESSAGE has no table entry but is accepted. Such a window is kept as a top-level one
  // without an owner; combined with WS_CHILD it fails in the next check.
  if (parent && parent != HWND_MESSAGE && !parentWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parentWindow) {
    SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
    return nullptr;
  }
  auto& t = table();
  auto w = std::make_shared<Window>();
  w->handle = reinterpret_cast<HWND>(t.nextHandle);
  t.nextHandle += 4;
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style;
  w->exStyle = exStyle;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
  w->threadId = GetCurrentThreadId();
  // For a child the menu argument carries the control id, and the parent argument is the real
  // parent. For other windows that argument merely leads to the owner.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    // The owner of a top-level window is the root of the window given.
    w->owner = parentWindow ? rootOf(parent) : nullptr;
  }
  // CW_USEDEFAULT in x replaces y too, and in width replaces height, whatever the second value
  // was.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // Dialogs built by the dialog manager carry their procedure from the start.
  HWND hwnd = w->handle;
  t.windows[hwnd] = w;
  // A new child goes to the back of its parent's list, below its siblings, whereas a new top-level
  // window goes to the front.
  if (w->parent)
    parentWindow->children.push_back(hwnd);
  else
    t.topLevels.insert(t.topLevels.begin(), hwnd);
  // Only a window without a parent gets a drawing surface of its own here, at least 1 by 1 even
  // when the window is empty.
  if (!w->parent) w->surface = tesnav::gdi::makeSurface(std::max(1, width), std::max(1, height), 0x00F0F0F0);

  // The first window with room for the pointer takes the pending dialog procedure, and clearing it
  // keeps later windows from taking it again. On 64-bit Windows DWLP_DLGPROC is offset 8 and the
  // pointer takes 8 bytes, hence 16; the built-in controls have 8 and are passed over.
  if (pendingDialogProc && w->extra.size() >= 16) {
    std::memcpy(w->extra.data() + DWLP_DLGPROC, &pendingDialogProc, sizeof(LONG_PTR));
    w->dialog = true;
    pendingDialogProc = 0;
  }

  // Filled by position: CREATESTRUCTW puts height before width and y before x.
  CREATESTRUCTW cs{param,       instance,   menu,  parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // A zero result refuses the window. It is destroyed with top set to false, because the parent
  // was not told of its creation and needs no notice of its end. The error is set last, since the
  // destruction handlers may change it.
  if (!send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(hwnd)) destroyTree(hwnd, false);
    SetLastError(1400);
    return nullptr;
  }
  // The procedure can accept the message and still have destroyed the window; w keeps the object
  // alive but the handle is gone.
  if (!IsWindow(hwnd)) return nullptr;
  NCCALCSIZE_PARAMS nc{};
  nc.rgrc[0] = w->rect;
  // The answer is not read back: the client area comes from clientRectInWindow.
  send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&nc.rgrc[0]));
  if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (IsWindow(hwnd)) destroyTree(hwnd, false);
    SetLastError(1400);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  w->created = true;
  const RECT c = clientRectInWindow(*w);
  // WM_SIZE carries the client size, and WM_MOVE the client corner relative to the parent's client
  // area, not the outer window rectangle.
  send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + c.left, w->rect.top + c.top));
  // Reads the stored style and not the argument, as the handlers above may have changed it.
  if (w->style & WS_VISIBLE) {
    send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (w->parent && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(hwnd))
    send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(hwnd));
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// The thread that created the window is not checked. TRUE is also returned when the window is
// already being destroyed.
BOOL DestroyWindow(HWND hwnd) {
  if (!find(hwnd)) return static_cast<BOOL>(invalid());
  destroyTree(hwnd, true);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return hwnd && find(hwnd) != nullptr; }

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  Window* w = find(hwnd);
  if (!w) return static_cast<DWORD>(invalid());
  if (processId) *processId = GetCurrentProcessId();
  return w->threadId;
}

// ---- window data ----

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Window* w = find(hwnd);
  if (!w) return invalid();
  if (index >= 0) {
    // The whole pointer-sized value must fit: with 8 extra bytes index 0 passes, as 0 + 8 = 8, and
    // index 1 fails. The copy by memcpy allows offsets that are not aligned.
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
      SetLastError(1413);  // ERROR_INVALID_INDEX
      return 0;
    }
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    // Going through LONG extends the sign, so a style with WS_POPUP, the top bit, comes back as a
    // negative number.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: SetLastError(1413); return 0;
  }
}

// Returns the previous value. Changes are written straight to the record; no style messages are
// sent and nothing is redrawn.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = find(hwnd);
  if (!w) return invalid();
  // A previous value of 0 is legitimate. Clearing the error first lets the caller tell it from a
  // failure.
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
      // Takes effect with the next message. The old procedure is returned so that a subclass can
      // pass messages on through CallWindowProcW.
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->owner);
      // Changes the owner of a window without a parent. A window that has a parent is left alone;
      // SetParent moves it.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWL_STYLE: {
      old = static_cast<LONG>(w->style);
      const DWORD visible = w->style & WS_VISIBLE;
      // Together with the next line this stores the value as given, including WS_VISIBLE. A hidden
      // window given that bit becomes visible without WM_SHOWWINDOW.
      w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | visible;
      if ((static_cast<DWORD>(value) & WS_VISIBLE) != visible) w->style ^= WS_VISIBLE;
      return old;
    }
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default: SetLastError(1413); return 0;
  }
}

// The 32-bit forms share the index rules of the pointer-sized ones and cut the result down, so
// they do not suit pointers or handles.
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

// Without a parent the answer is 0, and no error is set.
int GetDlgCtrlID(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return static_cast<int>(invalid());
  return w->parent ? static_cast<int>(w->id) : 0;
}

// The text travels as WM_SETTEXT, so the window procedure decides what happens to it.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!find(hwnd)) return static_cast<BOOL>(invalid());
  return send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int size) {
  if (!find(hwnd)) return static_cast<int>(invalid());
  if (!text || size <= 0) return 0;
  // Leaves a valid empty string in the buffer if the procedure writes nothing.
  text[0] = 0;
  return static_cast<int>(send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd) {
  if (!find(hwnd)) return static_cast<int>(invalid());
  return static_cast<int>(send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- relations ----

HWND GetParent(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return reinterpret_cast<HWND>(invalid());
  // Here the style decides, whereas GetAncestor goes by the parent link. Without WS_CHILD the
  // result is the owner, or null.
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) || w->owner ? w->owner : nullptr;
}

// Changes the links only: style, rectangle and owner stay as they are, so the same coordinates now
// count from the new parent's client area. The window goes to the front of its new list.
HWND SetParent(HWND child, HWND parent) {
  Window* w = find(child);
  if (!w || (parent && !find(parent))) return reinterpret_cast<HWND>(invalid());
  HWND old = w->parent;
  // Must come before w->parent changes, since unlink uses that field to choose the list.
  unlink(*w);
  if (parent) {
    w->parent = parent;
    find(parent)->children.insert(find(parent)->children.begin(), child);
  } else {
    w->parent = nullptr;
    table().topLevels.insert(table().topLevels.begin(), child);
  }
  // A window that had no parent reports the desktop, so null is left to mean failure.
  return old ? old : GetDesktopWindow();
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : GetDesktopWindow();
    case GA_ROOT: return rootOf(hwnd);
    // Alternates between climbing to the root and stepping to its owner. For a button in a dialog
    // owned by a main window, GA_ROOT gives the dialog and GA_ROOTOWNER the main window.
    case GA_ROOTOWNER: {
      HWND h = rootOf(hwnd);
      while (Window* r = find(h)) {
        if (!r->owner) break;
        h = rootOf(r->owner);
      }
      return h;
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT command) {
  Window* w = find(hwnd);
  if (!w) return reinterpret_cast<HWND>(invalid());
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_OWNER) return w->owner;
  auto& sib = siblingsOf(*w);
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return nullptr;
  switch (command) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    // Next means one step further back in z-order, previous one step nearer the front. The ends of
    // the list give null.
    case GW_HWNDNEXT: return it + 1 == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

// A fixed handle that find does not know. Functions that accept the desktop must compare against
// it before looking the handle up.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000)); }

HWND GetForegroundWindow() { return settings().foreground; }

// Stores the root of the given window, so passing a control brings its top-level window forward.
// Neither the z-order nor the focus changes.
BOOL SetForegroundWindow(HWND hwnd) {
  if (!find(hwnd)) return FALSE;
  settings().foreground = rootOf(hwnd);
  return TRUE;
}

HWND GetActiveWindow() { return settings().active; }

// An unknown handle returns null and leaves the active window unchanged; null clears it.
HWND SetActiveWindow(HWND hwnd) {
  HWND old = settings().active;
  if (hwnd && !find(hwnd)) return nullptr;
  settings().active = hwnd ? rootOf(hwnd) : nullptr;
  return old;
}

// Climbs from hwnd, so descendants of any depth count, but a window is not its own child.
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
  // The handles are collected before the first callback, so callbacks may create or destroy
  // windows freely. Each child is followed directly by its own descendants.
  std::vector<HWND> order;
  std::function<void(HWND)> walk = [&](HWND h) {
    Window* w = find(h);
    if (!w) return;
    for (HWND c : w->children) {
      order.push_back(c);
      walk(c);
    }
  };
  if (parent) {
    walk(parent);
  } else {
    // Without a parent just the top-level windows are listed, not their children.
    for (HWND h : table().topLevels) order.push_back(h);
  }
  // Windows destroyed by an earlier callback are skipped, and a false result ends the enumeration.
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
  // The search starts behind the given sibling. If that handle is not in the list, nothing is
  // found.
  bool started = after == nullptr;
  const std::u16string key = classKey(className);
  for (HWND h : *list) {
    if (!started) {
      started = h == after;
      continue;
    }
    Window* w = find(h);
    if (className && tesnav::detail::lowerAscii(w->cls->name) != key) continue;
    // Compares the stored text exactly, including case, and sends no WM_GETTEXT. A null name or
    // class matches everything.
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}

// Looks at direct children only and returns the first match in list order, so a duplicate id hides
// the later control.
HWND GetDlgItem(HWND dialog, int id) {
  Window* w = find(dialog);
  if (!w) return reinterpret_cast<HWND>(invalid());
  for (HWND c : w->children)
    if (find(c)->id == id) return c;
  SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
  return nullptr;
}

// ---- geometry ----

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (hwnd == GetDesktopWindow()) {
    *rect = RECT{0, 0, settings().desktopWidth, settings().desktopHeight};
    return TRUE;
  }
  Window* w = find(hwnd);
  if (!w || !rect) return static_cast<BOOL>(invalid());
  *rect = w->rect;
  // The stored rectangle is relative to the parent's client area; adding its screen origin turns
  // it into screen coordinates.
  if (w->parent) {
    const POINT o = clientOrigin(*find(w->parent));
    OffsetRect(rect, o.x, o.y);
  }
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (hwnd == GetDesktopWindow()) return GetWindowRect(hwnd, rect);
  Window* w = find(hwnd);
  if (!w || !rect) return static_cast<BOOL>(invalid());
  const RECT c = clientRectInWindow(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

// Handles moving, sizing, z-order and visibility together. WM_WINDOWPOSCHANGING lets the window
// alter the request before anything is applied, and WM_WINDOWPOSCHANGED reports the outcome.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto keep = hold(hwnd);
  if (!keep) return static_cast<BOOL>(invalid());
  Window& w = *keep;
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  // For parts that are not to change, the current values replace the arguments, so the handler
  // sees the true geometry and the code below can use pos without further checks.
  if (flags & SWP_NOMOVE) {
    pos.x = w.rect.left;
    pos.y = w.rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w.rect.right - w.rect.left;
    pos.cy = w.rect.bottom - w.rect.top;
  }
  send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!IsWindow(hwnd)) return FALSE;
  const RECT old = w.rect;
  // The area being left belongs to the parent and has to be repainted there.
  if (w.parent && IsWindow(w.parent)) InvalidateRect(w.parent, &old, TRUE);
  // Starts from the flags the handler left and adds SWP_NOMOVE or SWP_NOSIZE where nothing really
  // changed, so the final message tells what happened.
  UINT done = pos.flags;
  if (pos.x == old.left && pos.y == old.top) done |= SWP_NOMOVE;
  if (pos.cx == old.right - old.left && pos.cy == old.bottom - old.top) done |= SWP_NOSIZE;
  w.rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  // A new size needs a new surface, and the old drawing is lost; the invalidation at the end asks
  // for a repaint. A pure move keeps the surface.
  if (!(done & SWP_NOSIZE) && w.surface)
    w.surface = tesnav::gdi::makeSurface(std::max(1, pos.cx), std::max(1, pos.cy), 0x00F0F0F0);
  if (!(flags & SWP_NOZORDER)) {
    auto& sib = siblingsOf(w);
    // Removed first, so the position of insertAfter is searched in the list without this window.
    // Moving A behind C in A, B, C goes through B, C to B, C, A.
    sib.erase(std::remove(sib.begin(), sib.end(), hwnd), sib.end());
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      sib.insert(sib.begin(), hwnd);
    } else if (insertAfter == HWND_BOTTOM) {
      sib.push_back(hwnd);
    } else {
      auto it = std::find(sib.begin(), sib.end(), insertAfter);
      // Inserts directly below the given window. An unknown sibling puts the window at the front.
      sib.insert(it == sib.end() ? sib.begin() : it + 1, hwnd);
    }
  }
  if ((flags & SWP_SHOWWINDOW) && !(w.style & WS_VISIBLE)) {
    // The bit is set before the message here but cleared after it when hiding, so the window
    // counts as visible during both notifications.
    w.style |= WS_VISIBLE;
    send(hwnd, WM_SHOWWINDOW, TRUE, 0);
  }
  if ((flags & SWP_HIDEWINDOW) && (w.style & WS_VISIBLE)) {
    send(hwnd, WM_SHOWWINDOW, FALSE, 0);
    w.style &= ~WS_VISIBLE;
  }
  pos.flags = done;
  send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (IsWindow(hwnd) && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// The null insertAfter equals HWND_TOP, but SWP_NOZORDER keeps the z-order unchanged.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

// Null and the desktop both stand for screen coordinates. With client origins 113, 136 and 103,
// 126 every point moves by 10, 10, and the shift is returned packed with dx in the low word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) {
    Window* w = find(from);
    if (!w) return static_cast<int>(invalid());
    a = clientOrigin(*w);
  }
  if (to && to != GetDesktopWindow()) {
    Window* w = find(to);
    if (!w) return static_cast<int>(invalid());
    b = clientOrigin(*w);
  }
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // A shift of zero also returns 0, so the cleared error is what separates it from a failure.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = find(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = clientOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = find(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = clientOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// Grows a desired client rectangle to the window rectangle. With WS_CAPTION alone, 0, 0, 200, 100
// becomes -3, -26, 203, 103, and a menu moves the top to -46. Scroll bars are not included, so a
// caller must add them.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  const RECT in = nonClientInsets(style, exStyle, false);
  rect->left -= in.left;
  rect->top -= in.top + (menu ? 20 : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// The frame, caption and scroll bar sizes repeat the numbers in nonClientInsets, and the menu
// height the one in AdjustWindowRectEx; change them together. Unknown indexes give 0.
int GetSystemMetrics(int index) {
  auto& s = settings();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return s.desktopWidth;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return s.desktopHeight;
    case SM_CYFULLSCREEN: return s.desktopHeight - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    default: return 0;
  }
}

DWORD GetSysColor(int index) { return tesnav::gdi::systemColor(index); }

// The point is in the parent's client coordinates and only direct children are tried, front first.
// A point on no visible child gives the parent itself, one outside its client area null.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  Window* p = find(parent);
  if (!p) return nullptr;
  for (HWND c : p->children) {
    Window* w = find(c);
    if ((w->style & WS_VISIBLE) && PtInRect(&w->rect, point)) return c;
  }
  RECT client;
  GetClientRect(parent, &client);
  return PtInRect(&client, point) ? parent : nullptr;
}

// Finds the topmost visible top-level window under the screen point, then descends one level per
// round until no child takes the point.
HWND WindowFromPoint(POINT point) {
  for (HWND top : table().topLevels) {
    Window* w = find(top);
    if (!(w->style & WS_VISIBLE) || !PtInRect(&w->rect, point)) continue;
    HWND h = top;
    for (;;) {
      Window* cur = find(h);
      // Child rectangles are relative to the client area of the current window, so the point is
      // converted anew at each level.
      POINT local = point;
      ScreenToClient(h, &local);
      HWND next = nullptr;
      for (HWND c : cur->children) {
        Window* cw = find(c);
        if (!(cw->style & WS_VISIBLE) || !PtInRect(&cw->rect, local)) continue;
        POINT inChild = point;
        ScreenToClient(c, &inChild);
        // The hit test message carries screen coordinates. A child that answers HTTRANSPARENT is
        // passed over, and the sibling behind it gets its chance.
        const LRESULT hit =
            send(c, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
        if (hit == HTTRANSPARENT) continue;
        next = c;
        break;
      }
      if (!next) return h;
      h = next;
    }
  }
  return nullptr;
}

// ---- rectangles ----

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dest, const RECT* src) {
  if (!dest || !src) return FALSE;
  *dest = *src;
  return TRUE;
}
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}
// Zero or negative width or height counts as empty, and so does a null pointer.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }
// The right and bottom edges are outside: in 0, 0, 10, 10 the point 9, 9 is inside and 10, 9 is
// not. Adjacent rectangles thus do not share points.
BOOL PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // Worked out in a local, so dest may be one of the inputs. 0, 0, 10, 10 and 5, 5, 20, 20 give 5,
  // 5, 10, 10; rectangles that merely touch give an empty result and FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dest);
    return FALSE;
  }
  *dest = r;
  return TRUE;
}
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  // An empty input is ignored and does not stretch the result to its position: 0, 0, 0, 0 joined
  // with 5, 5, 8, 8 gives the second rectangle unchanged.
  if (IsRectEmpty(a)) {
    *dest = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dest = *a;
  } else {
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dest);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// ---- messages ----

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return send(hwnd, message, wParam, lParam);
}

// Calls the procedure directly, without table lookup or hooks, so a message passed on by a
// subclass is not reported to the hooks a second time.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, message, wParam, lParam);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? send(item, message, wParam, lParam) : 0;
}

// A null window is allowed and queues a message for no window in particular. The cursor position
// is recorded now, not when the message is fetched.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !find(hwnd)) return static_cast<BOOL>(invalid());
  MSG m{hwnd, message, wParam, lParam, ++table().lastMessageTime, settings().cursor, 0};
  table().posted.push_back(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  table().quit = true;
  table().quitCode = exitCode;
}

// Returns the oldest posted message that passes the filters, and leaves it queued unless PM_REMOVE
// is given.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  auto& q = table().posted;
  for (auto it = q.begin(); it != q.end(); ++it) {
    // The window filter admits messages for descendants of hwnd as well.
    if (hwnd && it->hwnd != hwnd && !IsChild(hwnd, it->hwnd)) continue;
    // Both limits at 0 mean no filter; otherwise the range includes both ends.
    if ((first || last) && (it->message < first || it->message > last)) continue;
    if (msg) *msg = *it;
    if (remove & PM_REMOVE) q.erase(it);
    return TRUE;
  }
  // Reached once no queued message matches. WM_QUIT disregards the filters and is handed out a
  // single time, as the flag is cleared.
  if (table().quit && (remove & PM_REMOVE)) {
    if (msg) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(table().quitCode), 0, 0, {0, 0}, 0};
    table().quit = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  // Nothing is ever waited for: without a posted message the pending paints
  // run, then the test's idle scripts; a loop that still has nothing to do
  // ends with WM_QUIT and a reported failure rather than hanging.
  for (int idle = 0; idle < settings().modalIdleLimit; ++idle) {
    // FALSE for WM_QUIT is what ends an ordinary message loop.
    if (PeekMessageW(msg, hwnd, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    // Painting is tried before the scripts. Either one uses up one of the allowed rounds, and the
    // queue is then checked again for what it may have posted.
    if (paintPending()) continue;
    if (runIdleScripts(currentModal())) continue;
    break;
  }
  // Also reached when the round limit is used up, for example by a window that keeps asking to be
  // painted.
  reportFailure("GetMessageW: the message loop has nothing to do and nothing can end it");
  if (msg) *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}, 0};
  return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageW(const MSG* msg) {
  // Messages without a window have no procedure to go to and are dropped here.
  if (!msg || !msg->hwnd) return 0;
  if (msg->message == WM_PAINT) return send(msg->hwnd, WM_PAINT, 0, 0);
  // A timer message with a callback in lParam calls that function in place of the window
  // procedure.
  if (msg->message == WM_TIMER && msg->lParam)
    return reinterpret_cast<LRESULT (*)(HWND, UINT, UINT_PTR, DWORD)>(msg->lParam)(msg->hwnd, WM_TIMER,
                                                                                   msg->wParam, msg->time);
  return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Gives the present cursor position, not the one stored with the message last fetched.
DWORD GetMessagePos() {
  const POINT p = settings().cursor;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(table().lastMessageTime); }

// ---- showing, enabling, focus ----

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = find(hwnd);
  if (!w) return static_cast<BOOL>(invalid());
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  // Returns the former visibility; if nothing changes, no message is sent and activation is
  // untouched.
  if (was == show) return was;
  send(hwnd, WM_SHOWWINDOW, show, 0);
  // The handler may have destroyed the window, which would leave w dangling, so nothing below may
  // run in that case.
  if (!IsWindow(hwnd)) return was;
  if (show) {
    w->style |= WS_VISIBLE;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Showing a top-level window activates it without any message, unless the command asks for no
    // activation. The foreground window is replaced only if there was none.
    if (isTopLevel(*w) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
      settings().active = hwnd;
      if (!settings().foreground) settings().foreground = hwnd;
    }
  } else {
    w->style &= ~WS_VISIBLE;
    if (w->parent) InvalidateRect(w->parent, &w->rect, TRUE);
    // A hidden window must not keep the focus, nor may its descendants. The focus goes quietly to
    // the parent, or to nobody for a window without one.
    if (settings().focus == hwnd || IsChild(hwnd, settings().focus)) setFocusQuiet(w->parent);
  }
  return was;
}

// Every ancestor must be visible as well, so a child with WS_VISIBLE inside a hidden dialog gives
// FALSE.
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
  // The wanted state already holds, so WM_ENABLE is not sent.
  if (enable == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // Uses SetFocus so that the window losing the focus receives WM_KILLFOCUS.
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
  // A disabled window cannot take the focus, and the present focus remains. Only the window itself
  // is tested here, not its ancestors.
  if (hwnd && !IsWindowEnabled(hwnd)) return nullptr;
  if (old == hwnd) return old;
  // Set before the messages, so GetFocus already returns the new window inside the WM_KILLFOCUS
  // handler.
  s.focus = hwnd;
  if (old && IsWindow(old)) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // That handler may have destroyed the window or moved the focus elsewhere; WM_SETFOCUS is then
  // left out.
  if (hwnd && IsWindow(hwnd) && s.focus == hwnd) {
    HWND root = rootOf(hwnd);
    s.active = root;
    // The dialog remembers the control that last had the focus.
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

// Makes no sound; it counts the calls in Settings.
BOOL MessageBeep(UINT) {
  ++settings().beeps;
  return TRUE;
}

// ---- hooks ----

HHOOK SetWindowsHookExW(int id, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc || (id != WH_CALLWNDPROCRET && id != WH_CALLWNDPROC)) {
    SetLastError(1428);  // ERROR_HOOK_NEEDS_HMOD / unsupported hook
    return nullptr;
  }
  auto& t = table();
  HHOOK h = reinterpret_cast<HHOOK>(t.nextHook);
  t.nextHook += 4;
  // New hooks go to the end of the list, which is why the chain is walked backwards.
  t.hooks.push_back(Hook{h, id, proc, threadId});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& t = table();
  for (auto& h : t.hooks)
    if (h.handle == hook && !h.removed) {
      h.removed = true;
      // With a hook procedure on the stack the entry is only flagged, and runHooks erases it
      // later. A hook that unhooks itself can therefore still pass the event on through
      // CallNextHookEx.
      if (t.hookDepth == 0) t.hooks.erase(std::remove_if(t.hooks.begin(), t.hooks.end(),
                                                         [](const Hook& x) { return x.removed; }),
                                          t.hooks.end());
      return TRUE;
    }
  SetLastError(1404);  // ERROR_INVALID_HOOK_HANDLE
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& t = table();
  const DWORD thread = GetCurrentThreadId();
  bool passed = false;
  int id = -1;
  for (auto it = t.hooks.rbegin(); it != t.hooks.rend(); ++it) {
    // Skips down to the calling hook, flagged or not, and takes its kind from there. An unknown
    // handle is never passed, so the result is 0.
    if (!passed) {
      if (it->handle == hook) {
        passed = true;
        id = it->id;
      }
      continue;
    }
    if (it->removed || it->id != id || (it->thread && it->thread != thread)) continue;
    ++t.hookDepth;
    const LRESULT r = it->proc(code, wParam, lParam);
    --t.hookDepth;
    // One older hook is called, and it continues the chain by calling this function itself. When
    // none is left the result is 0.
    return r;
  }
  return 0;
}

}  // extern "C"
