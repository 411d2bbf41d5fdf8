// Whole jobs through the drawing commands, read back from the PCL XL stream.
#include "CgmJobFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "PrintMode.h"
#include "TrueTypeFontSource.h"

using namespace cgmtest;

namespace {

CgmRect rect(float x0, float y0, float x1, float y1) { return CgmRect{x0, y0, x1, y1}; }

}  // namespace

TEST_F(CgmJob, FilledRectangleReachesTheStream) {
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

// Each paint draws with the clip in force at that paint: a clip set, one
// set in a pushed state, the one the pop returns to, the default clip and a
// clip set anew. Each clip sent is the rectangle of its own clip.
TEST_F(CgmJob, EachPaintDrawsWithTheClipInForce) {
  beginPage();
  const uint8_t red[3] = {0, 0, 255};
  ASSERT_EQ(CGM_SetBrushRGB(handle, red), 1);
  ASSERT_EQ(CGM_SetNullPen(handle), 1);
  const auto clipTo = [&](float x0) {
    ASSERT_EQ(CGM_NewPath(handle), 1);
    ASSERT_EQ(CGM_SetRectanglePath(handle, rect(x0, 0, x0 + 500, 500), 1), 1);
    ASSERT_EQ(CGM_SetClipPath(handle), 1);
  };
  const auto paint = [&] {
    ASSERT_EQ(CGM_NewPath(handle), 1);
    ASSERT_EQ(CGM_SetEllipsePath(handle, rect(0, 0, 2000, 2000)), 1);
    ASSERT_EQ(CGM_PaintPath(handle), 1);
  };
  clipTo(100);
  paint();
  paint();
  ASSERT_EQ(CGM_PushGS(handle), 1);
  clipTo(200);
  paint();
  ASSERT_EQ(CGM_PopGS(handle), 1);
  paint();
  ASSERT_EQ(CGM_SetDefaultClipPath(handle), 1);
  paint();
  clipTo(300);
  paint();
  pclxl::Stream s = finish();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  EXPECT_EQ(s.count("PaintPath"), 6u);
  // The rectangle before each SetClipReplace, in device units of 600 dpi.
  std::vector<long> clips;
  const pclxl::Operator* last = nullptr;
  for (const pclxl::Operator& op : s.operators) {
    if (op.name == "RectanglePath") {
      last = &op;
    } else if (op.name == "SetClipReplace" && last) {
      clips.push_back(std::lround(last->num("BoundingBox", 0)));
    }
  }
  EXPECT_EQ(clips, (std::vector<long>{236, 472, 709}));
}

// Each call marks only the part of the page's state it changes; a paint
// after it draws with the new value, though the view was fresh before it.
TEST_F(CgmJob, EachPaintDrawsWithTheStateTheCallsBeforeItLeft) {
  beginPage();
  const uint8_t grey[3] = {90, 90, 90};
  const float dashes[2] = {20, 10};
  const struct {
    const char* what;
    std::function<int32_t()> call;
    const char* op;
    const char* attribute;
    double value;
  } steps[] = {
      {"pen width", [&] { return CGM_SetPenWidth(handle, 8); }, "SetPenWidth", "PenWidth", 19},
      {"line cap", [&] { return CGM_SetLineCap(handle, 2); }, "SetLineCap", "LineCapStyle", 2},
      {"line join", [&] { return CGM_SetLineJoin(handle, 2); }, "SetLineJoin", "LineJoinStyle", 2},
      {"raster operation", [&] { return CGM_SetRop(handle, 0xA8); }, "SetROP", "ROP3", 0xA8},
      {"fill mode", [&] { return CGM_SetFillMode(handle, 1); }, "SetFillMode", "FillMode", 0},
      {"pen colour", [&] { return CGM_SetPenRGB(handle, grey); }, "SetPenSource", "PrimaryArray", 90},
      {"brush colour", [&] { return CGM_SetBrushRGB(handle, grey); }, "SetBrushSource", "PrimaryArray", 90},
      {"dashes", [&] { return CGM_SetLineDash(handle, dashes, 2, 0, 0); }, "SetLineDash", nullptr, 0},
      {"null pen", [&] { return CGM_SetNullPen(handle); }, "SetPenSource", "NullPen", 0},
  };
  const auto paint = [&] {
    ASSERT_EQ(CGM_NewPath(handle), 1);
    ASSERT_EQ(CGM_SetRectanglePath(handle, rect(100, 100, 500, 500), 1), 1);
    ASSERT_EQ(CGM_PaintPath(handle), 1);
  };
  paint();
  for (const auto& step : steps) {
    ASSERT_EQ(step.call(), 1) << step.what;
    paint();
  }
  pclxl::Stream s = finish();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  ASSERT_EQ(s.count("PaintPath"), std::size(steps) + 1);
  // The statements between two paints are those of the step between them.
  size_t paints = 0;
  std::vector<std::vector<const pclxl::Operator*>> between(std::size(steps) + 1);
  for (const pclxl::Operator& op : s.operators) {
    if (op.name == "PaintPath") {
      ++paints;
    } else if (paints <= std::size(steps)) {
      between[paints].push_back(&op);
    }
  }
  for (size_t i = 0; i < std::size(steps); ++i) {
    const auto& ops = between[i + 1];
    const auto found = std::find_if(ops.begin(), ops.end(), [&](const pclxl::Operator* op) {
      return op->name == steps[i].op && (!steps[i].attribute || op->has(steps[i].attribute));
    });
    ASSERT_NE(found, ops.end()) << steps[i].what;
    if (steps[i].attribute && steps[i].value != 0) {
      EXPECT_EQ((*found)->num(steps[i].attribute), steps[i].value) << steps[i].what;
    }
  }
}

namespace {

// A TrueType face downloaded through the context's resource creator, as the
// playback and the plug-in text do: header, then the glyphs of the text.
std::vector<uint16_t> downloadFont(CgmHandle& handle, TrueTypeFontSource& source, const std::u16string& name,
                                   const std::u16string& text) {
  std::vector<uint16_t> glyphs;
  std::vector<uint8_t> header;
  EXPECT_EQ(source.buildFontHeader(header), 0);
  EXPECT_EQ(CGM_BeginFontHeader(handle, name.c_str()), 0);
  EXPECT_EQ(CGM_ReadFontHeader(handle, header.data(), uint32_t(header.size())), 0);
  EXPECT_EQ(CGM_EndFontHeader(handle), 0);
  EXPECT_EQ(CGM_BeginChar(handle, name.c_str()), 0);
  for (char16_t ch : text) {
    const uint16_t g = source.GetGlyphIndex(uint16_t(ch));
    glyphs.push_back(g);
    std::vector<GlyphData> list;
    if (source.markGlyph(g, list) == 0) {
      for (const GlyphData& d : list) {
        EXPECT_EQ(CGM_ReadChar(handle, d.index, d.bytes.data(), uint32_t(d.bytes.size())), 0);
      }
    }
  }
  EXPECT_EQ(CGM_EndChar(handle), 0);
  return glyphs;
}

std::vector<uint8_t> fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(CgmJob, StrokesClipsTextImagesAndPatterns) {
  beginPage();
  // A stroked Bezier figure with dashes, cap and join.
  const uint8_t blue[3] = {255, 0, 0};
  ASSERT_EQ(CGM_SetNullBrush(handle), 1);
  ASSERT_EQ(CGM_SetPenRGB(handle, blue), 1);
  ASSERT_EQ(CGM_SetPenWidth(handle, 5), 1);
  const float dashes[] = {20, 10};
  ASSERT_EQ(CGM_SetLineDash(handle, dashes, 2, 0, 0), 1);
  ASSERT_EQ(CGM_SetLineCap(handle, 2), 1);
  ASSERT_EQ(CGM_SetLineJoin(handle, 0), 1);
  ASSERT_EQ(CGM_NewPath(handle), 1);
  const CgmPointF start[] = {{100, 100}};
  const CgmPointF curve[] = {{200, 50}, {300, 150}, {400, 100}};
  ASSERT_EQ(CGM_SetLinePath(handle, kCgmNewFigure, 1, start), 1);
  ASSERT_EQ(CGM_SetBezierPath(handle, 0, 3, curve), 1);
  ASSERT_EQ(CGM_CloseSubpath(handle), 1);
  ASSERT_EQ(CGM_PaintPath(handle), 1);

  // A clip of two rectangles (a line figure and a shape), kept for a
  // pushed state, in which a filled ellipse is drawn.
  ASSERT_EQ(CGM_SetLineDash(handle, nullptr, 0, 0, 1), 1);
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{0, 0, 1000, 1000}, 1), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{1200, 0, 1500, 500}, 1), 1);
  ASSERT_EQ(CGM_SetClipPath(handle), 1);
  ASSERT_EQ(CGM_PushGS(handle), 1);
  const uint8_t green[3] = {0, 255, 0};
  ASSERT_EQ(CGM_SetBrushRGB(handle, green), 1);
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetEllipsePath(handle, CgmRect{100, 600, 900, 900}), 1);
  ASSERT_EQ(CGM_PaintPath(handle), 1);
  ASSERT_EQ(CGM_PopGS(handle), 1);
  ASSERT_EQ(CGM_SetDefaultClipPath(handle), 1);

  // Text in a downloaded TrueType face.
  TrueTypeFontSource source;
  std::vector<uint8_t> face = fileBytes("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  ASSERT_FALSE(face.empty());
  ASSERT_TRUE(source.RegistFontData(face.data(), face.size(), u"Liberation Sans", u"LiberationSans"));
  const std::vector<uint16_t> glyphs = downloadFont(handle, source, u"LiberationSans", u"Hello");
  ASSERT_EQ(CGM_BeginText(handle), 1);
  ASSERT_EQ(CGM_SetFont(handle, u"LiberationSans", 100, 100, 0), 1);
  ASSERT_EQ(CGM_SetTextScale(handle, 100, 100), 1);
  ASSERT_EQ(CGM_SetTextTranslate(handle, 3, 20), 1);  // in text units: (300, 2000) on the device
  ASSERT_EQ(CGM_Text(handle, glyphs.data(), uint32_t(glyphs.size()), nullptr, 0, 0, nullptr), 1);
  ASSERT_EQ(CGM_EndText(handle), 1);

  // A 16 x 8 RGB image through the image-processing stage.
  IsmExtParam ext;
  ASSERT_EQ(CGM_BeginImage(handle, 0, 4, 0, 4, 16, 8, 500, 1500, 320, 160, 0, &ext), 1);
  EXPECT_EQ(ext.colourSpace, 0);  // the caller's record is given back as it was
  std::vector<uint8_t> rows(16 * 3 * 8, 0x80);
  ASSERT_EQ(CGM_TransferImage(handle, 0, 8, uint32_t(rows.size()), rows.data()), 1);
  ASSERT_EQ(CGM_EndImage(handle), 1);

  // A pattern brush from an 8 x 8 RGB resource.
  ASSERT_EQ(CGM_BeginResource(handle, "hatch", 2, 8, 8, 0, 4, 4), 1);
  std::vector<uint8_t> cells(8 * 3 * 8, 0x33);
  ASSERT_EQ(CGM_AddResourceData(handle, 0, 8, uint32_t(cells.size()), cells.data()), 1);
  ASSERT_EQ(CGM_EndResource(handle), 1);
  ASSERT_EQ(CGM_SetBrushPattern(handle, "hatch", 0, 0, 80, 80), 1);
  ASSERT_EQ(CGM_NewPath(handle), 1);
  ASSERT_EQ(CGM_SetRectanglePath(handle, CgmRect{1000, 2000, 1800, 2800}, 0), 1);
  ASSERT_EQ(CGM_PaintPath(handle), 1);

  pclxl::Stream s = finish();
  EXPECT_EQ(faults(s), std::vector<std::string>());
  EXPECT_EQ(s.jobCommands, "@PJL START\n");
  EXPECT_EQ(s.trailer, "@PJL END\n");
  ASSERT_EQ(s.count("BezierRelPath"), 1u);
  EXPECT_EQ(s.count("CloseSubPath"), 1u);
  const pclxl::Operator* dash = s.first("SetLineDash");
  ASSERT_NE(dash, nullptr);
  ASSERT_TRUE(dash->has("LineDashStyle"));
  EXPECT_EQ(dash->attr("LineDashStyle")->value.numbers.size(), 2u);
  // The page's defaults (round cap and join) first, then the stroke's.
  ASSERT_EQ(s.count("SetLineCap"), 2u);
  EXPECT_EQ(s.all("SetLineCap")[0]->num("LineCapStyle"), 1);
  EXPECT_EQ(s.all("SetLineCap")[1]->num("LineCapStyle"), 2);
  ASSERT_EQ(s.count("SetLineJoin"), 2u);
  EXPECT_EQ(s.all("SetLineJoin")[1]->num("LineJoinStyle"), 0);
  EXPECT_EQ(s.count("EllipsePath"), 1u);
  // The clip is sent once: the pushed state draws with it as it is.
  EXPECT_EQ(s.count("SetClipReplace"), 1u);
  EXPECT_EQ(s.count("PushGS"), 1u);
  EXPECT_EQ(s.count("PopGS"), 1u);
  ASSERT_EQ(s.count("BeginFontHeader"), 1u);
  EXPECT_EQ(s.first("SetFont")->attr("FontName")->value.text(), "LiberationSans");
  EXPECT_EQ(s.count("ReadChar"), 4u);  // H, e, l, o
  ASSERT_EQ(s.count("Text"), 1u);
  EXPECT_EQ(s.first("Text")->attr("TextData")->value.numbers.size(), 5u);
  EXPECT_EQ(s.count("BeginImage"), 1u);
  EXPECT_GE(s.count("ReadImage"), 1u);
  EXPECT_EQ(s.count("EndImage"), 1u);
  EXPECT_EQ(s.first("BeginImage")->num("SourceWidth"), 16);
  EXPECT_EQ(s.count("BeginRastPattern"), 1u);
  EXPECT_EQ(s.count("PaintPath"), 3u);
  // The job's end removes the font it downloaded, after the last page and
  // before the stream is closed.
  const std::vector<std::string> names = s.names();
  const auto endPage = std::find(names.rbegin(), names.rend(), "EndPage");
  ASSERT_NE(endPage, names.rend());
  const std::vector<std::string> tail(endPage.base(), names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"RemoveFont", "CloseDataSource", "EndSession"}));
  EXPECT_EQ(s.first("RemoveFont")->attr("FontName")->value.text(), "LiberationSans");
}

TEST_F(CgmJob, SettingsFromTheJobsPrintMode) {
  PMS::PrintMode settings;
  ASSERT_TRUE(settings.set(PMS::PrintMode::kJob, 1,
                           R"({"resolution":"600","drivername":"Tesnav Driver",)"
                           R"("printericonlocaldirpath":"C:\\icons","colorbw":"color"})"));
  ASSERT_EQ(CGM_BeginJob(handle, &job, stream, &settings), 1);
  ASSERT_EQ(CGM_BeginPage(handle, &page, &paper), 1);
  ASSERT_EQ(CGM_InitGraphics(handle), 1);
  EXPECT_EQ(CGM_Context(handle)->device.xResolution, 600);
  EXPECT_EQ(CGM_Context(handle)->device.width, 4960);
  pclxl::Stream s = finish();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  EXPECT_EQ(s.count("BeginPage"), 1u);
}
