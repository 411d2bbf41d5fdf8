// Scoped GDI handles of the machine picture's drawing calls: every object a
// draw makes is put out of its DC and deleted before the draw returns.
#pragma once
#include "windows.h"

namespace machineimage {

// A created pen, brush or bitmap; deleted at the end of the scope.
class ScopedObject {
 public:
  explicit ScopedObject(HGDIOBJ object) : object_(object) {}
  ~ScopedObject() {
    if (object_) DeleteObject(object_);
  }
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;
  HGDIOBJ get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  HGDIOBJ object_;
};

// A memory DC; deleted at the end of the scope.
class ScopedMemoryDc {
 public:
  explicit ScopedMemoryDc(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~ScopedMemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  ScopedMemoryDc(const ScopedMemoryDc&) = delete;
  ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HDC dc_;
};

// Selects an object into a DC and puts the displaced one back at the end of
// the scope (declare after the ScopedObject it selects).
class ScopedSelection {
 public:
  ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelection() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  explicit operator bool() const { return previous_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Moves the current position and puts the previous one back at the end of the scope.
class ScopedPosition {
 public:
  ScopedPosition(HDC dc, int x, int y) : dc_(dc) { MoveToEx(dc, x, y, &previous_); }
  ~ScopedPosition() { MoveToEx(dc_, previous_.x, previous_.y, nullptr); }
  ScopedPosition(const ScopedPosition&) = delete;
  ScopedPosition& operator=(const ScopedPosition&) = delete;

 private:
  HDC dc_;
  POINT previous_{0, 0};
};

}  // namespace machineimage
