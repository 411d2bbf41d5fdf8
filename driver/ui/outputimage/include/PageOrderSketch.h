// The page numbers and the page-order arrow of a pages-per-sheet layout, and
// the reading direction of a booklet sheet.
#pragma once
#include "SketchObject.h"

namespace outputimage {

class PageOrderSketch : public SketchObject {
 public:
  PageOrderSketch(std::shared_ptr<SettingVocabulary> vocabulary, std::weak_ptr<OutputImagePainter> painter,
                  std::shared_ptr<SketchObject> next);
  bool draw(HDC dc) override;
  bool readSettings(const SettingMap& settings) override;

  // Directions of arrow heads.
  enum Direction { Left = 1, Right = 2, Up = 3, Down = 4 };

 private:
  COLORREF markColor() const;
  void drawArrowLine(HDC dc, POINT p, POINT q);
  void drawHaloLine(HDC dc, POINT p, POINT q);
  void drawArrowHead(HDC dc, POINT p, int direction);
  void drawHaloHead(HDC dc, POINT p, int direction);
  bool drawNumber(HDC dc, const std::u16string& text, int x, int y, bool alignLast);
  void drawTwoUp(HDC dc, int cx, int cy, int W, int H);
  void drawOrderPath(HDC dc, int cx, int cy, int dx, int dy, const std::u16string& last);
  void drawBookletArrow(HDC dc, int cx, int cy, int W, int H);

  Word colorbw_, layout_, orientation_, pageorder_;
};

}  // namespace outputimage
