// Window hooks of the GUI thread.
#include <algorithm>
#include <cstring>

#include "WindowTable.h"

namespace tesnav::user {

namespace {

// Calls the newest live hook of `id` on this thread; CallNextHookEx walks on
// from the hook it names.
void callNewest(int id, WPARAM wParam, LPARAM lParam) {
  auto& t = table();
  if (t.hooks.empty()) return;
  const DWORD thread = GetCurrentThreadId();
  for (auto it = t.hooks.rbegin(); it != t.hooks.rend(); ++it) {
    if (it->removed || it->id != id || (it->thread && it->thread != thread)) continue;
    HOOKPROC proc = it->proc;
    // While the depth is above zero UnhookWindowsHookEx only marks a hook as removed, so the list
    // does not shrink under a running hook procedure.
    ++t.hookDepth;
    proc(HC_ACTION, wParam, lParam);
    --t.hookDepth;
    // One hook at most is called here; older ones get the message only if that procedure calls
    // CallNextHookEx.
    break;
  }
  // Sweeps out what was marked during the call, once the outermost hook procedure has returned.
  if (t.hookDepth == 0)
    t.hooks.erase(std::remove_if(t.hooks.begin(), t.hooks.end(), [](const Hook& h) { return h.removed; }),
                  t.hooks.end());
}

}  // namespace

void runCallHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWPSTRUCT cwp{lParam, wParam, message, hwnd};
  // The 1 tells the hook that the message was sent by the current thread. The structure lives on
  // this stack frame, so a hook may use it only during the call.
  callNewest(WH_CALLWNDPROC, 1, reinterpret_cast<LPARAM>(&cwp));
}

void runHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result) {
  CWPRETSTRUCT cwp{result, lParam, wParam, message, hwnd};
  callNewest(WH_CALLWNDPROCRET, 1, reinterpret_cast<LPARAM>(&cwp));
}

}  // namespace tesnav::user

using namespace tesnav::user;

extern "C" {

// ---- hooks ----

HHOOK SetWindowsHookExW(int id, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc || (id != WH_CALLWNDPROCRET && id != WH_CALLWNDPROC)) {
    SetLastError(1428);  // ERROR_HOOK_NEEDS_HMOD / unsupported hook
    return nullptr;
  }
  auto& t = table();
  // The handle is a running number rather than the address of an entry, so it is only ever matched
  // by comparison.
  HHOOK h = reinterpret_cast<HHOOK>(t.nextHook);
  t.nextHook += 4;
  t.hooks.push_back(Hook{h, id, proc, threadId});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& t = table();
  for (auto& h : t.hooks)
    if (h.handle == hook && !h.removed) {
      h.removed = true;
      if (t.hookDepth == 0)
        t.hooks.erase(std::remove_if(t.hooks.begin(), t.hooks.end(), [](const Hook& x) { return x.removed; }),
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
    if (!passed) {
      // The handle is compared before the removed flag is looked at, so a hook that unhooks itself
      // while running can still pass the message on.
      if (it->handle == hook) {
        passed = true;
        id = it->id;
      }
      continue;
    }
    // Only older hooks of the same kind as the named one qualify. An unknown handle leaves
    // `passed` false to the end and gives 0.
    if (it->removed || it->id != id || (it->thread && it->thread != thread)) continue;
    ++t.hookDepth;
    const LRESULT r = it->proc(code, wParam, lParam);
    --t.hookDepth;
    return r;
  }
  return 0;
}

}  // extern "C"
