// Glyph access, metrics and the soft font built from a face: character
// codes to glyphs (checked against FreeType), run metrics, glyph data with
// composite components and vertical substitutes, the font header and the
// character data.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontTestUtil.h"
#include "TrueTypeFontSource.h"

namespace {

struct Source {
  explicit Source(const std::string& path, const char16_t* name = u"Font") : data(fileBytes(path)) {
    EXPECT_TRUE(source.RegistFontData(data.data(), data.size(), name, name)) << path;
  }
  std::vector<uint16_t> indices(const std::vector<GlyphData>& list) {
    std::vector<uint16_t> out;
    for (const auto& d : list) {
      out.push_back(d.index);
    }
    return out;
  }
  FontBytes data;
  TrueTypeFontSource source;
};

// The glyph bytes of index g in a single-font file.
FontBytes glyphBytes(const FontBytes& font, const CTrueTypeGlyph& face, uint16_t g) {
  FontBytes loca = tableBytes(font, "loca"), glyf = tableBytes(font, "glyf");
  uint32_t a, b;
  if (face.head->indexToLocFormat == 1) {
    a = be32(&loca[4 * g]);
    b = be32(&loca[4 * g + 4]);
  } else {
    a = 2u * be16(&loca[2 * g]);
    b = 2u * be16(&loca[2 * g + 2]);
  }
  return FontBytes(glyf.begin() + a, glyf.begin() + b);
}

}  // namespace

