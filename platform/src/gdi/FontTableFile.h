// The installed fonts' table kept between processes, as the system keeps its
// font cache: for each file of the fonts folder, the identity it had when it
// was read (size, time, device and inode of what the name leads to) and the
// faces read from it. A process takes a file's faces from the table only
// while the file still has that identity; any other file is read again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tesnav/Gdi.h"

namespace tesnav::gdi {

struct FontFileStamp {
  uint64_t size = 0;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FontFileStamp& other) const {
    return size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds &&
           device == other.device && inode == other.inode;
  }
};

// One file of the fonts folder, by its name there, and its faces (their
// `file` is left empty in the table and filled by the reader).
struct FontFileFaces {
  std::string name;
  FontFileStamp stamp;
  std::vector<DeviceFont> faces;
};

// The identity of the file a path leads to; false when it cannot be found.
bool stampOfFontFile(const std::string& path, FontFileStamp& stamp);

// The table at `path`; empty when it is missing, damaged or of another
// format (the fonts are then all read again).
std::vector<FontFileFaces> readFontTableFile(const std::string& path);
// Replaces the table whole (written aside, then renamed over it); a table
// that cannot be written is simply not kept.
void writeFontTableFile(const std::string& path, const std::vector<FontFileFaces>& files);

}  // namespace tesnav::gdi
