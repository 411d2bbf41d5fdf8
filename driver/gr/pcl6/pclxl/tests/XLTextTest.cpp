// Resource creator and text output: font pieces in the spool under their
// names, advances read back, and text runs whose fonts and glyphs are each
// downloaded once, read back with the PCL XL stream reader.
#include <gtest/gtest.h>

#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontTestUtil.h"
#include "StringUtil.h"
#include "GenericResourceCreater.h"
#include "TrueTypeFontSource.h"
#include "XLGraphicsFixture.h"
#include "XLText.h"

namespace {

class XLTextTest : public XLGraphicsFixture {
 public:
  void SetUp() override {
    XLGraphicsFixture::SetUp();
    ASSERT_EQ(XL_ResourceEntry::create(g.stream, 0, capacity, 0, &g.resources), 1);
    ASSERT_EQ(GenericResourceCreater::create(creator, spool), 0);
    font = fileBytes(testFont("TesnavTest.ttf"));
    el().text.status = 1;
    el().text.fontName = u"Tesnav";
    el().text.fontSize = 12;
    el().text.fontSecond = 12;
    el().text.m11 = 100;
    el().text.m22 = 100;
    el().text.position = {10, 20};
    el().text.tx = 100;
    el().text.ty = 200;
  }
  void TearDown() override {
    XL_ResourceList::clear(g.stream, g.resources);
    XLGraphicsFixture::TearDown();
  }

  // What the rendering pipeline does before a run: the header and the
  // character data of every glyph, registered under the font's name. The
  // file is a generated test font, or a font of the system by its path.
  void registerFont(const std::u16string& name, std::vector<uint16_t> glyphs,
                    const std::string& file = "TesnavTest.ttf") {
    FontBytes& data = fonts[name];
    data = fileBytes(file[0] == '/' ? file : testFont(file));
    ASSERT_TRUE(source.RegistFontData(data.data(), data.size(), name.c_str(), name.c_str()));
    std::vector<uint8_t> header;
    if (source.buildFontHeader(header) == 0) {
      creator->setName(name);
      ASSERT_EQ(creator->AddData(header.data(), uint32_t(header.size())), 0);
    }
    for (uint16_t g : glyphs) {
      std::vector<GlyphData> list;
      if (source.markGlyph(g, list) == 0) {
        creator->setName(name);
        for (const auto& d : list) {
          ASSERT_EQ(creator->AddData(d.index, d.bytes.data(), uint32_t(d.bytes.size())), 0);
        }
      }
    }
  }

  int text(std::vector<uint16_t> codes, int32_t kind = 0, const std::vector<XLTextPosition>& positions = {},
           const XLTextOptions* options = nullptr) {
    return XL_Text(g, codes.data(), uint32_t(codes.size()), positions.empty() ? nullptr : positions.data(),
                   uint32_t(positions.size()), kind, options);
  }

  std::vector<double> charCodes(const pclxl::Stream& ops) {
    std::vector<double> out;
    for (const auto* op : ops.all("ReadChar")) {
      out.push_back(op->num("CharCode"));
    }
    return out;
  }

  uint32_t capacity = 32;
  std::unique_ptr<GenericResourceCreater> creator;
  TrueTypeFontSource source;
  std::map<std::u16string, FontBytes> fonts;
  FontBytes font;
};

}  // namespace

