// Internal state of the window system: the window table, classes, the posted
// message queue, hooks and the modal loops. Everything runs on one GUI thread.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../Internal.h"
#include "tesnav/Gdi.h"
#include "windows.h"

namespace tesnav::user {

// Per-control state kept by the built-in control procedures.
struct ControlState {
  virtual ~ControlState();
};

struct ScrollState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool shown = true;
};

struct WindowClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;
  ATOM atom = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::u16string text;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  HWND parent = nullptr;       // children only
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // child: parent's client coordinates; top-level: screen
  HFONT font = nullptr;
  HFONT ownedFont = nullptr;  // deleted with the window (a dialog's template font)
  DWORD uiState = 0;
  DWORD threadId = 0;
  bool destroying = false;
  bool created = false;
  // Painting.
  RECT update{};
  bool erase = false;
  unsigned beginPaints = 0;  // BeginPaint calls, so that a paint that validated nothing is told
  std::shared_ptr<gdi::Surface> surface;  // top-level windows
  // Scroll bars of WS_VSCROLL / WS_HSCROLL windows and of SB_CTL controls.
  ScrollState vscroll, hscroll;
  // Built-in control and dialog state.
  std::unique_ptr<ControlState> control;
  // Dialogs.
  bool dialog = false;
  bool ended = false;
  INT_PTR result = 0;
  int baseX = 0;
  int baseY = 0;
  HWND lastFocus = nullptr;
  int defId = 0;
  // Keys a dialog takes before its dialog manager (a property sheet's Ctrl+Tab).
  std::function<bool(const MSG&)> keyFilter;
};

Window* find(HWND hwnd);
// The state a built-in control keeps with its window, made on first use (the
// window must exist).
template <class T>
T& state(HWND hwnd);
// The control state when the window has one of that type (nothing is made).
template <class T>
T* existingState(HWND hwnd);
// Sets a window's height in place, without WM_WINDOWPOS* (a control fitting
// itself while it is being made).
void setWindowHeight(HWND hwnd, int height);
std::shared_ptr<Window> hold(HWND hwnd);
// Top-level windows in z-order, topmost first.
const std::vector<HWND>& topLevels();

// Rectangle helpers.
RECT clientRectInWindow(const Window& w);  // client area in window coordinates
RECT nonClientInsets(DWORD style, DWORD exStyle, bool scrollBars);
POINT clientOrigin(const Window& w);  // client top-left in screen coordinates
bool isTopLevel(const Window& w);
// The caption's close and "?" buttons in window coordinates; false when the
// window has no such button.
bool closeButtonRect(const Window& w, RECT& r);
bool helpButtonRect(const Window& w, RECT& r);
// Where the caption's text goes: from its left end to the first of its buttons.
bool captionTextRect(const Window& w, RECT& r);
HWND rootOf(HWND hwnd);

// Messages.
LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A posted message to its window's procedure (no WH_CALLWNDPROC* hooks).
LRESULT dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
char16_t characterOf(int virtualKey);
void notifyParent(HWND control, WORD code);
// One posted message or paint: false when there is nothing to do.
bool pumpOne(HWND modal);
void pumpUntilIdle();
// Paints every window with a pending update, parents before children.
bool paintPending();

// Modal loops.
INT_PTR runModal(HWND dialog, HWND owner);
void enterModal(HWND dialog);
void leaveModal(HWND dialog);
HWND currentModal();
// Called when a modal loop has nothing to do: answers true when it acted.
bool runIdleScripts(HWND modal);
void reportFailure(const std::string& what);
// Test scripts run while a modal loop is idle (tesnav/Windows.h).
void addIdleScript(std::function<bool(HWND)> script);
void clearIdleScripts();
// The message boxes' own answer when no script acted (MessageBoxLog.h).
std::function<bool(HWND)>& boxAutoAnswer();

// The procedure a dialog being created carries from WM_NCCREATE on.
extern thread_local LONG_PTR pendingDialogProc;

