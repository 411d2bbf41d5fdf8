#include "XLGraphicsFixture.h"

#include "XLPattern.h"
#include "XLSteps.h"

namespace {

using StateTest = XLGraphicsFixture;

TEST_F(StateTest, FirstFlushAfterPageSetupWritesOnlyTheUnknowns) {
  el().path = {polyline({{0, 0}, {100, 0}, {100, 100}})};
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  // Treatment, colour space and clip are unknown; ROP 252, pen 1, miter 10,
  // cap and join 0 are taken as set. The reset brush and pen records hold
  // no colour bytes, so the first colours are written too.
  EXPECT_EQ(s.names(), (std::vector<std::string>{"SetColorTreatment", "SetColorSpace", "SetBrushSource", "SetPenSource",
                                                 "SetClipToPage", "NewPath", "SetCursor", "LineRelPath", "PaintPath"}));
  EXPECT_EQ(s.first("SetColorTreatment")->num("ColorTreatment"), 1);
  // The same path again writes no state at all.
  sink.clear();
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);
  EXPECT_EQ(sink.ops().names(), (std::vector<std::string>{"NewPath", "SetCursor", "LineRelPath", "PaintPath"}));
}

TEST_F(StateTest, OnlyChangedStateIsWritten) {
  el().path = {rectangle({0, 0, 10, 10})};
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);
  struct Change {
    const char* name;
    std::function<void(XLElement&)> apply;
    std::vector<std::string> state;
  } changes[] = {
      {"rop", [](XLElement& e) { e.rop3 = 0xF0; }, {"SetROP"}},
      {"fill", [](XLElement& e) { e.fillMode = 1; }, {"SetFillMode"}},
      {"pen width", [](XLElement& e) { e.penWidth = 3; }, {"SetPenWidth"}},
      {"cap and join",
       [](XLElement& e) {
         e.lineCap = 1;
         e.lineJoin = 2;
       },
       {"SetLineCap", "SetLineJoin"}},
      {"dash",
       [](XLElement& e) {
         e.solidLine = false;
         e.dashes = {4, 2};
       },
       {"SetLineDash"}},
      {"same dash", [](XLElement&) {}, {}},
      {"solid again", [](XLElement& e) { e.solidLine = true; }, {"SetLineDash"}},
      // A colour brush comes with the colour drawing state it is read in.
      {"brush colour",
       [](XLElement& e) {
         e.colourSpace = 1;
         e.brush.colourSpace = 1;
         e.brush.colour = {1, 2, 3};
       },
       {"SetColorSpace", "SetBrushSource", "SetPenSource"}},  // the gray pen as three components
      {"null pen", [](XLElement& e) { e.pen.kind = 0; }, {"SetPenSource"}},
      {"miter", [](XLElement& e) { e.miterLimit = 4; }, {"SetMiterLimit"}},
      {"transfer", [](XLElement& e) { e.sourceTxMode = 0; }, {"SetSourceTxMode"}},
  };
  for (const Change& c : changes) {
    c.apply(el());
    sink.clear();
    ASSERT_EQ(XL_PaintCurrentPath(g), 1) << c.name;
    std::vector<std::string> expected = c.state;
    for (const char* op : {"NewPath", "RectanglePath", "PaintPath"}) {
      expected.push_back(op);
    }
    pclxl::Stream s = sink.ops();
    ASSERT_TRUE(s.ok()) << c.name;
    EXPECT_EQ(s.names(), expected) << c.name;
  }
}

// A drawing state that is rebuilt where it is asked for, as the job's is:
// each paint must ask for it once, and never keep it past the paint.
struct RebuiltElements : XLElementStack {
  XLElement built[2];
  int next = 0;
  mutable int asked = 0;
  const XLElement* top() const override {
    ++asked;
    return &built[next];
  }
};

TEST_F(StateTest, EachPaintReadsTheDrawingStateOnceAndAfresh) {
  RebuiltElements rebuilt;
  rebuilt.built[0] = el();
  rebuilt.built[0].path = {rectangle({0, 0, 10, 10})};
  rebuilt.built[1] = rebuilt.built[0];
  rebuilt.built[1].rop3 = 0xF0;
  g.elements = &rebuilt;
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);
  EXPECT_EQ(rebuilt.asked, 1);
  rebuilt.next = 1;
  sink.clear();
  ASSERT_EQ(XL_PaintCurrentPath(g), 1);
  EXPECT_EQ(rebuilt.asked, 2);
  EXPECT_EQ(sink.ops().names(), (std::vector<std::string>{"SetROP", "NewPath", "RectanglePath", "PaintPath"}));
  g.elements = &elements;
}

