// The graphics state and its geometry: tables, rotation, path elements under
// different CTMs, the clip rules and the state stack.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CgmGraphicsState.h"

namespace {

// Checks the drawing state from the bottom up: conversion tables and matrices first, then the path
// elements built with them, then the clip taken from a path, and last the stack that copies whole
// states. Coordinates go through the CTM when they are added to a path, so the expected element
// values are device values. A clip is set by filling the state's path and calling setClipFromPath,
// which leaves that path empty. A pushed state starts with its own clip counter but draws with the
// clip below it. Exact comparison is used where the arithmetic has no rounding, EXPECT_FLOAT_EQ
// elsewhere.
CgmMatrix matrix(float a, float b, float c, float d, float tx = 0, float ty = 0) {
  return CgmMatrix{a, b, c, d, tx, ty};
}

// A state is pushed, created and reset in that order before a test touches it. The checks are
// EXPECT because ASSERT needs a function that returns void. PushCopiesAndIsBoundedAt64 goes on
// reading the returned reference after another push, so earlier states must stay where they are
// when the stack grows.
CgmGraphicsState& pushFresh(CgmStateStack<CgmGraphicsState>& stack) {
  EXPECT_TRUE(stack.push());
  EXPECT_TRUE(stack.top()->create());
  EXPECT_TRUE(stack.top()->reset());
  return *stack.top();
}

}  // namespace

TEST(CgmGeometry, UnitAndOriginTables) {
  EXPECT_FLOAT_EQ(CgmUnitFactor(kCgmInch, kCgmMillimetre), 25.4f);
  // The way back is the rounded constant 0.03937, not 1 / 25.4 = 0.03937008. The gap is wider than
  // the 4 ULP that EXPECT_FLOAT_EQ allows, so replacing the constant with a computed reciprocal
  // fails here.
  EXPECT_FLOAT_EQ(CgmUnitFactor(kCgmMillimetre, kCgmInch), 0.03937f);
  EXPECT_FLOAT_EQ(CgmUnitFactor(kCgmCentimetre, kCgmMillimetre), 10.0f);
  EXPECT_FLOAT_EQ(CgmUnitFactor(kCgmCentimetre, kCgmCentimetre), 1.0f);
  // Code 3 gives exactly 0, which differs from every real factor checked above.
  EXPECT_EQ(CgmUnitFactor(3, 0), 0.0f);

  // Code 1 measures y from the far edge (200 - 20 = 180), code 2 does the same for x (100 - 10 =
  // 90), and code 3 does both.
  struct Case {
    int32_t code;
    float x, y;  // where (10, 20) lands on a 100 x 200 page
  } cases[] = {{0, 10, 20}, {1, 10, 180}, {2, 90, 20}, {3, 90, 180}};
  for (const Case& c : cases) {
    const CgmPointF p = CgmTransform(CgmOriginTransform(c.code, 100, 200), 10, 20);
    EXPECT_EQ(p.x, c.x) << c.code;
    EXPECT_EQ(p.y, c.y) << c.code;
  }
  EXPECT_EQ(kCgmCosTable[0], 1.0f);
  EXPECT_EQ(kCgmCosTable[60], 0.5f);
  // The entry has to be exactly 0. A cosine computed from a rounded pi / 2 leaves a tiny remainder
  // instead.
  EXPECT_EQ(kCgmCosTable[90], 0.0f);
}

TEST(CgmGeometry, ConcatenationAppliesTheNewMatrixFirst) {
  // Device: 2 units per page unit, origin moved by (100, 50).
  CgmMatrix ctm = matrix(2, 0, 0, 2, 100, 50);
  // New coordinates: y flipped on a height of 10.
  CgmConcat(ctm, matrix(1, 0, 0, -1, 0, 10));
  // The new matrix takes (3, 4) to (3, 6), and the old one takes that to (106, 62). In the other
  // order the point would pass through (106, 58) and end at (106, -48).
  const CgmPointF p = CgmTransform(ctm, 3, 4);
  EXPECT_EQ(p.x, 106);  // 3 * 2 + 100
  EXPECT_EQ(p.y, 62);   // (10 - 4) * 2 + 50
  EXPECT_TRUE(CgmIsAxisAligned(ctm));
  // A quarter turn swaps the axes but keeps rectangles upright, so it counts as aligned. The next
  // line shows that one shear term is enough to lose that.
  EXPECT_TRUE(CgmIsAxisAligned(matrix(0, 1, -1, 0)));
  EXPECT_FALSE(CgmIsAxisAligned(matrix(1, 0.5f, 0, 1)));
}