TEST(GlyphAccess, CharacterCodesAgreeWithFreeType) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  // DejaVu Sans has format 12 and 14 subtables too (FreeType reads its
  // format 12 one); over the BMP both give the same glyphs.
  for (const char* file : {kDejaVuSans, kLiberationSans}) {
    if (fileBytes(file).empty()) {
      continue;  // the font's package is not installed
    }
    SCOPED_TRACE(file);
    Source s(file);
    ASSERT_EQ(FT_New_Face(library, file, 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    int mapped = 0;
    for (uint32_t code = 0; code < 0xFFFF; ++code) {
      const uint16_t mine = s.source.GetGlyphIndex(uint16_t(code));
      ASSERT_EQ(mine, FT_Get_Char_Index(face, code)) << std::hex << code;
      mapped += mine != 0;
    }
    EXPECT_GT(mapped, 2000);
    // The usual last segment (0xFFFF, idDelta 1) maps to glyph 0.
    EXPECT_EQ(s.source.GetGlyphIndex(0xFFFF), 0);
    FT_Done_Face(face);
  }

  Source s(kLiberationSans);
  ASSERT_EQ(FT_New_Face(library, kLiberationSans, 0, &face), 0);

  // Advances of a run as FreeType reads them, without scaling.
  const uint16_t run[] = {uint16_t(FT_Get_Char_Index(face, 'W')), uint16_t(FT_Get_Char_Index(face, 'i')),
                          uint16_t(FT_Get_Char_Index(face, ' '))};
  long units = 0;
  for (uint16_t g : run) {
    ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0);
    units += face->glyph->metrics.horiAdvance;
  }
  double total = 0, ascent = 0, descent = 0;
  ASSERT_EQ(s.source.GetStringMetrics(2048, run, 3, &total, &ascent, &descent), 0);
  EXPECT_DOUBLE_EQ(total, double(units));
  EXPECT_DOUBLE_EQ(ascent, 1854);
  EXPECT_DOUBLE_EQ(descent, -434);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(GlyphAccess, LookupsOfTheGeneratedFont) {
  Source s(testFont("TesnavTest.ttf"));
  EXPECT_EQ(s.source.GetGlyphIndex(0x20), 1);
  EXPECT_EQ(s.source.GetGlyphIndex(0x41), 34);
  EXPECT_EQ(s.source.GetGlyphIndex(0x7E), 95);
  EXPECT_EQ(s.source.GetGlyphIndex(0x7F), 0);
  EXPECT_EQ(s.source.GetGlyphIndex(0x1F), 0);
  EXPECT_STREQ(s.source.GetPostScriptName(), "TesnavTest-PS");
  double total = 0;
  EXPECT_EQ(s.source.GetStringMetrics(12, nullptr, 0, &total, nullptr, nullptr), 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(s.source.GetStringMetrics(12, nullptr, 0, nullptr, nullptr, nullptr), -1);
  const uint16_t outside[] = {5000};
  EXPECT_EQ(s.source.GetStringMetrics(12, outside, 1, &total, nullptr, nullptr), -1);  // past hmtx

  // A glyph above numGlyphs - 1 maps to 0: a cmap whose delta leads past it.
  CmapTable& cmap = *s.source.current()->cmap;
  EXPECT_EQ(cmap.GetGlyphIndex(0x41, 20), 0);
}

TEST(GlyphAccess, RunWidthsDoNotWrapAt16Bits) {
  Source s(kLiberationSans);
  const uint16_t emdash = s.source.GetGlyphIndex(0x2014);
  std::vector<uint16_t> run(40, emdash);
  double total = 0;
  ASSERT_EQ(s.source.GetStringMetrics(2048, run.data(), 40, &total, nullptr, nullptr), 0);
  EXPECT_DOUBLE_EQ(total, 81920);
}

TEST(GlyphAccess, MarkingGlyphsAndComposites) {
  Source s(testFont("TesnavTest.ttf"));
  std::vector<GlyphData> list;
  // Before the header nothing can be recorded.
  EXPECT_EQ(s.source.markGlyph(34, list), 0);
  list.clear();
  EXPECT_EQ(s.source.markGlyph(34, list), 0);
  list.clear();

  std::vector<uint8_t> header;
  ASSERT_EQ(s.source.buildFontHeader(header), 0);
  ASSERT_EQ(s.source.markGlyph(97, list), 0);  // Aacute = A + acute
  // A was built before, so only the accent follows the composite.
  EXPECT_EQ(s.indices(list), (std::vector<uint16_t>{97, 96}));
  list.clear();
  EXPECT_EQ(s.source.markGlyph(97, list), 1);
  EXPECT_TRUE(list.empty());
  // Adbl = Aacute + acute: both built, the composite comes alone.
  EXPECT_EQ(s.source.markGlyph(98, list), 0);
  EXPECT_EQ(s.indices(list), (std::vector<uint16_t>{98}));
}

TEST(GlyphAccess, NestedCompositeFromScratch) {
  Source s(testFont("TesnavTest.ttf"));
  std::vector<uint8_t> header;
  ASSERT_EQ(s.source.buildFontHeader(header), 0);
  std::vector<GlyphData> list;
  ASSERT_EQ(s.source.markGlyph(98, list), 0);
  EXPECT_EQ(s.indices(list), (std::vector<uint16_t>{98, 97, 34, 96}));
  // Character data: format 1, class 1, size L + 8, bearing, advance, index, glyph.
  const CTrueTypeGlyph& face = *s.source.current();
  for (const GlyphData& d : list) {
    const FontBytes glyph = glyphBytes(s.data, face, d.index);
    ASSERT_EQ(d.bytes.size(), glyph.size() + 10);
    EXPECT_EQ(d.bytes[0], 1);
    EXPECT_EQ(d.bytes[1], 1);
    EXPECT_EQ(be16(&d.bytes[2]), glyph.size() + 8);
    EXPECT_EQ(be16(&d.bytes[8]), d.index);
    EXPECT_TRUE(std::equal(glyph.begin(), glyph.end(), d.bytes.begin() + 10));
    int16_t bearing;
    uint16_t advance;
    ASSERT_TRUE(face.hmtx->GetMetrics(d.index, face.hhea->numberOfLongMetrics, bearing, advance));
    EXPECT_EQ(be16(&d.bytes[6]), advance);
    EXPECT_EQ(int16_t(be16(&d.bytes[4])), bearing);
  }
}

TEST(GlyphAccess, EmptyGlyphAndTooDeepComposite) {
  Source s(testFont("TesnavTest.ttf"));
  std::vector<GlyphData> list;
  ASSERT_EQ(s.source.markGlyph(1, list), 0);  // the space has no outline
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].bytes.size(), 10u);
  EXPECT_EQ(be16(&list[0].bytes[2]), 8);

  // maxComponentDepth 1 while Adbl nests two deep: A fails, then Aacute,
  // then Adbl; the build keeps what it made before the failure.
  Source shallow(testFont("BadMaxpDepth.ttf"));
  std::vector<uint8_t> header;
  ASSERT_EQ(shallow.source.buildFontHeader(header), 0);
  list.clear();
  EXPECT_FALSE(shallow.source.current()->DownloadGlyph(98, 0, list));
  EXPECT_EQ(shallow.indices(list), (std::vector<uint16_t>{98, 97}));
  // Through markGlyph a glyph goes whole or not at all, and only one that
  // went is recorded. A run with Adbl: the other glyphs go, the run fails.
  Source marked(testFont("BadMaxpDepth.ttf"));
  ASSERT_EQ(marked.source.buildFontHeader(header), 0);
  list.clear();
  const uint16_t run[] = {34, 98, 36};
  EXPECT_EQ(marked.source.markGlyphs(run, 3, list), -1);
  EXPECT_EQ(marked.indices(list), (std::vector<uint16_t>{34, 36}));
  // Adbl is not recorded: asked again, it fails again.
  list.clear();
  EXPECT_EQ(marked.source.markGlyph(98, list), -1);
  EXPECT_TRUE(list.empty());
  // Aacute, one deep, goes with its component not sent yet (the failed
  // builds sent none); Adbl then needs nothing more and goes alone.
  ASSERT_EQ(marked.source.markGlyph(97, list), 0);
  EXPECT_EQ(marked.indices(list), (std::vector<uint16_t>{97, 96}));
  list.clear();
  EXPECT_EQ(marked.source.markGlyph(98, list), 0);
  EXPECT_EQ(marked.indices(list), (std::vector<uint16_t>{98}));
  EXPECT_EQ(marked.source.markGlyph(98, list), 1);
}

