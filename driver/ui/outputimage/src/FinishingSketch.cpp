/*
 * Marks punch holes and staples on top of the sketch. readSettings keeps four setting words; draw
 * then takes the sheet and turning-page rectangles that the painter worked out in prepare and
 * paints the holes first, the staples after them. Both routines pick their coordinates by
 * comparing pooled words by address, so a word that matches no case draws nothing and still counts
 * as success. onTurningPage decides for both of them whether right-hand marks are measured from
 * the turning page or from the right edge of the sheet.
 */
#include "FinishingSketch.h"

#include "SketchGdi.h"

namespace outputimage {

namespace {

const COLORREF kHoleColor = RGB(0, 110, 158);
const COLORREF kStapleColor = RGB(240, 22, 22);

// Distance of the outer holes from the sheet edge when there are two: a side of 132 pixels gives
// 43, so the holes sit at 43 and 89, equally far from both ends.
int a33(int length) { return length * 330 / 1000; }
// The same distance for three or four holes, which start nearer the edge: 132 gives 34.
int a26(int length) { return length * 260 / 1000; }
// Start of the first staple. Taking off 4 roughly centres a 9-pixel staple on the 33 percent mark:
// 132 gives 39, so it covers 39 to 47.
int s33(int length) { return length * 330 / 1000 - 4; }

}  // namespace

// The vocabulary is copied into the base, not moved, because the member defaults below still read
// it.
FinishingSketch::FinishingSketch(std::shared_ptr<SettingVocabulary> vocabulary,
                                 std::weak_ptr<OutputImagePainter> painter, std::shared_ptr<SketchObject> next)
    : SketchObject(vocabulary, std::move(painter), std::move(next)),
      punch_(vocabulary->off),
      staple_(vocabulary->off),
      duplex_(vocabulary->off),
      orientation_(vocabulary->portrait) {}

bool FinishingSketch::readSettings(const SettingMap& settings) {
  try {
    const SettingVocabulary& v = words();
    getSetting(v.punch, settings, punch_);
    getSetting(v.staple, settings, staple_);
    getSetting(v.duplex, settings, duplex_);
    getSetting(v.orientation, settings, orientation_);
    return true;
  } catch (...) {
    return false;
  }
}

bool FinishingSketch::onTurningPage() const {
  const SettingVocabulary& v = words();
  // Both cases are ones in which the painter uses a left binding, so the turning-page rectangle
  // has been computed for the current picture. Sheets that open to the top keep right-hand marks
  // on the sheet itself.
  return (booklet() != v.off && orientation_ == v.portrait) || duplex_ == v.opentoleft;
}

bool FinishingSketch::draw(HDC dc) {
  auto painter = this->painter();
  if (!painter) return false;
  const RECT B = painter->sheetRect(), E = painter->turnRect();
  // The result of the holes is not part of the answer; the staples are drawn either way.
  drawPunchHoles(dc, B, E);
  return drawStaples(dc, B, E);
}

bool FinishingSketch::drawPunchHoles(HDC dc, const RECT& B, const RECT& E) {
  const SettingVocabulary& v = words();
  const int W = B.right - B.left, H = B.bottom - B.top, Eh = E.bottom - E.top;
  const bool T = onTurningPage();
  // Each case sets the centre of the first hole and the step to the next; vertical tells which
  // coordinate the step moves.
  int holes = 0, x = 0, y = 0, step = 0;
  bool vertical = true;
  if (punch_ == v.twoAtTop) {
    holes = 2, vertical = false, x = B.left + a33(W), y = B.top + 8, step = W - 2 * a33(W);
  } else if (punch_ == v.twoAtLeft) {
    holes = 2, x = B.left + 8, y = B.top + a33(H), step = H - 2 * a33(H);
  } else if (punch_ == v.twoAtRight) {
    holes = 2;
    // On the turning page the holes keep a fixed spacing of 24 around its middle: with a height of
    // 145 they lie 60 and 84 below its top.
    if (T)
      x = E.left + 12, y = E.top + (Eh - 24) / 2, step = 24;
    else
      x = B.right - 8, y = B.top + a33(H), step = H - 2 * a33(H);
  } else if (punch_ == v.threeAtTop) {
    // Three holes have two gaps and four have three, hence the divisors: 132 pixels give steps of
    // 32 and 21.
    holes = 3, vertical = false, x = B.left + a26(W), y = B.top + 8, step = (W - 2 * a26(W)) / 2;
  } else if (punch_ == v.threeAtLeft) {
    holes = 3, x = B.left + 8, y = B.top + a26(H), step = (H - 2 * a26(H)) / 2;
  } else if (punch_ == v.threeAtRight) {
    holes = 3;
    if (T)
      x = E.left + 12, y = E.top + Eh / 2 - 24, step = 24;
    else
      x = B.right - 8, y = B.top + a26(H), step = (H - 2 * a26(H)) / 2;
  } else if (punch_ == v.fourAtTop) {
    holes = 4, vertical = false, x = B.left + a26(W), y = B.top + 8, step = (W - 2 * a26(W)) / 3;
  } else if (punch_ == v.fourAtLeft) {
    holes = 4, x = B.left + 8, y = B.top + a26(H), step = (H - 2 * a26(H)) / 3;
  } else if (punch_ == v.fourAtRight) {
    holes = 4;
    if (T)
      x = E.left + 12, y = E.top + (Eh - 24) / 2 - 24, step = 24;
    else
      x = B.right - 8, y = B.top + a26(H), step = (H - 2 * a26(H)) / 3;
  }
  if (holes == 0) return true;
  try {
    // The owners come before the selections, so on leaving the block the pen and brush are out of
    // the DC before they are deleted.
    Owned pen(makePen(PS_SOLID, 2, kHoleColor));
    Owned brush(makeBrush(RGB(255, 255, 255)));
    Selection p(dc, pen.get()), b(dc, brush.get());
    for (int i = 0; i < holes; ++i) {
      Ellipse(dc, x - 3, y - 3, x + 3, y + 3);
      (vertical ? y : x) += step;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool FinishingSketch::drawStaples(HDC dc, const RECT& B, const RECT& E) {
  const SettingVocabulary& v = words();
  const int W = B.right - B.left, H = B.bottom - B.top, Eh = E.bottom - E.top;
  const bool T = onTurningPage();
  // Draws two filled bars, 2 pixels wide and 9 long; step is the distance between their starts,
  // not the gap between them.
  auto pair = [&](bool vertical, int x, int y, int step) {
    Owned pen(makePen(PS_SOLID, 1, kStapleColor));
    Owned brush(makeBrush(kStapleColor));
    Selection p(dc, pen.get()), b(dc, brush.get());
    for (int i = 0; i < 2; ++i) {
      if (vertical)
        Rectangle(dc, x - 1, y + i * step, x + 1, y + i * step + 9);
      else
        Rectangle(dc, x + i * step, y, x + i * step + 9, y + 2);
    }
  };
  // A corner staple is a star in the DC's current font. The transparent mode keeps the text
  // background from covering the page, and the old mode and colour are put back.
  auto corner = [&](int x, int y) {
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, kStapleColor);
    TextOutW(dc, x, y, u"*", 1);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
  };
  // The stroke cuts across the corner: rising to the right at a left corner, falling to the right
  // at a right one. For the right one, x is the right edge.
  auto slant = [&](bool left, int x, int y) {
    Owned pen(makePen(PS_SOLID, 2, kStapleColor));
    Selection p(dc, pen.get());
    if (left)
      drawLine(dc, x + 3, y + 7, x + 9, y + 1);
    else
      drawLine(dc, x - 9, y + 1, x - 3, y + 7);
  };
  try {
    if (staple_ == v.twoAtLeft) {
      pair(true, B.left + 4, B.top + s33(H), H - 2 * s33(H));
    } else if (staple_ == v.twoAtRight) {
      // The pair is 25 pixels long in all (a step of 16 plus a staple of 9), which is why 25 is
      // taken off before halving.
      if (T)
        pair(true, E.left + 4, E.top + (Eh - 25) / 2, 16);
      else
        pair(true, B.right - 4, B.top + s33(H), H - 2 * s33(H));
    } else if (staple_ == v.twoAtTop) {
      pair(false, B.left + s33(W), B.top + 4, W - 2 * s33(W));
    } else if (staple_ == v.twoAtCenter) {
      // The staples follow the middle line where the sheet folds: upright on a landscape sheet,
      // across on a portrait one.
      auto painter = this->painter();
      if (painter && painter->sheetLandscape() == 1)
        pair(true, B.left + W / 2, B.top + s33(H - 4), (H - 4) - 2 * s33(H - 4));
      else
        pair(false, B.left + s33(W - 4), B.top + H / 2, (W - 4) - 2 * s33(W - 4));
    } else if (staple_ == v.topleft) {
      corner(B.left + 2, B.top);
    } else if (staple_ == v.topright) {
      if (T)
        corner(E.left + 2, E.top);
      else
        corner(B.right - 12, B.top);
    } else if (staple_ == v.topleftslant) {
      slant(true, B.left, B.top + 3);
    } else if (staple_ == v.toprightslant) {
      // A right-hand staple moved to the turning page sits at that page's left corner, so it takes
      // the left stroke.
      if (T)
        slant(true, E.left, E.top + 3);
      else
        slant(false, B.right, B.top + 3);
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace outputimage
