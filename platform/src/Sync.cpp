/*
 * Implements the Win32 synchronization and handle calls on top of C++ and POSIX primitives.
 * Events, mutexes and semaphores share one lock, syncMutex(), which guards their state and the
 * name table. Each kind supplies a non-blocking tryAcquire and its inverse, and waitFor loops over
 * them, sleeping on one shared condition between attempts. Calls that free an object change its
 * state under the lock and then notify the waiters, who test again. Named mutexes also take a file
 * so that other processes see them, which is why waits on them poll. Critical sections stand
 * apart, each with its own recursive mutex.
 */
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "Internal.h"
#include "NamedMutexFile.h"
#include "tesnav/Paths.h"

using namespace tesnav::detail;

namespace {

// ---------------------------------------------------------------------------
// Critical sections

struct CriticalLock {
  // Recursive because the owning thread may enter the same critical section again.
  std::recursive_mutex mutex;
};

// The LockSemaphore field carries the pointer to the heap-allocated lock, so this is valid only
// between initialization and DeleteCriticalSection.
CriticalLock* lockOf(LPCRITICAL_SECTION cs) { return static_cast<CriticalLock*>(cs->LockSemaphore); }

// ---------------------------------------------------------------------------
// Kernel objects

struct EventObject : Waitable {
  // A manual-reset event stays signaled through any number of waits until ResetEvent; an
  // auto-reset one is cleared by the first successful acquire.
  bool manual = false;
  bool signaled = false;
  Kind kind() const override { return Kind::Event; }
  // Never blocks. Like the tryAcquire of the other kinds, it is called by waitFor with syncMutex()
  // held, so test and change are one step.
  DWORD tryAcquire(DWORD) override {
    if (!signaled) return WAIT_TIMEOUT;
    if (!manual) signaled = false;
    return WAIT_OBJECT_0;
  }
  // Gives back the signal that a failed wait-for-all had consumed. A manual event lost nothing, so
  // there is nothing to restore.
  void undoAcquire(DWORD) override {
    if (!manual) signaled = true;
  }
};

struct SemaphoreObject : Waitable {
  // Stays between 0 and maximum: CreateSemaphoreW checks the start value and ReleaseSemaphore
  // refuses to go above the limit.
  LONG count = 0;
  LONG maximum = 1;
  Kind kind() const override { return Kind::Semaphore; }
  DWORD tryAcquire(DWORD) override {
    if (count <= 0) return WAIT_TIMEOUT;
    --count;
    return WAIT_OBJECT_0;
  }
  // Needs no check against maximum, since it returns a unit taken earlier under the same hold of
  // the lock.
  void undoAcquire(DWORD) override { ++count; }
};

struct MutexObject;
// Declared ahead because tryAcquire calls it, while its body needs the complete MutexObject.
void rememberOwned(MutexObject* mutex);

// A mutex; a named one is carried between processes by its file.
struct MutexObject : Waitable {
  // Thread id of the holder, 0 when free; count is how many releases that holder still owes.
  DWORD owner = 0;
  DWORD count = 0;
  bool abandoned = false;
  std::u16string name;
  // Attached only for named mutexes. It is taken on the first acquire and given up on the last
  // release, not on nested ones.
  NamedMutexFile file;

  Kind kind() const override { return Kind::Mutex; }
  // A release in another process cannot signal this process's condition, so waitFor has to look
  // again at intervals.
  bool polled() const override { return file.attached(); }

  // Three cases in order: the holder nests by raising count, another holder in this process means
  // a timeout, and a free mutex must still win its file before it is taken.
  DWORD tryAcquire(DWORD thread) override {
    if (owner == thread) {
      ++count;
      return WAIT_OBJECT_0;
    }
    if (owner != 0) return WAIT_TIMEOUT;
    bool wasAbandoned = abandoned;
    if (file.attached()) {
      bool leftByEndedProcess = false;
      if (!file.tryOwn(thread, leftByEndedProcess)) return WAIT_TIMEOUT;
      // Abandonment can come from a thread of this process (the flag) or from another process (the
      // file); either one turns the result into WAIT_ABANDONED.
      wasAbandoned = wasAbandoned || leftByEndedProcess;
    }
    abandoned = false;
    owner = thread;
    count = 1;
    // Lets the thread's exit find this mutex. Nested acquires return earlier, so they add no
    // entry.
    rememberOwned(this);
    return wasAbandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }

