// The graphics core connector and the drawing records: every operation
// written through the connector reads back equal from the record stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "DeviceSettingIF.h"
#include "DrawingRecords.h"
#include "ConnectorFixture.h"
#include "GraphicsCoreConnector.h"
#include "ImagePixelOps.h"
#include "ImagePrimitivesFixture.h"
#include "PackedBlob.h"
#include "tesnav/Ddi.h"

using namespace records;

// Drives a connector over a recording job core and reads the stream back, as outer records and as
// the inner records inside the DrawingRecords blocks. Most tests open a job first, because without
// one the drawing calls are refused. Expectations are either the text that describe gives or raw
// bytes, compared with those of an InnerWriter or of a second job that makes the same drawing
// another way. The image tests follow pixel rows through turning, banding and packing. The last
// two tests use the record writer and readers directly, without a connector.
TEST(ConnectorTest, JobDocumentAndPageEventsBecomeOuterRecords) {
  Job job;
  EXPECT_FALSE(job.connector->setPenColor(0x112233));  // no job core yet
  ASSERT_TRUE(job.connector->beginJob());
  ASSERT_TRUE(job.connector->beginDocument());
  ASSERT_TRUE(job.connector->beginPage(1));
  ASSERT_TRUE(job.connector->endPage());
  EXPECT_TRUE(job.connector->endDocument());
  ASSERT_TRUE(job.connector->endJob());
  EXPECT_TRUE(job.core->ended);
  EXPECT_FALSE(job.connector->setNullPen());  // after the end of the job
  auto blocks = job.outer();
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(blocks[0].code, JobText);
  EXPECT_EQ(std::string(blocks[0].payload.begin(), blocks[0].payload.end()), "{ \"event\":\"0\", \"page\":\"0\" }");
  EXPECT_EQ(blocks[1].code, DocumentText);
  EXPECT_EQ(blocks[2].code, PageText);
  EXPECT_NE(describe(blocks[2]).find("\"page\":\"1\""), std::string::npos);
  EXPECT_EQ(blocks[3].code, PageBody);
  EXPECT_TRUE(blocks[3].payload.empty());
  EXPECT_EQ(job.drawn(), (std::vector<std::string>{"SetClipMode 1"}));
  EXPECT_EQ(blocks[5].code, PageEnd);
  EXPECT_TRUE(job.connector->releaseJob());
  EXPECT_FALSE(job.connector->endJob());
}

// A start can be refused at two points. Without databases beginJob fails before the job core is
// even made, hence the null core. Event 2 is the one beginPage asks for, so refusing it lets the
// job open and stops the page, leaving just the job's own text block.
TEST(ConnectorTest, RefusedStartsWriteNothingMore) {
  Job noDb;
  noDb.setting.haveDatabases = false;
  EXPECT_FALSE(noDb.connector->beginJob());
  EXPECT_EQ(noDb.core, nullptr);

  Job refused;
  refused.setting.refuseEvent = 2;
  ASSERT_TRUE(refused.connector->beginJob());
  EXPECT_FALSE(refused.connector->beginPage(1));
  auto blocks = refused.outer();
  ASSERT_EQ(blocks.size(), 1u);  // neither PageBody nor the clip mode
}

