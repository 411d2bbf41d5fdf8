// A temporary file of one job holding drawing records for later playback
// (see TemporaryStoreFile).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "TemporaryStoreFile.h"

class PageStoreFile : public TemporaryStoreFile {
 public:
  using TemporaryStoreFile::TemporaryStoreFile;
  // Hands `size` bytes of drawing records at `offset` to draw, whole records
  // at a time and at most about a megabyte at once (a longer record alone).
  // Every record length is checked against the bytes asked for; false on a
  // record that does not fit, a short read or a refusal of draw.
  bool play(uint64_t offset, uint64_t size, const std::function<bool(const uint8_t*, uint32_t)>& draw);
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
