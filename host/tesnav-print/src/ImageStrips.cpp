#include "ImageStrips.h"

#include <cstdlib>
#include <memory>
#include <numeric>

#include "DriverHook.h"
#include "PngImage.h"

namespace {

typedef BOOL (*StretchBltFn)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                             RECTL*, POINTL*, ULONG);

// The destination row source row `row` of `height` starts at, rounded to the
// nearest (halves away from top).
int32_t destinationRow(int32_t top, int32_t bottom, uint32_t row, uint32_t height) {
  const int64_t span = int64_t(bottom) - top;
  const int64_t twice = 2 * span * row, h = height;
  const int64_t offset = twice >= 0 ? (twice + h) / (2 * h) : -((-twice + h) / (2 * h));
  return int32_t(top + offset);
}

// A top-down 24-bit engine bitmap, locked while it lives; over bits of its
// caller's when they are given.
class StripBitmap {
 public:
  StripBitmap(uint32_t width, uint32_t rows, LONG stride = 0, void* bits = nullptr) {
    handle_ =
        reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{LONG(width), LONG(rows)}, stride, BMF_24BPP, BMF_TOPDOWN, bits));
    if (handle_) surface_ = EngLockSurface(handle_);
  }
  ~StripBitmap() {
    if (surface_) EngUnlockSurface(surface_);
    if (handle_) EngDeleteSurface(handle_);
  }
  StripBitmap(const StripBitmap&) = delete;
  StripBitmap& operator=(const StripBitmap&) = delete;
  SURFOBJ* surface() const { return surface_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

}  // namespace

std::vector<ImageStrip> imageStrips(uint32_t height, uint32_t rowBytes, int32_t top, int32_t bottom,
                                    uint32_t maxBytes) {
  if (height == 0) return {};
  const uint64_t span = uint64_t(std::llabs(int64_t(bottom) - top));
  if (uint64_t(height) * rowBytes <= maxBytes || span == 0) return {ImageStrip{0, height, top, bottom}};
  // Rows in multiples of `exact` start on whole destination rows.
  const uint64_t exact = height / std::gcd(uint64_t(height), span);
  const uint64_t both = std::lcm(exact, uint64_t(kImageStripUnit));
  const uint64_t unit = both * rowBytes <= maxBytes ? both : kImageStripUnit;
  // Each strip covers a destination row at least.
  const uint64_t fewest = (height + span - 1) / span;
  uint64_t rows = std::max<uint64_t>(maxBytes / std::max<uint32_t>(rowBytes, 1) / unit * unit, unit);
  rows = std::max(rows, (fewest + unit - 1) / unit * unit);
  std::vector<ImageStrip> strips;
  for (uint64_t first = 0; first < height; first += rows) {
    const uint32_t end = uint32_t(std::min<uint64_t>(height, first + rows));
    ImageStrip s{uint32_t(first), end - uint32_t(first), destinationRow(top, bottom, uint32_t(first), height),
                 destinationRow(top, bottom, end, height)};
    // A last strip too short for a destination row of its own joins the one before.
    if (s.top == s.bottom && !strips.empty()) {
      strips.back().rows += s.rows;
      strips.back().bottom = s.bottom;
      continue;
    }
    strips.push_back(s);
  }
  return strips;
}

bool drawPicture(const HostDevice& d, const std::string& file, const RECTL& dst, CLIPOBJ* clip, std::string& why) {
  PngImage image;
  std::string reason;
  if (!image.open(d.baseFolder + "/" + file, reason)) {
    why = "cannot read the picture \"" + file + "\": " + reason;
    return false;
  }
  const uint32_t width = image.width();
  const LONG stride = LONG((uint64_t(width) * 3 + 3) & ~uint64_t(3));
  const std::vector<ImageStrip> strips = imageStrips(image.height(), uint32_t(stride), dst.top, dst.bottom);
  uint32_t most = 0;
  for (const ImageStrip& s : strips) most = std::max(most, s.rows);
  StripBitmap rows(width, most);
  if (!rows.surface()) {
    why = "no memory for the picture \"" + file + "\"";
    return false;
  }
  auto stretch = driverHook<StretchBltFn>(*d.driver, INDEX_DrvStretchBlt, d.time);
  for (const ImageStrip& s : strips) {
    if (!image.decodeRows(rows.surface()->pvBits, stride, s.rows, reason)) {
      why = "cannot read the picture \"" + file + "\": " + reason;
      return false;
    }
    // A shorter strip is a bitmap of its own height over the same rows.
    std::unique_ptr<StripBitmap> shorter;
    SURFOBJ* src = rows.surface();
    if (s.rows != most) {
      shorter = std::make_unique<StripBitmap>(width, s.rows, stride, rows.surface()->pvBits);
      src = shorter->surface();
      if (!src) {
        why = "no memory for the picture \"" + file + "\"";
        return false;
      }
    }
    // On a band of a raster page, only the strips over the band are drawn,
    // and none after the band's last row.
    if (d.surface->iType == STYPE_BITMAP) {
      const int32_t above = std::min(s.top, s.bottom), below = std::max(s.top, s.bottom);
      if (above >= d.surface->sizlBitmap.cy && dst.top <= dst.bottom) break;
      if (below <= 0 || above >= d.surface->sizlBitmap.cy) continue;
    }
    RECTL to{dst.left, s.top, dst.right, s.bottom};
    RECTL from{0, 0, LONG(width), LONG(s.rows)};
    if (!stretch || !stretch(d.surface, src, nullptr, clip, nullptr, nullptr, nullptr, &to, &from, nullptr, HALFTONE))
      return false;
  }
  return true;
}
