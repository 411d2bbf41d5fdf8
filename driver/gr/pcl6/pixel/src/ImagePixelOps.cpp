/*
 * Works out row strides and runs gray conversion and mirroring through the image primitives bound
 * to the process. imageRowBytes supplies the strides for all of them, so source and destination
 * rows must be laid out with the alignment the caller passes. convertToGray fixes the weights and
 * hands over to convertImageRows; convertToGrayInPlace runs it a group of rows at a time. The
 * conversions and the mirror return 1 on success and 0 for bad arguments, no bound library or a
 * failed primitive.
 */
#include "ImagePixelOps.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ProcessImagePrimitives.h"

namespace {

constexpr size_t kGrayScratchBytes = 64 * 1024;

}  // namespace

DWORD imageRowBytes(DWORD width, DWORD alignment, DWORD bitsPerComponent, DWORD components) {
  alignment &= 0xFF;
  bitsPerComponent &= 0xFF;
  components &= 0xFF;
  uint64_t n = (uint64_t(width) * bitsPerComponent * components + 7) / 8;
  // The mask rounds up correctly for powers of two. A row of 17 pixels of three 8-bit components
  // is 51 bytes, and alignment 4 makes it 52; alignment 0 or 1 leaves it at 51.
  if (alignment >= 2) n = (n + alignment - 1) & ~uint64_t(alignment - 1);
  // A row that does not fit 32 bits cannot be allocated; callers then fail.
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(n);
}

int convertImageRows(BYTE* destination, const BYTE* source, DWORD width, DWORD height, DWORD destinationAlignment,
                     DWORD sourceAlignment, float weight1, float weight2, float weight3) {
  if (!destination || !source || width == 0 || height == 0) return 0;
  auto ipp = processImagePrimitives();
  if (!ipp) return 0;
  const Ipp32f weights[3] = {weight1, weight2, weight3};
  IppiSize region{static_cast<int>(width), static_cast<int>(height)};
  IppStatus status = ipp->ippiColorToGray_8u_C3C1R(
      source, static_cast<int>(imageRowBytes(width, sourceAlignment, 8, 3)), destination,
      static_cast<int>(imageRowBytes(width, destinationAlignment, 8, 1)), region, weights);
  return status == ippStsNoErr ? 1 : 0;
}

int convertToGray(BYTE* destination, const BYTE* source, DWORD width, DWORD height, DWORD destinationAlignment,
                  DWORD sourceAlignment) {
  // The weights follow the stored order of the components: blue, green, red.
  return convertImageRows(destination, source, width, height, destinationAlignment, sourceAlignment, 0.114f, 0.587f,
                          0.299f);
}

int convertToGrayInPlace(BYTE* pixels, DWORD width, DWORD height, DWORD alignment) {
  if (!pixels || width == 0 || height == 0) return 0;
  const size_t colourRow = imageRowBytes(width, alignment, 8, 3), grayRow = imageRowBytes(width, alignment, 8, 1);
  // Rows go through a small scratch buffer: gray rows up to row r end before
  // the colour row r + 1 begins, so no row is written before it is read.
  const DWORD step = static_cast<DWORD>(std::max<size_t>(1, kGrayScratchBytes / grayRow));
  std::vector<BYTE> scratch;
  try {
    // A short picture takes scratch for its own rows alone. At width 100 and alignment 4, a full
    // pass is 65536 / 100 = 655 rows.
    scratch.resize(std::min<size_t>(step, height) * grayRow);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (DWORD first = 0; first < height; first += step) {
    const DWORD rows = std::min(step, height - first);
    if (!convertToGray(scratch.data(), pixels + first * colourRow, width, rows, alignment, alignment)) return 0;
    std::memcpy(pixels + first * grayRow, scratch.data(), rows * grayRow);
  }
  return 1;
}

int mirrorImage(BYTE* pixels, DWORD width, DWORD, DWORD height, DWORD bitsPerComponent, DWORD, DWORD components,
                int axis) {
  if (bitsPerComponent > 8 || components > 3 || !pixels || width == 0 || height == 0) return 0;
  if (height == 1) return 1;
  auto ipp = processImagePrimitives();
  if (!ipp) return 0;
  int step = static_cast<int>(imageRowBytes(width, 4, bitsPerComponent, components));
  // The region's width counts bytes when pixels are packed: 20 one-bit pixels make 3. At 8 bits it
  // equals the pixel count.
  IppiSize region{static_cast<int>((width * bitsPerComponent + 7) / 8), static_cast<int>(height)};
  IppStatus status = components == 1 ? ipp->ippiMirror_8u_C1IR(pixels, step, region, static_cast<IppiAxis>(axis))
                                     : ipp->ippiMirror_8u_C3IR(pixels, step, region, static_cast<IppiAxis>(axis));
  return status == ippStsNoErr ? 1 : 0;
}
