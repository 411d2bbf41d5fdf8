/*
 * Looks up settings by name in the two streams embedded in a devmode, the driver's own first and
 * the plugin's as a fallback. The areas are copied in open, and the readers are built on those
 * copies.
 */
#include "DevmodeAccess.h"

#include <algorithm>

bool DevmodeAccess::open(const DrvDevmode_S* devmode) {
  if (!devmode) return false;
  devmode_ = devmode;
  firstArea_.assign(devmode->devmodeStream, devmode->devmodeStream + kDevmodeStreamSize);
  first_ = CreateStreamAccess(&firstArea_);
  if (!first_) return false;
  if (devmode->pluginStreamFlag != 0) {
    secondArea_.assign(devmode->pluginStream, devmode->pluginStream + kPluginStreamSize);
    // A plugin area flagged as present but all zero counts as no stream: second_ stays null and
    // open still succeeds.
    const bool allZero = std::all_of(secondArea_.begin(), secondArea_.end(), [](uint8_t b) { return b == 0; });
    if (!allZero) {
      second_ = CreateStreamAccess(&secondArea_);
      if (!second_) return false;
    }
  }
  return true;
}

std::u16string DevmodeAccess::getValue(const std::u16string& key) const {
  try {
    if (key.empty() || !first_) return std::u16string();
    std::u16string value = first_->getValue(key);
    // Empty counts as missing here, so the plugin stream is asked then too.
    if (value.empty() && second_) value = second_->getValue(key);
    return value;
  } catch (...) {
    return std::u16string();
  }
}

std::unique_ptr<DevmodeAccess> CreateDevmodeAccess(const DrvDevmode_S* devmode) {
  try {
    if (!devmode) return nullptr;
    std::unique_ptr<DevmodeAccess> access(new DevmodeAccess());
    if (!access->open(devmode)) return nullptr;
    return access;
  } catch (...) {
    return nullptr;
  }
}
