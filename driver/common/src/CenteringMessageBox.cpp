/*
 * Shows a message box centred over its owner. A hook on the calling thread waits for the first
 * window to be created, removes itself and puts CenteringWindowProc in front of that window's own
 * procedure. That procedure forwards messages until WM_INITDIALOG, moves the box and then steps
 * out again. Two tables, each with its own mutex, carry the hook handle by thread and the former
 * procedure by window from one callback to the next.
 */
#include "CenteringMessageBox.h"

#include <map>
#include <mutex>

#include "StringUtil.h"

namespace {

struct HookTable {
  std::mutex mutex;
  std::map<DWORD, HHOOK> hooks;
};

struct WindowTable {
  std::mutex mutex;
  std::map<HWND, LONG_PTR> procedures;
};

HookTable& hookTable() {
  static HookTable t;
  return t;
}

WindowTable& windowTable() {
  static WindowTable t;
  return t;
}

// Copies the handle out under the lock, so that the caller can pass the message on without holding
// the mutex.
bool threadHook(HHOOK& hook) {
  HookTable& t = hookTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.hooks.find(GetCurrentThreadId());
  if (it == t.hooks.end()) return false;
  hook = it->second;
  return true;
}

}  // namespace

extern "C" int WINAPI CenteringMessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::string ansiText = WideToAnsi(text ? std::u16string(text) : std::u16string());
  const std::string ansiCaption = WideToAnsi(caption ? std::u16string(caption) : std::u16string());
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, MessageBoxCreateHook, instance, GetCurrentThreadId());
  if (hook) {
    HookTable& t = hookTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.hooks.emplace(GetCurrentThreadId(), hook);
  }
  return MessageBoxA(owner, ansiText.c_str(), ansiCaption.c_str(), type);
}

LRESULT CALLBACK MessageBoxCreateHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* cwp = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (cwp && cwp->message == WM_NCCREATE) {
    HHOOK hook = nullptr;
    {
      HookTable& t = hookTable();
      std::lock_guard<std::mutex> lock(t.mutex);
      auto it = t.hooks.find(GetCurrentThreadId());
      if (it != t.hooks.end()) {
        hook = it->second;
        t.hooks.erase(it);
      }
    }
    // Unhooking at the first creation keeps the box's buttons and other child windows, created
    // later, from being subclassed too.
    if (hook) UnhookWindowsHookEx(hook);
    SubclassForCentering(cwp->hwnd);
  }
  HHOOK hook = nullptr;
  if (threadHook(hook)) return CallNextHookEx(hook, code, wParam, lParam);
  return 0;
}

void SubclassForCentering(HWND window) {
  const LONG_PTR previous = GetWindowLongPtrW(window, GWLP_WNDPROC);
  {
    // The former procedure is stored before the swap, because CenteringWindowProc looks it up from
    // its very first message.
    WindowTable& t = windowTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.procedures.emplace(window, previous);
  }
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CenteringWindowProc));
}

LRESULT CALLBACK CenteringWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LONG_PTR previous = 0;
  bool found = false;
  {
    WindowTable& t = windowTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.procedures.find(window);
    if (it != t.procedures.end()) {
      previous = it->second;
      found = true;
    }
  }
  // Called without the lock: the former procedure may send this window further messages, which
  // re-enter this function and would block on the mutex. It also handles WM_INITDIALOG before the
  // move below.
  const LRESULT result =
      found ? CallWindowProcW(reinterpret_cast<WNDPROC>(previous), window, message, wParam, lParam) : 0;
  if (message != WM_INITDIALOG) return result;
  if (HWND parent = GetParent(window)) {
    RECT box{}, owner{};
    if (GetWindowRect(window, &box) && GetWindowRect(parent, &owner)) {
      // Owner centre less half the box width. A box from 0 to 300 over an owner from 100 to 900
      // gets (0 - 300 + 100 + 900) / 2 = 350, so both centres lie at 500.
      const int x = (box.left - box.right + owner.left + owner.right) / 2;
      const int y = (box.top - box.bottom + owner.top + owner.bottom) / 2;
      SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  if (found) {
    // Centring happens once, so the former procedure goes back in before its table entry is
    // dropped.
    SetWindowLongPtrW(window, GWLP_WNDPROC, previous);
    WindowTable& t = windowTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.procedures.erase(window);
  }
  return result;
}

size_t MessageBoxHookCount() {
  std::lock_guard<std::mutex> lock(hookTable().mutex);
  return hookTable().hooks.size();
}

size_t CenteredWindowCount() {
  std::lock_guard<std::mutex> lock(windowTable().mutex);
  return windowTable().procedures.size();
}
