// Baseline JPEG encoder over the image-primitives library: 4:2:0 colour (16x16
// MCUs) or gray (8x8), the example tables of the standard scaled by quality.
#pragma once

#include "windows.h"

class JpegEncoder {
 public:
  // Encodes `height` rows of `width` pixels (8 bits per component; colour
  // pixels stored blue, green, red), rows imageRowBytes(width, rowAlignment,
  // 8, components) apart. Returns the bytes written to `destination`, 0 on
  // any failure, 10 when components is neither 1 nor 3 (nothing written).
  static DWORD encode(BYTE* destination, DWORD capacity, const BYTE* source, DWORD width, DWORD height,
                      DWORD rowAlignment, DWORD bitsPerComponent, DWORD unused, DWORD components, BYTE quality);
};
