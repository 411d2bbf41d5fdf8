// The setting lookup of the drawing table: page 0 asks the job's settings,
// page n the settings of the n-th page's own layer.
#pragma once

#include <cstdint>
#include <string>

namespace PMS {
class PrintMode;
}

bool PluginSettingValue(PMS::PrintMode& printMode, const std::u16string& name, int32_t page, std::u16string& value);
