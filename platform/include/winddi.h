// Graphics engine (DDI) interfaces.
#pragma once
#include "windows.h"
#if __has_include("win/ddi.h")
#include "win/ddi.h"
#endif
