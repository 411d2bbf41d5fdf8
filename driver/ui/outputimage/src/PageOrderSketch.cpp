/*
 * Draws the page order of a multi-page sheet as an arrow with the first and last page numbers, or
 * a plain arrow for a booklet. Setting words are kept by readSettings until draw picks a layout,
 * works out the centres of the outer page cells from the sheet rectangle and hands them to one of
 * three drawing methods. These paint through the arrow and halo helpers, which take their colour
 * from markColor. The white halo has to be painted before the coloured arrow, and the numbers of
 * an order path come after both.
 */
#include "PageOrderSketch.h"

#include "SketchGdi.h"

namespace outputimage {

namespace {

// FillPath uses only the brush, so the triangle has no outline and the DC's pen plays no part. The
// Selection is declared after the brush and so ends first, which takes the brush out of the DC
// before its owner lets go of it.
void triangle(HDC dc, const POINT (&p)[3], COLORREF color) {
  Owned brush(makeBrush(color));
  Selection b(dc, brush.get());
  BeginPath(dc);
  MoveToEx(dc, p[0].x, p[0].y, nullptr);
  LineTo(dc, p[1].x, p[1].y);
  LineTo(dc, p[2].x, p[2].y);
  CloseFigure(dc);
  EndPath(dc);
  FillPath(dc);
}

void line(HDC dc, POINT p, POINT q, int width, COLORREF color) {
  Owned pen(makePen(PS_SOLID, width, color));
  Selection s(dc, pen.get());
  drawLine(dc, p.x, p.y, q.x, q.y);
}

}  // namespace

// The vocabulary is copied into the base, not moved, because the member defaults below still read
// it afterwards.
PageOrderSketch::PageOrderSketch(std::shared_ptr<SettingVocabulary> vocabulary,
                                 std::weak_ptr<OutputImagePainter> painter, std::shared_ptr<SketchObject> next)
    : SketchObject(vocabulary, std::move(painter), std::move(next)),
      colorbw_(vocabulary->blackandwhite),
      layout_(vocabulary->onePage),
      orientation_(vocabulary->portrait),
      pageorder_(vocabulary->leftthendown) {}

bool PageOrderSketch::readSettings(const SettingMap& settings) {
  try {
    const SettingVocabulary& v = words();
    getSetting(v.colorbw, settings, colorbw_);
    getSetting(v.layout, settings, layout_);
    getSetting(v.orientation, settings, orientation_);
    getSetting(v.pageorder, settings, pageorder_);
    return true;
  } catch (...) {
    return false;
  }
}

// Any word other than color gives grey, not just blackandwhite.
COLORREF PageOrderSketch::markColor() const { return colorbw_ == words().color ? RGB(64, 120, 248) : RGB(88, 88, 88); }

void PageOrderSketch::drawArrowLine(HDC dc, POINT p, POINT q) { line(dc, p, q, 3, markColor()); }

// Seven units of white under the three of the arrow leave a rim of two on each side.
void PageOrderSketch::drawHaloLine(HDC dc, POINT p, POINT q) { line(dc, p, q, 7, RGB(255, 255, 255)); }

// The tip lies at p or just past it and the base behind it, so the head covers the blunt end of
// the shaft. For Right at (100, 50) the tip is (102, 50) and the base runs from (95, 43) to (95,
// 57). An unknown direction draws nothing.
void PageOrderSketch::drawArrowHead(HDC dc, POINT p, int direction) {
  const LONG x = p.x, y = p.y;
  switch (direction) {
    case Left:
      return triangle(dc, {{x - 1, y}, {x + 6, y - 7}, {x + 6, y + 7}}, markColor());
    case Right:
      return triangle(dc, {{x + 2, y}, {x - 5, y - 7}, {x - 5, y + 7}}, markColor());
    case Up:
      return triangle(dc, {{x, y}, {x + 7, y + 7}, {x - 7, y + 7}}, markColor());
    case Down:
      return triangle(dc, {{x + 1, y + 2}, {x + 8, y - 5}, {x - 6, y - 5}}, markColor());
    default:
      return;
  }
}

// Each triangle is that of drawArrowHead with the tip and the base pushed out by 2 and each base
// corner by 4 sideways. Change the two methods together, or the white rim becomes uneven.
void PageOrderSketch::drawHaloHead(HDC dc, POINT p, int direction) {
  const LONG x = p.x, y = p.y;
  const COLORREF white = RGB(255, 255, 255);
  switch (direction) {
    case Left:
      return triangle(dc, {{x - 3, y}, {x + 8, y - 11}, {x + 8, y + 11}}, white);
    case Right:
      return triangle(dc, {{x + 4, y}, {x - 7, y - 11}, {x - 7, y + 11}}, white);
    case Up:
      return triangle(dc, {{x, y - 2}, {x + 11, y + 9}, {x - 11, y + 9}}, white);
    case Down:
      return triangle(dc, {{x + 1, y + 4}, {x + 12, y - 7}, {x - 10, y - 7}}, white);
    default:
      return;
  }
}

// The number in white bold with the same number in the mark colour on top:
// the bold white shows as a thin outline around the coloured text.
bool PageOrderSketch::drawNumber(HDC dc, const std::u16string& text, int x, int y, bool alignLast) {
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = GetTextColor(dc);
  bool ok = false;
  try {
    // Converts 24 points to device pixels, for example 32 at 96 dpi. The minus sign makes
    // CreateFont take it as character height, not cell height.
    const int height = -MulDiv(24, GetDeviceCaps(dc, LOGPIXELSY), 72);
    auto makeFont = [&](int weight, const char* failure) {
      HFONT font = CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FF_ROMAN | FIXED_PITCH, u"Tahoma");
      if (!font) throw DrawFailure(failure);
      return font;
    };
    const int length = static_cast<int>(text.size());
    Owned bold(makeFont(FW_BOLD, "CreateFont[White Text] failed!"));
    // Declared outside the block so that it outlives the Selection, which takes the font out of
    // the DC before the font is released.
    Owned regular;
    {
      Selection selected(dc, bold.get());  // puts the DC's own font back at the end
      SetTextColor(dc, RGB(255, 255, 255));
      TEXTMETRICW tm{};
      GetTextMetricsW(dc, &tm);
      x -= tm.tmAveCharWidth / 2;
      // The caller's x is the centre of one digit. For a last number of several digits the text
      // moves left by all digits but one, so that its final digit sits there: "16" with a width of
      // 36 moves by 18.
      if (alignLast && length > 1) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
        x -= (extent.cx / length) * (length - 1);
      }
      y -= tm.tmHeight / 2;
      TextOutW(dc, x, y, text.c_str(), length);
      // The position measured with the bold font is used again for this one, which keeps the two
      // texts on top of each other.
      regular.reset(makeFont(FW_NORMAL, "CreateFont[Blue Text] failed!"));
      SelectObject(dc, regular.get());
      bold.reset(nullptr);  // out of the DC now
      SetTextColor(dc, markColor());
      TextOutW(dc, x, y, text.c_str(), length);
    }
    ok = true;
  } catch (...) {
    ok = false;
  }
  // Reached after a failure too, since the catch above swallows it. Callers ignore the result, so
  // a missing font does not stop the rest of the sketch.
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  return ok;
}