TEST_F(StateTest, PenWidthAndDashesFollowTheTransform) {
  el().a = 0;
  el().b = 2;  // a quarter turn with scale 2
  el().penWidth = 3;
  el().solidLine = false;
  el().dashes = {5, 1};
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream s = sink.ops();
  EXPECT_EQ(s.first("SetPenWidth")->num("PenWidth"), 6);
  EXPECT_EQ(s.first("SetLineDash")->attr("LineDashStyle")->value.numbers, (std::vector<double>{10, 2}));
}

TEST_F(StateTest, ClipWrittenOnceAndRemovedOnce) {
  el().clipId = 7;
  el().clipPath = {rectangle({0, 0, 50, 50})};
  ASSERT_EQ(XL_FlushPending(g), 1);
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream s = sink.ops();
  EXPECT_EQ(s.count("SetClipReplace"), 1u);
  EXPECT_EQ(s.count("SetClipToPage"), 0u);
  el().clipId = 0;
  el().clipPath.clear();
  ASSERT_EQ(XL_FlushPending(g), 1);
  ASSERT_EQ(XL_FlushPending(g), 1);
  EXPECT_EQ(sink.ops().count("SetClipToPage"), 1u);
}

TEST_F(StateTest, CursorContinuesUntilCloseSubPath) {
  el().path = {polyline({{10, 10}, {20, 10}}), polyline({{20, 20}}, false)};
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream s = sink.ops();
  EXPECT_EQ(s.count("SetCursor"), 1u);
  EXPECT_EQ(s.count("LineRelPath"), 2u);
  // After CloseSubPath the cursor is unknown: a continuation fails.
  el().path = {polyline({{10, 10}, {20, 10}}, true, true), polyline({{20, 20}}, false)};
  sink.clear();
  EXPECT_EQ(XL_FlushPending(g), 0);
  EXPECT_EQ(sink.ops().count("CloseSubPath"), 1u);
  // A rectangle drawn as lines.
  el().path = {rectangle({0, 0, 10, 20}, false)};
  sink.clear();
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream lines = sink.ops();
  const pclxl::Operator* line = lines.first("LineRelPath");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->num("NumberOfPoints"), 4);
  EXPECT_EQ(line->data, (Bytes{10, 0, 0, 20, 0xF6, 0, 0, 0xEC}));
}

TEST_F(StateTest, TextGroupsFontAndCharacterState) {
  el().text.fontName = u"Arial";
  el().text.fontSize = 12;
  el().text.fontSecond = 12;
  el().text.m11 = 1;
  el().text.m22 = 1;
  el().text.italic = 1;
  el().text.bold = 1;
  ASSERT_EQ(XL_FlushTextGroup(g, false), 1);
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.first("SetFont")->num("SymbolSet"), 621);
  EXPECT_EQ(s.first("SetColorTreatment")->num("ColorTreatment"), 3);
  EXPECT_FLOAT_EQ(float(s.first("SetCharShear")->num("CharShear", 0)), 0.3162f);
  EXPECT_FLOAT_EQ(float(s.first("SetCharBoldValue")->num("CharBoldValue")), 0.015f);
  EXPECT_EQ(s.count("SetCharScale"), 1u);
  // Group B: the font is the same, only its symbol set differs; nothing else changed.
  sink.clear();
  ASSERT_EQ(XL_FlushTextGroup(g, true), 1);
  EXPECT_TRUE(sink.bytes().empty());
  // A font that cannot be selected fails its group and is not recorded.
  el().text.fontSize = 40000;
  sink.clear();
  EXPECT_EQ(XL_FlushTextGroup(g, true), 0);
  EXPECT_TRUE(sink.ops().ok());
  EXPECT_EQ(g.sent.fontSize, 12);
  EXPECT_EQ(sink.ops().count("SetFont"), 0u);
}

TEST_F(StateTest, TextAsBlack) {
  quality.textAsBlack = 1;
  beginPage();
  const struct {
    std::vector<uint8_t> colour;
    int space;
    double gray;
  } cases[] = {
      {{0xFF, 0xFF, 0xFF}, 1, 0xFF}, {{0xFF, 0xFE, 0xFF}, 1, 0x00}, {{0, 0, 0, 0}, 3, 0xFF}, {{0x80}, 0, 0x00}};
  for (const auto& c : cases) {
    el().brush.kind = 1;
    el().brush.colourSpace = c.space;
    el().brush.colour = c.colour;
    el().text.fontName = u"A";
    el().text.fontSize = el().text.fontSecond = 10;
    sink.clear();
    ASSERT_EQ(XL_FlushTextGroup(g, false), 1);
    pclxl::Stream out = sink.ops();
    const pclxl::Operator* brush = out.first("SetBrushSource");
    if (brush) {
      EXPECT_EQ(brush->attr("PrimaryArray")->value.numbers, (std::vector<double>{c.gray}));
    } else {
      EXPECT_EQ(g.sent.brushColour[0], c.gray);
    }
  }
}

