// The off-screen canvas of one sketch rendering: a memory DC compatible with
// a window's DC and a compatible bitmap selected into it, both released with
// the canvas (the bitmap after it is put out of the DC).
#pragma once

#include <vector>

#include "windows.h"

class SketchCanvas {
 public:
  SketchCanvas(int width, int height, WORD bitsPerPixel = 24);
  virtual ~SketchCanvas();
  SketchCanvas(const SketchCanvas&) = delete;
  SketchCanvas& operator=(const SketchCanvas&) = delete;

  // Makes the DC and the bitmap compatible with windowDc and selects the
  // bitmap; false when either cannot be made.
  bool create(HDC windowDc);
  // Fills the whole canvas with RGB(254, 254, 254), the colour the
  // output-image library expects beneath its picture.
  void clear();
  // The canvas as bottom-up padded pixel rows of bitsPerPixel; empty on failure.
  std::vector<BYTE> readPixels() const;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ displaced_ = nullptr;
  int width_;
  int height_;
  WORD bitsPerPixel_;
};