TEST(GenericResourceCreater, PiecesUnderTheirNames) {
  ResourceSpool* spool = nullptr;
  ASSERT_EQ(ResourceSpool::create(&spool), 1);
  std::unique_ptr<GenericResourceCreater> c;
  ASSERT_EQ(GenericResourceCreater::create(c, spool), 0);
  EXPECT_EQ(c->setName(u"Arial"), 0);
  EXPECT_EQ(c->headerName(), "Arial.header");
  EXPECT_EQ(c->charName(0x41), "Arial.41");
  EXPECT_EQ(c->charName(0xABCD), "Arial.abcd");
  EXPECT_EQ(c->charName(0), "Arial.0");

  const uint8_t first[] = {1, 2, 3}, second[] = {9, 8, 7, 6};
  ASSERT_EQ(c->AddData(0x41, first, 3), 0);
  ASSERT_EQ(c->AddData(0x41, second, 4), 0);
  uint32_t size = 0;
  ASSERT_EQ(c->GetData(0x41, nullptr, 0, size), 0);
  EXPECT_EQ(size, 4u);
  uint8_t buffer[8] = {};
  ASSERT_EQ(c->GetData(0x41, buffer, 8, size), 0);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buffer[0], 9);
  // The piece is found by its spool name directly too.
  std::vector<uint8_t> direct;
  EXPECT_TRUE(SpooledResource::create(spool, 2, "Arial.41")->readAll(direct));
  EXPECT_EQ(direct.size(), 4u);

  // A font never registered: size 0 and no error.
  c->setName(u"Other");
  ASSERT_EQ(c->GetData(nullptr, 0, size), 0);
  EXPECT_EQ(size, 0u);
  // An unnamed creator stores nothing.
  ASSERT_EQ(c->setName(u""), 0);
  EXPECT_EQ(c->AddData(first, 3), -1);

  // Advance 1024 at 2048 units per em and size 100: 50. The stored header
  // carries one table record, "head", whose unitsPerEm is at offset 18.
  std::vector<uint8_t> header(26 + 16 + 54, 0);
  header[19] = 1;  // numTables
  std::copy_n("head", 4, header.begin() + 26);
  header[26 + 11] = 28;  // offset 28 from byte 14: the table starts at 42
  header[42 + 18] = 0x08;
  header[42 + 19] = 0x00;
  c->setName(u"Arial");
  ASSERT_EQ(c->AddData(header.data(), uint32_t(header.size())), 0);
  const uint8_t glyph[] = {1, 1, 0, 8, 0, 0, 0x04, 0x00, 0, 0x41};
  ASSERT_EQ(c->AddData(0x42, glyph, sizeof glyph), 0);
  const uint16_t codes[] = {0x42, 0x43};
  double advances[2] = {-1, -1};
  EXPECT_EQ(GenericResourceCreater::advanceWidths(*c, u"Arial", 100, codes, advances, 2), 0);
  EXPECT_DOUBLE_EQ(advances[0], 50);
  EXPECT_DOUBLE_EQ(advances[1], 0);  // no data
  ResourceSpool::destroy(spool);
}

TEST_F(XLTextTest, FontAndGlyphsAreDownloadedOnce) {
  registerFont(u"Tesnav", {34, 35, 36, 97});
  ASSERT_EQ(text({34, 35, 34}), 1) << XL_TextError();
  pclxl::Stream ops = sink.ops();
  ASSERT_TRUE(ops.ok()) << ::testing::PrintToString(ops.errors);
  EXPECT_EQ(ops.count("BeginFontHeader"), 1u);
  EXPECT_EQ(ops.first("BeginFontHeader")->attr("FontName")->value.text(), "Tesnav");
  EXPECT_EQ(ops.count("EndFontHeader"), 1u);
  EXPECT_EQ(ops.count("BeginChar"), 1u);
  EXPECT_EQ(ops.count("EndChar"), 1u);
  EXPECT_EQ(charCodes(ops), (std::vector<double>{34, 35}));
  // The stored header arrives whole.
  std::vector<uint8_t> header;
  for (const auto* op : ops.all("ReadFontHeader")) {
    header.insert(header.end(), op->data.begin(), op->data.end());
  }
  creator->setName(u"Tesnav");
  uint32_t size = 0;
  creator->GetData(nullptr, 0, size);
  EXPECT_EQ(header.size(), size);
  const auto names = ops.names();
  EXPECT_EQ(names.back(), "Text");
  const pclxl::Operator* t = ops.first("Text");
  EXPECT_EQ(t->attr("TextData")->value.numbers, (std::vector<double>{34, 35, 34}));
  // Cursor at the text position plus the matrix translation, text ROP.
  EXPECT_EQ(ops.first("SetCursor")->attr("Point")->value.numbers, (std::vector<double>{110, 220}));
  EXPECT_EQ(ops.all("SetROP").back()->num("ROP3"), 0xFC);
  EXPECT_EQ(g.sent.rop, 0xFC);

  // The second run sends only the new glyph, the composite's parts included.
  sink.clear();
  ASSERT_EQ(text({35, 97, 36}), 1);
  ops = sink.ops();
  ASSERT_TRUE(ops.ok());
  EXPECT_EQ(ops.count("BeginFontHeader"), 0u);
  EXPECT_EQ(ops.count("BeginChar"), 1u);
  EXPECT_EQ(charCodes(ops), (std::vector<double>{97, 96, 36}));  // 34 of Aacute is on the printer

  // Nothing new: no font operators at all.
  sink.clear();
  ASSERT_EQ(text({97, 34}), 1);
  ops = sink.ops();
  EXPECT_EQ(ops.count("BeginChar") + ops.count("ReadChar") + ops.count("BeginFontHeader"), 0u);
}