TEST(CgmGeometry, WholeDegreeRotation) {
  struct Case {
    int32_t degrees;
    int32_t origin;
    float a, b, c, d;
  } cases[] = {
      {0, 0, 1, 0, 0, 1},     {90, 0, 0, 0, 1, 0},                           // a' = cos*a - sin*c ... with the identity
      {180, 0, -1, 0, 0, -1}, {270, 0, 0, 0, -1, 0}, {-90, 0, 0, 0, -1, 0},  // the same as 270
      {360, 0, 1, 0, 0, 1},                                                  // a whole turn
      {-360, 0, 1, 0, 0, 1},  {90, 1, 0, 0, -1, 0},                          // bottom-left origin turns the other way
      {90, 3, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // CgmRotate works in place, so each case needs a fresh identity or the turns would add up.
    float m[4] = {1, 0, 0, 1};
    // Origin 3 flips both axes, which keeps the sense of rotation, so 90 degrees gives c = 1 as
    // for origin 0. Origin 1 flips one axis, which reverses it, so c = -1.
    CgmRotate(m, c.degrees, c.origin);
    EXPECT_FLOAT_EQ(m[0], c.a) << c.degrees << " " << c.origin;
    EXPECT_FLOAT_EQ(m[2], c.c) << c.degrees << " " << c.origin;
    EXPECT_FLOAT_EQ(m[3], c.d) << c.degrees << " " << c.origin;
  }
  float m[4] = {1, 0, 0, 1};
  CgmRotate(m, 30, 0);
  // The expected sine and cosine are three-place values. The true cosine, 0.8660254, would be too
  // far from 0.866 to pass.
  EXPECT_FLOAT_EQ(m[0], 0.866f);
  EXPECT_FLOAT_EQ(m[1], -0.5f);
  EXPECT_FLOAT_EQ(m[2], 0.5f);
  EXPECT_FLOAT_EQ(m[3], 0.866f);
}

TEST(CgmGeometry, TextAngle) {
  struct Case {
    float c, d;
    int16_t angle;
  } cases[] = {{0, 1, 0},          {1, 0, 90},           {0, -1, 180},          {-1, 0, 270},
               {0.5f, 0.866f, 30}, {0.5f, -0.866f, 150}, {-0.5f, -0.866f, 210}, {0, 0, 0},
               {3, 0, 90}};
  // The angle comes from c as the sine and d as the cosine. Their signs choose the quadrant: (0.5,
  // -0.866) is 150, not 30. Length does not matter, as (3, 0) is still 90, and the null vector (0,
  // 0) gives 0.
  for (const Case& c : cases) {
    CgmTextState t;
    t.matrix.c = c.c;
    t.matrix.d = c.d;
    EXPECT_EQ(t.rotationAngle(), c.angle) << c.c << " " << c.d;
  }
}

TEST(CgmPathElements, RectanglesAndEllipsesUnderEachKindOfCtm) {
  const CgmRect r{10, 20, 30, 60};
  struct Case {
    const char* name;
    CgmMatrix ctm;
    int32_t winding;
    int32_t kind;  // 0: nothing added
  } cases[] = {
      {"identity", matrix(1, 0, 0, 1), 1, kCgmRectangle},
      {"scaled and flipped", matrix(2, 0, 0, -2, 0, 500), 0, kCgmRectangle},
      {"quarter turn", matrix(0, 1, -1, 0, 100, 0), 1, kCgmRectangle},
      {"thirty degrees, winding", matrix(0.866f, 0.5f, -0.5f, 0.866f), 1, kCgmLines | kCgmClosedFigure},
      {"thirty degrees, no winding", matrix(0.866f, 0.5f, -0.5f, 0.866f), 0, kCgmLines | kCgmClosedFigure},
  };
  for (const Case& c : cases) {
    CgmPath path;
    ASSERT_TRUE(path.addRectangle(r, c.winding, c.ctm)) << c.name;
    // This must be an ASSERT, since the next line takes a reference to elements[0].
    ASSERT_EQ(path.elements.size(), 1u) << c.name;
    const CgmPathElement& e = path.elements[0];
    EXPECT_EQ(e.kind, c.kind) << c.name;
    if (e.baseKind() == kCgmRectangle) {
      const CgmRect box = e.box();
      const CgmRect want = CgmDeviceBox(c.ctm, r);
      EXPECT_EQ(e.head(), c.winding);
      // The corners stay ordered even when the CTM flips an axis. In the flipped case y = 20 and y
      // = 60 land on 460 and 380, so the box must hold y0 = 380 and y1 = 460.
      EXPECT_TRUE(box.x0 <= box.x1 && box.y0 <= box.y1) << c.name;
      EXPECT_EQ(box.x0, want.x0);
      EXPECT_EQ(box.y1, want.y1);
    } else {
      // Under thirty degrees the box cannot stay a rectangle element. It becomes a closed figure
      // of four transformed corners, and the head then carries figure flags instead of the
      // winding.
      ASSERT_EQ(e.pointCount(), 4);
      EXPECT_EQ(e.head() & kCgmNewFigure, kCgmNewFigure);
      // The second corner follows the winding: (x0, y1) or (x1, y0).
      const CgmPointF second = CgmTransform(c.ctm, c.winding ? r.x0 : r.x1, c.winding ? r.y1 : r.y0);
      EXPECT_FLOAT_EQ(e.point(1).x, second.x) << c.name;
      EXPECT_FLOAT_EQ(e.point(1).y, second.y) << c.name;
    }
    // An ellipse exists only under an axis-aligned CTM; otherwise the
    // call still succeeds.
    CgmPath ellipse;
    ASSERT_TRUE(ellipse.addEllipse(r, c.ctm));
    EXPECT_EQ(ellipse.elements.size(), CgmIsAxisAligned(c.ctm) ? 1u : 0u) << c.name;
  }
  CgmPath path;
  EXPECT_FALSE(path.addRectangle(CgmRect{30, 20, 10, 60}, 1, CgmMatrix()));
  EXPECT_FALSE(path.addEllipse(CgmRect{10, 60, 30, 20}, CgmMatrix()));
  // A NaN edge has to be refused as well. A plain test for x0 > x1 is false for NaN and would let
  // it through.
  EXPECT_FALSE(path.addRectangle(CgmRect{NAN, 20, 10, 60}, 1, CgmMatrix()));
}

TEST(CgmPathElements, PointsNeedAFigureAndAreReadBackInOrder) {
  CgmPath path;
  const CgmPointF points[] = {{1, 2}, {3, 4}};
  // Lines that continue a figure need one to continue.
  EXPECT_FALSE(path.addPoints(kCgmLines, 0, 2, points, CgmMatrix()));
  // Even with a new figure, a count of zero or a null array is refused.
  EXPECT_FALSE(path.addPoints(kCgmLines, kCgmNewFigure, 0, points, CgmMatrix()));
  EXPECT_FALSE(path.addPoints(kCgmLines, kCgmNewFigure, 2, nullptr, CgmMatrix()));
  ASSERT_TRUE(path.addPoints(kCgmLines, kCgmNewFigure, 2, points, matrix(10, 0, 0, 10, 5, 5)));
  ASSERT_TRUE(path.addPoints(kCgmBezier, 0, 2, points, CgmMatrix()));
  path.closeLast();
  const CgmPointF huge[] = {{3e38f, 0}};
  // 3e38 fits in a float, but ten times that overflows to infinity. The refused call must leave no
  // trace, so kinds and count below still describe the two earlier elements.
  EXPECT_FALSE(path.addPoints(kCgmLines, 0, 1, huge, matrix(10, 0, 0, 10)));
  EXPECT_EQ(path.kinds, kCgmLines | kCgmBezier);
  EXPECT_EQ(path.count, 2);
  EXPECT_EQ(path.elements[0].point(1).x, 35);
  // An element is an 8-byte head followed by 8 bytes for each point, here 24 bytes.
  EXPECT_EQ(path.elements[0].data.size(), 8u + 8 * 2);

  int32_t index = 0;
  bool closed = true;
  const std::vector<uint8_t>* data = nullptr;
  // The walk keeps its position inside the path and reports the kind as an index, 1 for lines and
  // 4 for Bezier, with the closed mark apart from it. Only the second element is closed, because
  // closeLast came after it. After the end, rewind is needed to start again.
  ASSERT_TRUE(path.nextElement(index, closed, data));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(closed);
  ASSERT_TRUE(path.nextElement(index, closed, data));
  EXPECT_EQ(index, 4);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(path.nextElement(index, closed, data));
  path.rewind();
  EXPECT_TRUE(path.nextElement(index, closed, data));
  EXPECT_EQ(CgmElementIndex(kCgmArc), 8);
  EXPECT_EQ(CgmElementIndex(3), 0);
}

// A run of points with one that is not finite on the device, wherever it
// stands in the run, is refused whole and leaves the path as it was.
TEST(CgmPathElements, ARunWithAPointNotFiniteOnTheDeviceIsRefused) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    size_t at;
    CgmPointF point;
  };
  // The bad point stands first, last and at places between. Eleven points do not divide into
  // groups of 2, 4 or 8, so a check working in groups also meets a remainder. The 3e38 cases are
  // finite on input and overflow only through the scale of 10.
  const Case cases[] = {{0, {inf, 0}}, {4, {0, -inf}}, {8, {nan, 1}}, {10, {1, nan}}, {5, {3e38f, 0}}, {10, {0, -3e38f}}};
  for (const Case& c : cases) {
    std::vector<CgmPointF> run(11, CgmPointF{1, 2});
    run[c.at] = c.point;
    CgmPath path;
    EXPECT_FALSE(path.addPoints(kCgmLines, kCgmNewFigure, uint32_t(run.size()), run.data(), matrix(10, 0, 0, 10)))
        << c.at;
    EXPECT_TRUE(path.empty()) << c.at;
  }
  CgmPath path;
  std::vector<CgmPointF> run(11, CgmPointF{1, 2});
  run[7] = CgmPointF{-3, 0.5f};
  ASSERT_TRUE(path.addPoints(kCgmLines, kCgmNewFigure, uint32_t(run.size()), run.data(), matrix(10, 0, 0, 10, 5, 5)));
  // -3 * 10 + 5 = -25, and below 0.5 * 10 + 5 = 10. Negative and fractional values are ordinary
  // points.
  EXPECT_EQ(path.elements[0].point(7).x, -25);
  EXPECT_EQ(path.elements[0].point(7).y, 10);
  EXPECT_EQ(path.elements[0].point(10).y, 25);
}

