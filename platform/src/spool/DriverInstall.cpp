/*
 * Fills the gaps in a printer's install record from the installation file in its driver folder,
 * reading one profile value for each missing part and leaving the parts already given as they are.
 */
#include "DriverInstall.h"

#include <vector>

#include "StoreFile.h"
#include "tesnav/Paths.h"
#include "win/profile.h"

namespace tesnav::store {

namespace {

std::u16string installValue(const std::u16string& file, const char16_t* key) {
  std::vector<char16_t> value(512, u'\0');
  DWORD n = GetPrivateProfileStringW(u"Driver", key, u"", value.data(), static_cast<DWORD>(value.size()), file.c_str());
  return std::u16string(value.data(), n);
}

}  // namespace

std::string installationFile(const std::string& folder) {
  const std::vector<std::string> files = filesWithSuffix(folder, ".inf");
  return files.empty() ? std::string() : files.front();
}

void completeInstallRecord(spool::PrinterConfig& config) {
  // The two arrays run in parallel: the key at an index names the value for the part at that
  // index, so both must keep the same order.
  std::u16string* parts[] = {&config.driverName, &config.driverFile, &config.configFile, &config.dataFile};
  const char16_t* keys[] = {u"DriverName", u"DriverFile", u"ConfigFile", u"DataFile"};
  bool complete = true;
  for (const std::u16string* part : parts) complete = complete && !part->empty();
  // A complete record returns before the driver folder is searched.
  if (complete) return;
  const std::string folder = config.driverFolder.empty() ? spool::defaultDriverFolder() : config.driverFolder;
  const std::string file = installationFile(folder);
  if (file.empty()) return;
  const std::u16string windowsFile = tesnav::windowsPath(file);
  for (size_t i = 0; i < 4; ++i)
    if (parts[i]->empty()) *parts[i] = installValue(windowsFile, keys[i]);
}

}  // namespace tesnav::store
