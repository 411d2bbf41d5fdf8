// The engine objects and hooks one page's items share.
#include "PageObjects.h"

#include "PageDescription.h"
#include "tesnav/Ddi.h"

using namespace tesnav::ddi;

// The four hooks are looked up once here and, being const members, stay fixed for the object's
// life.
PageObjects::PageObjects(const HostDevice& d)
    : strokePath(driverHook<StrokePathFn>(*d.driver, INDEX_DrvStrokePath, d.time)),
      fillPath(driverHook<FillPathFn>(*d.driver, INDEX_DrvFillPath, d.time)),
      strokeAndFillPath(driverHook<StrokeAndFillPathFn>(*d.driver, INDEX_DrvStrokeAndFillPath, d.time)),
      textOut(driverHook<TextOutFn>(*d.driver, INDEX_DrvTextOut, d.time)) {
  // Taken from the surface's size now; a surface of another size needs its own PageObjects.
  const RECTL whole{0, 0, d.surface->sizlBitmap.cx, d.surface->sizlBitmap.cy};
  whole_ = createClip(nullptr, 0, whole);
}

// Pointers handed out by wholeSurface() end here.
PageObjects::~PageObjects() { deleteClip(whole_); }
