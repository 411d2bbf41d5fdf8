// The job's devmode as the driver takes it: handed to the printer interface's
// devmode conversion, which checks its settings against the printer's model
// and applies the model's constraints, as the print system does with a
// devmode an application changed; and the settings it then holds.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "windows.h"

namespace tesnav::host {
class PrinterInterface;
}

// Replaces `devmode` by its converted form, made by the printer interface
// `driver`, and fills `settings` with its settings (name to value); false
// when the conversion fails (then `devmode` is left as it was).
bool ValidateJobDevmode(const tesnav::host::PrinterInterface& driver, const std::u16string& printer,
                        std::vector<BYTE>& devmode, Json::Value& settings);

// The settings (name to value) of a driver devmode; an empty object when it
// holds none.
Json::Value DevmodeSettings(const tesnav::host::PrinterInterface& driver, const std::vector<BYTE>& devmode);