bool PageOrderSketch::draw(HDC dc) {
  auto painter = this->painter();
  if (!painter) return false;
  const RECT& B = painter->sheetRect();
  const int W = B.right - B.left, H = B.bottom - B.top;
  // An empty sheet counts as success, so drawSketchChain still goes on to the next element.
  if (W <= 0 || H <= 0) return true;
  const int cx = B.left + W / 2, cy = B.top + H / 2;
  const SettingVocabulary& v = words();
  try {
    // The offsets passed on lead from the sheet's centre to the centres of the outer cells. With
    // four columns and W = 160 those centres are 20, 60, 100 and 140, so the outer one is (160 /
    // 8) * 3 = 60 from the middle at 80. The booklet arrow is reached only if none of these
    // layouts matches.
    if (layout_ == v.twoPages)
      drawTwoUp(dc, cx, cy, W, H);
    else if (layout_ == v.fourPages)
      drawOrderPath(dc, cx, cy, W / 4, H / 4, u"4");
    else if (layout_ == v.sixPages)
      orientation_ == v.portrait ? drawOrderPath(dc, cx, cy, W / 3, H / 4, u"6")
                                 : drawOrderPath(dc, cx, cy, W / 4, H / 3, u"6");
    else if (layout_ == v.ninePages)
      drawOrderPath(dc, cx, cy, W / 3, H / 3, u"9");
    else if (layout_ == v.sixteenPages)
      drawOrderPath(dc, cx, cy, (W / 8) * 3, (H / 8) * 3, u"16");
    else if (booklet() != v.off)
      drawBookletArrow(dc, cx, cy, W, H);
  } catch (...) {
    return false;
  }
  return true;
}

