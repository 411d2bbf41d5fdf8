// Shell and COM calls the GUI makes (known folders are in win/folder.h):
// ShellExecuteW (recorded, never runs anything) and CoInitialize (counted,
// with a failure switch). tesnav/Shell.h reads and sets them.
#pragma once
#include "win/base.h"
#include "win/user.h"

#define COINIT_APARTMENTTHREADED 0x2

extern "C" {
// Answers above 32 (success); the call is recorded.
WINAPI_EXPORT HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                      int show);
WINAPI_EXPORT HRESULT CoInitialize(LPVOID reserved);
WINAPI_EXPORT HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
WINAPI_EXPORT void CoUninitialize();
}