// A path built again after a clear holds only its own points, whatever the
// size of the elements before it (short ones on the stack, long ones not).
TEST(CgmPathElements, APathBuiltAfterAClearHoldsOnlyItsOwnPoints) {
  CgmPath path;
  std::vector<CgmPointF> many(100);
  for (size_t i = 0; i < many.size(); ++i) {
    many[i] = CgmPointF{float(i), float(2 * i)};
  }
  const CgmPointF few[] = {{7, 8}, {9, 10}};
  // Later rounds start from a path that has already been filled and cleared, so storage kept from
  // the round before is covered too.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(path.addPoints(kCgmLines, kCgmNewFigure, uint32_t(many.size()), many.data(), CgmMatrix()));
    ASSERT_TRUE(path.addPoints(kCgmLines, 0, 2, few, CgmMatrix()));
    path.clear();
    ASSERT_TRUE(path.addPoints(kCgmBezier, kCgmNewFigure, 2, few, matrix(2, 0, 0, 2)));
    // The run starts at many[30] and has 70 points, so its last is many[99], whose y is 198.
    ASSERT_TRUE(path.addPoints(kCgmLines, 0, 70, many.data() + 30, CgmMatrix()));
    ASSERT_EQ(path.elements.size(), 2u);
    // The exact size matters: the 100-point element that stood here before took 808 bytes, and any
    // of them left over would show.
    ASSERT_EQ(path.elements[0].data.size(), 8u + 8 * 2);
    EXPECT_EQ(path.elements[0].pointCount(), 2);
    EXPECT_EQ(path.elements[0].point(1).x, 18);
    ASSERT_EQ(path.elements[1].data.size(), 8u + 8 * 70);
    EXPECT_EQ(path.elements[1].point(69).y, 198);
    path.clear();
  }
}

