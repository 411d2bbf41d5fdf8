// Threads, processes as the current one sees itself, and thread-local storage.
#pragma once
#include "win/base.h"
#include "win/error.h"
#include "win/security.h"

#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define TLS_MINIMUM_AVAILABLE 64

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2

#define THREAD_ALL_ACCESS 0x001FFFFFu
#define THREAD_QUERY_INFORMATION 0x0040u
#define THREAD_QUERY_LIMITED_INFORMATION 0x0800u

typedef DWORD (*PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

extern "C" {
// Runs the routine on a new thread; the thread delivers DLL_THREAD_ATTACH and,
// when it ends, DLL_THREAD_DETACH to every loaded module. The handle is
// signalled when the thread has ended.
WINAPI_EXPORT HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// Ends a thread started by CreateThread (unwinding its stack).
[[noreturn]] WINAPI_EXPORT void ExitThread(DWORD exitCode);
WINAPI_EXPORT DWORD ResumeThread(HANDLE thread);
WINAPI_EXPORT BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
WINAPI_EXPORT DWORD GetThreadId(HANDLE thread);
WINAPI_EXPORT BOOL SetThreadPriority(HANDLE thread, int priority);
WINAPI_EXPORT int GetThreadPriority(HANDLE thread);
WINAPI_EXPORT BOOL SwitchToThread();

WINAPI_EXPORT DWORD GetCurrentThreadId();
WINAPI_EXPORT DWORD GetCurrentProcessId();
// Pseudo handles: need no CloseHandle.
WINAPI_EXPORT HANDLE GetCurrentThread();
WINAPI_EXPORT HANDLE GetCurrentProcess();
WINAPI_EXPORT DWORD GetProcessId(HANDLE process);
WINAPI_EXPORT BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
[[noreturn]] WINAPI_EXPORT void ExitProcess(UINT exitCode);
WINAPI_EXPORT LPWSTR GetCommandLineW();

// 1088 slots per process. TlsGetValue sets the last error to ERROR_SUCCESS
// on success, so that a stored NULL can be told from a failure. TlsFree
// clears the slot in every thread.
WINAPI_EXPORT DWORD TlsAlloc();
WINAPI_EXPORT BOOL TlsFree(DWORD index);
WINAPI_EXPORT LPVOID TlsGetValue(DWORD index);
WINAPI_EXPORT BOOL TlsSetValue(DWORD index, LPVOID value);
}
