// The video-for-windows interfaces the driver calls (the MCI window).
#pragma once
#include "windows.h"
