// Paths beyond the reach of PCL XL coordinates: a drawing larger than the
// coordinate range is clipped to the reach and printed, what lies on the
// paper unchanged; point lists longer than one statement carries are split.
#include <cmath>

#include "XLGraphicsFixture.h"
#include "XLPathReach.h"
#include "XLSteps.h"

namespace {

using PathReachTest = XLGraphicsFixture;

struct Point {
  double x, y;
};

// The subpaths the stream draws, as absolute points: each SetCursor starts
// one, each LineRelPath adds its points (embedded differences or EndPoint).
std::vector<std::vector<Point>> drawnSubpaths(const pclxl::Stream& s) {
  std::vector<std::vector<Point>> out;
  Point at{0, 0};
  for (const auto& op : s.operators) {
    if (op.name == "SetCursor") {
      at = Point{op.num("Point", 0), op.num("Point", 1)};
      out.push_back({at});
    } else if (op.name == "LineRelPath" && !out.empty()) {
      if (op.has("EndPoint")) {
        at = Point{at.x + op.num("EndPoint", 0), at.y + op.num("EndPoint", 1)};
        out.back().push_back(at);
        continue;
      }
      const bool wide = op.num("PointType") == 3;
      const size_t step = wide ? 4 : 2;
      for (size_t i = 0; i + step <= op.data.size(); i += step) {
        const double dx = wide ? int16_t(op.data[i] | op.data[i + 1] << 8) : int8_t(op.data[i]);
        const double dy = wide ? int16_t(op.data[i + 2] | op.data[i + 3] << 8) : int8_t(op.data[i + 1]);
        at = Point{at.x + dx, at.y + dy};
        out.back().push_back(at);
      }
    }
  }
  return out;
}

XLPathElement shape(int kind, XLBox box, XLPoint start = {}, XLPoint end = {}) {
  XLPathElement e;
  e.kind = kind;
  e.box = box;
  e.start = start;
  e.end = end;
  e.cornerWidth = 50000;
  e.cornerHeight = 200;
  return e;
}

XLPathElement bezier(std::vector<XLPoint> points) {
  XLPathElement e = polyline(std::move(points));
  e.kind = kBezier;
  return e;
}

TEST_F(PathReachTest, ALineFarPastThePaperIsClippedAndKeepsItsCourse) {
  // 5000 points at 600 dpi, then back onto the paper.
  el().path = {polyline({{100, 100}, {41667, 100}, {41667, 2100}, {100, 2100}})};
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok());
  auto subpaths = drawnSubpaths(s);
  ASSERT_EQ(subpaths.size(), 1u);
  const auto& p = subpaths[0];
  ASSERT_GE(p.size(), 4u);
  // On the paper the line runs as drawn: along y = 100 out, along y = 2100 back.
  EXPECT_EQ(p.front().x, 100);
  EXPECT_EQ(p.front().y, 100);
  EXPECT_EQ(p.back().x, 100);
  EXPECT_EQ(p.back().y, 2100);
  for (const Point& q : p) {
    EXPECT_LE(q.x, kXLReach + 1);
    if (q.x < 30000) {
      EXPECT_TRUE(q.y == 100 || q.y == 2100) << q.x << "," << q.y;
    }
  }
  EXPECT_EQ(s.count("CloseSubPath"), 0u);  // lines to stroke stay open
}