TEST_F(XLTextTest, SpacingArrays) {
  registerFont(u"Tesnav", {34, 35, 36});
  ASSERT_EQ(XL_Text(g, nullptr, 0, nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(sink.ops().count("Text"), 1u);
  EXPECT_TRUE(sink.ops().ok());
  sink.clear();
  ASSERT_EQ(text({34}), 1);
  pclxl::Stream ops = sink.ops();
  EXPECT_FALSE(ops.first("Text")->has("XSpacingData"));
  EXPECT_FALSE(ops.first("Text")->has("YSpacingData"));

  // Positions: differences to the next character; all x equal gives no x array.
  sink.clear();
  ASSERT_EQ(text({34, 35, 36}, 0, {{5, 0}, {5, 30}, {5, 70}}), 1);
  ops = sink.ops();
  const pclxl::Operator* t = ops.first("Text");
  EXPECT_FALSE(t->has("XSpacingData"));
  ASSERT_TRUE(t->has("YSpacingData"));
  EXPECT_EQ(t->attr("YSpacingData")->value.numbers, (std::vector<double>{30, 40, 0}));

  // Without positions: the advance at the character size (m11 = 100) in
  // the direction of the text.
  sink.clear();
  ASSERT_EQ(text({34, 35, 36}), 1);
  ops = sink.ops();
  t = ops.first("Text");
  auto face = loaded(fonts[u"Tesnav"]);
  int16_t bearing;
  uint16_t a34, a35;
  face->hmtx->GetMetrics(34, face->hhea->numberOfLongMetrics, bearing, a34);
  face->hmtx->GetMetrics(35, face->hhea->numberOfLongMetrics, bearing, a35);
  ASSERT_TRUE(t->has("XSpacingData"));
  EXPECT_EQ(t->attr("XSpacingData")->value.numbers,
            (std::vector<double>{double(int(a34 * 100.0 / 2048 + 0.5)), double(int(a35 * 100.0 / 2048 + 0.5)), 0}));
  EXPECT_FALSE(t->has("YSpacingData"));
  EXPECT_NEAR(XL_GlyphAdvance(g, u"Tesnav", 34), a34 * 100.0 / 2048, 1e-9);
}

TEST_F(XLTextTest, ARunLongerThanOneOperatorCarriesGoesInPieces) {
  registerFont(u"Tesnav", {34, 35});
  std::vector<uint16_t> codes(70000);
  for (size_t i = 0; i < codes.size(); ++i) {
    codes[i] = uint16_t(i % 2 ? 35 : 34);
  }
  ASSERT_EQ(text(codes), 1);
  pclxl::Stream ops = sink.ops();
  EXPECT_TRUE(ops.ok());
  auto runs = ops.all("Text");
  ASSERT_EQ(runs.size(), 2u);
  const auto& first = runs[0]->attr("XSpacingData")->value.numbers;
  const auto& second = runs[1]->attr("XSpacingData")->value.numbers;
  ASSERT_EQ(first.size(), 65535u);
  ASSERT_EQ(second.size(), 70000u - 65535u);
  // The last character of the first piece moves on to the first of the
  // next, as within a piece; only the run's last character has none.
  EXPECT_EQ(first.back(), first[first.size() - 3]);
  EXPECT_GT(first.back(), 0);
  EXPECT_EQ(second.back(), 0);
  EXPECT_EQ(ops.count("SetCursor"), 1u);
}

TEST_F(XLTextTest, TheThirtyThirdFontRemovesAllOthersFirst) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 33; ++i) {
    std::u16string name = u"F";
    name.push_back(char16_t(u'A' + (i * 7) % 33));  // registered out of name order
    names.push_back(name);
    registerFont(name, {34});
  }
  for (int i = 0; i < 32; ++i) {
    el().text.fontName = names[size_t(i)];
    ASSERT_EQ(text({34}), 1);
  }
  EXPECT_EQ(sink.ops().count("RemoveFont"), 0u);
  sink.clear();
  el().text.fontName = names[32];
  ASSERT_EQ(text({34}), 1);
  pclxl::Stream ops = sink.ops();
  std::vector<std::string> removed;
  for (const auto* op : ops.all("RemoveFont")) {
    removed.push_back(op->attr("FontName")->value.text());
  }
  std::vector<std::string> expected;
  std::vector<std::u16string> sorted(names.begin(), names.begin() + 32);
  std::sort(sorted.begin(), sorted.end());
  for (const auto& n : sorted) {
    expected.push_back(std::string(n.begin(), n.end()));
  }
  EXPECT_EQ(removed, expected);
  EXPECT_EQ(ops.names()[32], "BeginFontHeader");
  EXPECT_EQ(g.resources->downloads->size(), 1u);
}

