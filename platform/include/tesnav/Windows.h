// What tests do with the headless window system: find windows and read their
// state, act as a user (every action goes through the real window
// procedures), pump until idle, script what happens while a modal loop is
// idle, change the desktop, and save what a window shows as PNG.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "win/base.h"

#define TESNAV_UI_API __attribute__((visibility("default")))

namespace tesnav::ui {

// ---- finding and reading ----
// First descendant (depth first, z-order) of `root` (NULL: every top-level
// window and its descendants) that matches; empty fields match anything.
struct Match {
  std::u16string className;
  std::u16string text;
  int id = -1;
};
TESNAV_UI_API HWND find(HWND root, const Match& match);
TESNAV_UI_API std::vector<HWND> topLevelWindows();
TESNAV_UI_API std::u16string text(HWND hwnd);
TESNAV_UI_API std::u16string className(HWND hwnd);
TESNAV_UI_API RECT windowRect(HWND hwnd);
TESNAV_UI_API bool checked(HWND hwnd);
// Items of a list box, combo box, ComboBoxEx, list view (first column), tab
// control or tree view (depth first, two spaces of indent per level).
TESNAV_UI_API std::vector<std::u16string> items(HWND hwnd);
// The selected item of those controls (-1: none); for a tree view, its index in items().
TESNAV_UI_API int selection(HWND hwnd);

// ---- acting as a user ----
// A click at a client point (default: the centre): WM_SETCURSOR, button down
// and up. Disabled windows (or windows under a disabled one) get nothing.
TESNAV_UI_API bool click(HWND hwnd, int x = -1, int y = -1);
TESNAV_UI_API bool doubleClick(HWND hwnd, int x = -1, int y = -1);
// The mouse rests at a client point (default: the centre): WM_MOUSEMOVE,
// then WM_MOUSEHOVER. A list view with LVS_EX_INFOTIP then asks its parent
// for the item's tip (LVN_GETINFOTIPW); infoTip gives what it would show.
TESNAV_UI_API bool hover(HWND hwnd, int x = -1, int y = -1);
TESNAV_UI_API std::u16string infoTip(HWND listView);
// Characters typed into the focus window (WM_CHAR each), through the dialog manager.
TESNAV_UI_API void type(const std::u16string& text);
// Keys held down while another is pressed.
enum class Keys : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
inline Keys operator|(Keys a, Keys b) { return static_cast<Keys>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }
// A key pressed and released on the focus window, through the dialog manager:
// WM_KEYDOWN (WM_SYSKEYDOWN with Alt), the character it gives (WM_CHAR, or
// WM_SYSCHAR with Alt: the dialog's mnemonics), WM_KEYUP. GetKeyState sees
// the held keys meanwhile.
TESNAV_UI_API void key(int virtualKey, Keys held);
TESNAV_UI_API void key(int virtualKey, bool shift = false);
// A right click (WM_RBUTTONDOWN/UP; DefWindowProc makes WM_CONTEXTMENU of the
// latter) or a right double click (then WM_RBUTTONDBLCLK).
TESNAV_UI_API bool rightClick(HWND hwnd, int x = -1, int y = -1, bool doubleClick = false);
// Presses the caption's "?" button of a top-level window: the next click in
// that window sends WM_HELP for the window clicked instead.
TESNAV_UI_API bool clickHelpButton(HWND topLevel);
// The width the caption of a top-level window has for its title, up to the
// first of its buttons (the title is cut with "..." beyond it); -1 without a caption.
TESNAV_UI_API int captionRoom(HWND topLevel);
// Clicks an up-down control `steps` times (on its upper half for positive
// steps, its lower half for negative ones).
TESNAV_UI_API void spin(HWND upDown, int steps);
TESNAV_UI_API void wheel(HWND hwnd, int delta);
// The user picks an item of a list box, combo box, ComboBoxEx, list view or
// tab control (by clicking it), or of a tree view (index as in items()).
TESNAV_UI_API bool selectItem(HWND hwnd, int index);
// A scroll action on a scroll-bar control (SB_CTL) or a window bar (SB_VERT/HORZ).
TESNAV_UI_API void scroll(HWND hwnd, int bar, int code, int trackPos = 0);
TESNAV_UI_API void requestHelp(HWND hwnd);
TESNAV_UI_API void closeBox(HWND hwnd);

// ---- loops ----
// Runs posted messages and paints until nothing is left.
TESNAV_UI_API void pumpUntilIdle();
// Called while a modal loop (dialog or message box) is idle, with the modal
// window; answer true when the script acted. Scripts stay until cleared.
TESNAV_UI_API void whileModal(std::function<bool(HWND modal)> script);
// Runs once, for the first modal window whose title is `title`.
TESNAV_UI_API void onModal(const std::u16string& title, std::function<void(HWND modal)> action);
// Runs once, for the first modal window that matches (class, title as text,
// id) and holds a descendant matching `inside` (when given).
TESNAV_UI_API void onModal(const Match& modal, const Match& inside, std::function<void(HWND modal)> action);
TESNAV_UI_API void onModal(std::function<bool(HWND modal)> matches, std::function<void(HWND modal)> action);
TESNAV_UI_API void clearModalScripts();
// Failures the window system found (a modal loop nothing ended, an
// unexpected message box); the handler, when set, also hears each.
TESNAV_UI_API std::vector<std::string> failures();
TESNAV_UI_API void setFailureHandler(std::function<void(const std::string&)> handler);
// Strict (what the test main sets for every test): a message box nobody
// scripted is a failure, and so is a dialog still open when the test ends.
TESNAV_UI_API void setStrict(bool on);
TESNAV_UI_API bool strict();
// At the end of a test: the dialogs left open (each closed) and the failures
// not yet reported to a handler.
TESNAV_UI_API std::vector<std::string> endTest();

// ---- settings ----
TESNAV_UI_API void setDesktopSize(int width, int height);
// 0, 0: measured from the dialog font (Tahoma / MS Shell Dlg 8 pt: 6 x 13).
TESNAV_UI_API void setDialogBaseUnits(int x, int y);
TESNAV_UI_API void setForegroundWindow(HWND hwnd);
TESNAV_UI_API void setCursorPos(int x, int y);
TESNAV_UI_API int beepCount();
TESNAV_UI_API int setCursorCount();
TESNAV_UI_API HWND lockedWindow();

// ---- painting ----
// Repaints the window's top-level window fully and writes what the window
// shows (with its descendants) as a PNG file (native path).
TESNAV_UI_API bool savePng(HWND hwnd, const std::string& path);
// A pixel of the window after a full repaint, in client coordinates.
TESNAV_UI_API COLORREF pixel(HWND hwnd, int x, int y);

// Destroys every window and forgets scripts, counters and settings (the
// failure handler and the strict switch stay).
TESNAV_UI_API void reset();

}  // namespace tesnav::ui