TEST_F(PathReachTest, EveryKindOfElementBeyondTheRangeIsWrittenWithinIt) {
  const struct {
    const char* what;
    std::vector<XLPathElement> path;
  } cases[] = {
      {"polyline", {polyline({{-50000, 500}, {500, 500}, {500, 90000}})}},
      {"polyline continued", {polyline({{100, 100}, {200, 100}}), polyline({{70000, 100}, {200, 300}}, false)}},
      {"bezier", {bezier({{100, 100}, {80000, -5000}, {-60000, 3000}, {300, 300}})}},
      {"rectangle", {shape(kRectangle, {-40000, -40000, 40000, 40000})}},
      {"rectangle as lines", {rectangle({-40000, 10, 40000, 20}, false)}},
      {"ellipse", {shape(kEllipse, {-100000, -100000, 100000, 100000})}},
      {"round rectangle", {shape(kRoundRectangle, {-70000, 0, 70000, 1000})}},
      // Flat ellipses that cross the paper: the lower half, clockwise.
      {"pie", {shape(kPie, {-70000, -1000, 70000, 1000}, {70000, 0}, {-70000, 0})}},
      {"chord", {shape(kChord, {-70000, -1000, 70000, 1000}, {70000, 0}, {-70000, 0})}},
      {"arc", {shape(kArc, {-70000, -1000, 70000, 1000}, {70000, 0}, {-70000, 0})}},
  };
  for (const auto& c : cases) {
    for (int region = 0; region < 2; ++region) {
      sink.clear();
      el().pen.kind = region ? 0 : 1;  // filled only, or stroked
      el().path = c.path;
      ASSERT_EQ(XL_FlushPending(g), 1) << c.what;
      ASSERT_EQ(XL_PaintPath(g.stream), 1);
      pclxl::Stream s = sink.ops();
      EXPECT_TRUE(s.ok()) << c.what;
      auto subpaths = drawnSubpaths(s);
      EXPECT_FALSE(subpaths.empty()) << c.what;
      for (const auto& p : subpaths) {
        for (const Point& q : p) {
          EXPECT_LE(std::fabs(q.x), kXLReach + 1) << c.what;
          EXPECT_LE(std::fabs(q.y), kXLReach + 1) << c.what;
        }
      }
      if (region) {
        EXPECT_EQ(s.count("CloseSubPath"), subpaths.size()) << c.what << ": a region is closed";
      }
    }
  }
}

TEST_F(PathReachTest, ACurveThroughThePaperIsFlattenedCloseToItself) {
  // A quarter of a huge circle centred far off the paper passes through
  // (1000, 1000); its flattened lines stay within a dot of the circle.
  const double r = 200000, c = 1000 - r / std::sqrt(2.0);
  el().path = {shape(kEllipse, {float(c - r), float(c - r), float(c + r), float(c + r)})};
  ASSERT_EQ(XL_FlushPending(g), 1);
  for (const auto& p : drawnSubpaths(sink.ops())) {
    for (const Point& q : p) {
      if (std::fabs(q.x) < 30000 && std::fabs(q.y) < 30000) {
        EXPECT_NEAR(std::hypot(q.x - c, q.y - c), r, 1.5) << q.x << "," << q.y;
      }
    }
  }
}

TEST_F(PathReachTest, AClipBeyondTheRangeIsSetWithinIt) {
  el().clipId = 3;
  el().clipPath = {shape(kRectangle, {-50000, -50000, 500, 500})};
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream s = sink.ops();
  EXPECT_EQ(s.count("SetClipReplace"), 1u);
  EXPECT_EQ(s.count("CloseSubPath"), 1u);
}

TEST_F(PathReachTest, PathsWithinTheRangeAreWrittenAsTheyStand) {
  EXPECT_TRUE(XL_PathFits({polyline({{0, 0}, {32767, 0}}), shape(kRectangle, {0, 0, 65535, 100})}));
  EXPECT_TRUE(XL_PathFits({shape(kEllipse, {-32768, -5, 32767, 5})}));
  // -2 rounds to -1 (half added, then truncated): a difference of 32768.
  EXPECT_FALSE(XL_PathFits({polyline({{-2, 0}, {32767, 0}})}));
  // At the edges of the range the rounded values decide.
  EXPECT_TRUE(XL_PathFits({polyline({{0, 0}, {32767.4f, 0}})}));
  EXPECT_TRUE(XL_PathFits({polyline({{-0.4f, 0}, {32767, 32767}})}));
  EXPECT_FALSE(XL_PathFits({polyline({{0, 0}, {32767.6f, 0}})}));
  EXPECT_TRUE(XL_PathFits({polyline({{0, 32767}, {0, -1.6f}})}));
  EXPECT_FALSE(XL_PathFits({polyline({{0, 32767}, {0, -2.6f}})}));
  EXPECT_FALSE(XL_PathFits({shape(kRectangle, {-2, 0, 40000, 100})}));
  EXPECT_FALSE(XL_PathFits({shape(kArc, {0, 0, 100, 100}, {70000, 0}, {0, 0})}));
}