TEST_F(XLTextTest, WithoutPrintModeEveryNewFontRemovesTheOthers) {
  XL_ResourceList::clear(g.stream, g.resources);
  ASSERT_EQ(XL_ResourceEntry::create(g.stream, 0, 0, 0, &g.resources), 1);
  registerFont(u"One", {34});
  registerFont(u"Two", {34});
  el().text.fontName = u"One";
  ASSERT_EQ(text({34}), 1);
  el().text.fontName = u"Two";
  ASSERT_EQ(text({34}), 1);
  el().text.fontName = u"One";
  ASSERT_EQ(text({34}), 1);
  std::vector<std::string> names = sink.ops().names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "RemoveFont"), 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), "BeginFontHeader"), 3);
  // A font without a stored header removes nothing and sends nothing.
  sink.clear();
  el().text.fontName = u"Unregistered";
  EXPECT_EQ(text({34}), 0);
  EXPECT_TRUE(sink.bytes().empty());
  EXPECT_TRUE(g.resources->downloads->find(u"One"));
}

TEST_F(XLTextTest, LargeHeaderGoesInPieces) {
  creator->setName(u"Big");
  std::vector<uint8_t> header(70000, 0x11);
  ASSERT_EQ(creator->AddData(header.data(), 70000), 0);
  XL_FontDownloadList& list = *g.resources->downloads;
  ASSERT_TRUE(XL_DownloadFontHeader(g.stream, *creator, list, u"Big"));
  std::vector<double> pieces;
  const pclxl::Stream ops = sink.ops();
  for (const auto* op : ops.all("ReadFontHeader")) {
    pieces.push_back(double(op->data.size()));
    EXPECT_EQ(op->num("FontHeaderLength"), double(op->data.size()));
  }
  EXPECT_EQ(pieces, (std::vector<double>{32768, 32768, 4464}));
  EXPECT_TRUE(list.find(u"Big"));
}

TEST_F(XLTextTest, MissingPiecesWriteNothing) {
  // No header in the spool: the run fails before any byte.
  ASSERT_EQ(text({34}), 0);
  EXPECT_EQ(XL_TextError(), "ERROR in XL_Text: Font download  \r\n");
  EXPECT_TRUE(sink.bytes().empty());
  EXPECT_FALSE(g.resources->downloads->find(u"Tesnav"));

  // A glyph without data is skipped whole; the others go out.
  registerFont(u"Tesnav", {34});
  ASSERT_EQ(text({50, 34}), 1);
  // The device skips the character that has no glyph: a warning only.
  pclxl::Options lenient;
  lenient.wholeJob = false;
  lenient.strict = false;
  pclxl::Stream ops = pclxl::read(sink.bytes(), lenient);
  ASSERT_TRUE(ops.ok()) << ::testing::PrintToString(ops.errors);
  ASSERT_EQ(ops.warnings.size(), 1u);
  EXPECT_NE(ops.warnings[0].find("character 50 of \"Tesnav\" is not defined"), std::string::npos);
  EXPECT_EQ(charCodes(ops), (std::vector<double>{34}));
  EXPECT_FALSE(g.resources->downloads->hasCode(u"Tesnav", 50));
}

TEST_F(XLTextTest, SelfReferringCompositeEndsTheWalk) {
  registerFont(u"Tesnav", {34});
  // A stored composite whose component is itself.
  std::vector<uint8_t> data = {1, 1, 0, 0, 0,    0,    0, 0,  0, 60, 0xFF, 0xFF, 0, 0, 0, 0,
                               0, 0, 0, 0, 0x00, 0x21, 0, 60, 0, 0,  0x00, 0x00, 0, 60};  // flags: more components
  data[3] = uint8_t(data.size() - 2);
  creator->setName(u"Tesnav");
  ASSERT_EQ(creator->AddData(60, data.data(), uint32_t(data.size())), 0);
  ASSERT_EQ(text({60}), 1);
  EXPECT_EQ(charCodes(sink.ops()), (std::vector<double>{60}));
}

