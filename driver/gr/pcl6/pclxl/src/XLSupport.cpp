// The least of the neighbouring services the writer needs and nobody else
// provides yet: setting reads, the image primitives, the text rotation and
// the image output reset of the page set-up.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "XLRecords.h"
#include "ProcessImagePrimitives.h"
#include "XLServices.h"

std::u16string XL_Setting(const XLPrintMode& mode, const char16_t* name) {
  std::u16string value;
  if (!mode.getSetting(name, value)) {
    value.clear();
  }
  return value;
}

namespace {

// Channel swaps through the process's image-primitives library.
class LibraryPrimitives : public XLImagePrimitives {
 public:
  int colorToGray(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height,
                  const float c[3]) override {
    auto ipp = processImagePrimitives();
    if (!ipp) {
      return -1;
    }
    return ipp->ippiColorToGray_8u_C3C1R(src, srcStep, dst, dstStep, IppiSize{width, height}, c);
  }

  int swapChannels(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height,
                   const int order[3]) override {
    auto ipp = processImagePrimitives();
    if (!ipp) {
      return -1;
    }
    return ipp->ippiSwapChannels_8u_C3R(src, srcStep, dst, dstStep, IppiSize{width, height}, order);
  }
};

LibraryPrimitives gLibrary;

}  // namespace

XLImagePrimitives& XL_ImagePrimitives() { return gLibrary; }

int32_t XL_TextRotation(const XLTextAttributes& t) {
  double length = std::sqrt(double(t.m21) * t.m21 + double(t.m22) * t.m22);
  double d = length == 0 ? 0 : t.m21 / length;
  double angle;
  if (d == 0) {
    angle = 0;
  } else if (d >= 1) {
    angle = 90;
  } else if (d <= -1) {
    angle = 270;
  } else {
    // The sine of the turn: 30 degrees is (0.5, 0.866).
    angle = std::floor(std::asin(d) * 180.0 / M_PI + 0.5);
  }
  if (t.m22 < 0) {
    angle = 180 - angle;
  }
  if (angle < 0) {
    angle += 360;
  }
  return int32_t(angle) % 360;
}

void XL_ResetImageOutput(XLImageOutput& image, const PrintQuality& quality) {
  image = XLImageOutput();
  image.photoCompression = 7;
  image.defaultCompression = quality.protocolClass == kClass20 ? 6 : 10;
  image.colourOutput = quality.monochrome ? 0 : 1;
}
