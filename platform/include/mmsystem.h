// The multimedia interfaces the driver calls (the multimedia timer).
#pragma once
#include "windows.h"
