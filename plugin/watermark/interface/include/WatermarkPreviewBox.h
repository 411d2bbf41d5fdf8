// What the watermark preview needs of the picture box that shows it: the
// device context of the paint in progress, the hand-over of the painted
// bitmap, and a repaint request.
#pragma once

#include "windows.h"

class WatermarkPreviewBox {
 public:
  virtual ~WatermarkPreviewBox() = default;
  // Null outside a paint.
  virtual HDC getPaintDC() = 0;
  // Copies width x height of the source into the paint context; with the
  // flag set, the colour of the source's top-left pixel is left out.
  virtual void drawFromDC(HDC source, int width, int height, bool transparent) = 0;
  virtual void invalidate(bool erase) = 0;
};
