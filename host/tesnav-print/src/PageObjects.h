// What the items of one page share, as an application's device context
// keeps them from one drawing call to the next: the driver's drawing hooks,
// found once, and the clip of the whole surface for the items without a
// clip of their own.
#pragma once

#include "DriverHook.h"
#include "winddi.h"

struct HostDevice;

typedef BOOL (*StrokePathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
typedef BOOL (*FillPathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
typedef BOOL (*StrokeAndFillPathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*,
                                    MIX, FLONG);
typedef BOOL (*TextOutFn)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);

class PageObjects {
 public:
  explicit PageObjects(const HostDevice& device);
  ~PageObjects();
  PageObjects(const PageObjects&) = delete;
  PageObjects& operator=(const PageObjects&) = delete;

  const TimedHook<StrokePathFn> strokePath;
  const TimedHook<FillPathFn> fillPath;
  const TimedHook<StrokeAndFillPathFn> strokeAndFillPath;
  const TimedHook<TextOutFn> textOut;

  // The trivial clip of the whole surface.
  CLIPOBJ* wholeSurface() const { return whole_; }

 private:
  CLIPOBJ* whole_;
};
