// Whole jobs through the drawing commands, read back from the PCL XL stream.
#include "CgmJobFixture.h"

using namespace cgmtest;

namespace {

CgmRect rect(float x0, float y0, float x1, float y1) { return CgmRect{x0, y0, x1, y1}; }

}  // namespace

TEST_F(CgmJob, FilledRectangleReachesTheStream)
{
    beginPage();
    const uint8_t red[3] = {0, 0, 255};
    ASSERT_EQ(CGM_SetBrushRGB(handle, red), 1);
    ASSERT_EQ(CGM_SetNullPen(handle), 1);
    ASSERT_EQ(CGM_NewPath(handle), 1);
    ASSERT_EQ(CGM_SetRectanglePath(handle, rect(100, 200, 300, 400), 1), 1);
    ASSERT_EQ(CGM_PaintPath(handle), 1);
    pclxl::Stream s = finish();
    ASSERT_TRUE(s.ok()) << s.errors[0];
    EXPECT_EQ(s.count("BeginPage"), 1u);
    ASSERT_EQ(s.count("RectanglePath"), 1u);
    // Tenths of a millimetre to 600 dpi: 100 -> 236.2 device units.
    const pclxl::Operator* r = s.first("RectanglePath");
    EXPECT_NEAR(r->num("BoundingBox", 0), 236, 1);
    EXPECT_NEAR(r->num("BoundingBox", 1), 472, 1);
    EXPECT_NEAR(r->num("BoundingBox", 2), 708, 1);
    EXPECT_NEAR(r->num("BoundingBox", 3), 945, 1);
    EXPECT_EQ(s.count("PaintPath"), 1u);
    EXPECT_EQ(s.count("EndPage"), 1u);
}
