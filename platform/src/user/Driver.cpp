// The test driver of the window system (tesnav/Windows.h).
#include <cstdlib>
#include <functional>
#include <memory>

#include "UserInternal.h"
#include "commctrl.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"

namespace tesnav::ui {

using namespace tesnav::user;

namespace {

// Plays the user's part for tests: finds windows, feeds them mouse, keyboard and scroll input, and
// reads back text, state and pixels. Most input goes through deliver, which posts a message and
// pumps until nothing is left to do, so its effects are visible when the call returns. If the
// input opens a modal dialog, the call does not return before that dialog ends, so scripts that
// answer it must be registered beforehand with whileModal or onModal. Cursor, held keys,
// strictness and recorded failures are shared through settings(); endTest collects the problems
// and reset clears up between tests.
bool reachable(HWND hwnd) {
  for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT) == GetDesktopWindow() ? nullptr : GetAncestor(h, GA_PARENT))
    if (!IsWindowEnabled(h)) return false;
  return IsWindow(hwnd);
}

// An empty class or text and an id of -1 match anything. Class names are compared without regard
// to ASCII case, but text must agree exactly, including a "&" mark.
bool matches(HWND h, const Match& m) {
  if (!m.className.empty() && detail::lowerAscii(className(h)) != detail::lowerAscii(m.className)) return false;
  if (!m.text.empty() && text(h) != m.text) return false;
  if (m.id != -1 && GetDlgCtrlID(h) != m.id) return false;
  return true;
}

// Depth first: a child is tested before its own descendants and those before its next sibling. The
// starting window itself is not tested.
HWND findIn(HWND h, const Match& m) {
  Window* w = user::find(h);
  if (!w) return nullptr;
  for (HWND c : w->children) {
    if (matches(c, m)) return c;
    if (HWND f = findIn(c, m)) return f;
  }
  return nullptr;
}

// A client point of the window (default: the centre).
POINT pointIn(HWND hwnd, int x, int y) {
  // A negative coordinate stands for the centre of that axis alone, so x can be given while y is
  // left to default.
  RECT c{};
  GetClientRect(hwnd, &c);
  return POINT{x < 0 ? c.right / 2 : x, y < 0 ? c.bottom / 2 : y};
}

// Posting instead of sending takes the input through the message loop, where dialog keys and
// mnemonics are handled as for a real user.
void deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageW(hwnd, message, wParam, lParam);
  user::pumpUntilIdle();
}

}  // namespace

HWND find(HWND root, const Match& match) {
  // With a root, just its descendants are searched; without one, the top-level windows can match
  // as well.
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
  // One extra place for the terminating NUL; the string is then cut to the length actually copied.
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

// Returns false without sending input if the window is hidden, or if it or a window above it is
// disabled. True means that the click was delivered, not that it had an effect.
bool click(HWND hwnd, int x, int y) {
  if (!reachable(hwnd) || !IsWindowVisible(hwnd)) return false;
  POINT screen = pointIn(hwnd, x, y);
  ClientToScreen(hwnd, &screen);
  settings().cursor = screen;
  // After the "?" button, the click asks for help on what it hits.
  if (settings().contextHelp && settings().contextHelp == rootOf(hwnd)) {
    // Cleared before WM_HELP is sent, so the help mode lasts for one click and a click made by the
    // help handler is an ordinary one.
    settings().contextHelp = nullptr;
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), hwnd, 0, screen};
    SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    user::pumpUntilIdle();
    return true;
  }
  // Transparent windows (group boxes, plain statics) pass the click on.
  HWND target = hwnd;
  // The hit test uses screen coordinates. The casts to WORD keep negative ones intact for the
  // receiver. The climb ends at a window that is not WS_CHILD.
  while (SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) ==
             HTTRANSPARENT &&
         GetParent(target) && (GetWindowLongW(target, GWL_STYLE) & WS_CHILD))
    target = GetParent(target);
  // Worked out again from the screen point, because target may now be a parent with another
  // origin.
  POINT local = screen;
  ScreenToClient(target, &local);
  SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  const LPARAM at = MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y));
  deliver(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The press may have destroyed the window.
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
  // A full click comes first, so the window sees down, up, double click, up, as it does from a
  // real mouse.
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
    // Asked again for each character, as the one before may have moved the focus. Typing stops
    // when nothing has it.
    HWND focus = GetFocus();
    if (!focus) return;
    deliver(focus, WM_CHAR, ch, 1);
  }
}

