/*
 * Chooses the lookup by page number and returns that lookup's own result unchanged.
 */
#include "PluginSettings.h"

#include "PrintMode.h"

bool PluginSettingValue(PMS::PrintMode& printMode, const std::u16string& name, int32_t page, std::u16string& value) {
  if (page == 0) return printMode.getVariable(name, value);
  return printMode.getScopedVariable(name, value, PMS::PrintMode::kPage, page);
}
