// Visual styles: a switch, one theme class ("Tab") with a fixed body texture,
// and recorded dialog-texture and window-theme calls.
#include <string>
#include <vector>

#include "../user/UserInternal.h"
#include "tesnav/Theme.h"
#include "commctrl.h"

namespace {

// Holds one settings record for the whole process: the setters in tesnav::theme change it, and the
// C entry points read it on each call. OpenThemeData gives out a single handle, the address of
// g_tabTheme, and closing, drawing and measuring compare against that address.
// EnableThemeDialogTexture and SetWindowTheme change nothing on screen; they append a line to the
// call log, which calls() returns as a copy.
struct ThemeSettings {
  bool active = true;
  DWORD major = 6;
  int cx = 10, cy = 600;
  std::vector<std::string> calls;
};
ThemeSettings& settings() {
  static ThemeSettings s;
  return s;
}
int g_tabTheme = 0;  // address used as the one HTHEME

}  // namespace

namespace tesnav::theme {

void setThemeActive(bool on) { settings().active = on; }
void setComctlVersion(DWORD major) { settings().major = major; }
void setTabBodySize(int cx, int cy) { settings().cx = cx, settings().cy = cy; }
std::vector<std::string> calls() { return settings().calls; }
// Restores the defaults and empties the call log. A handle opened earlier still compares equal, as
// it is an address and not part of the settings.
void reset() { settings() = ThemeSettings{}; }

}  // namespace tesnav::theme

extern "C" {

HRESULT DllGetVersion(DLLVERSIONINFO* info) {
  if (!info || info->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  info->dwMajorVersion = settings().major;
  info->dwMinorVersion = settings().major > 5 ? 10 : 82;
  info->dwBuildNumber = 0;
  info->dwPlatformID = 2;
  return S_OK;
}

BOOL IsThemeActive() { return settings().active; }

HTHEME OpenThemeData(HWND, LPCWSTR classList) {
  // The switch is tested here and not again when drawing, so a handle opened while styles were on
  // keeps working after they are turned off.
  if (!settings().active || !classList || std::u16string(classList) != u"Tab") return nullptr;
  return reinterpret_cast<HTHEME>(&g_tabTheme);
}

HRESULT CloseThemeData(HTHEME theme) { return theme == reinterpret_cast<HTHEME>(&g_tabTheme) ? S_OK : E_INVALIDARG; }

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int, const RECT* rect, const RECT*) {
  if (theme != reinterpret_cast<HTHEME>(&g_tabTheme) || !dc || !rect || part != TABP_BODY) return E_INVALIDARG;
  for (int y = rect->top; y < rect->bottom; ++y) {
    // Stripes count from the rectangle's top, not from the window's: with top 5, row 5 gets the
    // darker colour and row 6 the lighter.
    const COLORREF c = (y - rect->top) % 2 ? RGB(252, 252, 254) : RGB(244, 246, 250);
    tesnav::user::fillRect(dc, RECT{rect->left, y, rect->right, y + 1}, c);
  }
  return S_OK;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int, const RECT*, THEMESIZE, SIZE* out) {
  if (theme != reinterpret_cast<HTHEME>(&g_tabTheme) || part != TABP_BODY || !out) return E_INVALIDARG;
  out->cx = settings().cx;
  out->cy = settings().cy;
  return S_OK;
}

HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD flags) {
  if (!IsWindow(hwnd)) return E_INVALIDARG;
  settings().calls.push_back("texture:" + std::to_string(flags));
  return S_OK;
}

HRESULT SetWindowTheme(HWND hwnd, LPCWSTR appName, LPCWSTR) {
  if (!IsWindow(hwnd)) return E_INVALIDARG;
  std::string name;
  for (const WCHAR* p = appName; p && *p; ++p) name += static_cast<char>(*p);
  settings().calls.push_back("theme:" + name);
  return S_OK;
}
}