// Portrait puts the pages side by side and any other orientation stacks them, where the page order
// has no effect. The shaft stops 11 or 16 short of the cell centres to leave room for the digits:
// with cx = 100 and W = 200 it runs from 61 to 139.
void PageOrderSketch::drawTwoUp(HDC dc, int cx, int cy, int W, int H) {
  const SettingVocabulary& v = words();
  if (orientation_ == v.portrait) {
    const int q = W / 4;
    drawArrowLine(dc, POINT{cx - q + 11, cy}, POINT{cx + q - 11, cy});
    if (pageorder_ == v.lefttoright) {
      drawNumber(dc, u"1", cx - q, cy, false);
      drawNumber(dc, u"2", cx + q, cy, false);
      drawArrowHead(dc, POINT{cx + q - 11, cy}, Right);
    } else {
      drawNumber(dc, u"2", cx - q, cy, false);
      drawNumber(dc, u"1", cx + q, cy, false);
      drawArrowHead(dc, POINT{cx - q + 11, cy}, Left);
    }
    return;
  }
  const int q = H / 4;
  drawArrowLine(dc, POINT{cx, cy - q + 16}, POINT{cx, cy + q - 16});
  drawNumber(dc, u"1", cx, cy - q, false);
  drawNumber(dc, u"2", cx, cy + q, false);
  drawArrowHead(dc, POINT{cx, cy + q - 16}, Down);
}

void PageOrderSketch::drawOrderPath(HDC dc, int cx, int cy, int dx, int dy, const std::u16string& last) {
  const SettingVocabulary& v = words();
  const int e = cx - dx, f = cx + dx, t = cy - dy, b = cy + dy;
  // One row per page order: the path, the head, where "1" and the last number go.
  struct Path {
    POINT p[4];
    int head;
    POINT first, lastAt;
    bool alignLast;
  };
  Path path;
  // The path visits only the four corner cells, whatever the number of pages. With cx = cy = 100,
  // dx = 50 and dy = 40, leftthendown runs (139, 60), (50, 60), (150, 140), (61, 140), with "1" at
  // (150, 60) and the last number at (50, 140). Words not tested here take the final branch, the
  // one for down then right.
  if (pageorder_ == v.leftthendown)
    path = {{{f - 11, t}, {e, t}, {f, b}, {e + 11, b}}, Left, {f, t}, {e, b}, true};
  else if (pageorder_ == v.downthenleft)
    path = {{{f, t + 16}, {f, b}, {e, t}, {e, b - 16}}, Down, {f, t}, {e, b}, true};
  else if (pageorder_ == v.rightthendown)
    path = {{{e + 11, t}, {f, t}, {e, b}, {f - 11, b}}, Right, {e, t}, {f, b}, false};
  else
    path = {{{e, t + 16}, {e, b}, {f, t}, {f, b - 16}}, Down, {e, t}, {f, b}, false};
  // The whole halo comes first. Painted segment by segment, the white of a later segment would cut
  // into the coloured one before it at the corners.
  for (int i = 0; i < 3; ++i) drawHaloLine(dc, path.p[i], path.p[i + 1]);
  drawHaloHead(dc, path.p[3], path.head);
  for (int i = 0; i < 3; ++i) drawArrowLine(dc, path.p[i], path.p[i + 1]);
  drawArrowHead(dc, path.p[3], path.head);
  drawNumber(dc, u"1", path.first.x, path.first.y, false);
  drawNumber(dc, last, path.lastAt.x, path.lastAt.y, path.alignLast);
}

void PageOrderSketch::drawBookletArrow(HDC dc, int cx, int cy, int W, int H) {
  POINT from, to;
  int direction;
  if (orientation_ == words().portrait) {
    from = POINT{cx - W / 4 + 11, cy}, to = POINT{cx + W / 4 - 11, cy}, direction = Right;
  } else {
    from = POINT{cx, cy - H / 4 + 16}, to = POINT{cx, cy + H / 4 - 16}, direction = Down;
  }
  drawHaloLine(dc, from, to);
  drawHaloHead(dc, to, direction);
  drawArrowLine(dc, from, to);
  drawArrowHead(dc, to, direction);
}

}  // namespace outputimage