TEST(GlyphAccess, VerticalSubstituteFollowsTheGlyph) {
  Source s(testFont("TesnavVertical.ttf"));
  std::vector<uint8_t> header;
  ASSERT_EQ(s.source.buildFontHeader(header), 0);
  std::vector<GlyphData> list;
  // Glyph 34 is replaced by 97 (a composite of 34 and 96) when vertical.
  ASSERT_EQ(s.source.markGlyph(34, list), 0);
  EXPECT_EQ(s.indices(list), (std::vector<uint16_t>{34, 97, 96}));
  // Class 2: the top side bearing before the index.
  const CTrueTypeGlyph& face = *s.source.current();
  const FontBytes glyph = glyphBytes(s.data, face, 34);
  EXPECT_EQ(list[0].bytes[1], 2);
  EXPECT_EQ(be16(&list[0].bytes[2]), glyph.size() + 10);
  EXPECT_EQ(be16(&list[0].bytes[10]), 34);
  int16_t top;
  uint16_t height;
  ASSERT_TRUE(face.vmtx->GetMetrics(34, face.vhea->numberOfLongMetrics, top, height));
  EXPECT_EQ(int16_t(be16(&list[0].bytes[8])), top);
  // A glyph that is its own substitute, and one without a pair.
  list.clear();
  EXPECT_EQ(s.source.markGlyph(0x24, list), 0);
  EXPECT_EQ(s.indices(list), (std::vector<uint16_t>{0x24}));
}

TEST(FontHeader, AllSixTables) {
  Source s(testFont("TesnavTest.ttf"));
  std::vector<uint8_t> h;
  ASSERT_EQ(s.source.buildFontHeader(h), 0);
  EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.begin() + 6), (std::vector<uint8_t>{0, 0, 0x02, 0x6D, 0x01, 0}));
  EXPECT_EQ(be16(&h[6]), 96);  // 0x20..0x7E and 0xFFFF
  EXPECT_EQ(h[8], 'G');
  EXPECT_EQ(h[9], 'T');
  const uint32_t gt = be32(&h[10]);
  const uint8_t* d = &h[14];
  EXPECT_EQ(be32(d), 0x00010000u);
  EXPECT_EQ(be16(d + 4), 7);
  EXPECT_EQ(be16(d + 6), 64);
  EXPECT_EQ(be16(d + 8), 2);
  EXPECT_EQ(be16(d + 10), 48);
  const char* tags[] = {"gdir", "cvt ", "fpgm", "head", "hhea", "maxp", "prep"};
  uint32_t expected = 124;
  uint32_t sum = 0;
  for (int i = 0; i < 7; ++i) {
    const uint8_t* e = d + 12 + 16 * i;
    EXPECT_TRUE(std::equal(tags[i], tags[i] + 4, e)) << tags[i];
    const uint32_t offset = be32(e + 8), length = be32(e + 12);
    if (i == 0) {
      EXPECT_EQ(offset, 0u);
      EXPECT_EQ(length, 0u);
      continue;
    }
    EXPECT_EQ(offset, expected) << tags[i];
    const FontBytes table = tableBytes(s.data, tags[i]);
    EXPECT_EQ(length, (table.size() + 3) / 4 * 4) << tags[i];
    EXPECT_TRUE(std::equal(table.begin(), table.end(), d + offset)) << tags[i];
    for (uint32_t k = uint32_t(table.size()); k < length; ++k) {
      EXPECT_EQ(d[offset + k], 0);
    }
    expected += length;
    sum += length;
  }
  EXPECT_EQ(gt, 12 + 16 * 7 + sum);
  // head is 54 bytes: announced as 56 with two zero bytes.
  EXPECT_EQ(be32(d + 12 + 16 * 3 + 12), 56u);
  const std::vector<uint8_t> tail(h.begin() + 14 + gt, h.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{'G', 'C', 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0,    0, 'V', 'E', 0,
                                        0,   0,   6, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   0,   0}));
  // Once per font name.
  std::vector<uint8_t> again{1, 2, 3};
  EXPECT_EQ(s.source.buildFontHeader(again), 1);
  EXPECT_TRUE(again.empty());
}

