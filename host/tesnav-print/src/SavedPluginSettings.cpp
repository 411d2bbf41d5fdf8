/*
 * Copies the plug-in stream and its flag from the user's saved devmode into the job's, provided
 * both have the driver's part sizes, the job's flag is zero and the saved one is not; otherwise
 * the job's devmode stays untouched.
 */
#include "SavedPluginSettings.h"

#include <cstring>

#include "DrvDevmode.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

bool isDriverDevmode(const std::vector<BYTE>& bytes) {
  if (bytes.size() < kDrvDevmodeSize) return false;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(bytes.data());
  return dm->dmSize == kPublicDevmodeSize && dm->dmDriverExtra == kDriverExtraSize;
}

// The user's devmode of the printer (PRINTER_INFO_9); empty without one.
std::vector<BYTE> savedDevmode(HANDLE printer) {
  DWORD needed = 0;
  // Called without a buffer just to learn the size; if needed stays 0, there is nothing to fetch.
  GetPrinterW(printer, 9, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 9, info.data(), needed, &needed)) return {};
  const auto* dm = reinterpret_cast<PRINTER_INFO_9W*>(info.data())->pDevMode;
  if (!dm) return {};
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  // The devmode lies inside info, which is freed on return, so its public and extra bytes are
  // copied out.
  return std::vector<BYTE>(bytes, bytes + size_t(dm->dmSize) + dm->dmDriverExtra);
}

}  // namespace

void CarrySavedPluginSettings(HANDLE printer, std::vector<BYTE>& devmode) {
  if (!isDriverDevmode(devmode)) return;
  auto* job = reinterpret_cast<DrvDevmode_S*>(devmode.data());
  if (job->pluginStreamFlag != 0) return;
  const std::vector<BYTE> saved = savedDevmode(printer);
  if (!isDriverDevmode(saved)) return;
  const auto* user = reinterpret_cast<const DrvDevmode_S*>(saved.data());
  if (user->pluginStreamFlag == 0) return;
  job->pluginStreamFlag = user->pluginStreamFlag;
  std::memcpy(job->pluginStream, user->pluginStream, kPluginStreamSize);
  // The private part has changed, so its checksum is made again, after the copy.
  job->privateChecksum = ComputePrivateDevmodeChecksum(&job->dmPublic);
}
