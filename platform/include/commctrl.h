// Common controls.
#pragma once
#include "windows.h"
#include "win/comctl.h"
