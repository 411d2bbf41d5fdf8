/*
 * Draws the part of a sheet that shows when it is turned over, at the side or at the bottom, for
 * two-sided printing and booklets. draw selects a white brush and a grey pen and chooses the turn;
 * the two turn methods rely on both being in the DC. Each builds a curved figure between the
 * painter's front and turn rectangles, makes it a region to fill and shade, then strokes a
 * separate outline. Thin lines standing for text follow if showsTurnedContent allows them.
 */
#include "PageTurnSketch.h"

#include <cstdint>
#include <vector>

#include "PageImageSketch.h"
#include "SketchGdi.h"

namespace outputimage {

namespace {

// A figure for a path: a start, then lines and Bézier steps, closed at the end.
class Figure {
 public:
  explicit Figure(POINT start) { add(start, PT_MOVETO); }
  Figure& line(POINT p) { return add(p, PT_LINETO); }
  // PolyDraw takes Bézier points in groups of three, so a step is added only as a whole.
  Figure& bezier(POINT c1, POINT c2, POINT p) { return add(c1, PT_BEZIERTO).add(c2, PT_BEZIERTO).add(p, PT_BEZIERTO); }
  // Adds the figure, closed, as the DC's path.
  void makePath(HDC dc) {
    // The flag on the last point adds a straight line back to the start. There is a last point
    // even without further steps, because the constructor adds one.
    types_.back() |= PT_CLOSEFIGURE;
    BeginPath(dc);
    PolyDraw(dc, points_.data(), types_.data(), static_cast<int>(points_.size()));
    EndPath(dc);
  }

