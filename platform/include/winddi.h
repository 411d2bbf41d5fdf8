// Graphics engine (DDI) interfaces.
#pragma once
#include "windows.h"
#include "win/ddi.h"
