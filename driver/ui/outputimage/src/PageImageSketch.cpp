/*
 * Paints the printed content onto the sheet: small text lines and a colour bar for a single page,
 * dotted cells for several pages per sheet, or two such pages for a booklet. readSettings keeps
 * the words and the zoom, and draw chooses one of these paths under a clip region, using the
 * rectangles the painter computed in prepare. A page is composed in an offscreen bitmap as large
 * as the target's and then stretched across, so the same coordinates hold in both. The half turn
 * wraps a second offscreen bitmap around that step.
 */
#include "PageImageSketch.h"

#include <algorithm>

#include "SketchGdi.h"
#include "StringUtil.h"

namespace outputimage {

namespace {
const COLORREF kGridColor = RGB(0, 160, 160);
}

COLORREF textLineColor(bool colorMode, int pass) {
  if (colorMode) return pass == 0 ? RGB(200, 224, 240) : RGB(150, 179, 243);
  return pass == 0 ? RGB(218, 218, 218) : RGB(163, 163, 163);
}

PageImageSketch::PageImageSketch(std::shared_ptr<SettingVocabulary> vocabulary,
                                 std::weak_ptr<OutputImagePainter> painter, std::shared_ptr<SketchObject> next)
    : SketchObject(vocabulary, std::move(painter), std::move(next)),
      colorbw_(vocabulary->blackandwhite),
      rotated_(vocabulary->off),
      layout_(vocabulary->onePage),
      drawframeborder_(vocabulary->off),
      orientation_(vocabulary->portrait) {}

int32_t PageImageSketch::parseZoom(const std::u16string& text) {
  int32_t value = ParseLong(text);
  // Examples: -5 gives 100, 250 stays 250 and 4000 becomes 1000.
  if (value < 0) return 100;
  // Larger values only grow a picture that the sheet cuts anyway; the bound keeps the sizes in range.
  return std::min<int32_t>(value, 1000);
}

bool PageImageSketch::readSettings(const SettingMap& settings) {
  try {
    const SettingVocabulary& v = words();
    getSetting(v.colorbw, settings, colorbw_);
    getSetting(v.rotated, settings, rotated_);
    getSetting(v.layout, settings, layout_);
    getSetting(v.drawframeborder, settings, drawframeborder_);
    getSetting(v.orientation, settings, orientation_);
    Word zoom = v.hundred;  // absent: 100 on every call
    getSetting(v.zoomvalue, settings, zoom);
    zoom_ = parseZoom(*zoom);
    return true;
  } catch (...) {
    return false;
  }
}

bool PageImageSketch::draw(HDC dc) {
  auto painter = this->painter();
  if (!painter) return false;
  const RECT& C = painter->frontRect();
  const RECT& D = painter->contentRect();
  const int w = D.right - D.left, h = D.bottom - D.top;
  // Nothing to draw is a success, so the rest of the chain still runs.
  if (w <= 0 || h <= 0) return true;
  try {
    const SettingVocabulary& v = words();
    if (booklet() == v.off) {
      // The region starts one pixel inside the front part and excludes its right and bottom edges,
      // so a zoomed page cannot paint over the sheet's outline or past the cut of a bound sheet.
      Owned clip(makeRectRegion(C.left + 1, C.top + 1, C.right, C.bottom));
      ClipGuard clipped(dc, static_cast<HRGN>(clip.get()));
      if (layout_ == v.onePage) {
        if (rotated_ == v.off)
          drawPage(dc, D, w, h);
        else
          drawRotatedPage(dc, D, w, h);
      } else {
        drawLayoutGrid(dc, D, w, h);
      }
    } else {
      // A booklet is clipped to the whole content area, as its two pages reach beyond the front
      // part.
      Owned clip(makeRectRegion(D.left, D.top, D.right, D.bottom));
      ClipGuard clipped(dc, static_cast<HRGN>(clip.get()));
      drawBookletPages(dc, D, w, h);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool PageImageSketch::drawPage(HDC dc, const RECT& r, int w, int h) {
  try {
    SIZE size{0, 0};
    painter()->getBitmapSize(dc, size);
    // The bitmap matches the target in size so that r can be used unchanged for drawing and
    // copying.
    OffscreenDC page(dc, size.cx, size.cy);
    HDC mem = page.dc();
    Owned white(makeBrush(RGB(255, 255, 255)));
    Selection brush(mem, white.get());
    // The page area is white; its one-pixel outline lies outside the part copied below.
    Rectangle(mem, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    // The second pass lies one pixel below the first in a darker tone, which gives each text line
    // two shades.
    drawTextLines(mem, textLineColor(colorMode(), 0), r, w, 0);
    drawTextLines(mem, textLineColor(colorMode(), 1), r, w, 1);
    drawColorBar(mem, r, w);
    // The product is formed in 64 bits before dividing: 75 pixels at 150 percent give 112. The
    // top-left corner stays fixed, so zoom grows the page to the right and downward, and the clip
    // cuts the excess.
    const int zw = static_cast<int>(static_cast<int64_t>(w) * zoom_ / 100);
    const int zh = static_cast<int>(static_cast<int64_t>(h) * zoom_ / 100);
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, r.left, r.top, zw, zh, mem, r.left, r.top, w, h, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    return true;
  } catch (...) {
    return false;
  }
}

void PageImageSketch::drawTextLines(HDC dc, COLORREF color, const RECT& r, int w, int o) {
  Owned pen(makePen(PS_SOLID, 1, color));
  Selection p(dc, pen.get());
  // A short heading a third of the width; the gap below it, up to 14, leaves room for the colour
  // bar.
  drawLine(dc, r.left, r.top + o, r.left + w * 10 / 30, r.top + o);
  // The test takes the offset out again so that both passes draw the same number of lines. With
  // top 48 and bottom 156 the first pass runs from 62 to 154, and the second ends at 155, still
  // inside.
  for (int y = r.top + 14 + o; y - o + 1 < r.bottom; y += 4) drawLine(dc, r.left, y, r.right, y);
}

// Walks through six colour runs, changing one channel per run, and returns one colour per pixel of
// width. A width of 75 gives a step of 13 and 13 strips per run; six runs would make 78, so the
// last is cut short at 75.
std::vector<COLORREF> PageImageSketch::colorBarColors(int w, bool colorMode) {
  std::vector<COLORREF> strips;
  if (w <= 0) return strips;  // a booklet page of a tiny sheet has no width for a bar
  // A falling channel covers 165 levels (255 down to 90) in a sixth of the width, and 6 x 165 is
  // 990. The upper bound matters for widths of 3 or less.
  const int step = std::clamp(990 / w, 0, 255);
  const int count = w / 6 + 1;
  int channel[3] = {255, 255, 50};  // red, green, blue
  // Six runs: green down, blue up, red down, green up, blue down, red up.
  struct Run {
    int channel;
    bool down;
  };
  static const Run runs[6] = {{1, true}, {2, false}, {0, true}, {1, false}, {2, true}, {0, false}};
  for (const Run& run : runs) {
    for (int i = 0; i < count; ++i) {
      // A strip is painted only while its right edge stays inside the page; then the bar stops for good.
      if (static_cast<int>(strips.size()) + 1 > w) return strips;
      COLORREF c = RGB(channel[0], channel[1], channel[2]);
      if (!colorMode) {
        // Weighted brightness of the three channels: the first colour (255, 255, 50) becomes grey
        // 231.
        int g = (channel[0] * 299 + channel[1] * 587 + channel[2] * 114) / 1000;
        c = RGB(g, g, g);
      }
      strips.push_back(c);
      for (int k = 0; k < 3; ++k) {
        // The channels outside the run get a change of 0 but still pass the limits, so blue rises
        // from 50 to 90 after the first strip.
        int d = k == run.channel ? step : 0;
        if (run.down)
          channel[k] = channel[k] - d > 90 ? channel[k] - d : 90;
        else
          channel[k] = channel[k] + d < 255 ? channel[k] + d : 255;
      }
    }
  }
  return strips;
}

void PageImageSketch::drawColorBar(HDC dc, const RECT& r, int w) {
  // The bar lies 4 to 12 pixels below the top, between the heading and the first full text line.
  RECT strip{r.left, r.top + 4, r.left + 1, r.top + 12};
  for (COLORREF c : colorBarColors(w, colorMode())) {
    if (strip.right > r.right) return;
    Owned brush(makeBrush(c));
    FillRect(dc, &strip, static_cast<HBRUSH>(brush.get()));
    strip.left += 1;
    strip.right += 1;
  }
}

// Draws the page into a copy of the whole sheet and then turns that copy, so the margins turn
// along with the content. Zoom is applied before the turn, and what it pushes beyond the sheet is
// left out by the copy.
bool PageImageSketch::drawRotatedPage(HDC dc, const RECT& d, int w, int h) {
  try {
    auto painter = this->painter();
    const RECT& B = painter->sheetRect();
    SIZE size{0, 0};
    painter->getBitmapSize(dc, size);
    OffscreenDC sheet(dc, size.cx, size.cy);
    HDC mem = sheet.dc();
    {
      Owned white(makeBrush(RGB(255, 255, 255)));
      Selection brush(mem, white.get());
      // The copy replaces the sheet's interior on the target, so its margins must be white as
      // well.
      Rectangle(mem, B.left - 1, B.top - 1, B.right + 1, B.bottom + 1);
    }
    // drawPage takes its bitmap size from the DC it is given, here the offscreen one, which has
    // the size of the target.
    drawPage(mem, d, w, h);
    // The source's top-left, top-right and bottom-left corners go to the opposite corners.
    POINT points[3] = {{B.right, B.bottom}, {B.left, B.bottom}, {B.right, B.top}};
    PlgBlt(dc, points, mem, B.left, B.top, B.right - B.left, B.bottom - B.top, nullptr, 0, 0);
    return true;
  } catch (...) {
    return false;
  }
}

// Splits the content area into equal cells. Two and six pages depend on the orientation: portrait
// gives 2 x 1 and 3 x 2 (columns by rows), landscape the reverse. An unknown layout word stays at
// 1 x 1 and gets no dividing lines.
void PageImageSketch::drawLayoutGrid(HDC dc, const RECT& d, int w, int h) {
  const SettingVocabulary& v = words();
  const bool portrait = orientation_ == v.portrait;
  int columns = 1, rows = 1;
  if (layout_ == v.twoPages)
    columns = portrait ? 2 : 1, rows = portrait ? 1 : 2;
  else if (layout_ == v.fourPages)
    columns = 2, rows = 2;
  else if (layout_ == v.sixPages)
    columns = portrait ? 3 : 2, rows = portrait ? 2 : 3;
  else if (layout_ == v.ninePages)
    columns = 3, rows = 3;
  else if (layout_ == v.sixteenPages)
    columns = 4, rows = 4;
  // Whole-pixel cells: 75 pixels in two columns give 37 each, and the odd pixel stays at the right
  // edge.
  const int c = columns > 1 || rows > 1 ? w / columns : 0;
  const int r = columns > 1 || rows > 1 ? h / rows : 0;
  {
    // A dotted pen needs a width of 1; GDI draws wider ones solid.
    Owned dotted(makePen(PS_DOT, 1, kGridColor));
    Selection p(dc, dotted.get());
    for (int i = 1, x = d.left + c; i < columns; ++i, x += c) drawLine(dc, x, d.top, x, d.bottom);
    for (int j = 1, y = d.top + r; j < rows; ++j, y += r) drawLine(dc, d.left, y, d.right, y);
  }
  if (drawframeborder_ != v.on) return;
  Owned solid(makePen(PS_SOLID, 1, kGridColor));
  Selection p(dc, solid.get());
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      // The frame leaves one free pixel to the dividing lines: in a cell of 37 it covers 2 to 35,
      // with the lines at 0 and 37. Rectangle also fills the inside with the DC's current brush.
      const int m = d.left + i * c, t = d.top + j * r;
      Rectangle(dc, m + 2, t + 2, m + c - 1, t + r - 1);
    }
}

// Portrait pages lie side by side, others one above the other, matching the sheet orientation the
// painter chose for a booklet.
void PageImageSketch::drawBookletPages(HDC dc, const RECT& d, int w, int h) {
  const bool portrait = orientation_ == words().portrait;
  {
    Owned dotted(makePen(PS_DOT, 1, kGridColor));
    Selection p(dc, dotted.get());
    if (portrait) {
      const int x = d.left + w / 2;
      drawLine(dc, x, d.top, x, d.bottom);
    } else {
      const int y = d.top + h / 2;
      drawLine(dc, d.left, y, d.right, y);
    }
  }
  if (portrait) {
    const int x = d.left + w / 2;
    // Right and bottom are exclusive, so ending at x - 3 and starting again at x + 4 leaves three
    // free pixels on each side of the fold line. For a width of 75 both pages are 34 wide.
    drawPage(dc, RECT{d.left, d.top, x - 3, d.bottom}, w / 2 - 3, h);
    drawPage(dc, RECT{x + 4, d.top, d.right, d.bottom}, d.right - (x + 4), h);
  } else {
    const int y = d.top + h / 2;
    drawPage(dc, RECT{d.left, d.top, d.right, y - 3}, w, h / 2 - 3);
    drawPage(dc, RECT{d.left, y + 4, d.right, d.bottom}, w, h / 2 - 3);
  }
}

}  // namespace outputimage
