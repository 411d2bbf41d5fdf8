// Whether the device options a printer keeps (the printer data
// Device_Settings, coded by the job-code library) can be read back: a
// program that shows or prints with them tells a damaged value rather than
// let the options fall back to the model's defaults without a word.
#pragma once

#include <cstdint>

#include "windows.h"

class CriticalSection;
class Encrypt;

enum class DeviceSettingsState : uint32_t { None = 0, Whole = 1, Damaged = 2 };

// The state of the device options of `printer` (a spooler handle).
DeviceSettingsState ReadDeviceSettingsState(CriticalSection* lock, Encrypt& encrypt, HANDLE printer);