TEST(ConnectorTest, DrawingOperationsReadBackEqual) {
  Job job;
  ASSERT_TRUE(job.connector->beginJob());
  auto& c = *job.connector;
  EXPECT_TRUE(c.setPenColor(0x00332211));
  // The colour 0xFFFFFFFF is refused and leaves no record, which is why the list below holds a
  // single SetBrushColor.
  EXPECT_FALSE(c.setBrushColor(0xFFFFFFFF));
  EXPECT_TRUE(c.setBrushColor(0x00030201));
  EXPECT_TRUE(c.setROP(0xCCCC));
  // One call, two records: the rectangle is preceded by a NewPath.
  EXPECT_TRUE(c.addRectanglePath(RECTL{1, 2, 3, 4}));
  // The records number the modes in their own way: FP_WINDINGMODE reads back as 0 and
  // FP_ALTERNATEMODE as 1.
  EXPECT_TRUE(c.setFillMode(FP_WINDINGMODE));
  EXPECT_TRUE(c.setClipMode(FP_ALTERNATEMODE));
  EXPECT_TRUE(c.setNullBrush());
  EXPECT_TRUE(c.setFont(u"Arial", 12.5f, true));
  WCHAR text[] = {u'H', u'i'};
  GLYPHPOS pos[2] = {};
  pos[0].ptl = POINTL{10, 20};
  pos[1].ptl = POINTL{15, 20};
  EXPECT_TRUE(c.drawText(text, 2, pos, 2, false));
  float m[6] = {1, 0, 0, 1, 5, 6};
  EXPECT_TRUE(c.setTextMatrix(m, 10, 20));
  // With the last argument false the 8 x 8 pattern is recorded as 32 x 32, four times its size;
  // with true it keeps 8 x 8.
  EXPECT_TRUE(c.selectPattern(SIZEL{8, 8}, "DB1_8_8_1", false));
  EXPECT_TRUE(c.selectPattern(SIZEL{8, 8}, "H", true));
  EXPECT_TRUE(c.beginPattern(SIZEL{8, 8}, BMF_1BPP, "DB1_8_8_1"));
  BYTE rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(c.writePatternData(8, 8, rows));
  EXPECT_TRUE(c.readChar(65, {1, 2, 3}));
  EXPECT_EQ(job.drawn(),
            (std::vector<std::string>{"SetPenColor 112233", "SetBrushColor 010203", "SetROP 204", "NewPath",
                                      "RectanglePath 1,2,3,4", "SetFillMode 0", "SetClipMode 1", "SetNullBrush",
                                      "SetFont size=12.5/12.5 flag=1 face=Arial", "Text kind=2 \"Hi\" (10,20) (15,20)",
                                      "SetTextMatrix", "SetPatternBrush 32x32 name=DB1_8_8_1",
                                      "SetPatternBrush 8x8 name=H", "BeginPattern 8x8 indexed=1 depth=1 name=DB1_8_8_1",
                                      "PatternData rows=8 bytes=8", "ReadChar char=65 bytes=3"}));
  // Record lengths as the format fixes them.
  auto in = job.inner();
  // Each length includes the 8 bytes of code and length in front of the fields. Sums show a fixed
  // part plus the variable one: "Arial" adds 5 * 2 = 10 bytes, the two characters of the text 4
  // and their two points 16, and the pattern name "DB1_8_8_1" adds 9.
  std::vector<size_t> lengths;
  for (auto& r : in) lengths.push_back(r.fields.size() + 8);
  EXPECT_EQ(lengths, (std::vector<size_t>{12, 12, 12, 8, 28, 12, 12, 8, 22 + 10, 20 + 4 + 16, 32, 25 + 9, 25 + 1,
                                          33 + 9, 28, 19}));
  // Record 10 is the text matrix. After its first four values comes the translation, to which the
  // origin is added: 5 + 10 = 15 and 6 + 20 = 26.
  FieldReader tm(in[10].fields);
  for (int i = 0; i < 4; ++i) tm.f32();
  EXPECT_EQ(tm.f32(), 15.0f);
  EXPECT_EQ(tm.f32(), 26.0f);
}

