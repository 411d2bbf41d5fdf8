/*
 * Provides Win32 threads and thread-local slots on top of pthreads. CreateThread hands a shared
 * ThreadObject to threadMain, which publishes its id, waits while suspended, runs the routine and
 * records the exit code. The creator, the thread and waiters meet on syncMutex and the waiters'
 * condition, so a change of state is followed by notifyWaiters. Ending a platform thread early is
 * done by throwing ThreadExit up to threadMain; other threads leave through pthread_exit. TLS
 * values live in each thread, while the table of slots in use is shared.
 */
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "Internal.h"
#include "tesnav/Paths.h"

using namespace tesnav::detail;

namespace {

// Thrown rather than acted on at once, so that destructors in the routine's frames run before
// threadMain finishes the thread.
struct ThreadExit {
  DWORD code;
  HMODULE freed;  // FreeLibraryAndExitThread's module, freed once unwound
};

// FreeLibraryAndExitThread on a thread the platform did not start: the
// module is freed among the thread's last steps, after its stack unwound.
struct ModuleFreedAtThreadEnd {
  HMODULE module = nullptr;
  ~ModuleFreedAtThreadEnd() {
    if (module) FreeLibrary(module);
  }
};

struct ThreadObject : Waitable {
  DWORD id = 0;
  bool done = false;
  bool suspended = false;
  DWORD exitCode = STILL_ACTIVE;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  Kind kind() const override { return Kind::Thread; }
  // Acquiring changes nothing, so an ended thread stays signalled for every later wait.
  DWORD tryAcquire(DWORD) override { return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
};

// Zero means not looked up yet; GetCurrentThreadId fills it in.
thread_local DWORD t_threadId = 0;
// Set only by threadMain. It tells the exit functions whether a handler for ThreadExit is on the
// stack.
thread_local bool t_platformThread = false;

// A forked child runs on a thread of its own: its id is looked up afresh.
[[maybe_unused]] const int kForkHandler = pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });

void* threadMain(void* arg) {
  // The thread holds its own reference, so the object lives on even if the creator closes its
  // handle at once.
  std::shared_ptr<ThreadObject> self(*static_cast<std::shared_ptr<ThreadObject>*>(arg));
  delete static_cast<std::shared_ptr<ThreadObject>*>(arg);
  t_platformThread = true;
  {
    std::unique_lock<std::mutex> lock(syncMutex());
    // CreateThread waits for this id. It has to be published before the suspension loop, or
    // creating a suspended thread would never return.
    self->id = GetCurrentThreadId();
    notifyWaiters();
    while (self->suspended) waitersCondition().wait(lock);
  }
  deliverThreadNotification(DLL_THREAD_ATTACH);
  DWORD code = 0;
  HMODULE freed = nullptr;
  try {
    code = self->start(self->parameter);
  } catch (const ThreadExit& exit) {
    code = exit.code;
    freed = exit.freed;
  }
  // No frame of the routine is left: its module may go.
  if (freed) FreeLibrary(freed);
  deliverThreadNotification(DLL_THREAD_DETACH);
  {
    std::lock_guard<std::mutex> lock(syncMutex());
    // Code and flag change under one lock, so whoever sees done also reads the final exit code.
    self->exitCode = code;
    self->done = true;
  }
  notifyWaiters();
  return nullptr;
}

// TLS: slot values carry the generation of their slot, so TlsFree clears the
// slot in every thread at once.
constexpr DWORD kTlsSlots = 1088;
struct TlsSlots {
  std::mutex mutex;
  bool used[kTlsSlots] = {};
  uint32_t generation[kTlsSlots] = {};
};
TlsSlots& tlsSlots() {
  // Never deleted, so threads still running during static destruction can reach the table.
  static auto* s = new TlsSlots;
  return *s;
}
// An entry counts only while its generation equals the slot's. The first TlsAlloc makes it 1 and a
// value is stored with 1; TlsFree makes it 2 and the next TlsAlloc 3, so the old value reads as
// null.
struct TlsValue {
  LPVOID value = nullptr;
  uint32_t generation = 0;
};
thread_local TlsValue t_tls[kTlsSlots];

// Built once from the NUL-separated arguments, quoting those that contain a space: app and "a b"
// become app "a b". The string is never freed, so the pointer GetCommandLineW returns stays valid.
std::u16string& commandLine() {
  static std::u16string* line = [] {
    auto* text = new std::u16string;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    bool first = true;
    while (std::getline(in, arg, '\0')) {
      if (!first) *text += u' ';
      first = false;
      std::u16string wide = tesnav::utf16FromUtf8(arg);
      if (wide.find(u' ') != std::u16string::npos) wide = u"\"" + wide + u"\"";
      *text += wide;
    }
    return text;
  }();
  return *line;
}

}  // namespace

