// The version information the stand-in answers for outside files
// (GetFileVersionInfo* and VerQueryValueW of win/resource.h): a per-path table
// that tests fill. An entry stands before the record a file carries itself
// (tesnav/VersionRecord.h).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tesnav::version {

struct FileVersion {
  // (language, code page) pairs of "\VarFileInfo\Translation", e.g. {0x0409, 0x04B0}.
  std::vector<std::pair<unsigned short, unsigned short>> translations;
  // "040904b0\FileVersion" -> "1.2.3.4": the part after "\StringFileInfo\".
  std::vector<std::pair<std::u16string, std::u16string>> strings;
};

// Path in Windows form (either separator, any case).
__attribute__((visibility("default"))) void setFileVersion(const std::u16string& path, const FileVersion& version);
__attribute__((visibility("default"))) void clearFileVersions();

}  // namespace tesnav::version
