/*
 * Turns picture files into pattern brushes and keeps them in a list ordered by last use. A request
 * that finds its file moves that entry to the front; one that does not decodes the picture into an
 * engine bitmap, drops entries from the back to make room, and builds a brush from the bitmap.
 * Each entry owns its surface and brush, and both are released together.
 */
#include "PatternBrushes.h"

#include "PageDescription.h"
#include "PngImage.h"
#include "tesnav/Ddi.h"

using tesnav::ddi::createPatternBrush;
using tesnav::ddi::deleteBrush;

namespace {

// A PNG file as a top-down 24-bit engine bitmap; null with the reason when
// it cannot be read.
HSURF readPicture(const HostDevice& d, const std::string& file, uint64_t& bytes, std::string& why) {
  PngImage image;
  std::string reason;
  if (!image.open(d.baseFolder + "/" + file, reason)) {
    why = "cannot read the picture \"" + file + "\": " + reason;
    return nullptr;
  }
  HSURF s = reinterpret_cast<HSURF>(EngCreateBitmap(
      SIZEL{static_cast<LONG>(image.width()), static_cast<LONG>(image.height())}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  if (!s) {
    why = "no memory for the picture \"" + file + "\"";
    return nullptr;
  }
  SURFOBJ* so = EngLockSurface(s);
  // The stride is the bitmap's own; top-down rows keep it positive, and decode refuses one below
  // three times the width.
  const bool decoded = image.decode(so->pvBits, so->lDelta, reason);
  bytes = so->cjBits;
  EngUnlockSurface(so);
  if (!decoded) {
    EngDeleteSurface(s);
    why = "cannot read the picture \"" + file + "\": " + reason;
    return nullptr;
  }
  return s;
}

}  // namespace

PatternBrushes::~PatternBrushes() {
  for (Kept& k : kept_) release(k);
}

void PatternBrushes::release(Kept& kept) {
  deleteBrush(kept.brush);
  EngDeleteSurface(kept.surface);
}

void PatternBrushes::makeRoom(uint64_t adding) {
  uint64_t held = adding;
  for (const Kept& k : kept_) held += k.bytes;
  // With 64 MiB allowed, 30 + 30 held and 20 coming, one entry goes and 50 remain. A picture over
  // the budget empties the list and is still kept.
  while (!kept_.empty() && held > keptBytes_) {
    held -= kept_.back().bytes;
    release(kept_.back());
    kept_.pop_back();
  }
}

BRUSHOBJ* PatternBrushes::get(const HostDevice& d, const std::string& file, std::string& why) {
  for (auto k = kept_.begin(); k != kept_.end(); ++k) {
    if (k->file != file) continue;
    kept_.splice(kept_.begin(), kept_, k);
    return kept_.front().brush;
  }
  uint64_t bytes = 0;
  HSURF surface = readPicture(d, file, bytes, why);
  if (!surface) return nullptr;
  // May delete the brush an earlier call returned.
  makeRoom(bytes);
  BRUSHOBJ* brush = createPatternBrush(surface, nullptr, d.surface);
  if (!brush) {
    EngDeleteSurface(surface);
    why = "no memory for the pattern \"" + file + "\"";
    return nullptr;
  }
  kept_.push_front(Kept{file, surface, brush, bytes});
  return brush;
}
