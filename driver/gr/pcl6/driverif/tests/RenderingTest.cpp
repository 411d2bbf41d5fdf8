// The rendering attribute and the bitmap and path components: what each
// drawing call sends, read back from the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "ConnectorFixture.h"
#include "ImagePrimitivesFixture.h"
#include "Rendering.h"
#include "tesnav/Ddi.h"

namespace {

// A page open on a recording job, with a device surface to draw on.
struct Page : DevicePage {
  // Each call builds a new renderer on the page's own attribute and connector, so its records join
  // the page's job and the clip and brush state is shared with direct calls on the attribute.
  std::unique_ptr<BitmapRenderer> bitmaps(BitmapSettings settings = {}) {
    return std::make_unique<BitmapRenderer>(attribute, connector, nullptr, std::move(settings));
  }
  // The records drawn after the page's own first one (its clip mode).
  std::vector<std::string> sent() const {
    auto all = drawn();
    if (!all.empty()) all.erase(all.begin());
    return all;
  }
  // Counts by leading text over everything sent since the page opened, so in a test that checks
  // the same prefix repeatedly the expected numbers accumulate rather than start again.
  int count(const std::string& prefix) const {
    auto all = sent();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }
  // An empty string stands for no match, so comparing the result with an expected record fails
  // cleanly when that record was not sent.
  std::string first(const std::string& prefix) const {
    for (const auto& s : sent())
      if (s.rfind(prefix, 0) == 0) return s;
    return "";
  }
};

// An engine bitmap filled with one byte value, locked for the test's life.
struct Bitmap {
  HSURF handle;
  SURFOBJ* so;
  Bitmap(LONG w, LONG h, ULONG format, BYTE fill = 0x11) {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(handle);
    if (so && so->pvBits) std::memset(so->pvBits, fill, so->cjBits);
  }
  // The lock has to be released before the surface it refers to is deleted.
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
};

}  // namespace

// A mix holds the foreground operation in its low byte and the background one in its high byte,
// and the ROP4 keeps that layout. In 0x0B0D, 0x0D (copy pen) becomes 0xF0 and 0x0B (leave the
// destination) becomes 0xAA, giving 0xAAF0; in 0x0607 the two halves differ as well, so swapping
// them would be noticed.
TEST(RenderingAttributeTest, MixesBecomeRasterOperations) {
  Page page;
  struct Case {
    MIX mix;
    ROP4 rop;
  } cases[] = {{0x0D0D, 0xF0F0}, {0x0101, 0x0000}, {0x1010, 0xFFFF}, {0x0B0D, 0xAAF0}, {0x0607, 0x555A}};
  for (const Case& c : cases) EXPECT_EQ(page.attribute->mixToRop4(c.mix), c.rop) << std::hex << c.mix;
}

TEST(RenderingAttributeTest, AClipIsSentAgainOnlyWhenItChanged) {
  Page page;
  PATHOBJ* outline = tesnav::ddi::createPath();
  tesnav::ddi::pathEllipse(outline, RECTL{0, 0, 100, 60});
  CLIPOBJ* complex = tesnav::ddi::createPathClip(outline, RECTL{0, 0, 1000, 1000});
  // The test needs a clip that is not a plain rectangle here, so that the path form and the
  // rectangle form are both exercised.
  ASSERT_NE(complex->iDComplexity, DC_RECT);
  EXPECT_TRUE(page.attribute->applyClip(&page.device, complex));
  // The second call with an unchanged clip must still report success, although it adds no record.
  EXPECT_TRUE(page.attribute->applyClip(&page.device, complex));
  EXPECT_EQ(page.count("SetClipPath"), 1);

  CLIPOBJ* rect = tesnav::ddi::createClip({RECTL{10, 10, 50, 50}}, RECTL{10, 10, 50, 50});
  ASSERT_EQ(rect->iDComplexity, DC_RECT);
  EXPECT_TRUE(page.attribute->applyClip(&page.device, rect));
  // Changing the bounds in place leaves the identifier alone, so a cache keyed on the identifier
  // only would miss the change. The count of 3 below is one for the path clip and one for each of
  // the two rectangles.
  rect->rclBounds = RECTL{10, 10, 60, 60};  // same identifier, other bounds
  EXPECT_TRUE(page.attribute->applyClip(&page.device, rect));
  EXPECT_EQ(page.count("SetClipPath"), 3);
  EXPECT_EQ(page.count("RectanglePath 10,10,60,60"), 1);

  // Passing no clip makes the attribute drop what it remembered. Without that, the unchanged
  // rectangle on the next line would count as already set, and the total would stay at 3 instead
  // of reaching 4.
  EXPECT_TRUE(page.attribute->applyClip(&page.device, nullptr));
  EXPECT_TRUE(page.attribute->applyClip(&page.device, rect));  // forgotten: sent again
  EXPECT_EQ(page.count("SetClipPath"), 4);
  EXPECT_FALSE(page.attribute->applyClip(nullptr, rect));
  tesnav::ddi::deleteClip(rect);
  tesnav::ddi::deleteClip(complex);
  EngDeletePath(outline);
}

