// Critical sections, events, mutexes, semaphores, waits, handles and
// interlocked arithmetic.
//
// Named mutexes work across processes: each name has lock files under
// "<root>/mutex/" (flock), so every process of the stand-in meets on the same
// mutex; "Global\" and "Local\" prefixes name the same mutex. A mutex is
// re-entrant for its owning thread. CreateMutexW reports ERROR_ALREADY_EXISTS
// while any handle anywhere keeps the name open. A wait returns WAIT_ABANDONED
// when the previous owner (thread or process) ended without releasing it.
// Named events and semaphores are shared by the threads of one process.
#pragma once
#include "win/base.h"
#include "win/error.h"
#include "win/security.h"

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif
#ifndef ERROR_ABANDONED_WAIT_0
#define ERROR_ABANDONED_WAIT_0 735L
#endif

#define STATUS_WAIT_0 0x00000000u
#define STATUS_ABANDONED_WAIT_0 0x00000080u
#define WAIT_IO_COMPLETION 0x000000C0u
#define MAXIMUM_WAIT_OBJECTS 64

#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u

#define CREATE_MUTEX_INITIAL_OWNER 0x00000001u
#define CREATE_EVENT_MANUAL_RESET 0x00000001u
#define CREATE_EVENT_INITIAL_SET 0x00000002u

#define DUPLICATE_CLOSE_SOURCE 0x00000001u
#define DUPLICATE_SAME_ACCESS 0x00000002u

#define HANDLE_FLAG_INHERIT 0x00000001u
#define HANDLE_FLAG_PROTECT_FROM_CLOSE 0x00000002u

// Same size as on 64-bit Windows; the lock itself lives behind LockSemaphore.
typedef struct _RTL_CRITICAL_SECTION {
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION, RTL_CRITICAL_SECTION, *PRTL_CRITICAL_SECTION;
static_assert(sizeof(CRITICAL_SECTION) == 40, "CRITICAL_SECTION, 64-bit");

extern "C" {
// Recursive critical sections. Entering one that was never initialised (or was
// deleted) is a programming error, as on Windows.
WINAPI_EXPORT void InitializeCriticalSection(LPCRITICAL_SECTION cs);
WINAPI_EXPORT BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
WINAPI_EXPORT BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION cs, DWORD spinCount, DWORD flags);
WINAPI_EXPORT void EnterCriticalSection(LPCRITICAL_SECTION cs);
WINAPI_EXPORT BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
WINAPI_EXPORT void LeaveCriticalSection(LPCRITICAL_SECTION cs);
WINAPI_EXPORT void DeleteCriticalSection(LPCRITICAL_SECTION cs);
WINAPI_EXPORT DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);

// Events.
WINAPI_EXPORT HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
WINAPI_EXPORT HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
WINAPI_EXPORT HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD access);
WINAPI_EXPORT HANDLE OpenEventW(DWORD access, BOOL inheritHandle, LPCWSTR name);
WINAPI_EXPORT BOOL SetEvent(HANDLE event);
WINAPI_EXPORT BOOL ResetEvent(HANDLE event);
WINAPI_EXPORT BOOL PulseEvent(HANDLE event);

// Mutexes.
WINAPI_EXPORT HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
WINAPI_EXPORT HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
WINAPI_EXPORT HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD access);
// ERROR_FILE_NOT_FOUND when no handle anywhere holds the name open.
WINAPI_EXPORT HANDLE OpenMutexW(DWORD access, BOOL inheritHandle, LPCWSTR name);
// ERROR_NOT_OWNER when the calling thread does not own it.
WINAPI_EXPORT BOOL ReleaseMutex(HANDLE mutex);

// Semaphores.
WINAPI_EXPORT HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount,
                                      LPCWSTR name);
WINAPI_EXPORT HANDLE OpenSemaphoreW(DWORD access, BOOL inheritHandle, LPCWSTR name);
WINAPI_EXPORT BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// Waits on events, mutexes, semaphores, threads and processes.
WINAPI_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WINAPI_EXPORT DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
WINAPI_EXPORT DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
WINAPI_EXPORT DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                             BOOL alertable);
WINAPI_EXPORT DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL alertable);
WINAPI_EXPORT void Sleep(DWORD milliseconds);
WINAPI_EXPORT DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Every kind of handle (files, mappings, events, mutexes, semaphores, threads,
// processes, tokens). ERROR_INVALID_HANDLE for a handle that is not open.
WINAPI_EXPORT BOOL CloseHandle(HANDLE handle);
WINAPI_EXPORT BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                                   DWORD desiredAccess, BOOL inheritHandle, DWORD options);
WINAPI_EXPORT BOOL GetHandleInformation(HANDLE handle, LPDWORD flags);
WINAPI_EXPORT BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
}

// Interlocked operations (compiler intrinsics on Windows), full barriers.
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedAdd(LONG volatile* p, LONG v) { return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedOr(LONG volatile* p, LONG v) { return __atomic_fetch_or(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedAnd(LONG volatile* p, LONG v) { return __atomic_fetch_and(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONGLONG InterlockedIncrement64(LONGLONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedExchange64(LONGLONG volatile* p, LONGLONG v) {
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* p, LONGLONG v) {
  return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* p, LONGLONG exchange, LONGLONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v) {
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