// Path points are in sixteenths of a pixel and are rounded down before the offset is added. The
// start x of -1 becomes -1, then 99; rounding towards zero would give 100. The line's end at 160
// becomes 10, then 110. The curve continues the same figure, so it carries new=0.
TEST(ConnectorTest, PathsBecomeLineAndBezierRecords) {
  Job job;
  ASSERT_TRUE(job.connector->beginJob());
  PATHOBJ* path = tesnav::ddi::createPath();
  tesnav::ddi::pathMoveTo(path, POINTFIX{-1, 32});
  tesnav::ddi::pathLineTo(path, POINTFIX{160, 32});
  tesnav::ddi::pathBezierTo(path, POINTFIX{16, 16}, POINTFIX{32, 32}, POINTFIX{48, 48});
  tesnav::ddi::pathClose(path);
  bool drawn = false;
  POINTL offset{100, 0};
  EXPECT_TRUE(job.connector->setLineAndBezierPath(nullptr, path, &offset, &drawn));
  EXPECT_TRUE(drawn);
  EXPECT_EQ(job.drawn(), (std::vector<std::string>{"NewPath", "LinePath new=1 (99,2) (110,2)",
                                                   "BezierPath new=0 (101,1) (102,2) (103,3)", "CloseSubpath"}));
  // The path is one call, so one block: the job core takes it at once.
  const auto blocks = job.outer();
  EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(),
                          [](const records::OuterRecord& o) { return o.code == records::DrawingRecords; }),
            1);
  // A path after a longer one is written whole, nothing of the other left
  // in its bytes: they are those of the same path in a job of its own.
  PATHOBJ* longer = tesnav::ddi::createPath();
  tesnav::ddi::pathMoveTo(longer, POINTFIX{1600, 1600});
  for (LONG i = 1; i < 10; ++i) tesnav::ddi::pathLineTo(longer, POINTFIX{1600 * i, 3200 * i});
  EXPECT_TRUE(job.connector->setLineAndBezierPath(nullptr, longer, nullptr, nullptr));
  const size_t after = job.core->stream.size();
  EXPECT_TRUE(job.connector->setLineAndBezierPath(nullptr, path, &offset, nullptr));
  Job alone;
  ASSERT_TRUE(alone.connector->beginJob());
  // Both sizes are taken just before the path is sent, so that the job text and earlier drawing
  // stay out of the comparison.
  const size_t start = alone.core->stream.size();
  EXPECT_TRUE(alone.connector->setLineAndBezierPath(nullptr, path, &offset, nullptr));
  EXPECT_EQ(std::vector<BYTE>(job.core->stream.begin() + long(after), job.core->stream.end()),
            std::vector<BYTE>(alone.core->stream.begin() + long(start), alone.core->stream.end()));
  EngDeletePath(longer);
  EngDeletePath(path);
}

// The records of no or one value go out as the bytes the record writer
// makes for them, block for block.
TEST(ConnectorTest, ShortRecordsAreTheBytesOfTheWriter) {
  Job job;
  ASSERT_TRUE(job.connector->beginJob());
  const size_t before = job.core->stream.size();
  LINEATTRS bevel{};
  bevel.fl = LA_GEOMETRIC;
  bevel.iJoin = JOIN_BEVEL;
  ASSERT_TRUE(job.connector->setNullPen());
  ASSERT_TRUE(job.connector->setLineJoin(&bevel));
  // Without line attributes the width falls back to 1.
  ASSERT_TRUE(job.connector->setLineWidth(nullptr, nullptr));
  ASSERT_TRUE(job.connector->setPenColor(0x00A0B0C0));
  SURFOBJ direct{}, gray{};
  direct.iBitmapFormat = BMF_24BPP;
  gray.iBitmapFormat = BMF_8BPP;
  ASSERT_TRUE(job.connector->setPalette(&direct, nullptr, false));
  ASSERT_TRUE(job.connector->setPalette(&gray, nullptr, true));
  std::vector<BYTE> expected;
  const auto add = [&](records::InnerWriter& w) {
    const std::vector<BYTE> block = w.outerBlock(records::DrawingRecords);
    expected.insert(expected.end(), block.begin(), block.end());
  };
  // The helper takes a plain reference, which a temporary cannot bind to. The other writers pass
  // because their chained calls return a reference; this one has no field to chain and needs a
  // name.
  records::InnerWriter nullPen(records::SetNullPen);
  add(nullPen);
  // JOIN_BEVEL is 1 for the device interface but 2 in the record, so the value is translated
  // rather than copied.
  add(records::InnerWriter(records::SetLineJoin).u32(2));
  add(records::InnerWriter(records::SetLineWidth).f32(1.0f));
  add(records::InnerWriter(records::SetPenColor).u8(0xC0).u8(0xB0).u8(0xA0).u8(0));
  add(records::InnerWriter(records::SetPalette).u32(1).u32(0));
  add(records::InnerWriter(records::SetPalette).u32(0).u32(4));
  EXPECT_EQ(std::vector<BYTE>(job.core->stream.begin() + long(before), job.core->stream.end()), expected);
  // The job text written by beginJob plus one block for each of the six calls.
  EXPECT_EQ(job.core->blocks, 7u);
}

