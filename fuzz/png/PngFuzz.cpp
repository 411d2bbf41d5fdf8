// A PNG file as tesnav-print reads an image or a pattern: its header is
// read and its size checked against the memory budget before anything is
// allocated; a picture within the budget is decoded into rows as the host
// decodes it into its bitmap.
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
  image.decode(rows.data(), ptrdiff_t(stride), why);
  return 0;
}