TEST_F(XLTextTest, WriterGroupsAndRop) {
  registerFont(u"Tesnav", {34});
  ASSERT_EQ(text({34}, 2), 1);
  pclxl::Stream ops = sink.ops();
  EXPECT_EQ(ops.first("SetFont")->num("SymbolSet"), 0);  // group text B
  sink.clear();
  el().text.fontSize = 14;
  el().rop3 = 0xA0;
  ASSERT_EQ(text({34}, 1), 1);
  ops = sink.ops();
  EXPECT_EQ(ops.first("SetFont")->num("SymbolSet"), 621);  // group text A
  EXPECT_EQ(ops.all("SetROP").back()->num("ROP3"), 0xA8);
  EXPECT_EQ(g.sent.rop, 0xA8);
}

TEST_F(XLTextTest, RefusedRuns) {
  registerFont(u"Tesnav", {34});
  el().text.status = 0;
  ASSERT_EQ(text({34}), 0);
  EXPECT_EQ(XL_TextError(), "ERROR in XL_Text: Text object status \r\n");
  EXPECT_TRUE(sink.bytes().empty());

  // A run that starts beyond the reach of the coordinates is left out
  // whole (nothing of it is on the paper); the job goes on.
  el().text.status = 1;
  el().text.position = {-70000, 0};
  ASSERT_EQ(text({34}), 1);
  EXPECT_EQ(XL_TextError(), "");
  EXPECT_TRUE(sink.bytes().empty());

  g.elements = nullptr;
  ASSERT_EQ(text({34}), 0);
  EXPECT_EQ(XL_TextError(), "ERROR in XL_Text: CGS_GetFontNameObject()\r\n");
}

TEST_F(XLTextTest, PluginTextKeepsItsColoursAndTheWritersComeBack) {
  quality.textAsBlack = 1;
  beginPage();
  registerFont(u"Tesnav", {34});
  const XLStateWriter space = g.writers[kTextAFirst + 5], brush = g.writers[kTextAFirst + 6];
  XLTextOptions plugin;
  plugin.plugin = 1;
  el().colourSpace = 1;
  el().brush.colourSpace = 1;
  el().brush.colour = {0x10, 0x20, 0x30};
  ASSERT_EQ(text({34}, 0, {}, &plugin), 1);
  const pclxl::Stream ops = sink.ops();
  const pclxl::Operator* colour = ops.first("SetBrushSource");
  ASSERT_NE(colour, nullptr);
  ASSERT_TRUE(colour->has("PrimaryArray")) << pclxl::describe(*colour);
  EXPECT_EQ(colour->attr("PrimaryArray")->value.numbers, (std::vector<double>{0x30, 0x20, 0x10}));
  EXPECT_EQ(g.writers[kTextAFirst + 5], space);
  EXPECT_EQ(g.writers[kTextAFirst + 6], brush);
  // A failed plug-in run gives the writers back too.
  ASSERT_EQ(XL_Text(g, nullptr, 1, nullptr, 0, 0, &plugin), 0);
  EXPECT_EQ(g.writers[kTextAFirst + 5], space);
  EXPECT_EQ(g.writers[kTextAFirst + 6], brush);
}

TEST_F(XLTextTest, JobEndRemovesEveryFont) {
  const std::u16string a = u"Font A", b = u"Font B";
  registerFont(b, {34});
  registerFont(a, {34});
  el().text.fontName = b;
  ASSERT_EQ(text({34}), 1);
  el().text.fontName = a;
  ASSERT_EQ(text({34}), 1);
  sink.clear();
  XL_FontDownloadList::removeAll(g.stream, g.resources->downloads);
  std::vector<std::string> removed;
  const pclxl::Stream ops = sink.ops();
  for (const auto* op : ops.all("RemoveFont")) {
    removed.push_back(op->attr("FontName")->value.text());
  }
  EXPECT_EQ(removed, (std::vector<std::string>{"Font A", "Font B"}));
  EXPECT_EQ(g.resources->downloads->size(), 0u);
}

