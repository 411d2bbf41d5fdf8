// The output sheet with its edges and drop shadow: the first sketch element.
#pragma once
#include "SketchObject.h"

namespace outputimage {

class SheetSketch : public SketchObject {
 public:
  using SketchObject::SketchObject;
  bool draw(HDC dc) override;
  bool readSettings(const SettingMap& settings) override;
  // Two rectangles along the right and bottom of R, dark inside, light outside.
  void drawShadow(HDC dc, int dx, int dy, const RECT& r);
};

}  // namespace outputimage
