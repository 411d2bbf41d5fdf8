// The engine's own drawing on its bitmaps: paths filled by either rule, with
// curves and through a clip, strokes of a pen's width, and strings of glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tesnav/Ddi.h"
#include "winddi.h"

using namespace tesnav::ddi;

namespace {

constexpr ULONG kWhite = 0xFFFFFF, kInk = 0x123456;

struct Canvas {
  HSURF handle;
  SURFOBJ* so;
  Canvas(LONG cx, LONG cy)
      : handle(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr))),
        so(EngLockSurface(handle)) {
    RECTL all{0, 0, cx, cy};
    EngEraseSurface(so, &all, kWhite);
  }
  ~Canvas() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  // Every pixel inked where expected says 1, white where it says 0 (-1:
  // either, at an edge of a curve); the count of inked pixels.
  int expectInk(const std::function<int(LONG, LONG)>& expected, const std::string& what) const {
    int mismatches = 0, inks = 0;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) {
        const bool inked = pixel(so, x, y) == kInk;
        inks += inked;
        const int want = expected(x, y);
        if (want >= 0 && inked != (want == 1) && mismatches++ < 5)
          ADD_FAILURE() << what << ": " << x << "," << y << (inked ? " inked" : " left white");
      }
    return inks;
  }
};

PATHOBJ* polygon(const std::vector<POINTFIX>& points) {
  PATHOBJ* path = createPath();
  pathMoveTo(path, points[0]);
  for (size_t i = 1; i < points.size(); ++i) pathLineTo(path, points[i]);
  pathClose(path);
  return path;
}