// A path's states handed on together are the records the separate calls
// send, in their order: strokes and fills, with no clip and with a clip of
// their own (sent once), with solid, empty and pattern brushes.
TEST(RenderingAttributeTest, APathsStatesTogetherAreTheRecordsOfTheirCalls) {
  BRUSHOBJ* red = tesnav::ddi::createSolidBrush(0x0000FF);
  // A brush realization filled in by hand: one row of eight 1-bit pixels, whose single byte 0x55
  // alternates clear and set bits.
  RealizedBrush realized{};
  std::strcpy(realized.name, "dots");
  realized.format = BMF_1BPP;
  realized.width = 8;
  realized.height = 1;
  realized.bitsSize = 1;
  realized.bits[0] = 0x55;
  BRUSHOBJ pattern{};
  // This colour value marks a brush as not solid, so the drawing code has to take the pattern from
  // pvRbrush. Both objects are on the stack and must outlive the cases that point to them.
  pattern.iSolidColor = 0xFFFFFFFFu;
  pattern.pvRbrush = &realized;
  CLIPOBJ* rect = tesnav::ddi::createClip({RECTL{10, 10, 50, 50}}, RECTL{10, 10, 50, 50});
  XFORMOBJ* x = tesnav::ddi::createXform(XFORML{2, 0, 0, 2, 0, 0});
  LINEATTRS line{};
  // A geometric line has its width in the floating-point member of elWidth; a cosmetic one uses
  // the integer member, as the stroke test further down does.
  line.fl = LA_GEOMETRIC;
  line.elWidth.e = 2;
  line.iJoin = JOIN_BEVEL;
  // The states hold the fill mode by pointer, and null means that nothing is filled, so the value
  // needs a variable with an address.
  const FLONG alternate = FP_ALTERNATEMODE;
  struct Case {
    const char* what;
    PathStates states;
  };
  const Case cases[] = {
      {"a stroke", {nullptr, 0x0D0D, nullptr, red, nullptr, true, x, &line}},
      {"a stroke of the default line", {nullptr, 0x0D0D, nullptr, red, nullptr, true, nullptr, nullptr}},
      {"a fill in a clip", {rect, 0x0D0D, &alternate, nullptr, red, false, nullptr, nullptr}},
      {"a stroke and a pattern fill", {nullptr, 0x0606, &alternate, red, &pattern, true, x, &line}},
      {"a pattern fill in a clip", {rect, 0x0D0D, &alternate, nullptr, &pattern, false, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    // Two separate recordings, one for the combined call and one for the single calls, so that
    // neither side's remembered state can hide a record from the other.
    Page together, apart;
    // The second pass repeats the same states on the same page: whatever one way leaves out as
    // unchanged, the other must leave out too.
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_TRUE(together.attribute->applyPathStates(&together.device, c.states)) << c.what;
      RenderingAttribute& a = *apart.attribute;
      // The reference order is clip, raster operation, fill mode, brushes, then line attributes.
      // Fill mode and line attributes are conditional, because a pure stroke has no fill mode and
      // a pure fill has no line.
      a.applyClip(&apart.device, c.states.clip);
      a.applyROP(a.mixToRop4(c.states.mix));
      if (c.states.fillMode) a.applyFillMode(false, *c.states.fillMode);
      a.applyBrush(&apart.device, c.states.pen, c.states.fill);
      if (c.states.stroked) apart.connector->setLineAttributes(c.states.xform, c.states.line);
    }
    // The decoded records give a readable difference on failure; the stream comparison after it
    // also catches differences that the decoded text does not show.
    EXPECT_EQ(together.drawn(), apart.drawn()) << c.what;
    EXPECT_EQ(together.core->stream, apart.core->stream) << c.what;
  }
  tesnav::ddi::deleteXform(x);
  tesnav::ddi::deleteClip(rect);
  tesnav::ddi::deleteBrush(red);
}

// The ratio is destination over source, for instance 600 / 400 = 1.5. The 1600 row returns true
// with the size unchanged, so true does not by itself mean that the image got smaller.
TEST(BitmapRendererTest, ReductionFollowsTheRatio) {
  struct Case {
    SIZEL size, destination;
    bool reduced;
    SIZEL result;
  } cases[] = {
      {{400, 400}, {600, 600}, true, {200, 200}},    // ratio 1.5: halved
      {{400, 400}, {1000, 1000}, true, {300, 300}},  // 2.5: three quarters
      {{400, 400}, {1600, 1600}, true, {400, 400}},  // 4: as it is
      {{40, 400}, {60, 600}, false, {40, 400}},      // narrower than 50
      {{400, 0}, {600, 600}, false, {400, 0}},
  };
  for (const Case& c : cases) {
    // The function writes its result into the size it is given, so it works on a copy of the
    // constant case. The rows that return false also check that the size is left as it was.
    SIZEL size = c.size;
    EXPECT_EQ(BitmapRenderer::reduceImageSize(size, c.destination), c.reduced) << c.size.cx << "x" << c.size.cy;
    EXPECT_EQ(size.cx, c.result.cx);
    EXPECT_EQ(size.cy, c.result.cy);
  }
}

using BitmapImageTest = ImagePrimitivesTest;

TEST_F(BitmapImageTest, SourcesAreNormalisedBeforeTheyAreSent) {
  {  // A 4-bit source goes as 24 bits.
    // Each block opens its own page, because first() would otherwise find the image of an earlier
    // block.
    Page page;
    Bitmap four(16, 8, BMF_4BPP, 0x12);
    // One entry for each of the 16 values a 4-bit pixel can take. The fill byte 0x12 makes the
    // pixels alternate between entries 1 and 2, which are the same gray.
    std::vector<ULONG> table(16, 0x00808080);
    XLATEOBJ* xlate = tesnav::ddi::createTableXlate(table);
    RECTL dst{0, 0, 16, 8};
    POINTL zero{0, 0};
    EXPECT_TRUE(page.bitmaps()->CopyBits(&page.device, four.so, nullptr, xlate, &dst, &zero));
    EXPECT_EQ(page.first("BeginImage"), "BeginImage indexed=0 depth=4 16x8 at 0,0 size 16x8");
    tesnav::ddi::deleteXlate(xlate);
  }
  {  // 8 bits in black and white: 24 bits, then 8-bit gray without palette bytes.
    Page page;
    Bitmap eight(8, 8, BMF_8BPP, 0x03);
    std::vector<ULONG> table(256, 0x00FF0000);
    XLATEOBJ* xlate = tesnav::ddi::createTableXlate(table);
    BitmapSettings bw;
    bw.colorbw = u"blackandwhite";
    RECTL dst{0, 0, 8, 8};
    POINTL zero{0, 0};
    EXPECT_TRUE(page.bitmaps(bw)->CopyBits(&page.device, eight.so, nullptr, xlate, &dst, &zero));
    // The palette record itself is still expected, only with no entries; had it been left out,
    // first() would return an empty string and this would fail.
    EXPECT_EQ(page.first("SetPalette"), "SetPalette map=0 depth=4 entries=0");
    tesnav::ddi::deleteXlate(xlate);
  }
  // Reduction is switched on for both blocks below, so the second one shows that the width limit
  // holds even with the setting on.
  BitmapSettings shrink;
  shrink.imageProcessing = u"standard";
  shrink.imageShrink = u"1";
  {  // 400 x 400 into 600 x 600: ratio 1.5, sent as 200 x 200.
    Page page;
    Bitmap big(400, 400, BMF_24BPP);
    RECTL dst{0, 0, 600, 600}, src{0, 0, 400, 400};
    EXPECT_TRUE(page.bitmaps(shrink)->StretchBlt(&page.device, big.so, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 &dst, &src, nullptr, COLORONCOLOR));
    // Only the pixel data shrinks, from 160000 pixels to 40000; the destination stays 600x600, so
    // the image covers the same area on the page.
    EXPECT_EQ(page.first("BeginImage"), "BeginImage indexed=0 depth=4 200x200 at 0,0 size 600x600");
  }
  {  // 40 x 400 is too narrow to reduce.
    Page page;
    Bitmap narrow(40, 400, BMF_24BPP);
    RECTL dst{0, 0, 60, 600}, src{0, 0, 40, 400};
    EXPECT_TRUE(page.bitmaps(shrink)->StretchBlt(&page.device, narrow.so, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 &dst, &src, nullptr, COLORONCOLOR));
    EXPECT_EQ(page.first("BeginImage"), "BeginImage indexed=0 depth=4 40x400 at 0,0 size 60x600");
  }
}

TEST(BitmapRendererTest, AFillBeyondTheRecordRangeTakesTheClipEdge) {
  Page page;
  CLIPOBJ* clip = tesnav::ddi::createClip({RECTL{5, 6, 700, 800}}, RECTL{5, 6, 700, 800});
  BRUSHOBJ* brush = tesnav::ddi::createSolidBrush(0x000000);
  // Left and bottom lie far outside the clip while top and right lie inside it. The expected
  // rectangle therefore takes 5 and 800 from the clip and keeps 20 and 300.
  RECTL r{-40000, 20, 300, 40000};
  // Raster operation 0xF0F0 uses the brush alone, which is why source, mask and source point can
  // all be null.
  EXPECT_TRUE(page.bitmaps()->BitBlt(&page.device, nullptr, nullptr, clip, nullptr, &r, nullptr, nullptr, brush,
                                     nullptr, 0xF0F0));
  EXPECT_EQ(page.count("RectanglePath 5,20,300,800"), 1);
  EXPECT_EQ(page.count("PaintPath"), 1);
  tesnav::ddi::deleteBrush(brush);
  tesnav::ddi::deleteClip(clip);
}

// Bit 1 turns off images, bit 2 text and bit 4 paths, and the bits combine: 6 is 2 + 4 and leaves
// only images. Without permission all three are off, even with no bit set.
TEST(RenderingComponentTest, NoDrawBitsAndPermissionChooseTheNoOpVariants) {
  Page page;
  struct Case {
    bool permitted;
    DWORD noDraw;
    bool images, text, paths;
  } cases[] = {{true, 0, true, true, true},  {true, 1, false, true, true},  {true, 2, true, false, true},
               {true, 4, true, true, false}, {true, 6, true, false, false}, {false, 0, false, false, false}};
  PublicDevmodeSetting setting(nullptr, {}, nullptr);
  for (const Case& c : cases) {
    RenderingParts parts;
    parts.permitted = c.permitted;
    parts.noDraw = c.noDraw;
    parts.attribute = page.attribute;
    parts.connector = page.connector;
    // A failed cast means that the factory returned a drawing component and not the no-op one, so
    // the comparison with nullptr reads as "this kind is drawn".
    EXPECT_EQ(dynamic_cast<NullBitmapRendering*>(makeBitmapRendering(parts, setting).get()) == nullptr, c.images);
    EXPECT_EQ(dynamic_cast<NullTextRendering*>(makeTextRendering(parts).get()) == nullptr, c.text);
    EXPECT_EQ(dynamic_cast<NullPathRendering*>(makePathRendering(parts).get()) == nullptr, c.paths);
  }
}

TEST(RenderingComponentTest, PathsNeedTheDriversSurfaceAndSendTheLineAttributesFirst) {
  Page page;
  PathRenderer paths(page.attribute, page.connector, nullptr);
  PATHOBJ* path = tesnav::ddi::createPath();
  tesnav::ddi::pathRectangle(path, RECTL{10, 10, 20, 20});
  BRUSHOBJ* pen = tesnav::ddi::createSolidBrush(0x0000FF);
  LINEATTRS line{};
  line.elWidth.l = 3;
  // An all-zero surface carries nothing that ties it to the driver; the call has to fail before
  // any state is sent, as the empty record list shows.
  SURFOBJ foreign{};
  EXPECT_FALSE(paths.StrokePath(&foreign, path, nullptr, nullptr, pen, nullptr, &line, 0x0D0D));
  EXPECT_TRUE(page.sent().empty());
  EXPECT_TRUE(paths.StrokePath(&page.device, path, nullptr, nullptr, pen, nullptr, &line, 0x0D0D));
  auto sent = page.sent();
  ASSERT_FALSE(sent.empty());
  // 240 is 0xF0, the foreground byte of the 0xF0F0 that mix 0x0D0D turns into.
  EXPECT_EQ(page.first("SetROP"), "SetROP 240");
  EXPECT_EQ(sent.back(), "PaintPath");
  // Gives the index of the first matching record, or sent.size() when there is none. A missing
  // line attribute on the left of a comparison is thus never less than its neighbour, and the
  // check fails.
  auto at = [&](const std::string& prefix) {
    return std::find_if(sent.begin(), sent.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }) -
           sent.begin();
  };
  EXPECT_LT(at("SetLineWidth"), at("SetLineCap"));
  EXPECT_LT(at("SetLineCap"), at("SetMiterLimit"));
  EXPECT_LT(at("SetMiterLimit"), at("SetLineJoin"));
  EXPECT_LT(at("SetLineJoin"), at("NewPath"));
  tesnav::ddi::deleteBrush(pen);
  EngDeletePath(path);
}