extern "C" {

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->start = start;
  thread->parameter = parameter;
  thread->suspended = (creationFlags & CREATE_SUSPENDED) != 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Smaller requests, including 0, keep the default stack size.
  if (stackSize >= 65536) pthread_attr_setstacksize(&attr, stackSize);
  pthread_t native;
  // threadMain takes over this heap copy and deletes it; only when pthread_create fails is it
  // deleted here.
  auto* arg = new std::shared_ptr<ThreadObject>(thread);
  int rc = pthread_create(&native, &attr, threadMain, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    std::unique_lock<std::mutex> lock(syncMutex());
    while (thread->id == 0) waitersCondition().wait(lock);
  }
  if (threadId) *threadId = thread->id;
  return insertHandle(thread);
}

void ExitThread(DWORD exitCode) {
  // Unwinds to threadMain, which records the code. A catch-all in the routine that doesn't rethrow
  // would keep the thread running.
  if (t_platformThread) throw ThreadExit{exitCode, nullptr};
  pthread_exit(nullptr);
}

void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
  if (t_platformThread) throw ThreadExit{exitCode, module};
  static thread_local ModuleFreedAtThreadEnd freedAtEnd;
  freedAtEnd.module = module;
  pthread_exit(nullptr);
}

// Suspension is a flag, not a count: the first call on a suspended thread returns 1, the next
// returns 0, and one call is enough to start it.
DWORD ResumeThread(HANDLE handle) {
  auto thread = findAs<ThreadObject>(handle, Kind::Thread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous;
  {
    std::lock_guard<std::mutex> lock(syncMutex());
    previous = thread->suspended ? 1 : 0;
    thread->suspended = false;
  }
  notifyWaiters();
  return previous;
}

// Gives STILL_ACTIVE until threadMain has stored the final code.
BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = findAs<ThreadObject>(handle, Kind::Thread);
  if (!thread || !exitCode) {
    SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(syncMutex());
  *exitCode = thread->exitCode;
  return TRUE;
}

DWORD GetThreadId(HANDLE handle) {
  if (handle == currentThreadHandle()) return GetCurrentThreadId();
  auto thread = findAs<ThreadObject>(handle, Kind::Thread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Read without the lock: the id was set before CreateThread made the handle and doesn't change
  // afterwards.
  return thread->id;
}

BOOL SetThreadPriority(HANDLE, int) { return TRUE; }
int GetThreadPriority(HANDLE) { return THREAD_PRIORITY_NORMAL; }
BOOL SwitchToThread() {
  std::this_thread::yield();
  return TRUE;
}

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = static_cast<DWORD>(syscall(SYS_gettid));
  return t_threadId;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
HANDLE GetCurrentThread() { return currentThreadHandle(); }
HANDLE GetCurrentProcess() { return currentProcessHandle(); }

// exit runs atexit handlers and static destructors before the process ends.
void ExitProcess(UINT exitCode) { exit(static_cast<int>(exitCode)); }

LPWSTR GetCommandLineW() { return &commandLine()[0]; }

DWORD TlsAlloc() {
  auto& s = tlsSlots();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (DWORD i = 0; i < kTlsSlots; ++i) {
    if (!s.used[i]) {
      s.used[i] = true;
      // Values that threads stored under an earlier use of this slot stop matching here.
      ++s.generation[i];
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
  auto& s = tlsSlots();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (index >= kTlsSlots || !s.used[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.used[index] = false;
  ++s.generation[index];
  return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
  if (index >= kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& s = tlsSlots();
  uint32_t generation = __atomic_load_n(&s.generation[index], __ATOMIC_ACQUIRE);
  // Clearing the error lets a caller tell a stored null from a failed call.
  SetLastError(ERROR_SUCCESS);
  return t_tls[index].generation == generation ? t_tls[index].value : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  auto& s = tlsSlots();
  if (index >= kTlsSlots || !__atomic_load_n(&s.used[index], __ATOMIC_ACQUIRE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_tls[index].value = value;
  t_tls[index].generation = __atomic_load_n(&s.generation[index], __ATOMIC_ACQUIRE);
  return TRUE;
}

}  // extern "C"
