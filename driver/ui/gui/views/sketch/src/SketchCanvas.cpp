/*
 * Keeps an off-screen GDI bitmap selected into its own memory DC, to be wiped, painted on and read
 * back as raw pixel rows. create must succeed before the other methods have a surface to work on;
 * without a DC, clear does nothing and readPixels answers an empty vector.
 */
#include "SketchCanvas.h"

#include <cstring>

#include "BmpImage.h"
#include "MachineImageGdi.h"

using machineimage::ScopedMemoryDc;
using machineimage::ScopedObject;
using machineimage::ScopedSelection;

namespace {

constexpr COLORREF kCanvasColour = RGB(254, 254, 254);

}  // namespace

SketchCanvas::SketchCanvas(int width, int height, WORD bitsPerPixel)
    : width_(width), height_(height), bitsPerPixel_(bitsPerPixel) {}

SketchCanvas::~SketchCanvas() {
  // GDI does not delete a bitmap that is still selected into a DC, so the displaced one goes back
  // first.
  if (dc_ && displaced_) SelectObject(dc_, displaced_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
}

bool SketchCanvas::create(HDC windowDc) {
  if (dc_ || !windowDc || width_ <= 0 || height_ <= 0) return false;
  dc_ = CreateCompatibleDC(windowDc);
  if (!dc_) return false;
  bitmap_ = CreateCompatibleBitmap(windowDc, width_, height_);
  if (!bitmap_) return false;
  displaced_ = SelectObject(dc_, bitmap_);
  return true;
}

void SketchCanvas::clear() {
  if (!dc_) return;
  ScopedObject pen(CreatePen(PS_SOLID, 1, kCanvasColour));
  ScopedObject brush(CreateSolidBrush(kCanvasColour));
  ScopedSelection penSelected(dc_, pen.get());
  ScopedSelection brushSelected(dc_, brush.get());
  Rectangle(dc_, 0, 0, width_, height_);
}

std::vector<BYTE> SketchCanvas::readPixels() const {
  if (!dc_) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  // A positive height makes the DIB bottom-up, the usual row order of a BMP file.
  info.bmiHeader.biHeight = height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bitsPerPixel_;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  ScopedObject section(CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ScopedMemoryDc copy(dc_);
  if (!section || !copy || !bits) return {};
  ScopedSelection selected(copy.get(), section.get());
  if (!BitBlt(copy.get(), 0, 0, width_, height_, dc_, 0, 0, SRCCOPY)) return {};
  const BYTE* first = static_cast<const BYTE*>(bits);
  // Copied out before the section is destroyed; a 24-bit row of 33 pixels takes 100 bytes, not 99.
  return std::vector<BYTE>(first, first + paddedRowLength(width_, bitsPerPixel_) * size_t(height_));
}