void key(int virtualKey, Keys held) {
  HWND focus = GetFocus();
  if (!focus) focus = GetActiveWindow();
  if (!focus) return;
  const unsigned mods = static_cast<unsigned>(held);
  auto& down = settings().keysDown;
  // The list is saved and put back whole, so modifiers held by an outer call are still there after
  // this one.
  const std::vector<int> before = down;
  if (mods & static_cast<unsigned>(Keys::Shift)) down.push_back(VK_SHIFT);
  if (mods & static_cast<unsigned>(Keys::Ctrl)) down.push_back(VK_CONTROL);
  const bool alt = (mods & static_cast<unsigned>(Keys::Alt)) != 0;
  if (alt) down.push_back(VK_MENU);
  const LPARAM flags = 1 | (alt ? 0x20000000 : 0);
  deliver(focus, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(virtualKey), flags);
  // The key press may have moved the focus or closed the window, and the release goes to whichever
  // window has the focus now.
  HWND now = GetFocus() ? GetFocus() : GetActiveWindow();
  if (now && IsWindow(now))
    deliver(now, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(virtualKey), flags | 0xC0000000);
  settings().keysDown = before;
}

void key(int virtualKey, bool shift) { key(virtualKey, shift ? Keys::Shift : Keys::None); }

bool rightClick(HWND hwnd, int x, int y, bool doubleClick) {
  if (!reachable(hwnd) || !IsWindowVisible(hwnd)) return false;
  const POINT at = pointIn(hwnd, x, y);
  const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
  deliver(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, where);
  if (IsWindow(hwnd)) deliver(hwnd, WM_RBUTTONUP, 0, where);
  if (doubleClick && IsWindow(hwnd)) {
    deliver(hwnd, WM_RBUTTONDBLCLK, MK_RBUTTON, where);
    if (IsWindow(hwnd)) deliver(hwnd, WM_RBUTTONUP, 0, where);
  }
  return true;
}

// Width in pixels left for the caption text, or -1 if the window does not exist or has no such
// area.
int captionRoom(HWND topLevel) {
  Window* w = user::find(topLevel);
  RECT room;
  return w && captionTextRect(*w, room) ? room.right - room.left : -1;
}

bool clickHelpButton(HWND topLevel) {
  Window* w = user::find(topLevel);
  RECT button;
  if (!w || !reachable(topLevel) || !helpButtonRect(*w, button)) return false;
  // The button's rectangle is relative to the window's corner, so the window position is added to
  // get the screen point.
  POINT screen{w->rect.left + (button.left + button.right) / 2, w->rect.top + (button.top + button.bottom) / 2};
  settings().cursor = screen;
  const LPARAM at = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  // The window must itself confirm that this point is its help button before the command is sent.
  if (SendMessageW(topLevel, WM_NCHITTEST, 0, at) != HTHELP) return false;
  deliver(topLevel, WM_SYSCOMMAND, SC_CONTEXTHELP, at);
  return true;
}

void spin(HWND upDown, int steps) {
  RECT c{};
  GetClientRect(upDown, &c);
  const bool horizontal = (GetWindowLongW(upDown, GWL_STYLE) & UDS_HORZ) != 0;
  // One click per step. Up is the right or upper part of the control, down the left or lower one:
  // on a horizontal control 20 pixels wide the clicks fall at x = 15 and x = 5.
  for (int i = 0; i < std::abs(steps); ++i) {
    const bool up = steps > 0;
    if (horizontal)
      click(upDown, up ? c.right * 3 / 4 : c.right / 4, c.bottom / 2);
    else
      click(upDown, c.right / 2, up ? c.bottom / 4 : c.bottom * 3 / 4);
  }
}

