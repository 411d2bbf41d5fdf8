// Until the layered job settings are in this library no setting is found.
#include "PluginSettings.h"

bool PluginSettingValue(PMS::PrintMode&, const std::u16string&, int32_t, std::u16string&) { return false; }