  void undoAcquire(DWORD thread) override { release(thread); }

  // Fails without change for a thread that is not the holder. After three acquires, two releases
  // only lower count from 3 to 1; the third clears owner and frees the file.
  bool release(DWORD thread) {
    if (owner != thread || count == 0) return false;
    if (--count == 0) {
      owner = 0;
      if (file.attached()) file.release();
    }
    return true;
  }

  // The owning thread ended without releasing.
  void abandon() {
    owner = 0;
    count = 0;
    abandoned = true;
    if (file.attached()) file.abandon();  // the mark stays for other processes
  }
};

// Mutexes a thread owns, abandoned when it ends.
struct OwnedMutexes {
  DWORD thread = 0;
  // Weak references, so that the list does not keep a mutex alive after its handles are closed.
  std::vector<std::weak_ptr<Object>> list;
  ~OwnedMutexes() {
    // Threads that never owned a mutex skip the global lock on exit.
    if (list.empty()) return;
    std::lock_guard<std::mutex> lock(syncMutex());
    for (auto& weak : list) {
      auto object = weak.lock();
      if (!object) continue;
      auto* mutex = static_cast<MutexObject*>(object.get());
      // A release leaves its entry in the list, so the mutex may by now be free or held by another
      // thread. A second entry for the same mutex is skipped too, because abandon() has set owner
      // to 0.
      if (mutex->owner == thread) mutex->abandon();
    }
    notifyWaiters();
  }
};
thread_local OwnedMutexes t_owned;

// Runs with syncMutex() held and owner already set. The mutex must be managed by a shared_ptr, as
// weak_from_this() yields an empty reference otherwise.
void rememberOwned(MutexObject* mutex) {
  t_owned.thread = GetCurrentThreadId();
  if (t_owned.list.size() > 32) {
    std::vector<std::weak_ptr<Object>> kept;
    for (auto& weak : t_owned.list) {
      auto object = weak.lock();
      if (object && static_cast<MutexObject*>(object.get())->owner == t_owned.thread) kept.push_back(weak);
    }
    t_owned.list.swap(kept);
  }
  t_owned.list.push_back(mutex->weak_from_this());
}

// Named objects of this process (all kinds share the namespace).
std::map<std::u16string, std::weak_ptr<Object>>& names() {
  // Allocated once and never freed, so the table stays usable while static objects are destroyed
  // at exit. Access needs syncMutex().
  static auto* m = new std::map<std::u16string, std::weak_ptr<Object>>;
  return *m;
}

// Removes at most one prefix, matched case-sensitively: "Global\\App", "Local\\App" and "App" all
// name the same object.
std::u16string objectName(LPCWSTR name) {
  std::u16string n = text(name);
  for (const char16_t* prefix : {u"Global\\", u"Local\\", u"Session\\"}) {
    std::u16string p(prefix);
    if (n.compare(0, p.size(), p) == 0) return n.substr(p.size());
  }
  return n;
}

// Kernel object names hold no backslash beyond their namespace prefix.
bool badName(LPCWSTR name) {
  // A null name means an unnamed object and is valid.
  if (!name) return false;
  // Tested after the prefix is gone: "Local\\App" passes, while "Local\\My\\App" leaves "My\\App"
  // and is refused.
  if (objectName(name).find(u'\\') == std::u16string::npos) return false;
  SetLastError(ERROR_PATH_NOT_FOUND);
  return true;
}

// A file name for any mutex name.
std::string fileStem(const std::u16string& name) {
  // Bytes outside the plain set become a percent sign and two hex digits, so a space gives "%20".
  // The percent sign is escaped as well, which keeps different names apart. Processes meet through
  // this file name, so the same name must give the same stem in each of them.
  std::string utf8 = tesnav::utf8FromUtf16(name);
  std::string out;
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : utf8) {
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // Long stems are cut to 150 characters plus "~" and 16 hex digits, 167 in all. The hash covers
  // the whole name, so names with the same beginning still differ, and "~" is escaped above, so a
  // short stem cannot look like a cut one.
  if (out.size() > 180) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : utf8) h = (h ^ c) * 1099511628211ull;
    char buf[20];
    snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    out = out.substr(0, 150) + "~" + buf;
  }
  return out;
}

