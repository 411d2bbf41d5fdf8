#include "RasterBands.h"

#include "DriverHook.h"
#include "ImageStrips.h"

namespace {

typedef BOOL (*BandFn)(SURFOBJ*, POINTL*);

PFN fn(const void* f) { return reinterpret_cast<PFN>(const_cast<void*>(f)); }

// The engine's own drawing, in the places of the driver's hooks the page's
// items go through.
const DRVENABLEDATA& engineDrawing() {
  static DRVFN table[] = {
      {INDEX_DrvFillPath, fn(reinterpret_cast<const void*>(&EngFillPath))},
      {INDEX_DrvStrokePath, fn(reinterpret_cast<const void*>(&EngStrokePath))},
      {INDEX_DrvStrokeAndFillPath, fn(reinterpret_cast<const void*>(&EngStrokeAndFillPath))},
      {INDEX_DrvTextOut, fn(reinterpret_cast<const void*>(&EngTextOut))},
      {INDEX_DrvStretchBlt, fn(reinterpret_cast<const void*>(&EngStretchBlt))},
  };
  static const DRVENABLEDATA engine{DDI_DRIVER_VERSION_NT5, sizeof table / sizeof table[0], table};
  return engine;
}

}  // namespace

bool printBands(const HostDevice& device, const PageItems& page, size_t pageIndex, const std::string& where,
                LONG pageHeight, int& failures, std::string& fault) {
  SURFOBJ* band = device.surface;
  POINTL origin{0, 0};
  if (!driverHook<BandFn>(*device.driver, INDEX_DrvStartBanding, device.time)(band, &origin)) {
    fault = "DrvStartBanding failed" + where;
    return false;
  }
  HostDevice engine = device;
  engine.driver = &engineDrawing();
  engine.time = nullptr;  // the engine's drawing is no time of the driver's
  std::vector<bool> notDrawn;
  engine.notDrawn = &notDrawn;
  BandPictures pictures;
  engine.bandPictures = &pictures;
  for (int guard = 0; origin.y >= 0 && guard < 100000; ++guard) {
    if (origin.y < pageHeight) {
      engine.offset = POINTL{device.offset.x + origin.x, device.offset.y + origin.y};
      // Patterns run on from band to band: they start at the page's corner.
      POINTL corner{-origin.x, -origin.y};
      engine.brushOrigin = &corner;
      pictures.startBand(origin.y);
      failures += drawPage(engine, page, pageIndex);
    }
    if (!driverHook<BandFn>(*device.driver, INDEX_DrvNextBand, device.time)(band, &origin)) {
      fault = "DrvNextBand failed" + where;
      return false;
    }
  }
  return true;
}