 private:
  // Both vectors grow together, as PolyDraw reads one type for each point.
  Figure& add(POINT p, BYTE type) {
    points_.push_back(p);
    types_.push_back(type);
    return *this;
  }
  std::vector<POINT> points_;
  std::vector<BYTE> types_;
};

// PathToRegion uses up the DC's path, so an outline needs a figure of its own afterwards. The
// caller owns the region.
HRGN pathRegion(HDC dc) {
  HRGN region = PathToRegion(dc);
  if (!region) throw DrawFailure("CreateRectRgn failed.");
  return region;
}

// Shading lines from the outer edge inward, darkest at the edge; the count is
// kept in eight bits.
template <class Bar>
void shade(HDC dc, int extent, Bar bar) {
  const uint8_t n = static_cast<uint8_t>(extent / 2);
  // Also guards the division below. An extent of 20 gives n = 10 and s = 7, so the greys run from
  // 187 to 250; n * s is at most 75, which keeps v within 255.
  if (n == 0) return;
  const int s = 75 / n;
  for (int i = 0; i < n; ++i) {
    const uint8_t v = static_cast<uint8_t>(180 + (i + 1) * s);
    Owned pen(makePen(PS_SOLID, 1, RGB(v, v, v)));
    Selection p(dc, pen.get());
    bar(i);
  }
}

}  // namespace

PageTurnSketch::PageTurnSketch(std::shared_ptr<SettingVocabulary> vocabulary, std::weak_ptr<OutputImagePainter> painter,
                               std::shared_ptr<SketchObject> next)
    : SketchObject(vocabulary, std::move(painter), std::move(next)),
      duplex_(vocabulary->off),
      orientation_(vocabulary->portrait),
      colorbw_(vocabulary->blackandwhite),
      reduceenlarge_(vocabulary->off),
      layout_(vocabulary->onePage),
      zoomvalue_(vocabulary->hundred) {}

bool PageTurnSketch::readSettings(const SettingMap& settings) {
  try {
    const SettingVocabulary& v = words();
    getSetting(v.duplex, settings, duplex_);
    getSetting(v.orientation, settings, orientation_);
    getSetting(v.colorbw, settings, colorbw_);
    getSetting(v.reduceenlarge, settings, reduceenlarge_);
    getSetting(v.layout, settings, layout_);
    getSetting(v.zoomvalue, settings, zoomvalue_);
    return true;
  } catch (...) {
    return false;
  }
}

// The zoom value counts only while reduceenlarge is zoom: zoom at 100 shows the lines, zoom at
// another value does not, and fittoprintsize shows them whatever zoomvalue_ holds.
bool PageTurnSketch::showsTurnedContent() const {
  const SettingVocabulary& v = words();
  return layout_ == v.onePage && (reduceenlarge_ != v.zoom || zoomvalue_ == v.hundred);
}

bool PageTurnSketch::draw(HDC dc) {
  if (!dc || !painter()) return false;
  try {
    const SettingVocabulary& v = words();
    Owned brush(makeBrush(RGB(255, 255, 255)));
    Owned pen(makePen(PS_SOLID, 1, RGB(110, 110, 110)));
    Selection b(dc, brush.get()), p(dc, pen.get());
    // With a booklet the orientation picks the turn, without one the duplex word does. The results
    // of both methods are dropped, so a failed turn does not stop the chain.
    if (duplex_ == v.opentoleft || (booklet() != v.off && orientation_ == v.portrait)) drawLeftTurn(dc);
    if (duplex_ == v.opentotop || (booklet() != v.off && orientation_ == v.landscape)) drawTopTurn(dc);
    return true;
  } catch (...) {
    return false;
  }
}

bool PageTurnSketch::drawLeftTurn(HDC dc) {
  try {
    auto painter = this->painter();
    const RECT C = painter->frontRect(), E = painter->turnRect();
    // The control points lie a third of the way back from the outer edge: with C.right = 100 and
    // E.right = 130, d is 120.
    const int d = E.right - (E.right - C.right) / 3;
    Figure(POINT{C.right, C.bottom})
        .bezier({d, C.bottom - 1}, {d, C.bottom - 2}, {E.right, C.bottom - 3})
        .line({E.right, E.top + 5})
        .bezier({d, E.top + 4}, {d, E.top}, {E.left, E.top})
        .line({E.left, C.bottom})
        .makePath(dc);
    Owned shape(pathRegion(dc));
    PaintRgn(dc, static_cast<HRGN>(shape.get()));
    {
      // The shading bars are straight, and the clip cuts them to the curved shape.
      ClipGuard clipped(dc, static_cast<HRGN>(shape.get()));
      shade(dc, E.right - E.left, [&](int i) { Rectangle(dc, E.right - i - 1, E.top, E.right - i, C.bottom); });
    }
    // Differs from the filled figure at the bottom, where a second curve runs from 8 above
    // C.bottom out to the right edge.
    Figure(POINT{C.right, C.bottom})
        .bezier({d, C.bottom - 1}, {E.right, C.bottom - 2}, {E.right, C.bottom - 3})
        .line({E.right, E.top + 5})
        .bezier({d, E.top + 4}, {d, E.top}, {E.left, E.top})
        .line({E.left, C.bottom - 8})
        .bezier({d, C.bottom - 8}, {d, C.bottom - 7}, {E.right, C.bottom - 3})
        .makePath(dc);
    StrokePath(dc);
    if (showsTurnedContent()) {
      // Keeps the text lines out of the left third, next to the front page.
      Owned clip(makeRectRegion(E.left + (E.right - E.left) / 3, E.top, E.right, E.bottom));
      ClipGuard clipped(dc, static_cast<HRGN>(clip.get()));
      const bool colorMode = colorbw_ == words().color;
      Owned first(makePen(PS_SOLID, 1, textLineColor(colorMode, 0)));
      Owned second(makePen(PS_SOLID, 1, textLineColor(colorMode, 1)));
      // Strokes with whatever pen is selected at the time, so each pass below selects its own
      // first.
      auto curve = [&](int y) {
        BeginPath(dc);
        MoveToEx(dc, E.right, y, nullptr);
        POINT pts[3] = {{d, y - 1}, {d, y - 5}, {E.left, y - 5}};
        PolyBezierTo(dc, pts, 3);
        EndPath(dc);
        StrokePath(dc);
      };
      {
        Selection p(dc, first.get());
        // The passes draw pairs of neighbouring curves, one in each colour, four apart. Testing y
        // + 1 here makes room for the partner: from E.top = 0 to E.bottom = 30 this pass takes 8,
        // 12, 16, 20 and the next 9, 13, 17, 21.
        for (int y = E.top + 8; y + 1 < E.bottom - 8; y += 4) curve(y);
      }
      Selection p(dc, second.get());
      for (int y = E.top + 9; y < E.bottom - 8; y += 4) curve(y);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool PageTurnSketch::drawTopTurn(HDC dc) {
  try {
    auto painter = this->painter();
    const RECT C = painter->frontRect(), E = painter->turnRect();
    // Steps of a third up from the lower edge: C.bottom = 100 and E.bottom = 130 give d = 120 and
    // d2 = 110.
    const int k = (E.bottom - C.bottom) / 3, d = E.bottom - k, d2 = d - k;
    auto shapeFigure = [&] {
      Figure(POINT{C.right, C.bottom})
          .bezier({C.right - 1, d}, {C.right - 2, d}, {C.right - 3, E.bottom})
          .line({E.left + 5, E.bottom})
          .bezier({E.left + 4, d}, {E.left, d}, {E.left, E.top})
          .line({E.right, E.top})
          .makePath(dc);
    };
    shapeFigure();
    Owned shape(pathRegion(dc));
    PaintRgn(dc, static_cast<HRGN>(shape.get()));
    {
      ClipGuard clipped(dc, static_cast<HRGN>(shape.get()));
      shade(dc, E.bottom - E.top, [&](int i) { Rectangle(dc, E.left, E.bottom - i - 1, E.right, E.bottom - i); });
    }
    Figure(POINT{C.right, C.bottom})
        .bezier({C.right - 1, d}, {C.right - 2, E.bottom}, {C.right - 3, E.bottom})
        .line({E.left + 5, E.bottom})
        .bezier({E.left + 4, d}, {E.left, d}, {E.left, E.top})
        .line({C.right - 8, E.top})
        .bezier({C.right - 8, d2}, {C.right - 7, d2}, {C.right - 3, E.bottom})
        .makePath(dc);
    StrokePath(dc);
    if (showsTurnedContent()) {
      ClipGuard clipped(dc, static_cast<HRGN>(shape.get()));
      const bool colorMode = colorbw_ == words().color;
      Owned first(makePen(PS_SOLID, 1, textLineColor(colorMode, 0)));
      Owned second(makePen(PS_SOLID, 1, textLineColor(colorMode, 1)));
      const int t = E.top + (E.bottom - E.top) / 3;
      {
        Selection p(dc, first.get());
        // Each line is 3 lower and 1 further right than the one before, so the text block slants.
        // The clip trims what passes the shape's edge.
        for (int j = 0, y = t; y < E.bottom; ++j, y = t + 3 * j) drawLine(dc, E.left + 5 + j, y, E.right - 13 + j, y);
      }
      Selection p(dc, second.get());
      for (int j = 0, y = t + 1; y < E.bottom; ++j, y = t + 1 + 3 * j)
        drawLine(dc, E.left + 5 + j, y, E.right - 13 + j, y);
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace outputimage