// Join and cap count for geometric lines alone: the styled line asks for a bevel and still gets
// the default 1. Its miter limit of 5 is used all the same, and 1e9 is held to 32767. Widths are
// scaled by the mean of the transform's two scales, (2 + 4) / 2 = 3, so 1.5 gives 4.5, and a width
// of 0 counts as 1 and gives 3.
TEST(ConnectorTest, LineAttributesFollowTheirDefaults) {
  Job job;
  ASSERT_TRUE(job.connector->beginJob());
  auto& c = *job.connector;
  LINEATTRS styled{};
  styled.fl = LA_STYLED;
  styled.eMiterLimit = 5.0f;
  styled.iJoin = JOIN_BEVEL;
  LINEATTRS geo{};
  geo.fl = LA_GEOMETRIC;
  geo.elWidth.e = 0.0f;
  geo.iJoin = JOIN_MITER;
  geo.iEndCap = ENDCAP_SQUARE;
  geo.eMiterLimit = 1e9f;
  XFORMOBJ* x = tesnav::ddi::createXform(XFORML{2, 0, 0, 4, 0, 0});
  c.setLineJoin(&styled);
  c.setLineCap(&styled);
  c.setMiterLimit(&styled);
  c.setLineWidth(x, &geo);
  geo.elWidth.e = 1.5f;
  c.setLineWidth(x, &geo);
  c.setLineJoin(&geo);
  c.setLineCap(&geo);
  c.setMiterLimit(&geo);
  c.setLineWidth(nullptr, nullptr);
  EXPECT_EQ(job.drawn(), (std::vector<std::string>{"SetLineJoin 1", "SetLineCap 0", "SetMiterLimit 5", "SetLineWidth 3",
                                                   "SetLineWidth 4.5", "SetLineJoin 0", "SetLineCap 2",
                                                   "SetMiterLimit 32767", "SetLineWidth 1"}));
  // Handed on together, the four reach a job core that keeps records as
  // the four calls do: one block each, the same bytes.
  const LINEATTRS* const lines[] = {nullptr, &styled, &geo};
  for (const LINEATTRS* line : lines) {
    Job together, apart;
    ASSERT_TRUE(together.connector->beginJob());
    ASSERT_TRUE(apart.connector->beginJob());
    EXPECT_TRUE(together.connector->setLineAttributes(x, line));
    auto& a = *apart.connector;
    // The order of this chain matters, since whole streams are compared: setLineAttributes has to
    // write width, cap, miter limit and join in just this order. The null line covers the
    // defaults.
    EXPECT_TRUE(a.setLineWidth(x, line) && a.setLineCap(line) && a.setMiterLimit(line) && a.setLineJoin(line));
    EXPECT_EQ(together.core->stream, apart.core->stream);
    EXPECT_EQ(together.core->blocks, apart.core->blocks);
  }
  tesnav::ddi::deleteXform(x);
}

