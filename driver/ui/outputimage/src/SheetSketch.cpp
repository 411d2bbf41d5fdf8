/*
 * Paints the sheet as the ground for other sketches: a two-tone shadow, white paper, then lighter
 * lines at the top and left and darker ones at the right and bottom. With a booklet, shadow and
 * clip follow the front rectangle while the paper keeps its full size, so the clip cuts it.
 */
#include "SheetSketch.h"

#include "SketchGdi.h"

namespace outputimage {

// Returning true lets applySettings pass the settings on to the next element.
bool SheetSketch::readSettings(const SettingMap&) { return true; }

void SheetSketch::drawShadow(HDC dc, int dx, int dy, const RECT& r) {
  {
    Owned brush(makeBrush(RGB(203, 209, 233)));
    Owned pen(makePen(PS_SOLID, 1, RGB(203, 209, 233)));
    Selection b(dc, brush.get()), p(dc, pen.get());
    // With dx = dy = 4 this spans r.left + 4 to r.right + 3, and the darker one below r.left + 5
    // to r.right + 2.
    Rectangle(dc, r.left + dx, r.top + dy, r.right + dx / 2 + 1, r.bottom + dy / 2 + 1);
  }
  Owned brush(makeBrush(RGB(168, 176, 210)));
  Owned pen(makePen(PS_SOLID, 1, RGB(168, 176, 210)));
  Selection b(dc, brush.get()), p(dc, pen.get());
  Rectangle(dc, r.left + dx + dx / 4, r.top + dy + dy / 4, r.right + dx / 2 - dx / 4 + 1,
            r.bottom + dy / 2 - dy / 4 + 1);
}

bool SheetSketch::draw(HDC dc) {
  auto painter = this->painter();
  if (!painter || !dc) return false;
  try {
    const RECT& B = painter->sheetRect();
    const RECT& C = painter->frontRect();
    const RECT K = booklet() == words().off ? C : B;
    drawShadow(dc, 4, 4, K);
    // Regions leave out their right and bottom edges, hence the + 1.
    Owned clip(makeRectRegion(K.left, K.top, K.right + 1, K.bottom + 1));
    ClipGuard clipped(dc, static_cast<HRGN>(clip.get()));
    {
      // The white sheet, cut to K: with a binding only the front part shows.
      Owned brush(makeBrush(RGB(255, 255, 255)));
      Owned pen(makePen(PS_SOLID, 1, RGB(255, 255, 255)));
      Selection b(dc, brush.get()), p(dc, pen.get());
      Rectangle(dc, B.left, B.top, B.right + 1, B.bottom + 1);
    }
    {
      Owned pen(makePen(PS_SOLID, 1, RGB(145, 145, 145)));
      Selection p(dc, pen.get());
      drawLine(dc, B.left, B.top, B.right, B.top);
      drawLine(dc, B.left, B.top, B.left, B.bottom);
    }
    Owned pen(makePen(PS_SOLID, 1, RGB(110, 110, 110)));
    Selection p(dc, pen.get());
    // LineTo omits the end point, so the + 1 fills the corner.
    drawLine(dc, B.right, B.top, B.right, B.bottom + 1);
    drawLine(dc, B.left, B.bottom, B.right + 1, B.bottom);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace outputimage