TEST_F(StateTest, PlainTextWritersAreRestored) {
  quality.textAsBlack = 1;
  beginPage();
  el().colourSpace = 1;
  el().brush.colourSpace = 1;
  el().brush.colour = {0x10, 0x20, 0x30};
  el().text.fontName = u"A";
  el().text.fontSize = el().text.fontSecond = 10;
  {
    XLPlainTextWritersScope plain(g);
    ASSERT_EQ(XL_FlushTextGroup(g, false), 1);
    pclxl::Stream s = sink.ops();
    EXPECT_EQ(s.first("SetBrushSource")->attr("PrimaryArray")->value.numbers.size(), 3u);
  }
  sink.clear();
  ASSERT_EQ(XL_FlushTextGroup(g, false), 1);
  pclxl::Stream s = sink.ops();
  EXPECT_EQ(s.first("SetBrushSource")->attr("PrimaryArray")->value.numbers, (std::vector<double>{0}));
}

TEST_F(StateTest, ColoursAreRecordedOnlyWhenWritten) {
  ASSERT_EQ(XL_FlushPending(g), 1);
  // Twelve-byte colours fail without being recorded.
  el().brush.colourSpace = 2;
  el().brush.colour.assign(12, 1);
  sink.clear();
  EXPECT_EQ(XL_FlushPending(g), 0);
  EXPECT_EQ(g.sent.brushColourSpace, 0);
  // A refused write leaves the record as it was.
  el().brush.colourSpace = 1;
  el().brush.colour = {9, 9, 9};
  sink.mem->failAfterWrites(0);
  EXPECT_EQ(XL_FlushPending(g), 0);
  EXPECT_EQ(g.sent.brushLength, 1);
  sink.mem->failAfterWrites(-1);
  ASSERT_EQ(XL_FlushPending(g), 1);
  EXPECT_EQ(g.sent.brushLength, 3);
  EXPECT_EQ(g.sent.brushColour[2], 9);
}

TEST_F(StateTest, PopGSRestoresTheRecord) {
  el().rop3 = 0xF0;
  ASSERT_EQ(XL_FlushPending(g), 1);
  ASSERT_EQ(XL_PushGraphicsState(g), 1);
  el().rop3 = 0xCC;
  el().penWidth = 5;
  ASSERT_EQ(XL_FlushPending(g), 1);
  ASSERT_EQ(XL_PopGraphicsState(g), 1);
  // The printer is back at ROP 0xF0 and pen 1: asking for them writes nothing,
  // asking for the inner values writes them again.
  el().rop3 = 0xF0;
  el().penWidth = 1;
  sink.clear();
  ASSERT_EQ(XL_FlushPending(g), 1);
  EXPECT_EQ(sink.ops().count("SetROP"), 0u);
  EXPECT_EQ(sink.ops().count("SetPenWidth"), 0u);
  el().rop3 = 0xCC;
  sink.clear();
  ASSERT_EQ(XL_FlushPending(g), 1);
  EXPECT_EQ(sink.ops().count("SetROP"), 1u);
  EXPECT_EQ(XL_PopGraphicsState(g), 0);  // nothing pushed
}

TEST_F(StateTest, TextROPIsRecorded) {
  ASSERT_EQ(XL_FlushPending(g), 1);
  ASSERT_EQ(XL_SetTextROP(g, 0x00A0), 1);
  EXPECT_EQ(g.sent.rop, 0xA8);
  sink.clear();
  // The path's ROP 252 differs from what the text left: it is sent again.
  ASSERT_EQ(XL_FlushPending(g), 1);
  EXPECT_EQ(sink.ops().first("SetROP")->num("ROP3"), 252);
  ASSERT_EQ(XL_SetTextROP(g, 0x00CC), 1);
  EXPECT_EQ(g.sent.rop, 0xFC);
}