// The paint states handed on together are what their calls write one by
// one, a palette of entries and a refused colour among them.
TEST(ConnectorTest, PaintStatesAreWhatTheirCallsWrite) {
  SURFOBJ indexed{}, direct{};
  indexed.iBitmapFormat = BMF_4BPP;
  direct.iBitmapFormat = BMF_24BPP;
  LINEATTRS round{};
  round.fl = LA_GEOMETRIC;
  round.iEndCap = ENDCAP_ROUND;
  PaintStates all;
  all.defaultClip = all.setRop = all.setFillMode = all.setLine = true;
  all.rop = 0xF0F0;
  all.fillMode = FP_WINDINGMODE;
  all.paletteOf = &direct;
  all.pen = PaintStates::Solid;
  all.penColor = 0x00102030;
  all.brush = PaintStates::Empty;
  all.line = &round;
  // The next two cases are copies of the full one with only the palette's surface or the brush
  // changed, so a difference points to that state.
  PaintStates entries = all;
  entries.paletteOf = &indexed;
  PaintStates refused = all;
  refused.brush = PaintStates::Solid;
  // setBrushColor refuses this value, so the case checks that both ways return the same result and
  // leave the same records behind after a refusal.
  refused.brushColor = 0xFFFFFFFFu;
  PaintStates emptyPen;
  emptyPen.pen = PaintStates::Empty;
  const PaintStates* const cases[] = {&all, &entries, &refused, &emptyPen, nullptr};
  for (const PaintStates* states : cases) {
    // The null entry stands for states left at their defaults.
    const PaintStates s = states ? *states : PaintStates{};
    Job together, apart;
    ASSERT_TRUE(together.connector->beginJob());
    ASSERT_TRUE(apart.connector->beginJob());
    // Naming the class in the call bypasses virtual dispatch and runs that class's own
    // setPaintStates, while the call on the left runs whatever override the created connector has.
    // Written alike, the two would compare a function with itself.
    EXPECT_EQ(together.connector->setPaintStates(s), apart.connector->GraphicsCoreConnector::setPaintStates(s));
    EXPECT_EQ(together.core->stream, apart.core->stream);
    EXPECT_EQ(together.core->blocks, apart.core->blocks);
  }
}

