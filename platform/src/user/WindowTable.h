// The window table shared by the window module's files: windows by handle,
// classes, the posted queue and the hooks.
#pragma once
#include "UserInternal.h"

namespace tesnav::user {

struct Hook {
  HHOOK handle;
  int id;
  HOOKPROC proc;
  DWORD thread;
  bool removed = false;
};

struct Table {
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevels;
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::vector<Hook> hooks;
  uintptr_t nextHandle = 0x10010;
  uintptr_t nextHook = 0x20010;
  ATOM nextAtom = 0xC001;
  int hookDepth = 0;
  DWORD lastMessageTime = 0;
  bool systemClasses = false;
};

Table& table();

// Case-blind key of a class name or atom.
std::u16string classKey(LPCWSTR name);
// The class of that name a module of `instance` registered, else the global one.
std::shared_ptr<WindowClass> findClass(LPCWSTR name, HINSTANCE instance);
// Takes a window out of its parent's (or the top-level) z-order.
void unlink(Window& w);
std::vector<HWND>& siblingsOf(Window& w);
// Destroys a window and its descendants (`top`: the window DestroyWindow names).
void destroyTree(HWND hwnd, bool top);
// The WH_CALLWNDPROC hooks before a sent message reaches its procedure.
void runCallHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The WH_CALLWNDPROCRET hooks after a sent message.
void runHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result);
// Sets the last error (invalid window handle by default) and answers 0.
LRESULT invalid(DWORD error = ERROR_INVALID_WINDOW_HANDLE);
// Shows or hides a window as ShowWindow does (WM_SHOWWINDOW, WS_VISIBLE,
// WM_WINDOWPOSCHANGING/CHANGED); a hidden window gives the focus away.
void showWindow(HWND hwnd, bool show, bool activate);
// Moves the focus out of `w` (which holds it or an ancestor of it): to its
// parent, or for a top-level window to its owner (none without one).
void moveFocusFrom(const Window& w);

}  // namespace tesnav::user
