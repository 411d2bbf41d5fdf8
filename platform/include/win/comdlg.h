// The common file dialogs. Headless: what the user picks comes from the
// answer a test installed (tesnav/FileDialogs.h); with none the user cancels.
#pragma once
#include <cstddef>

#include "win/base.h"
#include "win/user.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
static_assert(sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, Flags) == 96, "OPENFILENAMEW, 64-bit");

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_EXPLORER 0x00080000u
#define OFN_ENABLESIZING 0x00800000u
#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define FNERR_BUFFERTOOSMALL 0x3003u

extern "C" {
// TRUE with lpstrFile (and lpstrFileTitle, nFileOffset, nFileExtension) set
// when the user picked a file; FALSE when cancelled (CommDlgExtendedError 0)
// or on error (CDERR_STRUCTSIZE, FNERR_BUFFERTOOSMALL: the first WORD of
// lpstrFile then holds the size needed).
WINAPI_EXPORT BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
WINAPI_EXPORT BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
WINAPI_EXPORT DWORD CommDlgExtendedError();
}
