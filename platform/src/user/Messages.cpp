// Sent and posted messages, the posted queue and its loop primitives.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto keep = hold(hwnd);
  if (!keep) return invalid();
  WNDPROC proc = keep->proc;
  const LRESULT result = proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
  runHooks(hwnd, message, wParam, lParam, result);
  return result;
}

void notifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  send(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

// ---- messages ----

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return send(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, message, wParam, lParam);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? send(item, message, wParam, lParam) : 0;
}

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

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  auto& q = table().posted;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (hwnd && it->hwnd != hwnd && !IsChild(hwnd, it->hwnd)) continue;
    if ((first || last) && (it->message < first || it->message > last)) continue;
    if (msg) *msg = *it;
    if (remove & PM_REMOVE) q.erase(it);
    return TRUE;
  }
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
    if (PeekMessageW(msg, hwnd, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    if (paintPending()) continue;
    if (runIdleScripts(currentModal())) continue;
    break;
  }
  reportFailure("GetMessageW: the message loop has nothing to do and nothing can end it");
  if (msg) *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}, 0};
  return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (msg->message == WM_PAINT) return send(msg->hwnd, WM_PAINT, 0, 0);
  if (msg->message == WM_TIMER && msg->lParam)
    return reinterpret_cast<LRESULT (*)(HWND, UINT, UINT_PTR, DWORD)>(msg->lParam)(msg->hwnd, WM_TIMER,
                                                                                   msg->wParam, msg->time);
  return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos() {
  const POINT p = settings().cursor;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(table().lastMessageTime); }

}  // extern "C"
