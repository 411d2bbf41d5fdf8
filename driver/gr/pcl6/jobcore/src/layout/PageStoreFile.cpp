/*
 * Stores drawing records in files and plays them back in pieces that end on record boundaries.
 * Storing splits font records from page records and keeps a byte count for each, which later
 * serves as the size to play.
 */
#include "PageStoreFile.h"

#include <algorithm>
#include <vector>

bool PageStoreFile::play(uint64_t offset, uint64_t size, const std::function<bool(const uint8_t*, uint32_t)>& draw) {
  constexpr uint64_t kPiece = 1u << 20;
  if (size == 0) return true;
  // The size is compared with what remains after offset, because offset + size could wrap round.
  if (offset > this->size() || size > this->size() - offset) return false;  // lengths read back are never trusted
  std::vector<uint8_t> buffer;
  uint64_t pos = 0;
  while (pos < size) {
    const uint64_t left = size - pos;
    const size_t chunk = size_t(std::min(kPiece, left));
    buffer.resize(chunk);
    if (!read(offset + pos, buffer.data(), chunk)) return false;
    size_t used = 0;
    uint32_t length = 0;
    bool bad = false;  // a record that does not fit: the whole ones before it are drawn
    // A record's length, header included, is in bytes 4 to 7, lowest byte first, so 8 bytes must
    // be present before it can be read.
    while (chunk - used >= 8) {
      const uint8_t* h = buffer.data() + used;
      length = uint32_t(h[4]) | (uint32_t(h[5]) << 8) | (uint32_t(h[6]) << 16) | (uint32_t(h[7]) << 24);
      if (length < 8 || length > left - used) {
        bad = true;
        break;
      }
      // A record cut off by the piece's end is left for the next read, which starts at that
      // record.
      if (length > chunk - used) break;
      used += length;
    }
    if (used == 0) {
      if (bad || chunk < 8) return false;  // a damaged or truncated record
      buffer.resize(length);               // one record longer than a piece
      if (!read(offset + pos, buffer.data(), length)) return false;
      used = length;
    }
    if (!draw(buffer.data(), uint32_t(used)) || bad) return false;
    pos += used;
  }
  return true;
}

bool openPageAndFontFiles(PageStoreFile& pages, PageStoreFile& fonts) {
  if (!pages.isOpen() && !pages.create()) return false;
  if (fonts.isOpen() || fonts.create()) return true;
  // Playback needs both files, so the page file does not stay without the font file.
  pages.remove();
  return false;
}

bool storeSplitRecords(const uint8_t* records, uint32_t size, PageStoreFile& pages, uint64_t& pageBytes,
                       PageStoreFile& fonts, uint64_t& fontBytes) {
  return forEachRecord(records, size, [&](uint16_t code, const uint8_t* record, uint32_t length) {
    const bool font = isFontRecord(code);
    if (!(font ? fonts : pages).append(record, length)) return false;  // "UTL_WriteFile failed"
    (font ? fontBytes : pageBytes) += length;
    return true;
  });
}
