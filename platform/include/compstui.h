// Common property sheet and printer-interface DDI.
#pragma once
#include "windows.h"
#include "win/compstui.h"
#include "win/winddiui.h"
