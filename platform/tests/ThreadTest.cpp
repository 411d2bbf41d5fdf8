/*
 * Checks thread creation, exit codes, suspended starts and thread-local slots. Small thread
 * functions end with known codes, which are read back once a wait on the handle succeeds. The
 * waits have time limits, so a stuck thread fails a check instead of hanging the run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "windows.h"

namespace {

DWORD returnParameter(LPVOID parameter) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter)); }

// ExitThread does not return, so no return value is needed.
DWORD exitEarly(LPVOID) { ExitThread(77); }

}  // namespace

TEST(Thread, RunsAndReportsItsExitCode) {
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, returnParameter, reinterpret_cast<LPVOID>(uintptr_t(1234)), 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 1234u);
  CloseHandle(t);

  t = CreateThread(nullptr, 0, exitEarly, nullptr, CREATE_SUSPENDED, nullptr);
  // A suspended thread has run nothing yet, so the short wait must time out and the code stay
  // STILL_ACTIVE.
  EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  ResumeThread(t);
  EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 77u);
  CloseHandle(t);
}

TEST(Tls, SlotsArePerThreadAndFreeClearsThem) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 1, theirs = 2;
  EXPECT_TRUE(TlsSetValue(slot, &mine));
  std::thread([&] {
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    // A successful read clears the last error, which tells an unset slot from a failed call.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    TlsSetValue(slot, &theirs);
    EXPECT_EQ(TlsGetValue(slot), &theirs);
  }).join();
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsSetValue(slot, &mine));
  DWORD again = TlsAlloc();
  EXPECT_EQ(TlsGetValue(again), nullptr);  // no stale value from the freed slot
  TlsFree(again);
}
