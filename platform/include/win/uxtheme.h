// Visual styles (UxTheme) and the common controls' version. The stand-in's
// switches are in tesnav/Theme.h.
#pragma once
#include "win/base.h"
#include "win/gdi.h"
#include "win/user.h"

DECLARE_HANDLE(HTHEME);
typedef struct _DllVersionInfo {
  DWORD cbSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformID;
} DLLVERSIONINFO;
static_assert(sizeof(DLLVERSIONINFO) == 20, "DLLVERSIONINFO");
typedef enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 } THEMESIZE;
#define TABP_BODY 10
#define ETDT_DISABLE 0x00000001u
#define ETDT_ENABLE 0x00000002u
#define ETDT_USETABTEXTURE 0x00000004u
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

extern "C" {
// E_INVALIDARG unless cbSize is 20.
WINAPI_EXPORT HRESULT DllGetVersion(DLLVERSIONINFO* info);
WINAPI_EXPORT BOOL IsThemeActive();
// NULL for a class list other than "Tab", or while themes are off.
WINAPI_EXPORT HTHEME OpenThemeData(HWND hwnd, LPCWSTR classList);
WINAPI_EXPORT HRESULT CloseThemeData(HTHEME theme);
// Draws a fixed texture (lines of two colours) for TABP_BODY.
WINAPI_EXPORT HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                          const RECT* clip);
WINAPI_EXPORT HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, THEMESIZE size,
                                       SIZE* out);
WINAPI_EXPORT HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD flags);
WINAPI_EXPORT HRESULT SetWindowTheme(HWND hwnd, LPCWSTR appName, LPCWSTR idList);
}
