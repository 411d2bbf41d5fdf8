// Writes small ZIP archives for the storage tests, including damaged ones.
#pragma once
#include <minizip/zip.h>

#include <string>
#include <vector>

#include "tesnav/testing/TempRoot.h"

namespace zipfixture {

struct Entry {
  std::string name;
  std::string bytes;
  // Sets only the attribute; the name is stored as given.
  bool directory = false;
  int year = 2024, month = 3, day = 15, hour = 10, minute = 20, second = 30;
};

inline bool writeZip(const std::string& path, const std::vector<Entry>& entries) {
  tesnav::testing::writeFile(path, "");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    info.tmz_date.tm_year = static_cast<uInt>(e.year);
    // minizip counts months from 0, so March goes in as 2.
    info.tmz_date.tm_mon = static_cast<uInt>(e.month - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(e.day);
    info.tmz_date.tm_hour = static_cast<uInt>(e.hour);
    info.tmz_date.tm_min = static_cast<uInt>(e.minute);
    // ZIP times have two-second steps, so an odd second does not come back as written.
    info.tmz_date.tm_sec = static_cast<uInt>(e.second);
    info.external_fa = e.directory ? 0x10 : 0;
    if (zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK)
      return false;
    // An empty entry is still opened and closed, so the archive lists it with no data.
    if (!e.bytes.empty()) zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size()));
    zipCloseFileInZip(zip);
  }
  // Closing writes the central directory, without which readers find no entries.
  return zipClose(zip, nullptr) == ZIP_OK;
}

// The driver archive in the driver folder, named as the ini names it.
inline std::string driverArchivePath() {
  std::string name = "tesnav.cfz";
  const std::string ini = tesnav::testing::readFile(std::string(TESNAV_SOURCE_DIR) + "/data/ini/tesnavcl.ini");
  const size_t key = ini.find("Archive_FileName=");
  if (key != std::string::npos) {
    // 17 is the length of the key with its equals sign.
    const size_t begin = key + 17;
    // Without a line end the count is huge and substr stops at the end of the text.
    name = ini.substr(begin, ini.find_first_of("\r\n", begin) - begin);
  }
  return std::string(TESNAV_DRIVER_DIR) + "/" + name;
}

}  // namespace zipfixture
