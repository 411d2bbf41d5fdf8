// The raster data of ReadImage, ReadRastPattern and ReadChar blocks decoded
// the way a device does, so that a block whose bytes do not make its rows
// is found: uncompressed, run-length (PackBits), delta row and JPEG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pclxl {

// Bytes where they stand (embedded data read in place in the stream, or a
// vector of them).
class ByteSpan {
 public:
  ByteSpan() = default;
  ByteSpan(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
  // A view of the vector, for as long as it stands unchanged.
  ByteSpan(const std::vector<uint8_t>& bytes) : bytes_(bytes.data()), length_(bytes.size()) {}

  const uint8_t* data() const { return bytes_; }
  size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }
  const uint8_t* begin() const { return bytes_; }
  const uint8_t* end() const { return bytes_ + length_; }

 private:
  const uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
};

namespace raster {

// A number of the stream taken as a whole number of an int or a size: a
// real32 can hold what no integer of the format can, so values beyond the
// type's range are cut to its ends and a NaN is 0.
int wholeInt(double v);
size_t wholeCount(double v);
uint32_t wholeCode(double v);

// Bytes of one row of `width` pixels of `bitsPerPixel`, padded to a
// multiple of `pad` bytes.
size_t rowBytes(size_t width, size_t bitsPerPixel, size_t pad);

// Run-length (PackBits) data expanded; false with `why` when a run runs
// past the data.
bool unpackBits(ByteSpan data, std::vector<uint8_t>& out, std::string& why);

// Delta-row data applied to `seed` (one row, kept from block to block):
// every row is a two-byte low-first length and its commands. False with
// `why` when the data does not make exactly `rows` rows of the seed's length.
bool applyDeltaRows(ByteSpan data, size_t rows, std::vector<uint8_t>& seed, std::string& why);

// A baseline JPEG that decodes to `width` x `height` pixels of
// `components` 8-bit components.
bool decodesAsJpeg(ByteSpan data, size_t width, size_t height, int components, std::string& why);
// The same, its pixels (rows of width x components bytes) into `pixels`
// when given.
bool decodeJpeg(ByteSpan data, size_t width, size_t height, int components,
                std::vector<uint8_t>* pixels, std::string& why);

}  // namespace raster
}  // namespace pclxl
