/*
 * Scales a 24-bit image into a freshly sized buffer through the IPP library, with each row padded
 * to a multiple of four bytes. The IPP interface is created at the first resize and kept for later
 * ones. Refused input leaves target untouched, and since nothing is returned a caller sees no
 * other sign of it.
 */
#include "IppImageResizer.h"

namespace {
// Rounds a row up to a multiple of 4: width 5 at 24 bits is 15 bytes, and (15 + 3) & ~3 gives 16.
size_t rowBytes(int width, int bitsPerPixel) {
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel / 8);
  return (bytes + 3) & ~size_t(3);
}
}  // namespace

void IppImageResizer::resize(const std::vector<BYTE>& source, int sourceWidth, int sourceHeight, int targetWidth,
                             int targetHeight, int bitsPerPixel, std::vector<BYTE>& target) {
  if (!m_ipp) m_ipp = IPP_Interface::create(m_module);
  if (!m_ipp || source.empty() || sourceWidth < 1 || sourceHeight < 1) return;
  // The primitive reads three channels per pixel; a source smaller than its
  // rows claim (or of another depth) is refused rather than read past.
  size_t sourceRow = rowBytes(sourceWidth, bitsPerPixel);
  if (bitsPerPixel != 24 || source.size() < sourceRow * static_cast<size_t>(sourceHeight)) return;
  if (targetWidth < 1 || targetHeight < 1) return;
  size_t targetRow = rowBytes(targetWidth, bitsPerPixel);
  target.assign(targetRow * static_cast<size_t>(targetHeight), 0);
  IppiSize sourceSize{sourceWidth, sourceHeight};
  IppiRect sourceRegion{0, 0, sourceWidth, sourceHeight};
  IppiSize targetSize{targetWidth, targetHeight};
  m_ipp->ippiResize_8u_C3R(source.data(), sourceSize, static_cast<int>(sourceRow), sourceRegion, target.data(),
                           static_cast<int>(targetRow), targetSize, static_cast<double>(targetWidth) / sourceWidth,
                           static_cast<double>(targetHeight) / sourceHeight, IPPI_INTER_SUPER);
}
