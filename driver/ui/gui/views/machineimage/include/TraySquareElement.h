// The highlight frame of one tray: four one-pixel outlines, each inset by one
// pixel from the one before, in the edge, frame, frame and edge colours.
#pragma once
#include <memory>

#include "windows.h"

class TraySquareElement {
 public:
  static std::shared_ptr<TraySquareElement> create(POINT leftTop, POINT rightBottom);
  virtual ~TraySquareElement();
  virtual void draw(HDC dc, POINT origin) const;

  POINT leftTop() const { return leftTop_; }
  POINT rightBottom() const { return rightBottom_; }

 private:
  TraySquareElement(POINT leftTop, POINT rightBottom);
  POINT leftTop_;
  POINT rightBottom_;
  COLORREF frameColour_;
  COLORREF edgeColour_;
};