TEST(CgmClipRules, SameLinesKeepTheClipAndShapesAlwaysChangeIt) {
  CgmStateStack<CgmGraphicsState> stack(kCgmStateCapacity);
  CgmGraphicsState& s = pushFresh(stack);
  EXPECT_EQ(s.clip.counter, 1);
  const CgmPointF tri[] = {{0, 0}, {10, 0}, {10, 10}};
  auto setTriangle = [&] {
    // A path left from before would be added to the triangle and make a different clip.
    s.path.clear();
    ASSERT_TRUE(s.path.addPoints(kCgmLines, kCgmNewFigure, 3, tri, CgmMatrix()));
    s.setClipFromPath();
  };
  setTriangle();
  EXPECT_EQ(s.clip.counter, 2);
  EXPECT_TRUE(s.path.empty());
  const uint32_t serial = s.clip.serial;
  setTriangle();
  // The same lines again leave both counter and serial alone, though the path is still used up.
  EXPECT_EQ(s.clip.counter, 2);
  EXPECT_EQ(s.clip.serial, serial);

  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(s.path.addRectangle(CgmRect{0, 0, 5, 5}, 1, CgmMatrix()));
    s.setClipFromPath();
  }
  // Two identical rectangles count twice, 2 + 2 = 4, because shapes are not compared with the clip
  // in force.
  EXPECT_EQ(s.clip.counter, 4);
  // An empty path changes nothing.
  s.setClipFromPath();
  EXPECT_EQ(s.clip.counter, 4);
  s.resetClip();
  EXPECT_EQ(s.clip.counter, 5);
  // After a reset current() still points to a path, but an empty one.
  EXPECT_TRUE(s.clip.current()->empty());
}

