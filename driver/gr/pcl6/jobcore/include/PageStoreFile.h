// A temporary file of one job holding drawing records for later playback.
// Each is created anew under a name of its own in the user's temporary
// folder (the given stem, the process id and a unique number), opened for
// this job alone, and removed when closed: two jobs of one user never share
// one. Offsets and sizes are 64-bit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

class PageStoreFile {
 public:
  explicit PageStoreFile(std::string stem) : stem_(std::move(stem)) {}
  ~PageStoreFile() { remove(); }
  PageStoreFile(const PageStoreFile&) = delete;
  PageStoreFile& operator=(const PageStoreFile&) = delete;

  // Creates the file; false when the temporary folder or the file cannot be made.
  bool create();
  bool isOpen() const { return handle_ != nullptr; }
  // Appends the bytes (small ones are gathered and written a piece at a
  // time); false when a write to the file falls short.
  bool append(const void* bytes, size_t count);
  // Reads exactly count bytes at offset; false when they are not all in the file.
  bool read(uint64_t offset, void* buffer, size_t count);
  // Hands `size` bytes of drawing records at `offset` to draw, whole records
  // at a time and at most about a megabyte at once (a longer record alone).
  // Every record length is checked against the bytes asked for; false on a
  // record that does not fit, a short read or a refusal of draw.
  bool play(uint64_t offset, uint64_t size, const std::function<bool(const uint8_t*, uint32_t)>& draw);
  // Closes and deletes the file (nothing when not open).
  void remove();
  uint64_t size() const { return size_; }
  // The file's path (Windows form); empty before create().
  const std::string& path() const { return path_; }

 private:
  std::string stem_;
  std::string path_;
  static constexpr size_t kPendingLimit = 64 * 1024;
  bool flush();
  bool writeOut(const uint8_t* bytes, size_t count);

  HANDLE handle_ = nullptr;
  uint64_t size_ = 0;     // bytes appended
  uint64_t written_ = 0;  // of them in the file
  std::vector<uint8_t> pending_;
};

// Walks drawing records laid end to end, checking each header against what is
// left: calls visit(code, record, length) for every whole record; false (after
// the whole records before it) at a record whose length is below its header
// or beyond the bytes.
template <typename Visit>
bool forEachRecord(const uint8_t* bytes, uint64_t size, Visit visit) {
  uint64_t pos = 0;
  while (pos < size) {
    if (size - pos < 8) return false;
    const uint8_t* r = bytes + pos;
    uint16_t code = uint16_t(r[0] | (r[1] << 8));
    uint32_t length = uint32_t(r[4]) | (uint32_t(r[5]) << 8) | (uint32_t(r[6]) << 16) | (uint32_t(r[7]) << 24);
    if (length < 8 || length > size - pos) return false;
    if (!visit(code, r, length)) return false;
    pos += length;
  }
  return true;
}

// The font download records (BeginFontHeader to EndChar).
inline bool isFontRecord(uint16_t code) { return code >= 20 && code <= 25; }

// Creates whichever of the two files is not open yet; false (the page file
// removed) when one of them cannot be made.
bool openPageAndFontFiles(PageStoreFile& pages, PageStoreFile& fonts);

// Stores a run of drawing records split between two files: font records go to
// fonts (their bytes added to fontBytes), all others to pages (added to
// pageBytes). False at a malformed record or a failed write.
bool storeSplitRecords(const uint8_t* records, uint32_t size, PageStoreFile& pages, uint64_t& pageBytes,
                       PageStoreFile& fonts, uint64_t& fontBytes);