namespace {
// A rendering attribute whose rectangle clips never reach the stream.
struct RefusedClip : RenderingAttribute {
  using RenderingAttribute::RenderingAttribute;
  bool applyRectClip(const RECTL&) override { return false; }
};
}  // namespace

// A path whose clip cannot be set is not painted, in none of the three path
// calls: the drawing fails rather than land where the clip took it away.
TEST(RenderingComponentTest, APathWhoseClipCannotBeSetIsNotPainted) {
  PATHOBJ* path = tesnav::ddi::createPath();
  // The path is far larger than the 10 by 10 clip inside it, so painting without the clip would
  // mark much that should stay blank.
  tesnav::ddi::pathRectangle(path, RECTL{10, 10, 200, 200});
  BRUSHOBJ* brush = tesnav::ddi::createSolidBrush(0x0000FF);
  CLIPOBJ* clip = tesnav::ddi::createClip({RECTL{50, 50, 60, 60}}, RECTL{50, 50, 60, 60});
  LINEATTRS line{};
  // The three lambdas take renderer and surface as arguments, so exactly the same call can run
  // against the refusing attribute and the ordinary one.
  auto stroke = [&](PathRenderer& r, SURFOBJ* so) {
    return r.StrokePath(so, path, clip, nullptr, brush, nullptr, &line, 0x0D0D);
  };
  auto fill = [&](PathRenderer& r, SURFOBJ* so) {
    return r.FillPath(so, path, clip, brush, nullptr, 0x0D0D, FP_WINDINGMODE);
  };
  auto both = [&](PathRenderer& r, SURFOBJ* so) {
    return r.StrokeAndFillPath(so, path, clip, nullptr, brush, &line, brush, nullptr, 0x0D0D, FP_WINDINGMODE);
  };
  using Call = std::function<BOOL(PathRenderer&, SURFOBJ*)>;
  const std::pair<const char*, Call> calls[] = {{"stroke", stroke}, {"fill", fill}, {"stroke and fill", both}};
  for (const auto& [what, call] : calls) {
    Page refused;
    // The refusing attribute writes to the same connector as the page, so any record sent despite
    // the refusal would show up in refused.sent().
    PathRenderer unclipped(std::make_shared<RefusedClip>(refused.connector), refused.connector, nullptr);
    EXPECT_FALSE(call(unclipped, &refused.device)) << what;
    // Not even a raster operation or brush may appear, so the clip has to be tried before any
    // other state is sent.
    EXPECT_TRUE(refused.sent().empty()) << what << ": " << ::testing::PrintToString(refused.sent());
    // The same call with its clip taken paints.
    Page page;
    PathRenderer clipped(page.attribute, page.connector, nullptr);
    EXPECT_TRUE(call(clipped, &page.device)) << what;
    // One paint is expected for stroke and fill together too, not one for each.
    EXPECT_EQ(page.count("PaintPath"), 1) << what;
  }
  tesnav::ddi::deleteClip(clip);
  tesnav::ddi::deleteBrush(brush);
  EngDeletePath(path);
}
