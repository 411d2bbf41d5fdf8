#include "SavedDevmode.h"

#include <json/json.h>

#include <cstdint>
#include <vector>

#include "PrinterInterface.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "win/winddiui.h"
#include "winspool.h"

namespace tesnav::host {
namespace {

// The public part holds at least what the spooler reads of it, and its two
// sizes together are the bytes kept.
bool sizesFit(const std::vector<uint8_t>& devmode) {
  const size_t least = offsetof(DEVMODEW, dmFields);
  if (devmode.size() < least) return false;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  return dm->dmSize >= least && size_t(dm->dmSize) + dm->dmDriverExtra == devmode.size();
}

}  // namespace

std::string SavedDevmodeFault(const PrinterInterface& driver, const std::u16string& printer) {
  std::vector<uint8_t> saved;
  if (!tesnav::spool::savedDevmode(printer, saved) || saved.empty()) return "";
  const std::string whose = "the saved settings of \"" + utf8FromUtf16(printer) + "\"";
  if (!sizesFit(saved))
    return whose + " are damaged (" + std::to_string(saved.size()) +
           " bytes that their sizes do not fit): the driver's defaults are used";
  const auto* dm = reinterpret_cast<const DEVMODEW*>(saved.data());
  Json::Value settings;
  if (dm->dmDriverExtra != 0 && saved.size() == driver.devmodeSize(printer) && !driver.settingsOf(saved, settings))
    return whose + " hold a damaged driver part: the driver's settings are reset to its defaults";
  return "";
}

}  // namespace tesnav::host
