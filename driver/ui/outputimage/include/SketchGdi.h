// GDI helpers of the sketch objects: creation that raises the failure text
// of the call, and guards that put back what a routine selected and delete
// what it created (an object only after it is out of the DC).
#pragma once
#include <stdexcept>

#include "windows.h"

namespace outputimage {

// A GDI call failed; the text names it ("CreatePen failed.").
class DrawFailure : public std::runtime_error {
 public:
  explicit DrawFailure(const char* text) : std::runtime_error(text) {}
};

HPEN makePen(int style, int width, COLORREF color);
HBRUSH makeBrush(COLORREF color);
HRGN makeRectRegion(int left, int top, int right, int bottom);

// Deletes a GDI object when it goes out of scope (declare before the Selection that selects it).
class Owned {
 public:
  explicit Owned(HGDIOBJ object = nullptr) : object_(object) {}
  ~Owned() {
    if (object_) DeleteObject(object_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  HGDIOBJ get() const { return object_; }
  void reset(HGDIOBJ object) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }

 private:
  HGDIOBJ object_;
};

// Selects an object and puts the displaced one back when it goes out of scope.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {
    if (!previous_) throw DrawFailure("SelectObject failed.");
  }
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Makes a region the clip region; removes the clip again when it goes out of scope.
class ClipGuard {
 public:
  ClipGuard(HDC dc, HRGN region) : dc_(dc) { SelectClipRgn(dc, region); }
  ~ClipGuard() { SelectClipRgn(dc_, nullptr); }
  ClipGuard(const ClipGuard&) = delete;
  ClipGuard& operator=(const ClipGuard&) = delete;

 private:
  HDC dc_;
};

// A memory DC compatible with a DC holding a bitmap of the given size; puts
// back the DC's own bitmap and deletes both when it goes out of scope.
class OffscreenDC {
 public:
  OffscreenDC(HDC compatibleWith, int width, int height);
  ~OffscreenDC();
  OffscreenDC(const OffscreenDC&) = delete;
  OffscreenDC& operator=(const OffscreenDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

inline void drawLine(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

}  // namespace outputimage
