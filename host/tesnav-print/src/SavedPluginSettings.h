// The plug-in settings the user saved for the printer (in the printing
// preferences) reach the job, as the print system hands an application the
// user's devmode.
#pragma once

#include <vector>

#include "windows.h"

// The "plugin" stream of the user's saved devmode of the printer goes into
// the job's devmode when that has none of its own.
void CarrySavedPluginSettings(HANDLE printer, std::vector<BYTE>& devmode);
