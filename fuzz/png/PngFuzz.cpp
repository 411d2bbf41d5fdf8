// A PNG file as tesnav-print reads an image or a pattern: its header is
// read and its size checked against the memory budget before anything is
// allocated; a picture within the budget is decoded into rows as the host
// decodes it into its bitmap, and again a band of rows at a time as the host
// draws it, which must give the same pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PngImage image;
  std::string why;
  if (!image.openBytes(std::vector<uint8_t>(data, data + size), why)) return 0;
  // The host's bitmaps have rows of whole 32-bit words.
  const size_t stride = (size_t(image.width()) * 3 + 3) & ~size_t(3);
  // The fuzz run keeps to pictures of a few megabytes.
  if (stride * image.height() > (64u << 20)) return 0;
  std::vector<uint8_t> rows(stride * image.height());
  const bool whole = image.decode(rows.data(), ptrdiff_t(stride), why);
  PngImage banded;
  if (!banded.openBytes(std::vector<uint8_t>(data, data + size), why)) __builtin_trap();
  std::vector<uint8_t> bands(rows.size());
  bool ok = true;
  for (uint32_t first = 0; ok && first < banded.height(); first += 5)
    ok =
        banded.decodeRows(bands.data() + first * stride, ptrdiff_t(stride), std::min(5u, banded.height() - first), why);
  if (whole && ok && bands != rows) __builtin_trap();
  return 0;
}