TEST_F(StateTest, PatternBrushIdsToggle) {
  quality.monochrome = 1;
  beginPage();
  spoolPattern("p1", 1);
  el().brush.kind = 2;
  el().brush.patternName = "p1";
  el().brush.destWidth = 8;
  el().brush.destHeight = 8;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(XL_FlushPending(g), 1);
  }
  beginPage();
  ASSERT_EQ(XL_FlushPending(g), 1);
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  std::vector<double> ids;
  for (const pclxl::Operator* op : s.all("BeginRastPattern")) {
    ids.push_back(op->num("PatternDefineID"));
  }
  // Painted again on its page, the pattern is selected by its id; the next
  // page defines it again.
  EXPECT_EQ(ids, (std::vector<double>{0, 0}));
  EXPECT_EQ(s.count("SetBrushSource"), 4u);
  // An 8x8 BGR pattern on mono goes out as 64 gray bytes.
  EXPECT_EQ(s.first("ReadRastPattern")->data.size(), 64u);
  EXPECT_FALSE(s.first("ReadRastPattern")->has("BlockByteLength"));
  EXPECT_EQ(s.all("SetBrushSource").back()->num("PatternSelectID"), 0);
  // A missing pattern fails the writer and writes nothing.
  el().brush.patternName = "nosuch";
  sink.clear();
  EXPECT_EQ(XL_FlushPending(g), 0);
  EXPECT_EQ(sink.ops().count("BeginRastPattern"), 0u);
}

TEST_F(StateTest, ConvertedPatternLengthCoversPadding) {
  quality.monochrome = 1;
  beginPage();
  // 5 BGR pixels a row padded to 4: rows of 16 source bytes, 8 gray bytes.
  spoolPatternData("odd", 5, 2, 1, 4, 2, std::vector<uint8_t>(32, 0x80));
  el().pen.kind = 2;
  el().pen.patternName = "odd";
  ASSERT_EQ(XL_FlushPending(g), 1);
  EXPECT_EQ(sink.ops().first("ReadRastPattern")->data.size(), 16u);
}

// A pattern of several megabytes waits in the spool's file and goes out
// band by band: the stream carries what converting it whole gives.
TEST_F(StateTest, LargePatternGoesOutAsConvertingItWholeGives) {
  beginPage();
  const uint32_t width = 1001, height = 1500;  // rows of 3003 bytes padded to 3004
  std::vector<uint8_t> bgr(size_t(3004) * height);
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(i * 7 + i / 3004);
  spoolPatternData("large", width, height, 1, 4, int32_t(height), bgr);
  EXPECT_GE(spool->file()->size(), bgr.size());
  for (int mono = 0; mono < 2; ++mono) {
    quality.monochrome = mono;
    beginPage();
    Sink whole;
    ASSERT_EQ(XL_ReadRastPatternConverted(whole.s, 4, width, height, uint32_t(bgr.size()), bgr.data(), 1, 1 - mono),
              1);
    el().brush.kind = 2;
    el().brush.patternName = "large";
    el().brush.destWidth = 4004;
    el().brush.destHeight = 6000;
    sink.clear();
    ASSERT_EQ(XL_FlushPending(g), 1);
    // (The colour space is not the reader's concern here: no page set it.)
    pclxl::Stream s = sink.ops();
    ASSERT_EQ(s.count("ReadRastPattern"), 1u);
    EXPECT_EQ(s.first("ReadRastPattern")->data, whole.ops().first("ReadRastPattern")->data) << "mono " << mono;
  }
}

// The same pattern at another size on the page is defined again.
TEST_F(StateTest, PatternAtAnotherSizeIsDefinedAgain) {
  beginPage();
  spoolPattern("p1", 1);
  el().brush.kind = 2;
  el().brush.patternName = "p1";
  const float sizes[][2] = {{8, 8}, {16, 16}, {8, 8}, {16, 16}};
  for (const auto& size : sizes) {
    el().brush.destWidth = size[0];
    el().brush.destHeight = size[1];
    ASSERT_EQ(XL_FlushPending(g), 1);
  }
  pclxl::Stream s = sink.ops();
  ASSERT_EQ(s.count("BeginRastPattern"), 2u);
  std::vector<double> selected;
  for (const pclxl::Operator* op : s.all("SetBrushSource"))
    if (op->has("PatternSelectID")) selected.push_back(op->num("PatternSelectID"));
  EXPECT_EQ(selected, (std::vector<double>{0, 1, 0, 1}));
}

