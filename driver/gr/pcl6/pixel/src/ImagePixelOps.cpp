#include "ImagePixelOps.h"

#include "ProcessImagePrimitives.h"

DWORD imageRowBytes(DWORD width, DWORD alignment, DWORD bitsPerComponent, DWORD components) {
  alignment &= 0xFF;
  bitsPerComponent &= 0xFF;
  components &= 0xFF;
  uint64_t n = (uint64_t(width) * bitsPerComponent * components + 7) / 8;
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
  return convertImageRows(destination, source, width, height, destinationAlignment, sourceAlignment, 0.114f, 0.587f,
                          0.299f);
}

int mirrorImage(BYTE* pixels, DWORD width, DWORD, DWORD height, DWORD bitsPerComponent, DWORD, DWORD components,
                int axis) {
  if (bitsPerComponent > 8 || components > 3 || !pixels || width == 0 || height == 0) return 0;
  if (height == 1) return 1;
  auto ipp = processImagePrimitives();
  if (!ipp) return 0;
  int step = static_cast<int>(imageRowBytes(width, 4, bitsPerComponent, components));
  IppiSize region{static_cast<int>((width * bitsPerComponent + 7) / 8), static_cast<int>(height)};
  IppStatus status = components == 1 ? ipp->ippiMirror_8u_C1IR(pixels, step, region, static_cast<IppiAxis>(axis))
                                     : ipp->ippiMirror_8u_C3IR(pixels, step, region, static_cast<IppiAxis>(axis));
  return status == ippStsNoErr ? 1 : 0;
}
