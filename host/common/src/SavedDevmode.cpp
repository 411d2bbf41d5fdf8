#include "SavedDevmode.h"

#include <json/json.h>

#include <cstddef>
#include <cstring>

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

// The public fields a user's settings stand in, by the words that name them.
struct PublicField {
  size_t offset, size;
  const char* name;
};
const PublicField kPublicFields[] = {
    {offsetof(DEVMODEW, dmSpecVersion), sizeof(WORD), "version"},
    {offsetof(DEVMODEW, dmDriverVersion), sizeof(WORD), "driver version"},
    {offsetof(DEVMODEW, dmFields), sizeof(DWORD), "list of fields"},
    {offsetof(DEVMODEW, dmOrientation), sizeof(SHORT), "orientation"},
    {offsetof(DEVMODEW, dmPaperSize), sizeof(SHORT), "paper size"},
    {offsetof(DEVMODEW, dmPaperLength), sizeof(SHORT), "paper length"},
    {offsetof(DEVMODEW, dmPaperWidth), sizeof(SHORT), "paper width"},
    {offsetof(DEVMODEW, dmScale), sizeof(SHORT), "scale"},
    {offsetof(DEVMODEW, dmCopies), sizeof(SHORT), "copies"},
    {offsetof(DEVMODEW, dmDefaultSource), sizeof(SHORT), "paper source"},
    {offsetof(DEVMODEW, dmPrintQuality), sizeof(SHORT), "print quality"},
    {offsetof(DEVMODEW, dmColor), sizeof(SHORT), "colour"},
    {offsetof(DEVMODEW, dmDuplex), sizeof(SHORT), "duplex"},
    {offsetof(DEVMODEW, dmYResolution), sizeof(SHORT), "resolution"},
    {offsetof(DEVMODEW, dmCollate), sizeof(SHORT), "collation"},
};

// The words of the public fields of `saved` that the driver's conversion
// put other values in ("orientation, copies"); empty when it kept them all.
std::string replacedFields(const std::vector<uint8_t>& saved, const std::vector<uint8_t>& converted) {
  std::string names;
  for (const PublicField& field : kPublicFields) {
    if (field.offset + field.size > saved.size() || field.offset + field.size > converted.size()) continue;
    if (std::memcmp(saved.data() + field.offset, converted.data() + field.offset, field.size) == 0) continue;
    names += (names.empty() ? "" : ", ") + std::string(field.name);
  }
  return names;
}

}  // namespace

std::vector<uint8_t> SavedDevmodeToStartFrom(const PrinterInterface& driver, const std::u16string& printer) {
  std::vector<uint8_t> saved;
  Json::Value settings;
  if (!tesnav::spool::savedDevmode(printer, saved) || !sizesFit(saved) || !driver.settingsOf(saved, settings))
    return {};
  return saved;
}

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
  // A whole devmode converts to itself; one whose public part was damaged
  // keeps its settings, the driver's values in the place of the fields.
  std::vector<BYTE> converted = saved;
  if (dm->dmDriverExtra == 0 || !driver.convert(printer, converted) || converted == saved) return "";
  const std::string fields = replacedFields(saved, converted);
  return fields.empty() ? "" : whose + " hold damaged fields in their public part (" + fields +
                                   "): the driver's values are used for them";
}

}  // namespace tesnav::host