// A pattern whose size claims more rows than its data holds is refused
// without a record of that size and writes nothing.
TEST_F(StateTest, PatternLargerThanItsDataIsRefused) {
  quality.monochrome = 1;
  beginPage();
  spoolPatternData("tall", 8, 300000000, 0, 0, 8, std::vector<uint8_t>(64, 0x40));
  el().brush.kind = 2;
  el().brush.patternName = "tall";
  el().brush.destWidth = 8;
  el().brush.destHeight = 8;
  sink.clear();
  EXPECT_EQ(XL_FlushPending(g), 0);
  EXPECT_EQ(sink.ops().count("BeginRastPattern"), 0u);
  EXPECT_EQ(g.sent.pattern, nullptr);
}

TEST_F(StateTest, InitGraphicsByClass) {
  quality.protocolClass = kClass20;
  ASSERT_EQ(XL_BeginPageGraphics(g, 10, 20), 1);
  ASSERT_EQ(XL_InitGraphics(g), 1);
  pclxl::Stream s = sink.ops();
  EXPECT_EQ(s.count("SetColorTreatment"), 0u);
  std::vector<std::string> names = s.names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "SetPageDefaultCTM");
  EXPECT_EQ(names.back(), "SetPageOrigin");
  EXPECT_EQ(s.operators.back().num("PageOrigin", 1), 20);
  g.page.initGraphics = nullptr;
  EXPECT_EQ(XL_InitGraphics(g), 0);
  // Later classes keep the origin the page start set: moving it again
  // would shift the page by its offset twice.
  sink.clear();
  quality.protocolClass = kClass30;
  ASSERT_EQ(XL_BeginPageGraphics(g, 10, 20), 1);
  ASSERT_EQ(XL_InitGraphics(g), 1);
  EXPECT_EQ(sink.ops().count("SetPageOrigin"), 0u);
  EXPECT_EQ(sink.ops().count("SetPageDefaultCTM"), 0u);
  sink.clear();
  ASSERT_EQ(XL_BeginPageGraphics(g, 0, 0), 1);
  el().path = {rectangle({0, 0, 1, 1})};
  ASSERT_EQ(XL_SetDefaultCTM(g), 1);
  EXPECT_EQ(sink.ops().names(), (std::vector<std::string>{"SetClipToPage", "NewPath", "RectanglePath",
                                                          "SetPageDefaultCTM", "SetPageOrigin"}));
}

}  // namespace

namespace {

// A direct-colour pattern whose data is shorter than its rows of pixels is
// refused before it is converted.
TEST(XLPatternSteps, ConvertedPatternShorterThanItsRowsIsRefused) {
  Sink sink;
  std::vector<uint8_t> bgr(8 * 3 * 8, 0x40);
  EXPECT_EQ(XL_ReadRastPatternConverted(sink.s, 0, 8, 8, uint32_t(bgr.size() - 1), bgr.data(), 1, 1), 0);
  EXPECT_EQ(XL_ReadRastPatternConverted(sink.s, 0, 8, 8, uint32_t(bgr.size() - 1), bgr.data(), 1, 0), 0);
  EXPECT_TRUE(sink.bytes().empty());
  EXPECT_EQ(XL_ReadRastPatternConverted(sink.s, 0, 8, 8, uint32_t(bgr.size()), bgr.data(), 1, 1), 1);
}

TEST(XLPatternSteps, BeginRefusalsAndRecord) {
  Sink sink;
  EXPECT_EQ(XL_BeginRastPattern(sink.s, 0, 0, 2, 8, 8, 8, 8), 0);      // 2-bit data
  EXPECT_EQ(XL_BeginRastPattern(sink.s, 0, 2, 4, 8, 8, 8, 8), 0);      // colour mapping 2
  EXPECT_EQ(XL_BeginRastPattern(sink.s, 40000, 0, 4, 8, 8, 8, 8), 0);  // id above 32767
  EXPECT_EQ(XL_BeginRastPattern(sink.s, 0, 0, 4, 8, 8, -8, 8), 0);     // negative destination
  EXPECT_TRUE(sink.bytes().empty());
  ASSERT_EQ(XL_BeginRastPattern(sink.s, 1, 0, 4, 8, 8, 16.7f, 16), 1);
  pclxl::Stream s = sink.ops();
  EXPECT_EQ(s.first("BeginRastPattern")->num("DestinationSize", 0), 16);
  std::shared_ptr<XLPatternRecord> holder;
  EXPECT_EQ(XL_SetPatternRecord(holder, 0, 0, 4, 1, 8, 8, 0), 0);
  ASSERT_EQ(XL_SetPatternRecord(holder, 192, 0, 4, 1, 8, 8, 0), 1);
  EXPECT_EQ(holder->rowBytes, 24u);
  EXPECT_EQ(holder->byteCount, 192u);
}

}  // namespace