// The writer takes a path in one pass; what that pass lets through must be
// what the reach check lets through, or the path takes its other form.
TEST_F(PathReachTest, APathTheReachCheckRefusesIsWrittenWithinTheReachEvenWhereItsStatementsWouldGo) {
  XLPathElement corners = shape(kRoundRectangle, {0, 0, 1000, 1000});
  corners.cornerWidth = 65535.5f;  // truncates to 65535, but is past what the check lets through
  // Each difference within sint16, the end past what a cursor carries.
  const XLPathElement far = polyline({{100, 100}, {30000, 100}, {60000, 100}, {70000, 100}});
  const struct {
    const char* what;
    std::vector<XLPathElement> path;
  } cases[] = {
      // The second figure starts where the first ended, past what a cursor carries.
      {"figure at the cursor", {far, polyline({{70000, 100}, {100, 300}})}},
      {"rectangle at the cursor", {far, rectangle({70000, 100, 100, 300}, false)}},
      {"round corners", {corners}},
  };
  for (const auto& c : cases) {
    sink.clear();
    el().pen.kind = 1;
    el().path = c.path;
    ASSERT_FALSE(XL_PathFits(c.path)) << c.what;
    ASSERT_EQ(XL_FlushPending(g), 1) << c.what;
    pclxl::Stream s = sink.ops();
    ASSERT_TRUE(s.ok()) << c.what;
    EXPECT_EQ(s.count("RoundRectanglePath"), 0u) << c.what;
    auto subpaths = drawnSubpaths(s);
    EXPECT_FALSE(subpaths.empty()) << c.what;
    for (const auto& p : subpaths) {
      for (const Point& q : p) {
        EXPECT_LE(std::fabs(q.x), kXLReach + 1) << c.what;
      }
    }
  }
}

// A path within the reach goes to the stream in one write, or not at all.
TEST_F(PathReachTest, APathWithinTheReachIsOneWriteThatIsTakenWhole) {
  el().pen.kind = 1;
  el().path = {polyline({{100, 100}, {300, 100}, {300, 30000}}), bezier({{10, 10}, {20, 30}, {40, 30}, {50, 10}}),
               rectangle({5, 5, 60, 60})};
  el().newPath = true;
  ASSERT_EQ(XL_FlushPending(g), 1);
  const size_t before = sink.mem->writeCount();
  sink.clear();
  el().path[0].points[2].y = 20000;  // a fresh path
  ASSERT_EQ(XL_FlushPending(g), 1);
  EXPECT_EQ(sink.mem->writeCount(), 1u);
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.count("NewPath"), 1u);
  EXPECT_EQ(s.count("LineRelPath"), 1u);
  EXPECT_EQ(s.count("BezierRelPath"), 1u);
  EXPECT_EQ(s.count("RectanglePath"), 1u);
  EXPECT_GE(before, 1u);

  sink.clear();
  sink.mem->failAfterWrites(0);
  el().path[0].points[2].y = 10000;
  EXPECT_EQ(XL_FlushPending(g), 0);
  EXPECT_TRUE(sink.bytes().empty());
}

TEST_F(PathReachTest, LongPointListsGoInSeveralStatements) {
  std::vector<XLPoint> points;
  for (int i = 0; i < 70000; ++i) {
    points.push_back(XLPoint{float(i % 2 ? 20 : 10), float(i % 1000)});
  }
  el().path = {polyline(points)};
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream s = sink.ops();
  auto lines = s.all("LineRelPath");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->num("NumberOfPoints"), 65535);
  EXPECT_EQ(lines[1]->num("NumberOfPoints"), 70000 - 1 - 65535);
  auto subpaths = drawnSubpaths(s);
  ASSERT_EQ(subpaths.size(), 1u);
  ASSERT_EQ(subpaths[0].size(), points.size());
  EXPECT_EQ(subpaths[0].back().x, points.back().x);
  EXPECT_EQ(subpaths[0].back().y, points.back().y);

  // Curves go in whole curves.
  std::vector<XLPoint> curves = {{0, 0}};
  for (int i = 0; i < 3 * 30000; ++i) {
    curves.push_back(XLPoint{float(i % 7), float(i % 5)});
  }
  sink.clear();
  el().path = {bezier(curves)};
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream curved = sink.ops();
  auto beziers = curved.all("BezierRelPath");
  ASSERT_EQ(beziers.size(), 2u);
  EXPECT_EQ(beziers[0]->num("NumberOfPoints"), 65535);
  EXPECT_EQ(beziers[1]->num("NumberOfPoints"), 90000 - 65535);
}

}  // namespace
