// HTML Help. No help viewer exists here: the stand-in records every call
// (tesnav/HtmlHelpLog.h) and answers a window handle when the help file part
// of the path ("file::topic") names an existing file, else null.
#pragma once
#include "win/base.h"

#define HH_DISPLAY_TOPIC 0x0000u
#define HH_HELP_FINDER 0x0000u
#define HH_DISPLAY_TOC 0x0001u
#define HH_DISPLAY_INDEX 0x0002u
#define HH_DISPLAY_SEARCH 0x0003u
#define HH_CLOSE_ALL 0x0012u

#ifdef __cplusplus
extern "C" {
#endif

WINAPI_EXPORT HWND WINAPI HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

#ifdef __cplusplus
}
#endif
