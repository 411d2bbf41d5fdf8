// What a failing call does to the job (the context goes, every holder of the
// handle sees it gone), the edge cases that must not fail, and where the
// image-processing stage is flushed.
#include "CgmJobFixture.h"

#include <cmath>
#include <functional>

using namespace cgmtest;

namespace {

// The call takes the handle by reference because a failure empties the caller's handle as well as
// returning 0.
struct Case {
  const char* name;
  std::function<int32_t(CgmHandle&)> call;
};

// Too many lengths for a dashed line, yet accepted when the last argument of CGM_SetLineDash asks
// for a solid one; both tests use the same table.
const float kDashes31[31] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
const uint8_t kRgb[3] = {10, 20, 30};

}  // namespace

// Each case opens a fresh job, makes one call that must fail, and then looks at the job through
// the handle used, a copy taken before the call and a handle that never had a context.
TEST_F(CgmJob, AFailingCallDestroysTheContextForEveryHolder) {
  const CgmPointF nan[] = {{NAN, 0}};
  // Large but finite, so CGM_SetLinePath accepts these points and the failure comes only from
  // CGM_PaintPath. The NaN above is already refused when the path is built.
  const CgmPointF huge[] = {{1e30f, 1e30f}, {2e30f, 1e30f}};
  // A valid point, so the cases using it fail for their other arguments: a continued figure with
  // nothing before it, or a count of 0.
  const CgmPointF one[] = {{1, 1}};
  const Case cases[] = {
      {"BeginPage twice", [&](CgmHandle& h) { return CGM_BeginPage(h, &page, &paper); }},
      {"page rotation of 45", [](CgmHandle& h) { return CGM_SetPageRotate(h, 45); }},
      {"page rotation beyond a turn", [](CgmHandle& h) { return CGM_SetPageRotate(h, 450); }},
      {"page scale of 0", [](CgmHandle& h) { return CGM_SetPageScale(h, 0, 1); }},
      {"page scale NaN", [](CgmHandle& h) { return CGM_SetPageScale(h, NAN, 1); }},
      {"RGB brush under gray",
       [](CgmHandle& h) { return CGM_SetColorSpace(h, 0, 0, nullptr, 0) ? CGM_SetBrushRGB(h, kRgb) : 0; }},
      {"gray pen under RGB", [](CgmHandle& h) { return CGM_SetPenGray(h, 7); }},
      {"palette depth without palette", [](CgmHandle& h) { return CGM_SetColorSpace(h, 1, 3, nullptr, 0); }},
      {"gray with 4096 entries", [](CgmHandle& h) { return CGM_SetColorSpace(h, 0, 5, kRgb, 3); }},
      {"colour space code 4", [](CgmHandle& h) { return CGM_SetColorSpace(h, 4, 0, nullptr, 0); }},
      {"31 dashes", [](CgmHandle& h) { return CGM_SetLineDash(h, kDashes31, 31, 0, 0); }},
      {"dashes without entries", [](CgmHandle& h) { return CGM_SetLineDash(h, kDashes31, 0, 0, 0); }},
      {"negative pen width", [](CgmHandle& h) { return CGM_SetPenWidth(h, -1); }},
      {"miter limit 0", [](CgmHandle& h) { return CGM_SetMiterLimit(h, 0); }},
      {"ROP 256", [](CgmHandle& h) { return CGM_SetRop(h, 256); }},
      {"pattern without a name", [](CgmHandle& h) { return CGM_SetBrushPattern(h, "", 0, 0, 8, 8); }},
      {"pattern of height 0", [](CgmHandle& h) { return CGM_SetPenPattern(h, "p", 0, 0, 8, 0); }},
      {"lines continuing an empty path", [&](CgmHandle& h) { return CGM_SetLinePath(h, 0, 1, one); }},
      {"no points", [&](CgmHandle& h) { return CGM_SetBezierPath(h, 1, 0, one); }},
      {"missing points", [](CgmHandle& h) { return CGM_SetLinePath(h, 1, 3, nullptr); }},
      {"NaN point", [&](CgmHandle& h) { return CGM_SetLinePath(h, 1, 1, nan); }},
      {"rectangle x0 > x1",
       [](CgmHandle& h) {
         return CGM_SetRectanglePath(h, CgmRect{5, 0, 1, 5}, 1);
       }},
      {"ellipse y0 > y1",
       [](CgmHandle& h) {
         return CGM_SetEllipsePath(h, CgmRect{0, 5, 5, 1});
       }},
      {"coordinates no device carries",
       [&](CgmHandle& h) { return CGM_SetLinePath(h, 1, 2, huge) ? CGM_PaintPath(h) : 2; }},
      {"PopGS of the page's first state", [](CgmHandle& h) { return CGM_PopGS(h); }},
      {"PushGS inside a text object", [](CgmHandle& h) { return CGM_BeginText(h) ? CGM_PushGS(h) : 2; }},
      {"font without a name", [](CgmHandle& h) { return CGM_SetFont(h, u"", 10, 10, 0); }},
      {"text rotation of 361", [](CgmHandle& h) { return CGM_SetTextRotate(h, 361); }},
      {"text without characters", [](CgmHandle& h) { return CGM_Text(h, nullptr, 3, nullptr, 0, 0, nullptr); }},
      {"text in a font never downloaded",
       [](CgmHandle& h) {
         const uint16_t codes[] = {1, 2};
         // If a preparing call fails, the result is 2 and the check for 0 reports it, so that
         // failure cannot pass for the expected one. Naming an unknown font is therefore accepted;
         // drawing with it is what fails.
         return CGM_BeginText(h) && CGM_SetFont(h, u"Missing", 10, 10, 0)
                    ? CGM_Text(h, codes, 2, nullptr, 0, 0, nullptr)
                    : 2;
       }},
      {"image without its record",
       [](CgmHandle& h) { return CGM_BeginImage(h, 0, 4, 0, 4, 8, 8, 0, 0, 8, 8, 0, nullptr); }},
      {"resource of depth 5, direct", [](CgmHandle& h) { return CGM_BeginResource(h, "r", 2, 8, 8, 0, 5, 4); }},
      {"resource data without a resource", [](CgmHandle& h) { return CGM_AddResourceData(h, 0, 1, 3, kRgb); }},
      {"coordinate system of unit 3",
       [](CgmHandle& h) {
         return CGM_DefineCoordinateSystem(h, CgmCoordinateSystem{3, 0, 1, 1});
       }},
      {"coordinate system of 0 units",
       [](CgmHandle& h) {
         // Only the x units are 0 here; one zero is enough to be refused.
         return CGM_DefineCoordinateSystem(h, CgmCoordinateSystem{0, 0, 0, 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left an unfinished job in the memory stream; it is dropped before the new
    // one starts.
    memory->clear();
    beginPage();
    // The copy must be taken before the failing call, while the handle still leads to the context.
    CgmHandle copy = handle;
    EXPECT_EQ(c.call(handle), 0);
    EXPECT_EQ(handle, nullptr);
    // The other holder's copy is empty too, and nothing crashes on it.
    ASSERT_NE(copy, nullptr);
    // The copy is not null itself, but the context behind it is gone. The next call made through
    // it returns 0 and empties it too.
    EXPECT_EQ(CGM_Context(copy), nullptr);
    EXPECT_EQ(CGM_NewPath(copy), 0);
    EXPECT_EQ(copy, nullptr);
    CgmHandle empty;
    EXPECT_EQ(CGM_PaintPath(empty), 0);
    // The font download calls return 0 for success, so their failure is -1 where the drawing calls
    // give 0.
    EXPECT_EQ(CGM_BeginFontHeader(empty, u"F"), -1);
    EXPECT_EQ(CGM_EndJob(empty), 0);
  }
}

// The calls share one context, and a failing call would destroy it, so each step also relies on
// those before it having succeeded.
TEST_F(CgmJob, EdgeCasesThatSucceed) {
  beginPage();
  EXPECT_EQ(CGM_SetPageRotate(handle, -270), 1);
  EXPECT_EQ(CGM_SetPageRotate(handle, 360), 1);
  EXPECT_EQ(CGM_SetLineDash(handle, kDashes31, 31, 0, 1), 1);
  EXPECT_EQ(current().line.solid, 1);
  // The brush call has to match the colour space in force: gray after 0, RGB after 1. The opposite
  // pairing is among the failing cases above.
  EXPECT_EQ(CGM_SetColorSpace(handle, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(CGM_SetBrushGray(handle, 0x40), 1);
  EXPECT_EQ(CGM_SetColorSpace(handle, 1, 0, nullptr, 0), 1);
  EXPECT_EQ(CGM_SetBrushRGB(handle, kRgb), 1);

  // Gray with 256 entries keeps an all-zero palette; a short palette is
  // zero-filled, never read past its end.
  std::vector<uint8_t> ramp(256);
  // Each byte holds its own index, so a copied byte can be told from a zero-filled one.
  for (size_t i = 0; i < ramp.size(); ++i) {
    ramp[i] = uint8_t(i);
  }
  EXPECT_EQ(CGM_SetColorSpace(handle, 0, 4, ramp.data(), uint32_t(ramp.size())), 1);
  EXPECT_EQ(current().colourSpace.palette, std::vector<uint8_t>(256, 0));
  // Only 6 of the 48 palette bytes are given, though the array goes on. Byte 5 is the last one
  // copied; byte 6 would be 6, not 0, if the length were ignored.
  EXPECT_EQ(CGM_SetColorSpace(handle, 1, 3, ramp.data(), 6), 1);
  ASSERT_EQ(current().colourSpace.palette.size(), 48u);
  EXPECT_EQ(current().colourSpace.palette[5], 5);
  EXPECT_EQ(current().colourSpace.palette[6], 0);
  EXPECT_EQ(CGM_SetColorSpace(handle, 1, 0, nullptr, 0), 1);

  // An ellipse under a skewed CTM adds nothing.
  const float skew[6] = {1, 0, 0, 1, 0, 0};
  // This matrix is the identity and goes to the text state; the skew under test comes from writing
  // c into the CTM on the next line.
  EXPECT_EQ(CGM_SetTextMatrix(handle, skew), 1);
  current().ctm.matrix.c = 0.5f;
  ASSERT_EQ(CGM_NewPath(handle), 1);
  // The call still reports success, so a caller can't tell from the result that nothing was added.
  EXPECT_EQ(CGM_SetEllipsePath(handle, CgmRect{0, 0, 10, 10}), 1);
  EXPECT_TRUE(current().path.empty());
  // Under it a rectangle is a closed figure of four corners.
  EXPECT_EQ(CGM_SetRectanglePath(handle, CgmRect{0, 0, 10, 10}, 1), 1);
  // The corners are kept as lines because a skewed rectangle no longer has sides along the axes.
  EXPECT_EQ(current().path.elements[0].kind, kCgmLines | kCgmClosedFigure);
  EXPECT_EQ(CGM_NewPath(handle), 1);

  // The page's 64 states, and not one more.
  for (int i = 1; i < kCgmStateCapacity; ++i) {
    // The page starts with one state, so a capacity of 64 leaves room for 63 pushes, the number
    // counted in the stream below.
    ASSERT_EQ(CGM_PushGS(handle), 1) << i;
  }
  // This stops at the page's first state; one more pop would fail and destroy the context.
  for (int i = 1; i < kCgmStateCapacity; ++i) {
    ASSERT_EQ(CGM_PopGS(handle), 1) << i;
  }
  // Nothing needs a page to set the stream; an empty stream is ignored.
  EXPECT_EQ(CGM_SetOutputStream(handle, nullptr), 1);
  pclxl::Stream s = finish();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  EXPECT_EQ(s.count("PushGS"), 63u);
  EXPECT_EQ(s.count("PopGS"), 63u);
  // Both rotations are written, the full turn of 360 included.
  EXPECT_EQ(s.all("SetPageRotation").size(), 2u);
}

// The loop's 63 pushes fill the 64 states, so the next push is the one that fails and empties the
// handle.
TEST_F(CgmJob, The65thGraphicsStateFails) {
  beginPage();
  for (int i = 1; i < kCgmStateCapacity; ++i) {
    ASSERT_EQ(CGM_PushGS(handle), 1);
  }
  EXPECT_EQ(CGM_PushGS(handle), 0);
  EXPECT_EQ(handle, nullptr);
}

// An image stays held until a brush colour or ROP really changes, or the page ends. The count of
// written images steps from 0 to 3 as the three are let out one by one.
TEST_F(CgmJob, AttributeChangesFlushHeldImagesOnlyWhenTheyChange) {
  beginPage();
  std::vector<uint8_t> rows(8 * 3 * 8, 0x55);
  auto image = [&](float x) {
    IsmExtParam ext;
    ASSERT_EQ(CGM_BeginImage(handle, 0, 4, 0, 4, 8, 8, x, 100, 80, 80, 0, &ext), 1);
    ASSERT_EQ(CGM_TransferImage(handle, 0, 8, uint32_t(rows.size()), rows.data()), 1);
    ASSERT_EQ(CGM_EndImage(handle), 1);
  };
  // The stream so far: job commands, header and an open page.
  auto imagesWritten = [&] { return pclxl::read(memory->bytes()).count("BeginImage"); };
  const uint8_t one[3] = {1, 2, 3}, other[3] = {4, 5, 6};

  image(100);
  EXPECT_EQ(imagesWritten(), 0u);  // held back by the grouping stage
  ASSERT_EQ(CGM_SetBrushRGB(handle, one), 1);
  EXPECT_EQ(imagesWritten(), 1u);
  image(1000);
  ASSERT_EQ(CGM_SetBrushRGB(handle, one), 1);  // the same colour: still held
  ASSERT_EQ(CGM_SetPenRGB(handle, other), 1);  // pens never flush
  ASSERT_EQ(CGM_SetRop(handle, 204), 1);       // the same ROP
  EXPECT_EQ(imagesWritten(), 1u);
  // 0x66 differs from the 204 in force, so the second image, held through the three calls above,
  // goes out now.
  ASSERT_EQ(CGM_SetRop(handle, 0x66), 1);
  EXPECT_EQ(imagesWritten(), 2u);
  image(2000);
  EXPECT_EQ(imagesWritten(), 2u);
  ASSERT_EQ(CGM_EndPage(handle), 1);  // the page end lets every image out
  EXPECT_EQ(imagesWritten(), 3u);
}

TEST_F(CgmJob, ImagesAreClippedByTheirOwnRectangleOrByThePagesClip) {
  beginPage();
  std::vector<uint8_t> rows(8 * 3 * 8, 0x55);
  // The flush at the end keeps the grouping stage from holding the image, so the stream can be
  // read straight after. The record is passed by reference to let the test see what the calls
  // leave in it.
  auto image = [&](IsmExtParam& ext) {
    ASSERT_EQ(CGM_BeginImage(handle, 0, 4, 0, 4, 8, 8, 100, 100, 80, 80, 0, &ext), 1);
    ASSERT_EQ(CGM_TransferImage(handle, 0, 8, uint32_t(rows.size()), rows.data()), 1);
    ASSERT_EQ(CGM_EndImage(handle), 1);
    ASSERT_EQ(CGM_FlushImages(handle), 1);
  };
  // One rectangle: the image carries it.
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{0, 0, 1000, 1000}, 1), 1);
  ASSERT_EQ(CGM_SetClipPath(handle), 1);
  IsmExtParam ext;
  image(ext);
  EXPECT_EQ(ext.clipRight, 0);  // restored for the caller
  pclxl::Stream s = pclxl::read(memory->bytes());
  ASSERT_EQ(s.count("SetClipReplace"), 1u);
  const pclxl::Operator* clipBox = nullptr;
  // Operators come in stream order, so the loop ends with the last rectangle written, the one for
  // the image's clip.
  for (const pclxl::Operator& op : s.operators) {
    if (op.name == "RectanglePath") {
      clipBox = &op;
    }
  }
  ASSERT_NE(clipBox, nullptr);
  EXPECT_NEAR(clipBox->num("BoundingBox", 2), 2362, 1);  // 1000 tenths of a millimetre at 600 dpi

  // Two elements: the image is drawn with the page's clip as it stands.
  memory->clear();
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{0, 0, 500, 500}, 1), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{600, 0, 900, 500}, 1), 1);
  ASSERT_EQ(CGM_SetClipPath(handle), 1);
  image(ext);
  // Clearing the memory also removed the stream's header, so what follows is read as a fragment.
  // Both rectangles belong to one clip, hence two paths but a single SetClipReplace.
  s = pclxl::readFragment(memory->bytes());
  EXPECT_EQ(s.count("SetClipReplace"), 1u);
  EXPECT_EQ(s.count("RectanglePath"), 2u);
  EXPECT_EQ(s.count("BeginImage"), 1u);
  // The next path is drawn with the page's clip again (sent once more
  // only when an image had its own).
  ASSERT_EQ(CGM_SetDefaultClipPath(handle), 1);
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{0, 0, 10, 10}, 1), 1);
  ASSERT_EQ(CGM_PaintPath(handle), 1);
  // The memory was not cleared again, so this count covers the second image as well as the path
  // painted after it.
  s = pclxl::readFragment(memory->bytes());
  EXPECT_EQ(s.count("SetClipToPage"), 1u);
}
