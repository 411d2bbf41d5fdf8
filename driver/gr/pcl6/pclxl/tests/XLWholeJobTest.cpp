// A whole job through the device and the graphics context, read back.
#include <cmath>

#include "XLGraphicsFixture.h"
#include "XLJobFixture.h"

#include "XLEncoders.h"
#include "XLImage.h"
#include "XLSteps.h"

namespace {

class WholeJob : public XLJobFixture {
 public:
  void SetUp() override {
    XLJobFixture::SetUp();
    ASSERT_EQ(ResourceSpool::create(&spool), 1);
    createDevice();
    g.stream = sink.s;
    g.quality = device->quality.get();
    g.spool = spool;
    g.elements = &elements;
  }
  void TearDown() override {
    ResourceSpool::destroy(spool);
    XLJobFixture::TearDown();
  }

  // CGM_BeginPage's order: the device's page start, then the writers.
  void beginPage() {
    ASSERT_EQ(startPage(), 1) << XL_LastJobError();
    ASSERT_EQ(XL_BeginPageGraphics(g, 0, 0), 1);
    ASSERT_EQ(XL_InitGraphics(g), 1);
  }

  ResourceSpool* spool = nullptr;
  FakeElements elements;
  XLGraphicsContext g;
};

TEST_F(WholeJob, PathsClipsPatternsTextAndImages) {
  XLElement& e = elements.element;
  // Page 1: a clipped path, a pattern brush, a text run and an image.
  beginPage();
  e.clipId = 3;
  e.clipPath = {rectangle({0, 0, 4000, 4000})};
  e.path = {polyline({{100, 100}, {200, 100}, {200, 200}}, true, true), rectangle({300, 300, 400, 400})};
  e.penWidth = 2;
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);

  SpoolResource* r = RS_BeginResource(spool, "hatch", 0, 1, 0);
  ASSERT_EQ(ResourceSpool::beginPattern(r, 8, 8, 0, 4, 1, 0), 1);
  std::vector<uint8_t> bgr(192, 0x55);
  ASSERT_EQ(ResourceSpool::addPatternData(r, 0, 8, 192, bgr.data()), 1);
  ASSERT_EQ(ResourceSpool::closeResource(spool, r, 0), 1);
  e.brush.kind = 2;
  e.brush.patternName = "hatch";
  e.brush.destWidth = e.brush.destHeight = 16;
  e.path = {rectangle({500, 500, 900, 900})};
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);

  e.brush = XLPaint();
  e.text.fontName = u"Courier         ";  // a resident font: its 16-character name
  e.text.fontSize = e.text.fontSecond = 50;
  ASSERT_EQ(XL_FlushTextGroup(g, false), 1);
  ASSERT_EQ(XL_SetTextROP(g, 0xCC), 1);
  ASSERT_EQ(XL_SetCursor(g.stream, 1000, 1000), 1);
  const uint16_t codes[] = {'H', 'i'};
  const uint16_t spacing[] = {30, 30};
  ASSERT_EQ(OP_Text(g.stream, 2, codes, spacing, nullptr), 1);

  XLImageInfo info;
  XLImageDescriptor d;
  d.width = 64;
  d.height = 200;
  d.info = &info;
  info.colourType = 1;
  std::vector<uint8_t> pixels(64 * 3 * 200, 0x30);
  ASSERT_EQ(XL_SendImage(g, d, pixels.data(), 64 * 3, 100, 2000, 640, 2000), 1);
  ASSERT_EQ(XL_TransEndPage(device), 1);
  ResourceSpool::purge(spool, 1);

  // Page 2: the state is set up again; the same path writes its state again.
  beginPage();
  e.clipPath.clear();
  e.clipId = 0;
  e.path = {polyline({{10, 10}, {20, 10}})};
  ASSERT_EQ(XL_PushGraphicsState(g), 1);
  e.rop3 = 0x66;
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);
  ASSERT_EQ(XL_PopGraphicsState(g), 1);
  ASSERT_EQ(XL_TransEndPage(device), 1);
  ASSERT_EQ(XL_TransEndJob(device, &job), 1);

  pclxl::Stream s = pclxl::read(sink.bytes());
  ASSERT_TRUE(s.ok()) << s.errors[0];
  EXPECT_EQ(s.count("BeginPage"), 2u);
  // Page 1: no clip at the page's init, then the clip once for all its
  // paints. Page 2: its init meets the clip still set, then it is removed.
  EXPECT_EQ(s.count("SetClipReplace"), 2u);
  EXPECT_EQ(s.count("SetClipToPage"), 2u);
  EXPECT_EQ(s.count("BeginRastPattern"), 1u);
  EXPECT_EQ(s.count("SetFont"), 1u);
  EXPECT_EQ(s.first("SetFont")->attr("FontName")->value.text(), "Courier         ");
  EXPECT_EQ(s.first("Text")->attr("TextData")->value.text(), "Hi");
  EXPECT_EQ(s.count("ReadImage"), 2u);
  EXPECT_EQ(s.count("PaintPath"), 3u);
  EXPECT_EQ(s.count("PushGS"), 1u);
  EXPECT_EQ(s.count("PopGS"), 1u);
  EXPECT_EQ(s.count("SetColorTreatment") >= 2, true);
  // The text ROP 0xFC was recorded: the next path asks for 252 and writes nothing.
  EXPECT_EQ(s.count("SetROP"), 2u);
  // The 192-byte BGR pattern on a colour device stays 192 bytes (RGB).
  EXPECT_EQ(s.first("ReadRastPattern")->data.size(), 192u);
  EXPECT_EQ(s.trailer, "@PJL END\n");
}

TEST_F(WholeJob, RefusedStepLeavesAValidStream) {
  XLElement& e = elements.element;
  beginPage();
  // A chord whose end point is not a number, a huge pattern id placement,
  // a font too large: each refused without leaving attributes behind.
  XLPathElement chord;
  chord.kind = kChord;
  chord.box = {0, 0, 10, 10};
  chord.end = {std::nanf(""), 0};
  e.path = {chord};
  EXPECT_EQ(XL_PaintCurrentPath(g), 0);
  EXPECT_EQ(XL_SetBrushPattern(g.stream, 40000, 5, 5, 10, 10), 0);
  e.path.clear();
  e.text.fontName = u"Courier         ";  // a resident font: its 16-character name
  e.text.fontSize = e.text.fontSecond = 1e6f;
  EXPECT_EQ(XL_FlushTextGroup(g, true), 0);
  ASSERT_EQ(XL_TransEndPage(device), 1);
  ASSERT_EQ(XL_TransEndJob(device, &job), 1);
  pclxl::Stream s = pclxl::read(sink.bytes());
  EXPECT_TRUE(s.ok()) << s.errors[0];
}

}  // namespace