void reopenAfterFork() {
  // The child shares the parent's open file descriptions (and so its locks):
  // give every named mutex a description of its own. The child owns nothing.
  for (auto& [name, weak] : names()) {
    auto object = weak.lock();
    // Other kinds have no file and no link to the parent, so their copied state can stay as it is.
    if (!object || object->kind() != Kind::Mutex) continue;
    auto* m = static_cast<MutexObject*>(object.get());
    if (!m->file.attached()) continue;
    m->file.reopenInChild();
    m->owner = 0;
    m->count = 0;
    m->abandoned = false;
  }
}

void installForkHandlers() {
  static std::once_flag once;
  // Registering twice would make the prepare handler lock the non-recursive syncMutex() twice and
  // hang the fork.
  std::call_once(once, [] {
    // Taking the lock before the fork keeps other threads from leaving the object state half
    // changed in the child. Parent and child each release their own copy, the child only after its
    // mutexes are reopened.
    pthread_atfork([] { syncMutex().lock(); }, [] { syncMutex().unlock(); },
                   [] {
                     reopenAfterFork();
                     syncMutex().unlock();
                   });
  });
}

// Call with syncMutex() held. A null result has two meanings: with wrongKind false no live object
// has the name, with wrongKind true an object of another kind occupies it.
template <class T>
std::shared_ptr<T> existingNamed(const std::u16string& name, Kind kind, bool& wrongKind) {
  wrongKind = false;
  auto it = names().find(name);
  if (it == names().end()) return nullptr;
  auto object = it->second.lock();
  if (!object) {
    // The last handle is gone but the weak entry remained; dropping it frees the name for any
    // kind.
    names().erase(it);
    return nullptr;
  }
  // This check is what makes the static cast below valid.
  if (object->kind() != kind) {
    wrongKind = true;
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}

// Looks for the name in this process first and only then attaches the file, which also receives
// existed by reference. With openOnly the file is attached without permission to create it.
HANDLE createMutex(LPCWSTR rawName, bool initialOwner, bool openOnly) {
  if (badName(rawName)) return nullptr;
  installForkHandlers();
  std::u16string name = objectName(rawName);
  DWORD thread = GetCurrentThreadId();
  std::shared_ptr<MutexObject> mutex;
  bool existed = false;
  {
    std::lock_guard<std::mutex> lock(syncMutex());
    if (rawName) {
      bool wrongKind;
      mutex = existingNamed<MutexObject>(name, Kind::Mutex, wrongKind);
      if (wrongKind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      existed = mutex != nullptr;
      if (!mutex) {
        auto created = std::make_shared<MutexObject>();
        created->name = name;
        if (!created->file.attach(fileStem(name), !openOnly, existed)) return nullptr;
        mutex = created;
        names()[name] = mutex;
      }
    } else {
      mutex = std::make_shared<MutexObject>();
    }
    // Initial ownership is granted only on a new mutex. A caller that gets ERROR_ALREADY_EXISTS
    // does not own it and has to wait for it.
    if (initialOwner && !existed) mutex->tryAcquire(thread);
  }
  // The name table holds only a weak reference, so the local pointer keeps a new object alive
  // until the handle exists.
  HANDLE handle = insertHandle(mutex);
  // Set last and also on plain success, since callers tell a new object from an existing one by
  // this code alone.
  SetLastError(existed && !openOnly ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Shared path for events and semaphores, whose names reach only as far as this process. init runs
// on a new object only: creating a semaphore under an existing name keeps the old counts and
// ignores the ones passed.
template <class T, class Init>
HANDLE createLocal(LPCWSTR rawName, Kind kind, bool openOnly, Init init) {
  if (badName(rawName)) return nullptr;
  std::u16string name = objectName(rawName);
  std::shared_ptr<T> object;
  bool existed = false;
  {
    std::lock_guard<std::mutex> lock(syncMutex());
    if (rawName) {
      bool wrongKind;
      object = existingNamed<T>(name, kind, wrongKind);
      if (wrongKind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      existed = object != nullptr;
    }
    if (!object) {
      if (openOnly) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      object = std::make_shared<T>();
      init(*object);
      if (rawName) names()[name] = object;
    }
  }
  HANDLE handle = insertHandle(object);
  SetLastError(existed && !openOnly ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Lists the kinds that can be waited on; any other handle gives null, which the callers report as
// ERROR_INVALID_HANDLE.
std::shared_ptr<Waitable> waitableOf(HANDLE handle) {
  auto object = findHandle(handle);
  if (!object) return nullptr;
  switch (object->kind()) {
    case Kind::Event:
    case Kind::Mutex:
    case Kind::Semaphore:
    case Kind::Thread:
    case Kind::Process:
      return std::static_pointer_cast<Waitable>(object);
    default:
      return nullptr;
  }
}

// The lock is held through each round of attempts and is released only while sleeping on the
// condition, so a state change cannot slip in between the last test and the sleep.
DWORD waitFor(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD milliseconds) {
  using Clock = std::chrono::steady_clock;
  const DWORD thread = GetCurrentThreadId();
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  bool polled = false;
  // One mutex with a file is enough to make the whole wait poll.
  for (auto& o : objects) polled = polled || o->polled();
  std::unique_lock<std::mutex> lock(syncMutex());
  for (;;) {
    if (!all) {
      for (size_t i = 0; i < objects.size(); ++i) {
        DWORD r = objects[i]->tryAcquire(thread);
        // The lowest index wins and later objects stay untouched. The index is added to the code,
        // so an abandoned mutex at position 2 returns WAIT_ABANDONED + 2.
        if (r != WAIT_TIMEOUT) return r + static_cast<DWORD>(i);
      }
    } else {
      // Takes the objects in order and keeps them only if every one succeeds. If the third of
      // three is busy, got is 2 and the objects at 1 and 0 are given back in that order before
      // sleeping.
      size_t got = 0;
      long abandonedAt = -1;
      for (; got < objects.size(); ++got) {
        DWORD r = objects[got]->tryAcquire(thread);
        if (r == WAIT_TIMEOUT) break;
        if (r == WAIT_ABANDONED && abandonedAt < 0) abandonedAt = static_cast<long>(got);
      }
      if (got == objects.size()) {
        // With several abandoned mutexes, the first position is the one reported.
        return abandonedAt >= 0 ? WAIT_ABANDONED + static_cast<DWORD>(abandonedAt) : WAIT_OBJECT_0;
      }
      while (got > 0) objects[--got]->undoAcquire(thread);
    }
    // A zero timeout tests once and never sleeps.
    if (milliseconds == 0) return WAIT_TIMEOUT;
    auto now = Clock::now();
    // Checked after the attempts, so an object freed right at the deadline is still taken. For
    // INFINITE the computed deadline has no meaning and is ignored.
    if (milliseconds != INFINITE && now >= deadline) return WAIT_TIMEOUT;
    if (polled) {
      // Sleeps at most 2 ms before trying the file again, less if the deadline is nearer. A
      // notification inside this process still ends the sleep early.
      auto step = now + std::chrono::milliseconds(2);
      waitersCondition().wait_until(lock, milliseconds == INFINITE ? step : std::min(step, deadline));
    } else if (milliseconds == INFINITE) {
      // Spurious wakeups do no harm, as the loop tests the objects again.
      waitersCondition().wait(lock);
    } else {
      waitersCondition().wait_until(lock, deadline);
    }
  }
}

}  // namespace

extern "C" {

// --- Critical sections -------------------------------------------------------

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  cs->DebugInfo = nullptr;
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
  // Owned by the critical section until DeleteCriticalSection frees it.
  cs->LockSemaphore = new CriticalLock;
  cs->SpinCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount) {
  InitializeCriticalSection(cs);
  // Only remembered for SetCriticalSectionSpinCount to return; entering does not spin by it.
  cs->SpinCount = spinCount;
  return TRUE;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION cs, DWORD spinCount, DWORD) {
  return InitializeCriticalSectionAndSpinCount(cs, spinCount);
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  lockOf(cs)->mutex.lock();
  // Written after the lock is taken, so the mutex itself protects these fields. The thread id is
  // stored as a handle value, not as a real handle.
  cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
  ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  // Also succeeds for the thread already inside, which then owes one more leave.
  if (!lockOf(cs)->mutex.try_lock()) return FALSE;
  cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
  ++cs->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Must come before the unlock, or it could overwrite the fields of the next owner. After two
  // enters the first leave keeps OwningThread, the second clears it.
  if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
  lockOf(cs)->mutex.unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  // No thread may be inside or waiting here, since destroying a locked mutex is undefined.
  delete lockOf(cs);
  cs->LockSemaphore = nullptr;
  cs->OwningThread = nullptr;
  cs->RecursionCount = 0;
  cs->LockCount = -1;
}

DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount) {
  DWORD old = static_cast<DWORD>(cs->SpinCount);
  cs->SpinCount = spinCount;
  return old;
}

// --- Events ------------------------------------------------------------------

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return createLocal<EventObject>(name, Kind::Event, false, [&](EventObject& e) {
    e.manual = manualReset != FALSE;
    e.signaled = initialState != FALSE;
  });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
  std::u16string wide = fromAnsi(name);
  // The null test keeps an unnamed event unnamed instead of passing on a pointer to a converted
  // string.
  return CreateEventW(attributes, manualReset, initialState, name ? wide.c_str() : nullptr);
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD) {
  return CreateEventW(attributes, (flags & CREATE_EVENT_MANUAL_RESET) != 0, (flags & CREATE_EVENT_INITIAL_SET) != 0,
                      name);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Opening never creates, so there is nothing to initialize.
  return createLocal<EventObject>(name, Kind::Event, true, [](EventObject&) {});
}

BOOL SetEvent(HANDLE handle) {
  auto event = findAs<EventObject>(handle, Kind::Event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(syncMutex());
    event->signaled = true;
  }
  // Woken waiters test again under the lock. The first to reach an auto-reset event clears it, and
  // the rest go back to waiting.
  notifyWaiters();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = findAs<EventObject>(handle, Kind::Event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(syncMutex());
  event->signaled = false;
  return TRUE;
}

BOOL PulseEvent(HANDLE handle) {
  // Waiters of this process are woken by SetEvent; a pulse without waiters is lost.
  if (!SetEvent(handle)) return FALSE;
  std::this_thread::yield();
  return ResetEvent(handle);
}

// --- Mutexes -----------------------------------------------------------------

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  return createMutex(name, initialOwner != FALSE, false);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
  std::u16string wide = fromAnsi(name);
  return CreateMutexW(attributes, initialOwner, name ? wide.c_str() : nullptr);
}

HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD) {
  return CreateMutexW(attributes, (flags & CREATE_MUTEX_INITIAL_OWNER) != 0, name);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return createMutex(name, false, true);
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = findAs<MutexObject>(handle, Kind::Mutex);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool released;
  {
    std::lock_guard<std::mutex> lock(syncMutex());
    released = mutex->release(GetCurrentThreadId());
  }
  if (!released) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // Sent even if the release only lowered the nesting count; waiters then find the mutex still
  // held and sleep on.
  notifyWaiters();
  return TRUE;
}

// --- Semaphores --------------------------------------------------------------

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  // Checked before the name lookup, so bad counts fail even if a semaphore of that name exists.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return createLocal<SemaphoreObject>(name, Kind::Semaphore, false, [&](SemaphoreObject& s) {
    s.count = initialCount;
    s.maximum = maximumCount;
  });
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return createLocal<SemaphoreObject>(name, Kind::Semaphore, true, [](SemaphoreObject&) {});
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
  auto semaphore = findAs<SemaphoreObject>(handle, Kind::Semaphore);
  if (!semaphore) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(syncMutex());
    // Added in 64 bits because count 1 plus a release of 2147483647 would overflow a LONG. The
    // release is all or nothing: with count 3 and maximum 4, releasing 2 fails and count stays 3.
    if (semaphore->count + static_cast<int64_t>(releaseCount) > semaphore->maximum) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return FALSE;
    }
    if (previousCount) *previousCount = semaphore->count;
    semaphore->count += releaseCount;
  }
  notifyWaiters();
  return TRUE;
}

