// Switches and records of the visual-styles stand-in.
#pragma once
#include <string>
#include <vector>

#include "win/base.h"

#define TESNAV_THEME_API __attribute__((visibility("default")))

namespace tesnav::theme {

TESNAV_THEME_API void setThemeActive(bool on);         // default on
TESNAV_THEME_API void setComctlVersion(DWORD major);   // default 6
TESNAV_THEME_API void setTabBodySize(int cx, int cy);  // default 10 x 600
// "texture:<flags>" and "theme:<app name>" per call, in order.
TESNAV_THEME_API std::vector<std::string> calls();
TESNAV_THEME_API void reset();

}  // namespace tesnav::theme
