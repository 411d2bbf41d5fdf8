// The test driver of the window system (tesnav/Windows.h).
#include <functional>

#include "UserInternal.h"
#include "tesnav/Windows.h"

namespace tesnav::ui {

using namespace tesnav::user;

namespace {

bool reachable(HWND hwnd) {
  for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT) == GetDesktopWindow() ? nullptr : GetAncestor(h, GA_PARENT))
    if (!IsWindowEnabled(h)) return false;
  return IsWindow(hwnd);
}

bool matches(HWND h, const Match& m) {
  if (!m.className.empty() && detail::lowerAscii(className(h)) != detail::lowerAscii(m.className)) return false;
  if (!m.text.empty() && text(h) != m.text) return false;
  if (m.id != -1 && GetDlgCtrlID(h) != m.id) return false;
  return true;
}

HWND findIn(HWND h, const Match& m) {
  Window* w = user::find(h);
  if (!w) return nullptr;
  for (HWND c : w->children) {
    if (matches(c, m)) return c;
    if (HWND f = findIn(c, m)) return f;
  }
  return nullptr;
}

void deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageW(hwnd, message, wParam, lParam);
  user::pumpUntilIdle();
}

}  // namespace

HWND find(HWND root, const Match& match) {
  if (root) return findIn(root, match);
  for (HWND top : user::topLevels()) {
    if (matches(top, match)) return top;
    if (HWND f = findIn(top, match)) return f;
  }
  return nullptr;
}

std::vector<HWND> topLevelWindows() { return user::topLevels(); }

std::u16string text(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(got > 0 ? got : 0));
  return s;
}

std::u16string className(HWND hwnd) {
  Window* w = user::find(hwnd);
  return w ? w->cls->name : std::u16string();
}

RECT windowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

bool checked(HWND hwnd) { return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::vector<std::u16string> items(HWND hwnd) { return listItems(hwnd); }

bool click(HWND hwnd, int x, int y) {
  if (!reachable(hwnd) || !IsWindowVisible(hwnd)) return false;
  RECT c;
  GetClientRect(hwnd, &c);
  if (x < 0) x = c.right / 2;
  if (y < 0) y = c.bottom / 2;
  POINT screen{x, y};
  ClientToScreen(hwnd, &screen);
  settings().cursor = screen;
  // Transparent windows (group boxes, plain statics) pass the click on.
  HWND target = hwnd;
  while (SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) ==
             HTTRANSPARENT &&
         GetParent(target) && (GetWindowLongW(target, GWL_STYLE) & WS_CHILD))
    target = GetParent(target);
  POINT local = screen;
  ScreenToClient(target, &local);
  SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  const LPARAM at = MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y));
  deliver(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (IsWindow(target)) deliver(target, WM_LBUTTONUP, 0, at);
  return true;
}

bool hover(HWND hwnd, int x, int y) {
  if (!reachable(hwnd) || !IsWindowVisible(hwnd)) return false;
  RECT c;
  GetClientRect(hwnd, &c);
  if (x < 0) x = c.right / 2;
  if (y < 0) y = c.bottom / 2;
  POINT screen{x, y};
  ClientToScreen(hwnd, &screen);
  settings().cursor = screen;
  const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  deliver(hwnd, WM_MOUSEMOVE, 0, at);
  if (IsWindow(hwnd)) deliver(hwnd, WM_MOUSEHOVER, 0, at);
  return true;
}

bool doubleClick(HWND hwnd, int x, int y) {
  if (!click(hwnd, x, y)) return false;
  RECT c;
  GetClientRect(hwnd, &c);
  if (x < 0) x = c.right / 2;
  if (y < 0) y = c.bottom / 2;
  const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  deliver(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  if (IsWindow(hwnd)) deliver(hwnd, WM_LBUTTONUP, 0, at);
  return true;
}

void type(const std::u16string& chars) {
  for (char16_t ch : chars) {
    HWND focus = GetFocus();
    if (!focus) return;
    deliver(focus, WM_CHAR, ch, 1);
  }
}

void key(int virtualKey, bool shift) {
  HWND focus = GetFocus();
  if (!focus) focus = GetActiveWindow();
  if (!focus) return;
  const LPARAM flags = 1 | (shift ? 0x40000000 : 0);
  deliver(focus, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), flags);
  if (virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == VK_TAB || virtualKey == VK_BACK) {
    HWND now = GetFocus();
    if (now == focus && IsWindow(focus) &&
        (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_WANTALLKEYS | DLGC_WANTCHARS)) &&
        virtualKey != VK_TAB)
      deliver(focus, WM_CHAR, virtualKey == VK_RETURN ? u'\r' : virtualKey == VK_BACK ? u'\b' : 27, flags);
  }
  HWND now = GetFocus();
  if (now && IsWindow(now)) deliver(now, WM_KEYUP, static_cast<WPARAM>(virtualKey), flags | 0xC0000000);
}

