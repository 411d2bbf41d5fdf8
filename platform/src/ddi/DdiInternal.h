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
  // Palettes are few and live long: none is kept for reuse.
  bool recycle() { return false; }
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

// Clip test of one pixel; a null clip lets everything through.
bool inClip(const CLIPOBJ* clip, LONG x, LONG y);

// A run of a row's pixels, from first up to (not including) second.
using Span = std::pair<LONG, LONG>;
struct ClipImpl;
// The runs of each row a clip lets through, for the pixel operations: the
// clip is looked up once, and a clip of many rectangles has them sorted into
// rows once for its life. A null clip lets everything through.
class ClipRows {
 public:
  explicit ClipRows(const CLIPOBJ* clip);
  // The runs of row y within [left, right), left to right, none touching.
  const std::vector<Span>& row(LONG y, LONG left, LONG right);
  // The columns of [left, right) that some row can let through.
  void narrow(LONG& left, LONG& right) const;

 private:
  const CLIPOBJ* clip_;
  const ClipImpl* impl_ = nullptr;
  std::vector<Span> runs_;
};

// The pixels [x0, x1) of row y take the value, as one by one (clipped to the
// surface).
void fillRun(SURFOBJ* so, LONG y, LONG x0, LONG x1, ULONG value);
// Pattern value of an engine-known brush at a device point (for EngBitBlt).
bool brushValue(BRUSHOBJ* brush, SURFOBJ* target, LONG x, LONG y, const POINTL* origin, ULONG& value);
// A brush's values for the pixels of one drawing: its pattern looked up and
// translated once (a large pattern is asked pixel by pixel), the values
// brushValue gives.
class BrushValues {
 public:
  BrushValues(BRUSHOBJ* brush, SURFOBJ* target, const POINTL* origin);
  bool at(LONG x, LONG y, ULONG& value) const;

 private:
  BRUSHOBJ* brush_;
  SURFOBJ* target_;
  const POINTL* origin_;
  bool known_ = false;  // the pattern is in the table
  LONG width_ = 0, height_ = 0;
  std::vector<ULONG> table_;
};

}  // namespace tesnav::ddi::detail
