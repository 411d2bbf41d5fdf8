// The watermark plug-in's presets by their names in every language the
// driver ships (English and Japanese): a preset is named on the command
// line by its name in any of them, as a user who knows it from a sheet in
// another language names it, and the job takes it by its name in the
// language it prints in.
#pragma once

#include <string>

#include "windows.h"

namespace tesnav::host {
class PrinterInterface;
}

// The name, in the language of the run, of the preset that `name` names in
// a shipped language; empty when no preset has that name.
std::string PresetInRunLanguage(const tesnav::host::PrinterInterface& driver, HANDLE printer, const std::string& name);