// What the property sheet reads of a page's template before creating it.
struct TemplateFacts {
  DWORD style = 0;
  int cx = 0;  // dialog units
  int cy = 0;
  std::u16string title;
};
TemplateFacts templateFacts(const void* tmpl);
// Set while a property page is created: its frame styles give way to a child's.
extern thread_local bool pendingPageDialog;

// Keys the dialog takes before its dialog manager: answer true when taken.
void setDialogKeyFilter(HWND dialog, std::function<bool(const MSG&)> filter);
// Marks a window made outside the dialog manager (a message box) as a dialog
// with these base units.
void makeDialog(HWND hwnd, int baseX, int baseY);

// Dialog manager.
HWND dialogOf(HWND control);
bool dialogKey(HWND dialog, const MSG& msg);
void dialogControls(HWND parent, std::vector<HWND>& out);
bool mnemonic(HWND dialog, HWND focus, char16_t letter);

// Dialog base units of a font.
void baseUnitsOf(HFONT font, int& x, int& y);

// Built-in classes.
void registerSystemClasses();
LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollBarProc(HWND, UINT, WPARAM, LPARAM);

// What the test driver does as a user on the standard controls.
void userScroll(HWND hwnd, int bar, int code, int trackPos);
bool userSelectItem(HWND hwnd, int index);
std::vector<std::u16string> listItems(HWND hwnd);

// Drawing helpers for the controls.
// align: 0 left, 1 centre, 2 right. kTextPrefix: "&x" underlines x and "&&"
// is "&" (unless the window's UI state hides the underlines: the caller
// passes kTextPrefixHidden then); kTextWrap: lines break at spaces to fit;
constexpr UINT kTextPrefix = 1;
constexpr UINT kTextWrap = 2;
constexpr UINT kTextPrefixHidden = 4;
// kTextEllipsis: a line wider than the box is cut and ends in "...".
constexpr UINT kTextEllipsis = 8;
void drawText(HDC dc, const RECT& r, const std::u16string& text, UINT align, bool vcenter, UINT format = 0);
// WM_GETTEXT's answer: the text (cut to the buffer's size) and its length.
LRESULT textOut(const std::u16string& text, WPARAM size, LPARAM buffer);
// The height drawText takes for the text at that width.
int textHeight(HDC dc, int width, const std::u16string& text, UINT format);
// The part of `r` that drawText with the same arguments covers with text.
RECT textBounds(HDC dc, const RECT& r, const std::u16string& text, UINT align, bool vcenter, UINT format = 0);
// The letter "&" marks in a caption (0 for none), as the dialog manager matches it.
char16_t mnemonicOf(const std::u16string& text);
// The format flags a control's caption is drawn with (prefix, and hidden underlines).
UINT prefixFormat(HWND hwnd);
void frameRect(HDC dc, const RECT& r, COLORREF color);
void fillRect(HDC dc, const RECT& r, COLORREF color);
HFONT fontOf(HWND hwnd);

// Settings and counters that tests change (tesnav/Windows.h).
struct Settings {
  int desktopWidth = 1280;
  int desktopHeight = 1024;
  int baseUnitsX = 0;  // 0: measured from the font
  int baseUnitsY = 0;
  POINT cursor{0, 0};
  HCURSOR currentCursor = nullptr;
  int beeps = 0;
  int setCursorCalls = 0;
  HWND foreground = nullptr;
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND locked = nullptr;
  int modalIdleLimit = 50;
  std::vector<int> keysDown;   // virtual keys the test driver holds
  HWND contextHelp = nullptr;  // the window whose "?" button was pressed
  bool strict = false;         // unscripted boxes and dialogs left open are failures
  std::vector<HWND> modalStack;
  std::function<void(const std::string&)> failureHandler;
  std::vector<std::string> failures;
  std::vector<std::string> unreported;  // failures no handler heard
};
Settings& settings();

template <class T>
T& state(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w->control) w->control = std::make_unique<T>();
  return static_cast<T&>(*w->control);
}

template <class T>
T* existingState(HWND hwnd) {
  Window* w = find(hwnd);
  return w && w->control ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

}  // namespace tesnav::user

namespace tesnav::gdi {
COLORREF systemColor(int index);
}
