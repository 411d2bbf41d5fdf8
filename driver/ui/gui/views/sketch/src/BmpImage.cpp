/*
 * Turns pixel rows into .bmp file bytes and such bytes back into a bitmap. Reading goes through
 * readPicture, which checks the bytes and fills a PictureHeader with copied headers and a pointer
 * to the pixels. That pointer leads into the caller's bytes, which must outlive it. The bitmap is
 * then made directly, or by way of a stretched copy when another size is wanted.
 */
#include "BmpImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MachineImageGdi.h"

using machineimage::ScopedMemoryDc;
using machineimage::ScopedObject;
using machineimage::ScopedSelection;

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

// Copied with memcpy because header fields such as the one at offset 2 are not aligned for their
// type.
void put16(std::vector<BYTE>& bytes, size_t at, uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); }
void put32(std::vector<BYTE>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
uint32_t get32(const std::vector<BYTE>& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The info header with the colour entry behind it, as GDI takes it.
struct PictureHeader {
  BITMAPINFO info{};
  const BYTE* pixels = nullptr;
};

// "BM", a 40-byte info header of a sized picture, and the pixel offset with
// every row inside the bytes.
bool readPicture(const std::vector<BYTE>& bytes, PictureHeader& out) {
  if (bytes.size() < kHeadersSize || bytes[0] != 'B' || bytes[1] != 'M') return false;
  std::memcpy(&out.info.bmiHeader, bytes.data() + kFileHeaderSize, kInfoHeaderSize);
  const BITMAPINFOHEADER& header = out.info.bmiHeader;
  if (header.biSize != kInfoHeaderSize || header.biWidth <= 0 || header.biHeight == 0 || header.biBitCount == 0)
    return false;
  // Widened before the sign is dropped, because a negative height marks a top-down picture and the
  // lowest 32-bit value has no positive counterpart in 32 bits.
  const uint64_t rows = uint64_t(std::llabs(header.biHeight));
  const uint64_t pixelBytes = uint64_t(paddedRowLength(header.biWidth, header.biBitCount)) * rows;
  const uint64_t offset = get32(bytes, 10);
  // The offset is compared with the size first, so that the subtraction cannot wrap below zero.
  if (offset < kHeadersSize || offset > bytes.size() || pixelBytes > bytes.size() - offset) return false;
  const size_t colourBytes = std::min(sizeof(RGBQUAD), size_t(offset - kHeadersSize));
  std::memcpy(out.info.bmiColors, bytes.data() + kHeadersSize, colourBytes);
  out.pixels = bytes.data() + offset;
  return true;
}

HBITMAP stretchedBitmap(const PictureHeader& picture, HDC dc, int width, int height) {
  BITMAPINFO target = picture.info;
  target.bmiHeader.biWidth = width;
  target.bmiHeader.biHeight = height;
  void* bits = nullptr;
  ScopedObject section(CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0));
  ScopedMemoryDc memory(dc);
  if (!section || !memory || !bits) return nullptr;
  // Declared last and so destroyed first: the section leaves the DC before either is released.
  ScopedSelection selected(memory.get(), section.get());
  const BITMAPINFOHEADER& source = picture.info.bmiHeader;
  if (!StretchDIBits(memory.get(), 0, 0, width, height, 0, 0, source.biWidth, std::abs(source.biHeight), picture.pixels,
                     &picture.info, DIB_RGB_COLORS, SRCCOPY))
    return nullptr;
  // The answer is a separate device-dependent bitmap filled from the section's bits, so the
  // section can go at the end of the scope.
  return CreateDIBitmap(dc, &target.bmiHeader, CBM_INIT, bits, &target, DIB_RGB_COLORS);
}

}  // namespace

size_t paddedRowLength(int width, int bitsPerPixel) {
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  // Rounds the bits up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is
  // 3, and 3 * 4 gives 12 bytes, 9 of them pixels.
  return ((size_t(width) * size_t(bitsPerPixel) + 31) / 32) * 4;
}

void encodeBmpImage(const std::vector<BYTE>& rows, int width, int height, int bitsPerPixel, std::vector<BYTE>& bytes) {
  if (rows.empty()) return;
  const size_t imageSize = paddedRowLength(width, bitsPerPixel) * size_t(height > 0 ? height : 0);
  bytes.assign(kHeadersSize + imageSize, 0);
  // Stored low byte first, this is 'B' and then 'M'.
  put16(bytes, 0, 0x4D42);
  put32(bytes, 2, uint32_t(kHeadersSize + imageSize));
  put32(bytes, 10, uint32_t(kHeadersSize));
  put32(bytes, 14, uint32_t(kInfoHeaderSize));
  put32(bytes, 18, uint32_t(width));
  put32(bytes, 22, uint32_t(height));
  put16(bytes, 26, 1);
  put16(bytes, 28, uint16_t(bitsPerPixel));
  // Rows shorter than the image leave zeros at the end, and longer ones are cut.
  std::memcpy(bytes.data() + kHeadersSize, rows.data(), std::min(imageSize, rows.size()));
}

HBITMAP createBitmapFromBmpData(const std::vector<BYTE>& bytes, HDC dc, int width, int height) {
  PictureHeader picture;
  if (!readPicture(bytes, picture)) return nullptr;
  const BITMAPINFOHEADER& header = picture.info.bmiHeader;
  // The height of a top-down picture is negative and never equals the wanted one, so such a
  // picture is redrawn even at its own size.
  if (width > 0 && height > 0 && (width != header.biWidth || height != header.biHeight))
    return stretchedBitmap(picture, dc, width, height);
  return CreateDIBitmap(dc, &header, CBM_INIT, picture.pixels, &picture.info, DIB_RGB_COLORS);
}

bool readBmpInfoHeader(const std::vector<BYTE>& bytes, BITMAPINFOHEADER& header) {
  PictureHeader picture;
  if (!readPicture(bytes, picture)) return false;
  header = picture.info.bmiHeader;
  return true;
}