void wheel(HWND hwnd, int delta) {
  // The wheel goes to the window with the focus; hwnd is used just when there is none.
  HWND target = GetFocus() ? GetFocus() : hwnd;
  deliver(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
          MAKELPARAM(static_cast<WORD>(settings().cursor.x), static_cast<WORD>(settings().cursor.y)));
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

// The script runs whenever a modal loop is idle and returns true if it did something. Such an
// answer resets the idle count, so a script that always returns true keeps the loop from giving
// up.
void whileModal(std::function<bool(HWND)> script) { addIdleScript(std::move(script)); }

void onModal(const std::u16string& title, std::function<void(HWND)> action) {
  // Shared through a pointer because runIdleScripts works on copies of the scripts: a flag stored
  // by value would be set in the copy and the action would run again.
  auto done = std::make_shared<bool>(false);
  addIdleScript([title, action, done](HWND modal) {
    if (*done || !modal || text(modal) != title) return false;
    *done = true;
    // The flag is set before this call, since the action may pump messages and so reach the same
    // script again.
    action(modal);
    return true;
  });
}

void onModal(std::function<bool(HWND)> matchesModal, std::function<void(HWND)> action) {
  auto done = std::make_shared<bool>(false);
  addIdleScript([matchesModal, action, done](HWND modal) {
    if (*done || !modal || !matchesModal(modal)) return false;
    *done = true;
    action(modal);
    return true;
  });
}

void onModal(const Match& modal, const Match& inside, std::function<void(HWND)> action) {
  // An empty Match would still demand some child window, so this case is told apart and accepts a
  // dialog that has none.
  const bool anyInside = inside.className.empty() && inside.text.empty() && inside.id == -1;
  onModal([modal, inside, anyInside](HWND h) { return matches(h, modal) && (anyInside || find(h, inside)); },
          std::move(action));
}

void clearModalScripts() { clearIdleScripts(); }

void setStrict(bool on) { settings().strict = on; }
bool strict() { return settings().strict; }

// Destroys top-level dialogs still open, but lists them as problems in strict mode alone. Failures
// that went to a handler are not listed, and failures() is empty afterwards.
std::vector<std::string> endTest() {
  std::vector<std::string> problems;
  const std::vector<HWND> tops = user::topLevels();
  for (HWND h : tops) {
    Window* w = user::find(h);
    // The list is a copy, and destroying one window can take others in it along.
    if (!w || !w->dialog || w->destroying) continue;
    if (settings().strict) problems.push_back("dialog \"" + utf8FromUtf16(w->text) + "\" left open");
    DestroyWindow(h);
  }
  for (const std::string& f : settings().unreported) problems.push_back(f);
  settings().unreported.clear();
  settings().failures.clear();
  return problems;
}

std::vector<std::string> failures() { return settings().failures; }

void setFailureHandler(std::function<void(const std::string&)> handler) {
  settings().failureHandler = std::move(handler);
}

void setDesktopSize(int width, int height) {
  settings().desktopWidth = width;
  settings().desktopHeight = height;
}

// Takes effect when both values are positive; setting either to 0 returns to the units derived
// from the font.
void setDialogBaseUnits(int x, int y) {
  settings().baseUnitsX = x;
  settings().baseUnitsY = y;
}

void setForegroundWindow(HWND hwnd) { settings().foreground = hwnd; }
void setCursorPos(int x, int y) { settings().cursor = POINT{x, y}; }
int beepCount() { return settings().beeps; }
int setCursorCount() { return settings().setCursorCalls; }
HWND lockedWindow() { return settings().locked; }

namespace {

// The whole window painted afresh, then every paint that painting asked for
// (an owner-drawn control that paints on every other WM_DRAWITEM erases its
// area first and paints on the next round), as the screen shows it once the
// message loop is idle.
void redrawSettled(HWND root) {
  RedrawWindow(root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  user::find(root)->erase = true;
  UpdateWindow(root);
  // The limit of 8 rounds stops a control that asks for new painting each time it paints.
  for (int round = 0; round < 8 && user::paintPending(); ++round) {
  }
}

}  // namespace

bool savePng(HWND hwnd, const std::string& path) {
  Window* w = user::find(hwnd);
  if (!w) return false;
  HWND root = rootOf(hwnd);
  Window* r = user::find(root);
  redrawSettled(root);
  RECT part;
  GetWindowRect(hwnd, &part);
  // Children are drawn on the surface of their root window, which starts at the corner of the
  // root's frame, so the screen rectangle is shifted by that corner.
  OffsetRect(&part, -r->rect.left, -r->rect.top);
  return gdi::savePng(*r->surface, path, &part);
}

COLORREF pixel(HWND hwnd, int x, int y) {
  Window* w = user::find(hwnd);
  if (!w) return CLR_INVALID;
  HWND root = rootOf(hwnd);
  Window* r = user::find(root);
  redrawSettled(root);
  POINT p{x, y};
  // From client to screen to root surface: with the root at (100, 50), a point at screen (110, 80)
  // is read at (10, 30). Points off the surface give CLR_INVALID.
  ClientToScreen(hwnd, &p);
  p.x -= r->rect.left;
  p.y -= r->rect.top;
  if (p.x < 0 || p.y < 0 || p.x >= r->surface->width() || p.y >= r->surface->height()) return CLR_INVALID;
  return r->surface->pixel(p.x, p.y);
}

void reset() {
  const std::vector<HWND> tops = user::topLevels();
  // Windows are destroyed while the old settings still stand, since handlers that run meanwhile
  // use them. The failure handler and strict mode are carried over into the fresh settings.
  for (HWND h : tops)
    if (IsWindow(h)) DestroyWindow(h);
  clearIdleScripts();
  auto& s = settings();
  auto handler = std::move(s.failureHandler);
  const bool wasStrict = s.strict;
  s = Settings{};
  s.failureHandler = std::move(handler);
  s.strict = wasStrict;
}

}  // namespace tesnav::ui
