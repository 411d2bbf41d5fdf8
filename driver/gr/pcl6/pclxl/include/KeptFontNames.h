// The full names read from the font files of the fonts folder, kept between
// processes in the user's local application data, as the system keeps its
// font cache: a scan that finds a file with the name, size and last write
// time it had when it was read takes its names from the table instead of
// opening the file. Any other file is read as before. Only files written at
// least kSettled before they were read are kept, so that a file rewritten
// within its file system's clock step is never taken for the one read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SharedFile.h"

// What a scan knows of a file from the folder's listing.
struct FontFileStamp {
  uint64_t size = 0;
  uint64_t written = 0;  // last write time, 100 ns units since 1601
  bool operator==(const FontFileStamp& other) const { return size == other.size && written == other.written; }
};

class KeptFontNames {
 public:
  // 2 seconds in 100 ns units.
  static constexpr uint64_t kSettled = 20'000'000;

  // The table for the fonts folder (a Windows path) from `tablePath`;
  // empty when the file is missing, damaged, of another format or of
  // another folder. `now` is the time of the reading, as `written`.
  KeptFontNames(std::u16string fontsFolder, std::u16string tablePath, uint64_t now);
  // The table of the current user's local application data folder, read
  // now; without that folder nothing is read or written.
  static KeptFontNames forUser(const std::u16string& fontsFolder);

  // The names kept for the file of that name with that stamp; null when
  // there are none. The file stays in the table written next.
  const std::vector<std::u16string>* find(const std::u16string& fileName, const FontFileStamp& stamp);
  // The names just read from a file; kept when the file was settled.
  void remember(const std::u16string& fileName, const FontFileStamp& stamp, const std::vector<std::u16string>& names);
  // Writes the table again when the files found differ from those it held.
  void save();

  // The file's bytes for a table, and back; false for bytes that are not a
  // whole, sound table of `fontsFolder`.
  struct Entry {
    FontFileStamp stamp;
    std::vector<std::u16string> names;
  };
  using Entries = std::map<std::u16string, Entry>;
  static ByteVector encode(const std::u16string& fontsFolder, const Entries& entries);
  static bool decode(const ByteVector& bytes, const std::u16string& fontsFolder, Entries& entries);

 private:
  std::u16string folder_;
  std::u16string tablePath_;
  uint64_t now_;
  Entries kept_;   // as read
  Entries found_;  // what this scan found or read, and kept
  bool changed_ = false;
};