// The fonts a user's system has, DejaVu with its format 12 and 14 character
// maps and Liberation with format 4 only: each downloads as a soft font whose
// header carries the face's own tables, and the glyphs of "Ag" are those
// FreeType finds for the characters, with the face's advances.
TEST_F(XLTextTest, InstalledSystemFontsDownload) {
  const char* const files[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",  // without fpgm and prep
      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
  };
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int tried = 0;
  for (const char* file : files) {
    const FontBytes data = fileBytes(file);
    if (data.empty()) {
      continue;  // the font's package is not installed
    }
    SCOPED_TRACE(file);
    const std::u16string name = u"System" + Utf8ToWide(std::to_string(++tried));
    FT_Face face;
    ASSERT_EQ(FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);

    ASSERT_TRUE(source.RegistFontData(data.data(), data.size(), name.c_str(), name.c_str()));
    std::vector<uint16_t> codes = {source.GetGlyphIndex(u'A'), source.GetGlyphIndex(u'g')};
    EXPECT_EQ(codes,
              (std::vector<uint16_t>{uint16_t(FT_Get_Char_Index(face, 'A')), uint16_t(FT_Get_Char_Index(face, 'g'))}));
    EXPECT_NE(codes[0], 0);
    EXPECT_NE(codes[1], 0);
    registerFont(name, codes, file);
    el().text.fontName = name;
    sink.clear();
    ASSERT_EQ(text(codes), 1) << XL_TextError();
    const pclxl::Stream ops = sink.ops();
    ASSERT_TRUE(ops.ok()) << ::testing::PrintToString(ops.errors);
    ASSERT_EQ(ops.count("BeginFontHeader"), 1u);
    EXPECT_EQ(ops.first("BeginFontHeader")->attr("FontName")->value.text(), WideToUtf8(name));
    EXPECT_EQ(ops.first("Text")->attr("TextData")->value.numbers,
              (std::vector<double>{double(codes[0]), double(codes[1])}));

    // The header: format 0, symbol set 621, TrueType; the GT segment
    // holds head, hhea and maxp as the face has them; GC, VE, end.
    std::vector<uint8_t> h;
    for (const auto* op : ops.all("ReadFontHeader")) {
      h.insert(h.end(), op->data.begin(), op->data.end());
    }
    ASSERT_GT(h.size(), 14u);
    EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.begin() + 6), (std::vector<uint8_t>{0, 0, 0x02, 0x6D, 0x01, 0}));
    EXPECT_GT(be16(&h[6]), 0);
    ASSERT_EQ(std::string(h.begin() + 8, h.begin() + 10), "GT");
    const uint32_t gt = be32(&h[10]);
    ASSERT_EQ(h.size(), 14u + gt + 30u);
    const uint8_t* dir = &h[14];
    for (const char* tag : {"head", "hhea", "maxp"}) {
      const FontBytes table = tableBytes(data, tag);
      bool found = false;
      for (uint16_t i = 0; i < be16(dir + 4); ++i) {
        const uint8_t* e = dir + 12 + 16 * i;
        if (std::equal(tag, tag + 4, e)) {
          found = true;
          ASSERT_LE(uint64_t(be32(e + 8)) + table.size(), gt);
          EXPECT_TRUE(std::equal(table.begin(), table.end(), dir + be32(e + 8))) << tag;
        }
      }
      EXPECT_TRUE(found) << tag;
    }
    EXPECT_EQ(std::vector<uint8_t>(h.begin() + 14 + gt, h.end()),
              (std::vector<uint8_t>{'G', 'C', 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0,    0, 'V', 'E', 0,
                                    0,   0,   6, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   0,   0}));

    // The characters: format 1, class 1, glyph index, FreeType's advance.
    std::set<uint16_t> sent;
    for (const auto* op : ops.all("ReadChar")) {
      const std::vector<uint8_t>& c = op->data;
      ASSERT_GE(c.size(), 10u);
      EXPECT_EQ(c[0], 1);
      EXPECT_EQ(c[1], 1);
      EXPECT_EQ(be16(&c[2]), c.size() - 2);
      EXPECT_EQ(be16(&c[8]), op->num("CharCode"));
      sent.insert(be16(&c[8]));
      if (be16(&c[8]) == codes[0] || be16(&c[8]) == codes[1]) {
        ASSERT_EQ(FT_Load_Glyph(face, be16(&c[8]), FT_LOAD_NO_SCALE), 0);
        EXPECT_EQ(be16(&c[6]), face->glyph->metrics.horiAdvance);
      }
    }
    EXPECT_TRUE(sent.count(codes[0]) && sent.count(codes[1]));
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  if (tried == 0) {
    GTEST_SKIP() << "no DejaVu or Liberation font installed";
  }
}
