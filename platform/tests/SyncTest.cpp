/*
 * Exercises the Win32 synchronisation calls: critical sections, events, mutexes, semaphores and
 * interlocked operations, first between threads and then between processes. Short-lived threads
 * act as the other contender and are joined before their result is read. Cross-process tests fork
 * a child and steer it with marker files under the test root: one side creates a file when it
 * reaches a point, the other polls for it. Named mutexes leave files in a folder under that root,
 * and some tests inspect those directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <thread>
#include <vector>

#include "tesnav/Root.h"
#include "windows.h"

namespace {

// Runs `body` in a forked child; returns its exit code.
template <class F>
pid_t forkChild(F body) {
  // The parent gets the pid at once and collects the body's result later through waitChild. The
  // child leaves by _exit, so it neither runs the parent's exit handlers nor returns into the test
  // runner.
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int waitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code and is reported as 100, which none of the bodies
  // here return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Blocks until the file exists (the other process reached a point).
void awaitFile(const std::string& path) {
  // Gives up quietly after 5000 naps of a millisecond, roughly five seconds. A peer that never
  // arrives then shows up as a failed check in the caller instead of a hang.
  for (int i = 0; i < 5000 && access(path.c_str(), F_OK) != 0; ++i) usleep(1000);
}

void touch(const std::string& path) { fclose(fopen(path.c_str(), "w")); }

}  // namespace

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // The owner may enter again, and each entry has to be matched by a leave. That is why two leaves
  // follow before another thread can get in.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  EXPECT_EQ(cs.RecursionCount, 2);
  std::atomic<int> otherGot{-1};
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_EQ(otherGot, FALSE);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    otherGot = TryEnterCriticalSection(&cs);
    // The section belongs to the thread that entered it, so this thread has to leave it before it
    // ends.
    if (otherGot) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_EQ(otherGot, TRUE);
  DeleteCriticalSection(&cs);
}

TEST(Event, AutoAndManualResetWithTimeouts) {
  // Created auto-reset and already set: the first wait succeeds and consumes the signal, so the
  // second one times out.
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 20), WAIT_TIMEOUT);
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread setter([&] {
    Sleep(30);
    SetEvent(manual);
  });
  EXPECT_EQ(WaitForSingleObject(manual, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
  setter.join();
  ResetEvent(manual);
  HANDLE both[] = {automatic, manual};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_TIMEOUT);
  SetEvent(manual);
  // Only the manual event, at index 1, is set, so waiting for either returns WAIT_OBJECT_0 + 1,
  // while waiting for both times out on the automatic one.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
  SetEvent(automatic);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // consumed by the wait-all
  CloseHandle(automatic);
  CloseHandle(manual);
  EXPECT_FALSE(CloseHandle(manual));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Event, NamedEventIsSharedWithinTheProcess) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"tesnav-event");
  // Creation succeeds either way, and only the last error tells a new object from an existing one,
  // so it is read before any other call can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"tesnav-event");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
  // An event's name lives only as long as some handle to it is open; both are closed by now.
  EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"tesnav-event"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Mutex, NamedMutexIsReentrantAndReportsExistence) {
  HANDLE m = CreateMutexW(nullptr, FALSE, u"C:/data/teska/file.json");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
  // Its files are the owner's alone: no other user can hold or change the lock.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tesnav::rootSubfolder("mutex"))) {
    struct stat info {};
    ASSERT_EQ(0, ::stat(entry.path().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0u);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);  // re-entered by its owner
  HANDLE again = CreateMutexW(nullptr, FALSE, u"Global\\C:/data/teska/file.json");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  std::atomic<DWORD> other{0};
  std::thread([&] { other = WaitForSingleObject(again, 30); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  // Ownership lies with the thread, not with the handle, so another thread cannot release the
  // mutex even through the owner's own handle.
  std::thread([&] { other = ReleaseMutex(m) ? 0 : GetLastError(); }).join();
  EXPECT_EQ(other, static_cast<DWORD>(ERROR_NOT_OWNER));
  // Two successful waits need two releases; the third finds nothing left to release and fails.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  std::thread([&] {
    other = WaitForSingleObject(again, 1000);
    ReleaseMutex(again);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  CloseHandle(m);
  CloseHandle(again);
  EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, u"C:/data/teska/file.json"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A path that was not turned into a name (backslashes) is refused, as on Windows.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"C:\\data\\file.json"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Mutex, ThreadEndingWhileOwningAbandonsIt) {
  HANDLE m = CreateMutexW(nullptr, FALSE, u"abandoned-by-thread");
  std::thread([&] { WaitForSingleObject(m, INFINITE); }).join();
  // The abandoned result still grants ownership, so a release is due. It is reported once: the
  // next wait is an ordinary success.
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Mutex, ContendedByTwoProcesses) {
  // TESNAV_ROOT must be set, since a string cannot be built from a null pointer.
  std::string flag = std::string(getenv("TESNAV_ROOT")) + "/child-owns";
  std::string release = std::string(getenv("TESNAV_ROOT")) + "/child-may-release";
  HANDLE m = CreateMutexW(nullptr, FALSE, u"shared/path/file.json");
  ASSERT_NE(m, nullptr);
  pid_t child = forkChild([&] {
    HANDLE mine = CreateMutexW(nullptr, FALSE, u"shared/path/file.json");
    // Each step has its own exit code, so the parent's check on the child tells which one failed.
    // The parent created the mutex before forking, so here it must already exist.
    if (!mine || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    if (WaitForSingleObject(mine, 5000) != WAIT_OBJECT_0) return 2;
    if (WaitForSingleObject(mine, 0) != WAIT_OBJECT_0) return 3;  // re-entrant in the child too
    // Signalled only after both waits, so the parent's timed wait is sure to meet a held mutex.
    touch(flag);
    awaitFile(release);
    ReleaseMutex(mine);
    ReleaseMutex(mine);
    CloseHandle(mine);
    return 0;
  });
  awaitFile(flag);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(m, 100), WAIT_TIMEOUT);  // the waiter gives up
  // Five milliseconds of slack are allowed below the 100 asked for, while a wait that returned at
  // once would still be caught.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
  // Lets the child go only after the timeout was measured. The next wait can succeed only when
  // both of the child's releases are done.
  touch(release);
  EXPECT_EQ(WaitForSingleObject(m, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(waitChild(child), 0);
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Mutex, ExistenceAndAbandonmentAcrossProcesses) {
  std::string flag = std::string(getenv("TESNAV_ROOT")) + "/child-created";
  std::string release = std::string(getenv("TESNAV_ROOT")) + "/child-may-exit";
  pid_t child = forkChild([&] {
    // Passing TRUE makes the child the owner from creation, with no separate wait.
    HANDLE mine = CreateMutexW(nullptr, TRUE, u"owned-by-child");
    if (!mine || GetLastError() != ERROR_SUCCESS) return 1;
    touch(flag);
    awaitFile(release);
    return 0;  // ends while owning it
  });
  awaitFile(flag);
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"owned-by-child");
  ASSERT_NE(opened, nullptr);
  HANDLE m = CreateMutexW(nullptr, FALSE, u"owned-by-child");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(m, 50), WAIT_TIMEOUT);
  touch(release);
  // The child is reaped first, so it has certainly ended when the wait below looks for an
  // abandoned mutex.
  EXPECT_EQ(waitChild(child), 0);
  EXPECT_EQ(WaitForSingleObject(m, 5000), WAIT_ABANDONED);
  ReleaseMutex(m);
  CloseHandle(m);
  CloseHandle(opened);
  // With every handle closed the name is gone: a new mutex.
  HANDLE fresh = CreateMutexW(nullptr, FALSE, u"owned-by-child");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0);
  ReleaseMutex(fresh);
  CloseHandle(fresh);
}

TEST(Semaphore, CountsAndLimits) {
  // Starts at 1 with a maximum of 2. One wait takes it to 0, releasing 2 fills it and reports the
  // earlier 0, and one more would make 3, so it is refused.
  HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  CloseHandle(s);
}

TEST(Interlocked, ReturnsWindowsValues) {
  LONG v = 5;
  // Increment and decrement return the new value, while the exchanges return the old one. In the
  // compare form the new value comes before the expected one: 9 is not 8, so nothing is stored,
  // and then 9 matches and v becomes 1.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
  EXPECT_EQ(v, 1);
}

// The files of names that ended processes left open (killed before they
// closed them) are cleared by the next process to open a name; the file of
// a name a live process has open stays.
TEST(Mutex, TheFilesOfNamesAKilledProcessLeftAreClearedByTheNext) {
  const std::string folder = tesnav::rootFolder() + "/mutex";
  // Lists the files left for mutex names, passing over those whose name starts with "profile-", so
  // that the counts below cover only the names opened here.
  const auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind("profile-", 0) != 0) names.push_back(entry.path().filename());
    return names;
  };
  HANDLE live = CreateMutexW(nullptr, FALSE, u"open-in-a-live-process");
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(0, waitChild(forkChild([&] {  // ends without closing them
              const bool made = CreateMutexW(nullptr, FALSE, u"left-by-a-killed-one") &&
                                CreateMutexW(nullptr, TRUE, u"left-owned-by-a-killed-one");
              return made ? 0 : 1;
            })));
  // One file for the live name and two for those the child left, one of which it also owned.
  EXPECT_EQ(3u, files().size());
  // Opening any name is enough to clear the two leftovers. Closing it removes its own file too, so
  // only the live one remains.
  EXPECT_EQ(0, waitChild(forkChild([&] {
              HANDLE next = CreateMutexW(nullptr, FALSE, u"the-next-process");
              CloseHandle(next);
              return 0;
            })));
  ASSERT_EQ(1u, files().size());
  // The live one still works as it did.
  EXPECT_EQ(WaitForSingleObject(live, 0), WAIT_OBJECT_0);
  ReleaseMutex(live);
  CloseHandle(live);
  // Closing the last handle removes the file at once, without waiting for another process to clear
  // it.
  EXPECT_TRUE(files().empty());
}
