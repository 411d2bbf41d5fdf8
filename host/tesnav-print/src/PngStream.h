// The parts of a PNG file its check and its reader of plain pictures share:
// the file walked chunk by chunk with each chunk's checksum, the picture
// data inflated as it is asked for, and the size of the filtered rows a
// header promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageBuffer.h"

// Gives up to n bytes of the file from where the last call ended; the
// count given, 0 at the end.
using PngBytes = std::function<size_t(uint8_t* to, size_t n)>;

uint32_t pngBe32(const uint8_t* p);

// The bytes the filtered rows of a picture take: each row one byte of
// filter type before its samples; an interlaced picture's seven passes each
// rows of their own.
uint64_t pngFilteredBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool interlaced);
// Samples a pixel of the colour type has; 0 for a type that does not exist.
uint32_t pngChannels(uint8_t colourType);

// The file's chunks one after another, the data of each handed out in
// pieces as it is read, its checksum worked out on the way.
class PngChunks {
 public:
  explicit PngChunks(PngBytes read);
  // The eight bytes every PNG file starts with; false when they are not.
  bool signature();
  // The next chunk's length and type; false when the file ends first.
  bool next(uint32_t& length, std::string& type);
  // Up to max bytes of the chunk's data where the last piece ended; 0 at
  // the chunk's end, or when the file ends first (cut() tells).
  size_t piece(const uint8_t*& at, size_t max = SIZE_MAX);
  bool cut() const { return cut_; }
  // The rest of the chunk's data passed over, then its checksum read:
  // false when the file ends first; sumMatches tells the checksum.
  bool finish(bool& sumMatches);
  bool critical() const { return critical_; }

 private:
  bool take(uint8_t* to, size_t n);
  bool fill();

  PngBytes read_;
  PageBuffer buffer_;
  size_t at_ = 0, end_ = 0;
  uint64_t left_ = 0;  // of the chunk's data
  uint32_t crc_ = 0;
  bool critical_ = false, cut_ = false;
};

// A zlib stream inflated as its compressed bytes come. The stream's own
// sum over the inflated bytes is not worked out: the chunks' checksums
// guard the compressed bytes.
class PngInflater {
 public:
  PngInflater();
  ~PngInflater();
  PngInflater(const PngInflater&) = delete;
  PngInflater& operator=(const PngInflater&) = delete;
  bool ready() const { return state_ != nullptr; }

  // Compressed bytes to go on from; they are to stay until taken.
  void give(const uint8_t* bytes, size_t n);
  // Compressed bytes given and not yet taken.
  size_t pending() const;
  bool hungry() const { return pending() == 0; }
  // Inflates into [to, to + n) as far as the bytes given allow: the count
  // written; false at broken data.
  bool inflate(uint8_t* to, size_t n, size_t& written);
  bool ended() const { return ended_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  uint8_t header_[2] = {0, 0};
  int headerSeen_ = 0;
  bool ended_ = false;
};
