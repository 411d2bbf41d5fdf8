// Common property sheet and printer-interface DDI.
#pragma once
#include "windows.h"
#if __has_include("win/compstui.h")
#include "win/compstui.h"
#endif
#if __has_include("win/winddiui.h")
#include "win/winddiui.h"
#endif
