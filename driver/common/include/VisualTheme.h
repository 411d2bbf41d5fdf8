// Visual themes and the activation context of the user-interface library.
// Every UxTheme and activation-context entry point is looked up at run time,
// so that the library still works, unthemed, where they are missing.
#pragma once
#include <cstdint>
#include <string>

#include "windows.h"

// An activation context from the isolation manifest (resource 2) of the
// module file; INVALID_HANDLE_VALUE when there is none.
HANDLE CreateActivationContext(const std::u16string& moduleFile);
// True when released (INVALID_HANDLE_VALUE counts as released).
bool ReleaseActivationContext(HANDLE context);
// The major version comctl32.dll reports; 0 when it cannot be read.
uint32_t GetComctl32MajorVersion();
// A pattern brush of the themed tab body for the page's background, or NULL
// (the caller then uses the button-face brush). The brush is the caller's.
HBRUSH CreateTabBackgroundBrush(HWND tabControl, HWND page);
bool EnableDialogTheme(HWND window);
bool SetExplorerTheme(HWND window);
