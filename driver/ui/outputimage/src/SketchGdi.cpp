/*
 * Creates GDI objects and throws DrawFailure when Windows returns a null handle, so callers can
 * use the result unchecked. They own what they get.
 */
#include "SketchGdi.h"

namespace outputimage {

HPEN makePen(int style, int width, COLORREF color) {
  HPEN pen = CreatePen(style, width, color);
  if (!pen) throw DrawFailure("CreatePen failed.");
  return pen;
}

HBRUSH makeBrush(COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) throw DrawFailure("CreateSolidBrush failed.");
  return brush;
}

HRGN makeRectRegion(int left, int top, int right, int bottom) {
  HRGN region = CreateRectRgn(left, top, right, bottom);
  if (!region) throw DrawFailure("CreateRectRgn failed.");
  return region;
}

OffscreenDC::OffscreenDC(HDC compatibleWith, int width, int height) {
  dc_ = CreateCompatibleDC(compatibleWith);
  if (!dc_) throw DrawFailure("CreateCompatibleDC failed.");
  // Uses the given DC because a new memory DC holds a monochrome bitmap.
  bitmap_ = CreateCompatibleBitmap(compatibleWith, width, height);
  if (!bitmap_) {
    // The destructor does not run when a constructor throws, so each branch frees what exists so
    // far.
    DeleteDC(dc_);
    throw DrawFailure("CreateCompatibleBitmap failed.");
  }
  previous_ = SelectObject(dc_, bitmap_);
  if (!previous_) {
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    throw DrawFailure("SelectObject failed.");
  }
}

OffscreenDC::~OffscreenDC() {
  // A bitmap cannot be deleted while selected, so the old one goes back first.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

}  // namespace outputimage