TEST(ConnectorTest, PalettesFollowTheSurfaceFormat) {
  Job job;
  ASSERT_TRUE(job.connector->beginJob());
  HSURF one = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 1}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  HSURF eight = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 1}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* s1 = EngLockSurface(one);
  SURFOBJ* s8 = EngLockSurface(eight);
  EXPECT_TRUE(job.connector->setPalette(s1, nullptr, false));
  EXPECT_TRUE(job.connector->setPalette(s8, nullptr, true));
  XLATEOBJ* xlate = tesnav::ddi::createTableXlate({0x0A0B0C, 0x010203, 0x555555});
  EXPECT_TRUE(job.connector->setPalette(s8, xlate, false));
  EXPECT_TRUE(job.connector->setPaletteBytes(BMF_24BPP, 0, nullptr));
  auto in = job.inner();
  ASSERT_EQ(in.size(), 4u);
  // Two 32-bit values, map and depth, come before the entries. A 1-bit surface without a
  // translation gets black and white as its two entries.
  EXPECT_EQ(in[0].fields, (std::vector<BYTE>{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(describe(in[1]), "SetPalette map=0 depth=4 entries=0");
  EXPECT_EQ(describe(in[2]), "SetPalette map=1 depth=4 entries=3");
  // Entries start at byte 8 with the low colour byte first, so 0x0A0B0C is stored as 0C, 0B, 0A.
  EXPECT_EQ(in[2].fields[8], 0x0C);
  EXPECT_EQ(in[2].fields[10], 0x0A);
  EXPECT_EQ(describe(in[3]), "SetPalette map=1 depth=0 entries=0");
  tesnav::ddi::deleteXlate(xlate);
  EngUnlockSurface(s1);
  EngUnlockSurface(s8);
  EngDeleteSurface(one);
  EngDeleteSurface(eight);
}

class ConnectorImageTest : public ImagePrimitivesTest {};

TEST_F(ConnectorImageTest, ImagesAreTurnedAndPackedAsAsked) {
  Job job;
  ASSERT_TRUE(job.connector->beginJob());
  // A bottom-up 8-bit image of 4 x 2: rows in memory are the bottom row first.
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{4, 2}, 0, BMF_8BPP, 0, nullptr));
  SURFOBJ* so = EngLockSurface(h);
  // For a bottom-up bitmap pvBits is the start of the memory, where the bottom row lies. Rows are
  // 4 bytes wide without padding, so 0 to 3 is the bottom row and 4 to 7 the top one.
  BYTE* bits = static_cast<BYTE*>(so->pvBits);
  for (int i = 0; i < 8; ++i) bits[i] = static_cast<BYTE>(i);
  EXPECT_TRUE(job.connector->beginImage(so, RECTL{10, 30, 50, 10}, false));
  EXPECT_TRUE(job.connector->writeImageData(so, RECTL{10, 10, 50, 30}));  // flipped (bottom-up)
  // A rectangle whose top is below its bottom asks for a flip, which cancels the one that the
  // bottom-up rows need: the bytes go out as stored. The next call also exchanges left and right,
  // so each row is reversed while the rows keep their order.
  EXPECT_TRUE(job.connector->writeImageData(so, RECTL{10, 30, 50, 10}));  // as it lies (both say flip)
  EXPECT_TRUE(job.connector->writeImageData(so, RECTL{50, 30, 10, 10}));  // mirrored only
  // In this mode the rows are packed behind a length prefix; unpacked, they must equal those of
  // the same call made without it.
  job.setting.set(u"graphicsmode", u"raster");
  EXPECT_TRUE(job.connector->writeImageData(so, RECTL{10, 30, 50, 10}));
  auto in = job.inner();
  ASSERT_EQ(in.size(), 5u);
  EXPECT_EQ(describe(in[0]), "BeginImage indexed=1 depth=4 4x2 at 10,10 size 40x20");
  // The image bytes follow three 32-bit values: first row, number of rows and number of bytes.
  auto data = [&](size_t i) { return std::vector<BYTE>(in[i].fields.begin() + 12, in[i].fields.end()); };
  EXPECT_EQ(data(1), (std::vector<BYTE>{4, 5, 6, 7, 0, 1, 2, 3}));
  EXPECT_EQ(data(2), (std::vector<BYTE>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(data(3), (std::vector<BYTE>{3, 2, 1, 0, 7, 6, 5, 4}));
  std::vector<BYTE> unpacked;
  auto packed = data(4);
  ASSERT_TRUE(DecompressWithLengthPrefix(packed.data(), packed.size(), &unpacked));
  EXPECT_EQ(unpacked, data(2));
  EngUnlockSurface(so);
  EngDeleteSurface(h);
}

// A picture larger than a band goes in several records of whole rows that
// together hold each row once, in order.
TEST_F(ConnectorImageTest, LargePicturesGoInBandsOfRows) {
  Job job;
  ASSERT_TRUE(job.connector->beginJob());
  const LONG width = 700, height = 1000;  // 2,100 bytes a row, 2.1 MB in all
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* so = EngLockSurface(h);
  BYTE* bits = static_cast<BYTE*>(so->pvBits);
  // The term i * 7 alone repeats every 256 bytes, which would make rows 64 apart equal. The slow
  // second term breaks that up, so that misplaced rows are more likely to show.
  for (ULONG i = 0; i < so->cjBits; ++i) bits[i] = static_cast<BYTE>(i * 7 + i / 4096);
  EXPECT_TRUE(job.connector->writeImageData(so, RECTL{0, 0, width, height}));
  auto in = job.inner();
  // A band holds at most 1 << 20 bytes, which is 499 rows of 2,100 bytes, so 1,000 rows need at
  // least three records.
  ASSERT_GE(in.size(), 3u);
  std::vector<BYTE> joined;
  DWORD next = 0;
  for (const auto& record : in) {
    ASSERT_GE(record.fields.size(), 12u);
    auto u32 = [&](size_t at) {
      return DWORD(record.fields[at]) | DWORD(record.fields[at + 1]) << 8 | DWORD(record.fields[at + 2]) << 16 |
             DWORD(record.fields[at + 3]) << 24;
    };
    // Each band must start where the one before it ended; together with the final check on the
    // height this rules out gaps and overlaps.
    EXPECT_EQ(u32(0), next);
    EXPECT_EQ(u32(8), u32(4) * DWORD(so->lDelta));
    EXPECT_LE(u32(8), 1u << 20);
    next += u32(4);
    joined.insert(joined.end(), record.fields.begin() + 12, record.fields.end());
  }
  EXPECT_EQ(next, DWORD(height));
  EXPECT_TRUE(joined == std::vector<BYTE>(bits, bits + so->cjBits));
  EngUnlockSurface(so);
  EngDeleteSurface(h);
}

// A picture turned is turned a band at a time, with no copy of it whole:
// the bands together hold the picture turned at once, also when the last
// band is a single row.
TEST_F(ConnectorImageTest, TurnedPicturesGoInBandsOfTurnedRows) {
  const LONG width = 700, height = 999;  // 499 rows a band: two bands and one row
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* so = EngLockSurface(h);
  BYTE* bits = static_cast<BYTE*>(so->pvBits);
  // Here the second term is the row number. Each row starts 109 higher than the one before, modulo
  // 256, so a row differs from its nearest 255 neighbours.
  for (ULONG i = 0; i < so->cjBits; ++i) bits[i] = static_cast<BYTE>(i * 7 + i / 2100);
  // Axis 0 exchanges top and bottom, 1 exchanges left and right, and 2 does both; the reversed
  // edges of each destination ask for the same turn.
  const struct {
    RECTL destination;
    int axis;
  } cases[] = {{{0, height, width, 0}, 0}, {{width, 0, 0, height}, 1}, {{width, height, 0, 0}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axis);
    Job job;
    ASSERT_TRUE(job.connector->beginJob());
    EXPECT_TRUE(job.connector->writeImageData(so, c.destination));
    std::vector<BYTE> joined;
    for (const auto& record : job.inner()) joined.insert(joined.end(), record.fields.begin() + 12, record.fields.end());
    std::vector<BYTE> expected(bits, bits + so->cjBits);
    // The expected picture is turned whole and in place. For axes 0 and 2 the first band sent must
    // therefore hold the last rows of the source, which turning each band by itself would not
    // give.
    ASSERT_EQ(mirrorImage(expected.data(), DWORD(width), 0, DWORD(height), 8, 0, 3, c.axis), 1);
    EXPECT_EQ(job.inner().size(), 3u);
    EXPECT_TRUE(joined == expected);
  }
  EngUnlockSurface(so);
  EngDeleteSurface(h);
}

// A record made in place as an outer block's payload is the block the
// record's bytes give.
TEST(DrawingRecordsTest, RecordsMadeInTheirOuterBlock) {
  const BYTE rows[] = {1, 2, 3, 4, 5};
  InnerWriter a(ImageData), b(ImageData);
  a.u32(7).raw(rows, 5);
  // The 9 bytes reserved are the fields to come: 4 for the number and 5 for the rows. Reserving
  // must not show in the bytes.
  b.reserve(9).u32(7).raw(rows, 5);
  const std::vector<BYTE> inner = a.bytes();
  EXPECT_EQ(b.outerBlock(DrawingRecords), outerBlock(DrawingRecords, inner.data(), inner.size()));
}

// Each stream breaks one rule. An inner length of 0 cannot cover even the 8 bytes of code and
// length, and 200 runs past the 8 bytes given. The outer code 17 is not a known one, and the last
// block announces 9 bytes where 2 follow.
TEST(DrawingRecordsTest, DamagedStreamsAreRefused) {
  std::vector<InnerRecord> in;
  BYTE zeroLength[8] = {112, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(readInner(zeroLength, 8, in));
  BYTE tooLong[8] = {112, 0, 0, 0, 200, 0, 0, 0};
  EXPECT_FALSE(readInner(tooLong, 8, in));
  std::vector<OuterRecord> out;
  BYTE unknown[8] = {17, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(readOuter(unknown, 8, out));
  BYTE truncated[10] = {245, 0, 0, 0, 9, 0, 0, 0, 1, 2};
  EXPECT_FALSE(readOuter(truncated, 10, out));
}