TEST(CgmStateStackTest, PushCopiesAndIsBoundedAt64) {
  CgmStateStack<CgmGraphicsState> stack(kCgmStateCapacity);
  CgmGraphicsState& bottom = pushFresh(stack);
  // A line that is not solid needs its dash entries for the push to succeed, as the end of this
  // test shows.
  bottom.line.solid = 0;
  bottom.line.dashes = {4, 2};
  bottom.line.dashCount = 2;
  bottom.brush.kind = 2;
  bottom.brush.patternName = "hatch";
  bottom.text.fontName = u"DejaVu Sans";
  bottom.ctm.matrix = matrix(2, 0, 0, 2, 7, 9);
  const CgmPointF tri[] = {{0, 0}, {10, 0}, {10, 10}};
  ASSERT_TRUE(bottom.path.addPoints(kCgmLines, kCgmNewFigure, 3, tri, CgmMatrix()));
  bottom.setClipFromPath();

  ASSERT_TRUE(CgmPushState(stack));
  CgmGraphicsState& copy = *stack.top();
  EXPECT_EQ(copy.line.dashes, bottom.line.dashes);
  EXPECT_EQ(copy.brush.patternName, "hatch");
  EXPECT_EQ(copy.text.fontName, u"DejaVu Sans");
  EXPECT_EQ(copy.ctm.matrix.tx, 7);
  // The pushed state draws with the clip below, under the same serial,
  // until it sets or resets its own.
  EXPECT_EQ(copy.clip.counter, 1);
  EXPECT_EQ(copy.clip.serial, bottom.clip.serial);
  ASSERT_NE(copy.clip.current(), nullptr);
  EXPECT_TRUE(copy.clip.current()->sameAs(*bottom.clip.current()));
  copy.resetClip();
  EXPECT_TRUE(copy.clip.current()->empty());
  // Resetting the copy's clip must give it a serial of its own, or it would pass for the clip
  // below.
  EXPECT_NE(copy.clip.serial, bottom.clip.serial);

  // Two states are on the stack here, so 62 more pushes fill it. The next one must fail and leave
  // the size at 64.
  while (stack.size() < kCgmStateCapacity) {
    ASSERT_TRUE(CgmPushState(stack));
  }
  EXPECT_FALSE(CgmPushState(stack));
  EXPECT_EQ(stack.size(), 64);

  // Back to one state with the defaults.
  ASSERT_TRUE(CgmResetStack(stack));
  EXPECT_EQ(stack.size(), 1);
  EXPECT_EQ(stack.top()->line.solid, 1);
  EXPECT_TRUE(stack.top()->line.dashes.empty());
  EXPECT_EQ(stack.top()->line.rop, 204);
  EXPECT_EQ(stack.top()->brush.colourSpace, 1);
  EXPECT_EQ(stack.top()->text.sizeX, 1.0f);
  EXPECT_EQ(stack.top()->ctm.definition.unit, 1);

  // A dashed line without entries cannot be copied.
  stack.top()->line.solid = 0;
  EXPECT_FALSE(CgmPushState(stack));
  // The failed push must not leave a half-copied state on top.
  EXPECT_EQ(stack.size(), 1);
}
