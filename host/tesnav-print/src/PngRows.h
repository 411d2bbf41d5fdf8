// The rows of a plain PNG picture (8-bit gray or colour, not interlaced,
// without transparency, in the gamma of sRGB: what a camera or a scanner
// writes), read without the general decoder: the compressed data inflated
// a run of rows at a time, each row unfiltered and copied out blue first.
// Other pictures are left to the general decoder, which gives the same
// pixels for these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PngStream.h"

class PngRows {
 public:
  PngRows();
  ~PngRows();
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Reads the file's chunks up to its picture data; false when the picture
  // is not a plain one (or its chunks are not as they should be). When its
  // data is inflated elsewhere (`inflating` false), the file is read no
  // further and the rows come through unfilterRows.
  bool start(PngBytes read, bool inflating = true);
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // The next count rows as blue, green and red bytes, rows of stride bytes;
  // false with the reason.
  bool read(uint8_t* rows, ptrdiff_t stride, uint32_t count, std::string& why);
  // The bytes of a row as inflated: its filter type, then its samples.
  size_t filteredRowBytes() const { return rowBytes_ + 1; }
  // The next count rows from their inflated bytes (count x
  // filteredRowBytes() at filtered, unfiltered in place) as read gives
  // them; false at a row whose filter is unknown.
  bool unfilterRows(uint8_t* filtered, uint32_t count, uint8_t* rows, ptrdiff_t stride);

 private:
  bool header(const uint8_t* ihdr);
  bool inflated(uint8_t* to, size_t n, std::string& why);
  bool nextData(std::string& why);
  bool unfilter(uint8_t* row, const uint8_t* prior);
  void copyOut(const uint8_t* row, uint8_t* to) const;

  std::unique_ptr<PngChunks> chunks_;
  std::unique_ptr<PngInflater> inflater_;
  uint32_t width_ = 0, height_ = 0, channels_ = 0;
  size_t rowBytes_ = 0;
  bool dataEnded_ = false;
  std::vector<uint8_t> prior_;  // the row above the next, unfiltered
  std::vector<uint8_t> run_;    // filtered rows, inflated together
};
