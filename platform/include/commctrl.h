// Common controls.
#pragma once
#include "windows.h"
#if __has_include("win/comctl.h")
#include "win/comctl.h"
#endif
