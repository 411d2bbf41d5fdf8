// The installed fonts' table kept between processes, as the system keeps its
// font cache: for each file of the fonts folder, the version it had when it
// was read (tesnav::FileVersion of what the name leads to) and the faces read
// from it. A process takes a file's faces from the table only
// while the file still has that identity; any other file is read again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tesnav/FileVersion.h"
#include "tesnav/Gdi.h"

namespace tesnav::gdi {

// One file of the fonts folder, by its name there, and its faces (their
// `file` is left empty in the table and filled by the reader).
struct FontFileFaces {
  std::string name;
  FileVersion version;
  std::vector<DeviceFont> faces;
};

// The table at `path`; empty when it is missing, damaged or of another
// format (the fonts are then all read again).
std::vector<FontFileFaces> readFontTableFile(const std::string& path);
// Replaces the table whole (written aside, then renamed over it); a table
// that cannot be written is simply not kept.
void writeFontTableFile(const std::string& path, const std::vector<FontFileFaces>& files);

}  // namespace tesnav::gdi
