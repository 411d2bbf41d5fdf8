// Sent and posted messages, the posted queue and its loop primitives.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

namespace {

LRESULT callProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = w.proc;
  // A window without a procedure of its own gets the default handling.
  return proc ? proc(w.handle, message, wParam, lParam) : DefWindowProcW(w.handle, message, wParam, lParam);
}

}  // namespace

// Sent messages pass the hooks of the thread; posted ones (dispatch) do not.
LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Holds on to the window's record for the whole call, since a hook or the procedure may destroy
  // the window.
  auto keep = hold(hwnd);
  if (!keep) return invalid();
  runCallHooks(hwnd, message, wParam, lParam);
  // A hook may have destroyed the window, in which case the procedure must not see the message.
  if (!IsWindow(hwnd)) return 0;
  const LRESULT result = callProc(*keep, message, wParam, lParam);
  runHooks(hwnd, message, wParam, lParam, result);
  return result;
}

LRESULT dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto keep = hold(hwnd);
  if (!keep) return invalid();
  return callProc(*keep, message, wParam, lParam);
}

// The character a key gives (as the US layout does), with the keys held down.
char16_t characterOf(int virtualKey) {
  // GetKeyState sets the top bit while a key is down, which makes the value negative.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (virtualKey) {
    case VK_BACK:
      return u'\b';
    case VK_TAB:
      return u'\t';
    case VK_RETURN:
      return u'\r';
    case VK_ESCAPE:
      return 27;
    case VK_SPACE:
      return u' ';
    default:
      break;
  }
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    // Ctrl with a letter gives the control codes 1 to 26, so Ctrl+C is 3.
    if (ctrl) return static_cast<char16_t>(virtualKey - 'A' + 1);
    // Letter keys have the codes of the capitals and the small letters lie 32 higher: 'A' is 65,
    // 'a' is 97. Caps Lock is not looked at.
    return static_cast<char16_t>(shift ? virtualKey : virtualKey + 32);
  }
  if (virtualKey >= '0' && virtualKey <= '9' && !ctrl) return static_cast<char16_t>(virtualKey);
  return 0;
}

void notifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  // The low word of wParam is the control's id and the high word the code. The parent has handled
  // it by the time this returns.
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
  // Calls straight through, without hooks, so a replaced procedure that passes a message on does
  // not show it to the hooks twice.
  return proc(hwnd, message, wParam, lParam);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? send(item, message, wParam, lParam) : 0;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed: the message is queued for the thread, and DispatchMessageW drops it.
  if (hwnd && !find(hwnd)) return static_cast<BOOL>(invalid());
  // The time is a counter that goes up by one for each posted message, not a clock reading.
  MSG m{hwnd, message, wParam, lParam, ++table().lastMessageTime, settings().cursor, 0};
  table().posted.push_back(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // Quitting is a flag and not a queue entry, so PeekMessageW hands out matching posted messages
  // first, even those posted later.
  table().quit = true;
  table().quitCode = exitCode;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  auto& q = table().posted;
  for (auto it = q.begin(); it != q.end(); ++it) {
    // A window filter lets through messages for that window and its descendants.
    if (hwnd && it->hwnd != hwnd && !IsChild(hwnd, it->hwnd)) continue;
    // Two zeros mean no filter by message; otherwise both ends of the range are included.
    if ((first || last) && (it->message < first || it->message > last)) continue;
    if (msg) *msg = *it;
    // Erasing invalidates the iterator, which is harmless only because the function returns right
    // after.
    if (remove & PM_REMOVE) q.erase(it);
    return TRUE;
  }
  if (table().quit && (remove & PM_REMOVE)) {
    if (msg) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(table().quitCode), 0, 0, {0, 0}, 0};
    // Cleared on delivery, so one PostQuitMessage ends one loop.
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
    // Painting may have posted messages, so the queue is looked at again before any script runs.
    // Each such round counts towards the idle limit.
    if (paintPending()) continue;
    if (runIdleScripts(currentModal())) continue;
    break;
  }
  reportFailure("GetMessageW: the message loop has nothing to do and nothing can end it");
  if (msg) *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}, 0};
  return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const char16_t ch = characterOf(static_cast<int>(msg->wParam));
  // The character goes to the end of the queue, behind messages already posted. A key that gives
  // none still returns TRUE.
  if (ch) PostMessageW(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam);
  return TRUE;
}

// Posted messages reach the procedure without the hooks of sent ones.
LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  // A timer message with a callback in lParam goes to that callback and never to the window
  // procedure; wParam is the timer's id.
  if (msg->message == WM_TIMER && msg->lParam)
    return reinterpret_cast<LRESULT (*)(HWND, UINT, UINT_PTR, DWORD)>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                                                                   msg->time);
  return dispatch(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos() {
  const POINT p = settings().cursor;
  // Packed as two 16-bit halves, so negative coordinates come back right only when the halves are
  // read as signed.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LONG GetMessageTime() { return static_cast<LONG>(table().lastMessageTime); }

}  // extern "C"
