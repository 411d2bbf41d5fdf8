/*
 * Codes a whole picture in memory as one JPEG stream, giving all rows to a JpegBandEncoder in a
 * single write. It returns the stream's length, 10 for an unsupported component count, or 0 for
 * other failures.
 */
#include "JpegEncoder.h"

#include <cstring>

#include "ImagePixelOps.h"
#include "JpegBandEncoder.h"

DWORD JpegEncoder::encode(BYTE* destination, DWORD capacity, const BYTE* source, DWORD width, DWORD height,
                          DWORD rowAlignment, DWORD, DWORD, DWORD components, BYTE quality) {
  if (components != 1 && components != 3) return 10;
  if (!destination || !source || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || quality == 0)
    return 0;
  JpegBandEncoder encoder;
  if (!encoder.begin(width, rowAlignment, components, quality) || !encoder.write(source, height) || !encoder.finish())
    return 0;
  const std::vector<BYTE> stream = encoder.take();
  // Checked before copying, so a short destination stays untouched.
  if (stream.size() > capacity) return 0;
  std::memcpy(destination, stream.data(), stream.size());
  return static_cast<DWORD>(stream.size());
}
