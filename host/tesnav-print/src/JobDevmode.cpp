#include "JobDevmode.h"

#include <cstdlib>
#include <cstring>

#include "PrinterInterface.h"
#include "SavedDevmode.h"
#include "win/winddiui.h"
#include "winspool.h"

namespace {

// The public fields that stand for a setting; the driver takes these over
// the settings stream, so a job's settings go into both.
// `all` holds the job's settings over the user's.
void setPublicFields(DEVMODEW& dm, const Json::Value& settings, const Json::Value& all) {
  auto text = [&](const char* name) { return settings.get(name, "").asString(); };
  // A paper size's and a tray's numbers are the model's own: a field left
  // at 0 stands for no value, so that the settings stream's paper and tray
  // hold where the job names one. A custom size is the user size, in tenths
  // of a millimetre.
  if (!text("documentsize").empty()) {
    const bool custom = text("documentsize") == "custompapersize";
    dm.dmPaperSize = custom ? DMPAPER_USER : 0;
    dm.dmFields |= DM_PAPERSIZE;
    if (custom) {
      dm.dmPaperWidth = static_cast<SHORT>(std::atoi(all.get("custompapersize_width_mm", "").asCString()));
      dm.dmPaperLength = static_cast<SHORT>(std::atoi(all.get("custompapersize_length_mm", "").asCString()));
      dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
  }
  if (!text("standardpages_inputtray").empty() || !text("slipsheet_inputtray").empty()) {
    dm.dmDefaultSource = 0;
    dm.dmFields |= DM_DEFAULTSOURCE;
  }
  if (!text("orientation").empty()) {
    dm.dmOrientation = text("orientation") == "landscape" ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm.dmFields |= DM_ORIENTATION;
  }
  if (!text("colorbw").empty()) {
    dm.dmColor = text("colorbw") == "blackandwhite" ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    dm.dmFields |= DM_COLOR;
  }
  if (!text("duplex").empty()) {
    // 1 one side, 2 long edge (open to left), 3 short edge (open to top)
    dm.dmDuplex = text("duplex") == "opentoleft" ? 2 : text("duplex") == "opentotop" ? 3 : 1;
    dm.dmFields |= DM_DUPLEX;
  }
  const std::string resolution = text("resolution");
  if (!resolution.empty()) {
    dm.dmPrintQuality = resolution == "600" ? 600 : 1200;
    dm.dmYResolution = resolution == "1200" ? 1200 : 600;
    dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  }
  if (!text("copies").empty()) {
    dm.dmCopies = static_cast<SHORT>(std::atoi(text("copies").c_str()));
    dm.dmFields |= DM_COPIES;
  }
}

// The public part of a devmode when the driver gives none.
DEVMODEW defaultPublicDevmode() {
  DEVMODEW dm{};
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_COLOR;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmPrintQuality = 600;
  dm.dmColor = DMCOLOR_COLOR;
  return dm;
}

// The item that chooses one of the watermark plug-in's stored watermarks.
constexpr const char* kWatermarkChoice = "wmk_namelist";

// A job that chooses another watermark than the user's settings hold takes
// that watermark's stored settings, as the watermark plug-in brings them in
// when it is chosen in the sheet. `devmode` and `flat` (its settings) then
// hold them; the job's own items go over them afterwards. False when the
// plug-ins cannot be run.
bool takeChosenWatermark(const tesnav::host::PrinterInterface& driver, HANDLE printer, const Json::Value& settings,
                         std::vector<BYTE>& devmode, Json::Value& flat) {
  const std::string chosen = settings.get(kWatermarkChoice, "").asString();
  if (chosen.empty() || chosen == flat.get(kWatermarkChoice, "").asString()) return true;
  Json::Value choice(Json::objectValue);
  choice[kWatermarkChoice] = chosen;
  return driver.choosePluginSettings(printer, devmode, choice) && driver.settingsOf(devmode, flat);
}

}  // namespace

std::vector<BYTE> UserDevmode(const tesnav::host::PrinterInterface& driver, HANDLE printer,
                              const std::u16string& name) {
  std::u16string device = name;
  const LONG size = DocumentPropertiesW(nullptr, printer, &device[0], nullptr, nullptr, 0);
  const size_t driverSize = driver.devmodeSize(name);
  if (driverSize == 0 || size < static_cast<LONG>(driverSize)) return {};
  std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
  // The saved devmode is handed in as the sheet hands it, so that both read
  // it alike: a damaged public field gives way to the driver's value while
  // the saved settings stay.
  std::vector<BYTE> saved = tesnav::host::SavedDevmodeToStartFrom(driver, name);
  if (saved.size() != driverSize) saved.clear();
  if (DocumentPropertiesW(nullptr, printer, &device[0], reinterpret_cast<DEVMODEW*>(devmode.data()),
                          saved.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(saved.data()),
                          DM_OUT_BUFFER | (saved.empty() ? 0u : DWORD(DM_IN_BUFFER))) != IDOK)
    return {};
  return devmode;
}

// The driver's devmode of the job: the user's, its public fields and
// settings changed by the job's settings, written back by the driver.
std::vector<BYTE> JobDevmode(const tesnav::host::PrinterInterface& driver, HANDLE printer,
                             const std::u16string& printerName, const std::vector<BYTE>& user,
                             const Json::Value& settings) {
  const size_t driverSize = driver.devmodeSize(printerName);
  if (driverSize < sizeof(DEVMODEW)) return {};
  std::vector<BYTE> out(driverSize, 0);
  Json::Value flat(Json::objectValue);
  if (user.size() >= out.size()) {
    std::memcpy(out.data(), user.data(), out.size());
    if (!driver.settingsOf(out, flat)) flat = Json::Value(Json::objectValue);
    if (!takeChosenWatermark(driver, printer, settings, out, flat)) return {};
  } else {
    const DEVMODEW base = defaultPublicDevmode();
    std::memcpy(out.data(), &base, sizeof base);
  }
  // The public part is a DEVMODEW of its first bytes.
  for (const auto& name : settings.getMemberNames()) flat[name] = settings[name].asString();
  DEVMODEW publicPart;
  std::memcpy(&publicPart, out.data(), sizeof publicPart);
  setPublicFields(publicPart, settings, flat);
  std::memcpy(out.data(), &publicPart, sizeof publicPart);
  // Changed settings are the driver's to check: without its public checksum
  // the devmode is validated against the model, constraints included.
  if (!driver.writeSettings(out, flat, !settings.getMemberNames().empty())) return {};
  return out;
}