// --- Waits -------------------------------------------------------------------

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // With a single handle the index is 0, so the plain wait codes come back unchanged.
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL) {
  return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    // Every handle is resolved before waiting starts, and the shared pointers keep the objects
    // alive if a handle is closed during the wait.
    auto object = waitableOf(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  return waitFor(objects, waitAll != FALSE, milliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL) {
  return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}

// Signals first and waits second, as two separate steps, so other threads can run in between.
// toWaitOn is looked up only after the signal has been sent.
DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL) {
  auto object = findHandle(toSignal);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  BOOL ok = FALSE;
  if (object->kind() == Kind::Event) ok = SetEvent(toSignal);
  if (object->kind() == Kind::Mutex) ok = ReleaseMutex(toSignal);
  if (object->kind() == Kind::Semaphore) ok = ReleaseSemaphore(toSignal, 1, nullptr);
  if (!ok) return WAIT_FAILED;
  return WaitForSingleObject(toWaitOn, milliseconds);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    // pause() returns after each handled signal, so the loop is needed to sleep forever.
    for (;;) pause();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD SleepEx(DWORD milliseconds, BOOL) {
  Sleep(milliseconds);
  return 0;
}

// --- Handles -----------------------------------------------------------------

BOOL CloseHandle(HANDLE handle) {
  // These pseudo handles own nothing, so closing them succeeds without touching the handle table.
  if (handle == currentProcessHandle() || handle == currentThreadHandle()) return TRUE;
  auto object = removeHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->kind() == Kind::Mutex || object->kind() == Kind::Event || object->kind() == Kind::Semaphore) {
    // Named objects leave the name table with their last handle; release
    // under the lock their state is guarded by.
    std::lock_guard<std::mutex> lock(syncMutex());
    object.reset();
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD, BOOL,
                     DWORD options) {
  if (sourceProcess != currentProcessHandle() || targetProcess != currentProcessHandle()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto object = findHandle(source);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Both handles refer to the same object, which lives on until the last of them is closed.
  if (target) *target = insertHandle(object);
  // Done after the new handle exists; with a null target this only closes the source.
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  return TRUE;
}

BOOL GetHandleInformation(HANDLE handle, LPDWORD flags) {
  if (!findHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // No flags are kept per handle: SetHandleInformation accepts a valid handle but stores nothing,
  // so this reports 0.
  if (flags) *flags = 0;
  return TRUE;
}

BOOL SetHandleInformation(HANDLE handle, DWORD, DWORD) {
  if (!findHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
