#include "ImageStrips.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

#include "DriverHook.h"
#include "KeptPictures.h"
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

// The rows of a strip in multiples of which it starts on whole destination
// rows and is made of whole blocks of the driver's image coding.
uint64_t exactUnit(uint32_t height, uint64_t span) {
  const uint64_t exact = height / std::gcd(uint64_t(height), span);
  return std::lcm(exact, uint64_t(kImageStripUnit));
}

uint64_t spanOf(int32_t top, int32_t bottom) { return uint64_t(std::llabs(int64_t(bottom) - top)); }

}  // namespace

std::vector<ImageStrip> imageStrips(uint32_t height, uint32_t rowBytes, int32_t top, int32_t bottom,
                                    uint32_t maxBytes) {
  if (height == 0) return {};
  const uint64_t span = spanOf(top, bottom);
  if (uint64_t(height) * rowBytes <= maxBytes || span == 0) return {ImageStrip{0, height, top, bottom}};
  const uint64_t both = exactUnit(height, span);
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

uint32_t bandStripBytes(uint32_t height, uint32_t rowBytes, int32_t top, int32_t bottom) {
  const uint64_t span = spanOf(top, bottom);
  if (height == 0 || span == 0) return kImageStripBytes;
  return exactUnit(height, span) * rowBytes <= kBandStripBytes ? kBandStripBytes : kImageStripBytes;
}

// One picture of a page being read in strips: its decoder (or the rows the
// description check kept of it), its strips and the bitmap the strip last
// decoded lies in.
struct PictureStrips {
  PngImage image;
  std::shared_ptr<const KeptPicture> kept;
  std::unique_ptr<KeptRows> keptRows;  // the kept strip mapped
  std::string file, path;
  uint32_t width = 0, height = 0, most = 0;
  LONG stride = 0;
  uint32_t stripBytes = kImageStripBytes;  // the most a strip takes
  std::vector<ImageStrip> strips;
  std::unique_ptr<StripBitmap> rows;
  size_t next = 0;              // the first strip a band may still need
  size_t decoded = ~size_t(0);  // the strip in rows

  bool fail(std::string& why, const std::string& reason) {
    why = reason.empty() ? "no memory for the picture \"" + file + "\""
                         : "cannot read the picture \"" + file + "\": " + reason;
    return false;
  }

  // On a raster band (`onBand`) the strips are the smaller ones the band
  // allows.
  bool open(const HostDevice& d, const std::string& name, const RECTL& dst, std::string& why, bool onBand = false) {
    file = name;
    path = d.baseFolder + "/" + file;
    if (d.keptPictures) kept = d.keptPictures->take(path);
    if (kept) {
      width = kept->width(), height = kept->height();
    } else {
      std::string reason;
      if (!image.open(path, reason)) return fail(why, reason);
      width = image.width(), height = image.height();
    }
    stride = LONG(bitmapRowBytes(width));
    if (onBand) stripBytes = bandStripBytes(height, uint32_t(stride), dst.top, dst.bottom);
    strips = imageStrips(height, uint32_t(stride), dst.top, dst.bottom, stripBytes);
    for (const ImageStrip& s : strips) most = std::max(most, s.rows);
    return kept || decodeInto(why);
  }

  // The strip bitmap the decoder writes into.
  bool decodeInto(std::string& why) {
    rows = std::make_unique<StripBitmap>(width, most);
    return rows->surface() || fail(why, "");
  }

  // Strip k decoded into rows, or mapped from the kept ones (the strips
  // come in order).
  bool decode(size_t k, std::string& why) {
    if (decoded == k) return true;
    const ImageStrip& s = strips[k];
    if (kept) {
      keptRows.reset();
      keptRows = kept->rows(s.firstRow, s.rows);
      if (keptRows->rows()) {
        decoded = k;
        return true;
      }
      // Rows that cannot be mapped are decoded from the file after all.
      keptRows.reset();
      kept.reset();
      std::string reason;
      if (!image.open(path, reason)) return fail(why, reason);
      if (!decodeInto(why)) return false;
    }
    std::string reason;
    uint8_t* bits = static_cast<uint8_t*>(rows->surface()->pvBits);
    // Rows before the strip's (read from the kept ones so far) are passed over.
    while (image.rowsDecoded() < s.firstRow)
      if (!image.decodeRows(bits, stride, std::min(most, s.firstRow - image.rowsDecoded()), reason))
        return fail(why, reason);
    if (!image.decodeRows(bits, stride, s.rows, reason)) return fail(why, reason);
    decoded = k;
    return true;
  }

  // Every strip through the driver's hook (on a band of a raster page only
  // those over the band).
  bool drawAll(const HostDevice& d, const RECTL& dst, CLIPOBJ* clip, std::string& why) {
    for (size_t k = 0; k < strips.size(); ++k)
      if (!decode(k, why) || (wanted(d, strips[k]) && !stretch(d, k, dst, clip, why))) return false;
    return true;
  }

  // On a band of a raster page, only the strips over the band are drawn.
  static bool wanted(const HostDevice& d, const ImageStrip& s) {
    return d.surface->iType != STYPE_BITMAP ||
           (std::max(s.top, s.bottom) > 0 && std::min(s.top, s.bottom) < d.surface->sizlBitmap.cy);
  }

  // The decoded strip k through the driver's stretching hook onto its part
  // of dst (the strips' places as dst gives them).
  bool stretch(const HostDevice& d, size_t k, const RECTL& dst, CLIPOBJ* clip, std::string& why) {
    const ImageStrip& s = strips[k];
    // A shorter strip is a bitmap of its own height over the same rows; a
    // kept one a bitmap over its mapped rows.
    std::unique_ptr<StripBitmap> shorter;
    SURFOBJ* src = rows ? rows->surface() : nullptr;
    if (keptRows || s.rows != most) {
      shorter = std::make_unique<StripBitmap>(width, s.rows, stride, keptRows ? keptRows->rows() : src->pvBits);
      src = shorter->surface();
      if (!src) return fail(why, "");
    }
    auto stretchHook = driverHook<StretchBltFn>(*d.driver, INDEX_DrvStretchBlt, d.time);
    RECTL to{dst.left, s.top, dst.right, s.bottom};
    RECTL from{0, 0, LONG(width), LONG(s.rows)};
    return stretchHook &&
           stretchHook(d.surface, src, nullptr, clip, nullptr, nullptr, nullptr, &to, &from, nullptr, HALFTONE);
  }
};

bool drawPicture(const HostDevice& d, const std::string& file, const RECTL& dst, CLIPOBJ* clip, std::string& why) {
  // The pictures of a raster page that run downwards are read on from band
  // to band: each row is decoded once a page.
  if (d.bandPictures && dst.top <= dst.bottom) return d.bandPictures->draw(d, file, dst, clip, why);
  PictureStrips picture;
  return picture.open(d, file, dst, why) && picture.drawAll(d, dst, clip, why);
}

BandPictures::BandPictures() = default;
BandPictures::~BandPictures() = default;

void BandPictures::startBand(LONG bandTop) {
  bandTop_ = bandTop;
  drawnInBand_.clear();
}

bool BandPictures::draw(const HostDevice& d, const std::string& file, const RECTL& dst, CLIPOBJ* clip,
                        std::string& why) {
  // A picture is known by its file and its place on the page, and by how
  // many of the same the band drew before it.
  std::string key = file + "@" + std::to_string(dst.left) + "," + std::to_string(dst.top + bandTop_) + "," +
                    std::to_string(dst.right) + "," + std::to_string(dst.bottom + bandTop_);
  key += "#" + std::to_string(drawnInBand_[key]++);
  std::unique_ptr<PictureStrips>& picture = pictures_[key];
  if (!picture) {
    picture = std::make_unique<PictureStrips>();
    if (!picture->open(d, file, dst, why, true)) {
      picture.reset();
      return false;
    }
  }
  // The strips' places as this band sees them.
  picture->strips = imageStrips(picture->height, uint32_t(picture->stride), dst.top, dst.bottom, picture->stripBytes);
  const LONG height = d.surface->sizlBitmap.cy;
  for (size_t k = picture->next; k < picture->strips.size(); ++k) {
    const ImageStrip& s = picture->strips[k];
    if (s.top >= height) break;  // below the band: for a later band
    if (!picture->decode(k, why)) return false;
    if (s.bottom <= 0) {  // above the band: passed for good
      picture->next = k + 1;
      continue;
    }
    // The last strip over the band may reach into the next one.
    picture->next = k;
    if (!picture->stretch(d, k, dst, clip, why)) return false;
  }
  return true;
}
