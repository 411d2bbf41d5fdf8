// Page definitions and coordinate systems: the device geometry, where page
// points land on the 600 dpi device, and what the page transforms write.
#include "CgmJobFixture.h"

using namespace cgmtest;

namespace {

// One row of the table: a page, the coordinate system laid over it, a point in that system, and
// where the point and the page's far edges must land in device units.
struct Placement {
  const char* name;
  CgmPageDefinition page;
  CgmCoordinateSystem system;  // unit -1: the page's own
  CgmPointF point;
  CgmPointF device;
  int32_t deviceWidth, deviceHeight;
};

}  // namespace

// Each row replaces the fixture's page before beginPage, so it runs as a job of its own. On the
// 300 dpi page counted from the bottom left, (100, 200) doubles to (200, 400) and y is then taken
// from the height: 7016 - 400 = 6616.
TEST_F(CgmJob, PagePointsReachTheDeviceThroughTheCtm) {
  const CgmCoordinateSystem own{-1, 0, 0, 0};
  // Device pages are A4 at 600 dpi: 4960 x 7016 (inch pages) or 4960 x 7015
  // (0.1 mm pages: 2970 x 0.03937 x 60 = 7015.7).
  const Placement cases[] = {
      {"inch at 600, top left", {4960, 7016, 0, 0, kCgmInch, 0, 600, 600}, own, {100, 200}, {100, 200}, 4960, 7016},
      {"inch at 300", {2480, 3508, 0, 0, kCgmInch, 0, 300, 300}, own, {100, 200}, {200, 400}, 4960, 7016},
      {"inch at 300, bottom left", {2480, 3508, 0, 0, kCgmInch, 1, 300, 300}, own, {100, 200}, {200, 6616}, 4960, 7016},
      {"inch at 300, top right", {2480, 3508, 0, 0, kCgmInch, 2, 300, 300}, own, {100, 200}, {4760, 400}, 4960, 7016},
      {"inch at 300, bottom right", {2480, 3508, 0, 0, kCgmInch, 3, 300, 300}, own, {0, 0}, {4960, 7016}, 4960, 7016},
      {"tenths of a millimetre",
       {2100, 2970, 0, 0, kCgmMillimetre, 0, 10, 10},
       own,
       {100, 200},
       {236.22f, 472.44f},
       4960,
       7015},
      {"centimetres", {21, 29, 0, 0, kCgmCentimetre, 0, 1, 1}, own, {1, 2}, {236.22f, 472.44f}, 4960, 6850},
      {"then millimetres",
       {4960, 7016, 0, 0, kCgmInch, 0, 600, 600},
       {kCgmMillimetre, 0, 1, 1},
       {10, 20},
       {236.22f, 472.44f},
       4960,
       7016},
      {"then inches at 72, y up",
       {4960, 7016, 0, 0, kCgmInch, 0, 600, 600},
       {kCgmInch, 1, 72, 72},
       {72, 72},
       {600, 7016 - 600},
       4960,
       7016},
      {"then centimetres, x flipped",
       {4960, 7016, 0, 0, kCgmInch, 0, 600, 600},
       {kCgmCentimetre, 2, 1, 1},
       {1, 1},
       {4960 - 236.22f, 236.22f},
       4960,
       7016},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    page = c.page;
    beginPage();
    // A unit of -1 leaves the CTM as the page definition made it, so the point is read in the
    // page's own units.
    if (c.system.unit >= 0) {
      ASSERT_EQ(CGM_DefineCoordinateSystem(handle, c.system), 1);
    }
    const CgmDeviceGeometry& d = CGM_Context(handle)->device;
    EXPECT_EQ(d.width, c.deviceWidth);
    // The fraction of a device unit is dropped, not rounded: 2970 tenths of a millimetre come to
    // 7015.7 and give 7015.
    EXPECT_EQ(d.height, c.deviceHeight);
    EXPECT_EQ(d.xResolution, 600);
    // Points keep their fraction, unlike the page size: 10 mm is 10 / 25.4 x 600 = 236.22.
    const CgmPointF p = CgmTransform(current().ctm.matrix, c.point.x, c.point.y);
    EXPECT_NEAR(p.x, c.device.x, 0.05);
    EXPECT_NEAR(p.y, c.device.y, 0.05);
    // The default CTM is the page's again.
    ASSERT_EQ(CGM_SetDefaultCTM(handle), 1);
    // This tells most in the rows that defined a second system: the definition must hold the
    // page's unit and resolution again, not that system's.
    EXPECT_EQ(current().ctm.definition.unit, c.page.unit);
    EXPECT_EQ(current().ctm.definition.xUnits, c.page.xResolution);
    // The job is closed inside the loop because the next row's beginPage opens another.
    ASSERT_EQ(CGM_EndPage(handle), 1);
    ASSERT_EQ(CGM_EndJob(handle), 1);
  }
}