void wheel(HWND hwnd, int delta) {
  HWND target = GetFocus() ? GetFocus() : hwnd;
  deliver(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
          MAKELPARAM(static_cast<WORD>(settings().cursor.x), static_cast<WORD>(settings().cursor.y)));
}

bool selectItem(HWND hwnd, int index) {
  if (!reachable(hwnd)) return false;
  SetFocus(hwnd);
  const bool done = userSelectItem(hwnd, index);
  user::pumpUntilIdle();
  return done;
}

void scroll(HWND hwnd, int bar, int code, int trackPos) {
  userScroll(hwnd, bar, code, trackPos);
  user::pumpUntilIdle();
}

void requestHelp(HWND hwnd) {
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), hwnd, 0, settings().cursor};
  SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  user::pumpUntilIdle();
}

void closeBox(HWND hwnd) { deliver(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

void pumpUntilIdle() { user::pumpUntilIdle(); }

void whileModal(std::function<bool(HWND)> script) { addIdleScript(std::move(script)); }

void onModal(const std::u16string& title, std::function<void(HWND)> action) {
  auto done = std::make_shared<bool>(false);
  addIdleScript([title, action, done](HWND modal) {
    if (*done || !modal || text(modal) != title) return false;
    *done = true;
    action(modal);
    return true;
  });
}

void clearModalScripts() { clearIdleScripts(); }

std::vector<std::string> failures() { return settings().failures; }

void setFailureHandler(std::function<void(const std::string&)> handler) {
  settings().failureHandler = std::move(handler);
}

void setDesktopSize(int width, int height) {
  settings().desktopWidth = width;
  settings().desktopHeight = height;
}

void setDialogBaseUnits(int x, int y) {
  settings().baseUnitsX = x;
  settings().baseUnitsY = y;
}

void setForegroundWindow(HWND hwnd) { settings().foreground = hwnd; }
void setCursorPos(int x, int y) { settings().cursor = POINT{x, y}; }
int beepCount() { return settings().beeps; }
int setCursorCount() { return settings().setCursorCalls; }
HWND lockedWindow() { return settings().locked; }

bool savePng(HWND hwnd, const std::string& path) {
  Window* w = user::find(hwnd);
  if (!w) return false;
  HWND root = rootOf(hwnd);
  Window* r = user::find(root);
  RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  r->erase = true;
  UpdateWindow(root);
  RECT part;
  GetWindowRect(hwnd, &part);
  OffsetRect(&part, -r->rect.left, -r->rect.top);
  return gdi::savePng(*r->surface, path, &part);
}

COLORREF pixel(HWND hwnd, int x, int y) {
  Window* w = user::find(hwnd);
  if (!w) return CLR_INVALID;
  HWND root = rootOf(hwnd);
  Window* r = user::find(root);
  RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  r->erase = true;
  UpdateWindow(root);
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  p.x -= r->rect.left;
  p.y -= r->rect.top;
  if (p.x < 0 || p.y < 0 || p.x >= r->surface->width() || p.y >= r->surface->height()) return CLR_INVALID;
  return r->surface->pixel(p.x, p.y);
}

void reset() {
  const std::vector<HWND> tops = user::topLevels();
  for (HWND h : tops)
    if (IsWindow(h)) DestroyWindow(h);
  clearIdleScripts();
  auto& s = settings();
  s.beeps = s.setCursorCalls = 0;
  s.failures.clear();
  s.baseUnitsX = s.baseUnitsY = 0;
  s.foreground = s.active = s.focus = s.capture = s.locked = nullptr;
}

}  // namespace tesnav::ui
