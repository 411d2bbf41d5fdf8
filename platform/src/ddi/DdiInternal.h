// Internal objects of the graphics engine stand-in.
#pragma once
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tesnav/Ddi.h"

namespace tesnav::ddi::detail {

struct Device {
  std::vector<DRVFN> hooks;
  DHPDEV pdev = nullptr;
};

struct Palette {
  ULONG mode = 0;
  std::vector<ULONG> entries;  // 0x00RRGGBB for indexed palettes
  FLONG red = 0, green = 0, blue = 0;
};

struct Surface {
  SURFOBJ so{};
  std::vector<BYTE> own;  // engine-allocated bits
  Device* device = nullptr;
  FLONG hooks = 0;
  bool banding = false;
  int locks = 0;
};

std::mutex& engineLock();
Surface* findSurface(HSURF handle);
Surface* findSurface(const SURFOBJ* so);
Device* findDevice(HDEV handle);
Palette* findPalette(HPALETTE handle);
ULONG nextUniq();
ULONG bitsOf(ULONG format);

// A figure of a path, its curves flattened, in device pixels.
struct Figure {
  std::vector<std::pair<double, double>> points;
  bool closed = false;
};
std::vector<Figure> flattenPath(PATHOBJ* path);
// The pixels inside the figures (each closed back to its start; winding or
// alternate rule, pixel centres inside), within the limit, as rows of
// one-row rectangles.
std::vector<RECTL> scanFigures(const std::vector<std::vector<std::pair<double, double>>>& figures, const RECTL& limit,
                               bool winding);

// Clip test used by the pixel operations; a null clip lets everything through.
bool inClip(const CLIPOBJ* clip, LONG x, LONG y);
// The runs [left, right) of row y between x0 and x1 that the clip lets
// through, in order and apart from each other, the same pixels inClip lets
// through: a row is drawn run by run rather than tested pixel by pixel.
using ClipRuns = std::vector<std::pair<LONG, LONG>>;
void clipRuns(const CLIPOBJ* clip, LONG y, LONG x0, LONG x1, ClipRuns& runs);
// Pattern value of an engine-known brush at a device point (for EngBitBlt).
bool brushValue(BRUSHOBJ* brush, SURFOBJ* target, LONG x, LONG y, const POINTL* origin, ULONG& value);

}  // namespace tesnav::ddi::detail