TEST(DdiDrawingTest, PathsFillByTheirRuleInsideTheClip) {
  // A five-pointed star: its middle is wound twice, so that only the winding
  // rule fills it.
  const std::vector<POINTFIX> star = {fix(20, 2), fix(31, 36), fix(2, 14), fix(38, 14), fix(9, 36)};
  const auto inStar = [](double x, double y) { return std::hypot(x - 20, y - 20) < 4; };
  struct Case {
    const char* what;
    FLONG mode;
    bool middle;
  } cases[] = {{"winding", FP_WINDINGMODE, true}, {"alternate", FP_ALTERNATEMODE, false}};
  for (const Case& c : cases) {
    Canvas canvas(40, 40);
    PATHOBJ* path = polygon(star);
    BRUSHOBJ* ink = createSolidBrush(kInk);
    ASSERT_TRUE(EngFillPath(canvas.so, path, nullptr, ink, nullptr, 0x0D0D, c.mode)) << c.what;
    for (LONG y = 18; y < 22; ++y)
      for (LONG x = 18; x < 22; ++x)
        if (inStar(x, y)) {
          EXPECT_EQ(pixel(canvas.so, x, y) == kInk, c.middle) << c.what << " " << x << "," << y;
        }
    EXPECT_EQ(pixel(canvas.so, 20, 5), kInk) << c.what;  // a point of the star
    EXPECT_EQ(pixel(canvas.so, 2, 38), kWhite) << c.what;
    deleteBrush(ink);
    EngDeletePath(path);
  }

  // A rectangle through a clip of two rectangles: the pixel rule of a
  // rectangle (right and bottom edges left out), cut to the clip; curves of
  // an ellipse flattened inside its box.
  Canvas canvas(60, 40);
  PATHOBJ* rect = createPath();
  pathRectangle(rect, RECTL{5, 5, 55, 35});
  CLIPOBJ* clip = createClip({RECTL{0, 0, 20, 40}, RECTL{30, 10, 60, 20}}, RECTL{0, 0, 60, 40});
  BRUSHOBJ* ink = createSolidBrush(kInk);
  ASSERT_TRUE(EngFillPath(canvas.so, rect, clip, ink, nullptr, 0x0D0D, FP_WINDINGMODE));
  canvas.expectInk(
      [](LONG x, LONG y) {
        const bool inRect = x >= 5 && x < 55 && y >= 5 && y < 35;
        return inRect && (x < 20 || (x >= 30 && y >= 10 && y < 20));
      },
      "clipped rectangle");
  Canvas oval(60, 40);
  PATHOBJ* ellipse = createPath();
  pathEllipse(ellipse, RECTL{10, 10, 50, 30});
  ASSERT_TRUE(EngFillPath(oval.so, ellipse, nullptr, ink, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  oval.expectInk(
      [](LONG x, LONG y) {
        const double r = std::hypot((x + 0.5 - 30) / 20.0, (y + 0.5 - 20) / 10.0);
        return r < 0.9 ? 1 : r > 1.1 ? 0 : -1;
      },
      "ellipse");
  deleteBrush(ink);
  deleteClip(clip);
  EngDeletePath(rect);
  EngDeletePath(ellipse);
}

// How far a pixel centre is from the pen's shape: below 0 inside, above 0
// outside (in pixels, roughly).
double roundPen(double px, double py, double half) {
  // Distance to the two segments (10,10)-(40,10) and (40,10)-(40,40).
  const double top = std::hypot(px - std::clamp(px, 10.0, 40.0), py - 10);
  const double side = std::hypot(px - 40, py - std::clamp(py, 10.0, 40.0));
  return std::min(top, side) - half;
}
double squarePen(double px, double py, double half) {
  // The bands of the two segments, ends cut square at their points, the
  // corner mitred.
  const auto outside = [](double v, double lo, double hi) { return std::max(lo - v, v - hi); };
  const double top = std::max(outside(px, 10, 40 + half), outside(py, 10 - half, 10 + half));
  const double side = std::max(outside(px, 40 - half, 40 + half), outside(py, 10 - half, 40));
  return std::min(top, side);
}

TEST(DdiDrawingTest, StrokesHaveThePensWidthJoinsAndEnds) {
  // An open figure along two sides of a square, 6 or 12 pixels wide; a cosmetic
  // pen is one pixel wide.
  struct Case {
    const char* what;
    LINEATTRS line;
    double half;
    double (*shape)(double, double, double);
  } cases[] = {
      {"round", LINEATTRS{LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, {6.0f}, 10.0f, 0, nullptr, {0}}, 3, roundPen},
      {"mitred, cut", LINEATTRS{LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {12.0f}, 10.0f, 0, nullptr, {0}}, 6, squarePen},
      {"cosmetic", LINEATTRS{0, JOIN_MITER, ENDCAP_BUTT, {1.0f}, 10.0f, 0, nullptr, {0}}, 0.5, roundPen},
  };
  for (const Case& c : cases) {
    Canvas canvas(50, 50);
    PATHOBJ* path = createPath();
    pathMoveTo(path, fix(10, 10));
    pathLineTo(path, fix(40, 10));
    pathLineTo(path, fix(40, 40));
    BRUSHOBJ* ink = createSolidBrush(kInk);
    LINEATTRS line = c.line;
    ASSERT_TRUE(EngStrokePath(canvas.so, path, nullptr, nullptr, ink, nullptr, &line, 0x0D0D)) << c.what;
    canvas.expectInk(
        [&](LONG x, LONG y) {
          const double d = c.shape(x + 0.5, y + 0.5, c.half);
          return d < -0.75 ? 1 : d > 0.75 ? 0 : -1;
        },
        c.what);
    deleteBrush(ink);
    EngDeletePath(path);
  }
}

TEST(DdiDrawingTest, StringsPutTheirGlyphsAtTheirPositionsInTheClip) {
  FONTOBJ* font = createFont(FontRequest{u"Arial", 40, 600});
  ASSERT_NE(font, nullptr);
  STROBJ* str = createString(font, u"HH", POINTL{10, 40});
  ASSERT_NE(str, nullptr);
  BRUSHOBJ* ink = createSolidBrush(kInk);
  const LONG second = str->pgp[1].ptl.x;
  STROBJ_vEnumStart(str);
  ULONG count = 0;
  GLYPHPOS* pos = nullptr;
  STROBJ_bEnum(str, &count, &pos);
  ASSERT_EQ(count, 2u);
  const GLYPHBITS* h = pos[0].pgdf->pgb;
  const LONG rowBytes = (h->sizlBitmap.cx + 7) / 8;
  // The clip leaves out the second H; the second one also the first H's
  // first three columns (its edge inside a byte of the glyph's bits).
  for (LONG from : {LONG(0), 10 + h->ptlOrigin.x + 3}) {
    CLIPOBJ* clip = createClip({RECTL{from, 0, second, 60}}, RECTL{0, 0, 80, 60});
    Canvas canvas(80, 60);
    ASSERT_TRUE(EngTextOut(canvas.so, str, font, clip, nullptr, nullptr, ink, nullptr, nullptr, 0x0D0D));
    const int inks = canvas.expectInk(
        [&](LONG x, LONG y) {
          const LONG gx = x - 10 - h->ptlOrigin.x, gy = y - 40 - h->ptlOrigin.y;
          if (gx < 0 || gy < 0 || gx >= h->sizlBitmap.cx || gy >= h->sizlBitmap.cy || x >= second || x < from) return 0;
          return (h->aj[gy * rowBytes + gx / 8] >> (7 - gx % 8)) & 1;
        },
        "first H only");
    EXPECT_GT(inks, 100) << from;
    deleteClip(clip);
  }
  deleteBrush(ink);
  deleteString(str);
  deleteFont(font);
}

}  // namespace
