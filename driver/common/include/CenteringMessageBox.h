// Message boxes centred on their owner: the replacement that the user-interface
// module puts in place of its MessageBoxW import (ImportHook, "msgbox_hook").
// It shows the box through MessageBoxA and, for the length of the call,
// catches the box's window on the calling thread (WH_CALLWNDPROCRET, the first
// WM_NCCREATE) and moves it onto the centre of its owner at WM_INITDIALOG.
#pragma once
#include <cstddef>

#include "windows.h"

extern "C" int WINAPI CenteringMessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
LRESULT CALLBACK MessageBoxCreateHook(int code, WPARAM wParam, LPARAM lParam);
void SubclassForCentering(HWND window);
LRESULT CALLBACK CenteringWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Entries of the two tables (thread -> hook, window -> procedure), for tests.
size_t MessageBoxHookCount();
size_t CenteredWindowCount();