TEST_F(CgmJob, PageOffsetsAndPageTransformsReachTheStream) {
  page = CgmPageDefinition{2480, 3508, 50, 25, kCgmInch, 0, 300, 300};
  beginPage();
  // Offsets are scaled like points: 50 and 25 at 300 dpi become 100 and 50 at 600.
  EXPECT_EQ(CGM_Context(handle)->device.xOffset, 100);
  EXPECT_EQ(CGM_Context(handle)->device.yOffset, 50);
  // This path is never painted; it gives the page transform below something to empty.
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{0, 0, 10, 10}, 1), 1);
  ASSERT_EQ(CGM_SetPageOrigin(handle, 10, 20), 1);
  // The page transform empties the path under construction.
  EXPECT_TRUE(current().path.empty());
  ASSERT_EQ(CGM_SetPageScale(handle, 2, 0.5f), 1);
  ASSERT_EQ(CGM_SetPageRotate(handle, 90), 1);
  pclxl::Stream s = finish();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  std::vector<const pclxl::Operator*> origins = s.all("SetPageOrigin");
  // The last origin is the one checked, so one written earlier in the page would not matter.
  ASSERT_FALSE(origins.empty());
  // (10, 20) at 300 dpi through the CTM: (20, 40) device units.
  EXPECT_EQ(origins.back()->num("PageOrigin", 0), 20);
  EXPECT_EQ(origins.back()->num("PageOrigin", 1), 40);
  ASSERT_EQ(s.count("SetPageScale"), 1u);
  EXPECT_EQ(s.first("SetPageScale")->num("PageScale", 0), 2);
  EXPECT_EQ(s.first("SetPageRotation")->num("PageAngle"), 90);
}

TEST_F(CgmJob, TextMatrixMovesAndTurnsWithTheTextCalls) {
  beginPage();
  ASSERT_EQ(CGM_BeginText(handle), 1);
  CgmTextState& t = current().text;
  EXPECT_EQ(t.flags & 1, 1);
  ASSERT_EQ(CGM_SetTextScale(handle, 2, 3), 1);
  ASSERT_EQ(CGM_SetTextTranslate(handle, 10, 10), 1);
  // The move runs through the scale already set: 10 x 2 = 20 and 10 x 3 = 30.
  EXPECT_EQ(t.matrix.tx, 20);
  EXPECT_EQ(t.matrix.ty, 30);
  ASSERT_EQ(CGM_SetTextRotate(handle, 90), 1);
  // Turns add up, so the -90 below brings the angle back to 0.
  EXPECT_EQ(t.rotationAngle(), 90);
  ASSERT_EQ(CGM_SetTextRotate(handle, -90), 1);
  EXPECT_EQ(t.rotationAngle(), 0);
  // A shear other than 0 is needed here for the reset by the second CGM_BeginText to show.
  ASSERT_EQ(CGM_SetCharShear(handle, 0.25f, 0), 1);
  ASSERT_EQ(CGM_SetCharBold(handle, 0.5f), 1);
  ASSERT_EQ(CGM_SetVerticalText(handle, 1), 1);
  ASSERT_EQ(CGM_SetFont(handle, u"Courier", 12, 12, 7), 1);
  EXPECT_EQ(t.fontNameLength, 7);
  EXPECT_EQ(t.fontValue, 7);
  ASSERT_EQ(CGM_EndText(handle), 1);
  EXPECT_EQ(t.flags & 1, 0);
  // A new text object starts from the defaults; the vertical value stays.
  ASSERT_EQ(CGM_BeginText(handle), 1);
  EXPECT_TRUE(t.fontName.empty());
  EXPECT_EQ(t.shearX, 0);
  EXPECT_EQ(t.matrix.tx, 0);
  EXPECT_EQ(t.vertical, 1);
}
