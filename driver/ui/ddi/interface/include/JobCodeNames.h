// What a job takes from the job codes (SettingsApi.h): the settings the
// print-time dialogs were answered with for the device context of a
// devmode, else the user's saved job codes, as the graphics module reads
// them when the job starts. Only the job type's value is told; of every
// other setting only whether it holds a value, so that no secret leaves.
#pragma once

#include <json/json.h>

#include "windows.h"
#include "winddi.h"

class CriticalSection;

// {"jobtype": "<its value>", "given": ["userid", ...]} for the job whose
// stamped devmode is `devmode` (`size` bytes) on `printer` (a spooler
// handle): the names of the job-code settings that hold a value. False
// when it is no driver devmode or the pop-up library cannot be asked.
bool ReadJobCodeNames(HMODULE module, CriticalSection* lock, HANDLE printer, const DEVMODEW* devmode, size_t size,
                      Json::Value& names);