TEST(FontHeader, WithoutHintingTablesAndWithSubstitutions) {
  Source plain(testFont("TesnavPlain.ttf"));
  std::vector<uint8_t> h;
  ASSERT_EQ(plain.source.buildFontHeader(h), 0);
  const uint8_t* d = &h[14];
  EXPECT_EQ(be16(d + 4), 4);
  EXPECT_EQ(be16(d + 6), 64);
  EXPECT_EQ(be16(d + 8), 2);
  EXPECT_EQ(be16(d + 10), 0);
  const char* tags[] = {"gdir", "head", "hhea", "maxp"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::equal(tags[i], tags[i] + 4, d + 12 + 16 * i)) << tags[i];
  }
  EXPECT_EQ(be32(d + 12 + 16 + 8), 12u + 16u * 4u);

  Source vertical(testFont("TesnavVertical.ttf"));
  ASSERT_EQ(vertical.source.buildFontHeader(h), 0);
  const uint32_t gt = be32(&h[10]);
  const std::vector<uint8_t> vt(h.begin() + 14 + gt + 24, h.end());
  EXPECT_EQ(vt, (std::vector<uint8_t>{'V', 'T',  0, 0,    0,    16,   0,    0x22, 0,    0x61, 0, 0x23, 0, 0x62,
                                      0,   0x24, 0, 0x24, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,    0, 0}));
}

TEST(FontHeader, CharacterCountOfCmap) {
  const FontBytes data = fileBytes(testFont("TesnavTest.ttf"));
  auto font = loaded(data);
  uint16_t count = 0;
  ASSERT_TRUE(font->cmap->CountChars(count));
  EXPECT_EQ(count, 96);
  EXPECT_EQ(font->cmap->mapping(), 621);
}

TEST(FontSource, RegisteringData) {
  FontBytes a = fileBytes(testFont("TesnavTest.ttf"));
  FontBytes b = a;
  TrueTypeFontSource source;
  EXPECT_FALSE(source.RegistFontData(nullptr, 10, u"F", u"F"));
  ASSERT_TRUE(source.RegistFontData(a.data(), a.size(), u"F", u"One"));
  auto first = source.current();
  // Argument errors leave the current font.
  EXPECT_FALSE(source.RegistFontData(a.data(), 0, u"F", u"One"));
  EXPECT_EQ(source.current(), first);
  std::vector<uint8_t> header;
  ASSERT_EQ(source.buildFontHeader(header), 0);
  // The same download name again: the cached font moves to the new copy.
  std::fill(a.begin(), a.end(), 0);
  ASSERT_TRUE(source.RegistFontData(b.data(), b.size(), u"F", u"One"));
  EXPECT_EQ(source.current(), first);
  EXPECT_EQ(source.GetGlyphIndex(0x41), 34);
  EXPECT_EQ(source.buildFontHeader(header), 1);
  // A failed load leaves no font current.
  FontBytes broken = fileBytes(testFont("BadOs2Missing.ttf"));
  EXPECT_FALSE(source.RegistFontData(broken.data(), broken.size(), u"F", u"Two"));
  EXPECT_EQ(source.current(), nullptr);
  std::vector<GlyphData> list;
  EXPECT_EQ(source.markGlyph(1, list), -1);
  EXPECT_EQ(source.buildFontHeader(header), -1);
}
