// TrueType files and tables: loading real and generated fonts, the reasons
// fonts and tables are rejected, collections, the map of installed fonts
// and hostile data.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <random>
#include <thread>
#include <set>

#include "FontTestUtil.h"
#include "StringUtil.h"
#include "TrueTypeFontSource.h"
#include "tesnav/Root.h"
#include "tesnav/testing/TempRoot.h"

namespace {

std::string loadError(const FontBytes& data) {
  CTrueTypeGlyph font;
  try {
    font.LoadFont(data.data(), data.size(), u"F", u"F");
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

bool noted(const CTrueTypeGlyph& font, const std::string& note) {
  for (const auto& n : font.loadNotes()) {
    if (n == note) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST(TrueTypeFont, StockFontIsReadTableByTable) {
  FontBytes data = fileBytes(kLiberationSans);
  ASSERT_FALSE(data.empty());
  auto font = loaded(data);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->maxp->numGlyphs, 2620);
  EXPECT_EQ(font->head->unitsPerEm, 2048);
  EXPECT_EQ(font->head->indexToLocFormat, 1);
  EXPECT_EQ(font->hhea->ascender, 1854);
  EXPECT_EQ(font->hhea->descender, -434);
  EXPECT_TRUE(font->cvt && font->fpgm && font->prep && font->name && font->os2);
  EXPECT_FALSE(font->vhea || font->vmtx || font->mort);
  EXPECT_EQ(font->glyf->length(), tableBytes(data, "glyf").size());
  EXPECT_EQ(font->GetPostScriptName(), "LiberationSans");
  EXPECT_EQ(font->name->GetFullNames().front(), u"Liberation Sans");
}

TEST(TrueTypeFont, GeneratedFontsLoad) {
  for (const char* name :
       {"TesnavTest.ttf", "TesnavPlain.ttf", "TesnavRestricted.ttf", "TesnavVertical.ttf", "TesnavDup.ttf"}) {
    SCOPED_TRACE(name);
    const FontBytes data = fileBytes(testFont(name));
    auto font = loaded(data);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->maxp->numGlyphs, 99);
    EXPECT_EQ(font->maxp->maxComponentDepth, 2);
  }
  // A restricted embedding flag does not stop the download.
  const FontBytes data = fileBytes(testFont("TesnavRestricted.ttf"));
  auto restricted = loaded(data);
  std::vector<uint8_t> header;
  EXPECT_EQ(restricted->buildFontHeader(header), 0);
}

TEST(TrueTypeFont, RejectedFontsAndTables) {
  struct Case {
    const char* file;
    const char* error;  // of LoadFont
    const char* note;   // table dropped on the way (or "")
  };
  const Case cases[] = {
      {"BadMaxpVersion.ttf", "GetTableDir failed", "maxp: Invalid font(Illeagal version)"},
      {"BadMaxpZero.ttf", "GetTableDir failed", "maxp: Invalid font(NumGlyphs is 0)"},
      {"BadHeadLocFormat.ttf", "GetTableDir failed", "head: Invalid font(Illeagal IndexToLocFormat)"},
      {"BadHeadShort.ttf", "GetTableDir failed", "head: Invalid font(Illeagal length)"},
      {"BadHheaVersion.ttf", "GetTableDir failed", "hhea: Invalid font(Illeagal version)"},
      {"BadHheaZeroMetrics.ttf", "invalid hmtxLength", ""},
      {"BadHmtxShort.ttf", "invalid hmtxLength", ""},
      {"BadOs2Short.ttf", "GetTableDir failed", "OS/2: Invalid font(Illeagal length)"},
      {"BadOs2Missing.ttf", "GetTableDir failed", "Invalid Table"},
      {"BadGlyfMissing.ttf", "GetTableDir failed", "Invalid Table"},
      {"BadGlyfOffset.ttf", "GetTableDir failed", "glyf: Invalid font(Table lies outside the font data)"},
      {"BadCmapFormat6.ttf", "GetTableDir failed", "cmap: Illeagal CMAP( Subtable Format is not 4 )."},
      {"BadCmapNoWindows.ttf", "GetTableDir failed", "cmap: Illeagal CMAP( Windows Subtable is Nothing )."},
      // Malformed Windows records reject the table even when the download
      // would not read them.
      {"BadCmapRecordOffset.ttf", "GetTableDir failed", "cmap: Illeagal CMAP( Illeagal Subtable Offset )."},
      {"BadCmapShortFormat4.ttf", "GetTableDir failed", "cmap: Illeagal CMAP( Subtable Size is less than 26 bytes )."},
      {"TesnavCff.otf", "GetTableDir failed", "Invalid Table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FontBytes data = fileBytes(testFont(c.file));
    ASSERT_FALSE(data.empty());
    CTrueTypeGlyph font;
    std::string error;
    try {
      font.LoadFont(data.data(), data.size(), u"F", u"F");
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    if (*c.note) {
      EXPECT_TRUE(noted(font, c.note)) << ::testing::PrintToString(font.loadNotes());
    }
    EXPECT_EQ(loaded(data), nullptr);
  }
  EXPECT_EQ(loadError({}), "FontMap is NULL");
}

// Fonts carry more character maps than the download reads: it takes the
// Windows BMP format 4 subtable (or a symbol font's Windows format 4 one)
// and leaves format 12 and 14 subtables and unknown tables alone.
TEST(TrueTypeFont, CharacterMapOfSeveralSubtables) {
  struct Case {
    const char* file;
    uint16_t code;
    uint16_t glyph;
  };
  const Case cases[] = {
      {"TesnavFormat12.ttf", 0x41, 34},    // (0,3)f4 (0,4)f12 (3,1)f4 (3,10)f12
      {"TesnavManyCmaps.ttf", 0x41, 34},   // not glyph 5 of the format 12 subtable
      {"TesnavManyCmaps.ttf", 0xF041, 0},  // the symbol subtable after the BMP one is not taken
      {"TesnavManyCmaps.ttf", 0x7E, 95},
      {"TesnavSymbolCmap.ttf", 0xF041, 34},  // (3,0)f4 (3,10)f12: the symbol subtable
      {"TesnavSymbolCmap.ttf", 0x41, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const FontBytes data = fileBytes(testFont(c.file));
    auto font = loaded(data);
    ASSERT_NE(font, nullptr) << loadError(data);
    EXPECT_TRUE(font->loadNotes().empty()) << ::testing::PrintToString(font->loadNotes());
    EXPECT_EQ(font->GetGlyphIndex(c.code), c.glyph) << std::hex << c.code;
    uint16_t count = 0;
    ASSERT_TRUE(font->cmap->CountChars(count));
    EXPECT_EQ(count, 96);  // 95 codes of the format 4 subtable and 0xFFFF
    // The unknown tables (GSUB, Xtra) are not part of the soft font.
    std::vector<uint8_t> header;
    ASSERT_EQ(font->buildFontHeader(header), 0);
    EXPECT_EQ(be16(&header[14 + 4]), 7);
  }
}

TEST(TrueTypeFont, HmtxOfExactLengthPasses) {
  FontBytes data = fileBytes(testFont("TesnavTest.ttf"));
  auto font = loaded(data);
  ASSERT_NE(font, nullptr);
  const uint32_t n = font->hhea->numberOfLongMetrics, g = font->maxp->numGlyphs;
  EXPECT_EQ(font->hmtx->length(), 4 * n + 2 * (g - n));
}

TEST(TrueTypeFont, VerticalTablesGoTogether) {
  const FontBytes v = fileBytes(testFont("TesnavVertical.ttf")), m = fileBytes(testFont("TesnavVerticalBadMort.ttf")),
                  o = fileBytes(testFont("TesnavVheaOnly.ttf"));
  auto vertical = loaded(v);
  ASSERT_NE(vertical, nullptr);
  EXPECT_TRUE(vertical->vhea && vertical->vmtx);
  ASSERT_TRUE(vertical->mort);
  EXPECT_EQ(vertical->mort->pairCount(), 3);
  EXPECT_EQ(vertical->mort->substitutionSize(), 16);

  auto badMort = loaded(m);
  ASSERT_NE(badMort, nullptr);
  EXPECT_FALSE(badMort->mort);
  EXPECT_TRUE(noted(*badMort, "mort: Invalid font(Illeagal MORT header)"));

  auto vheaOnly = loaded(o);
  ASSERT_NE(vheaOnly, nullptr);
  EXPECT_FALSE(vheaOnly->vhea || vheaOnly->vmtx);
}

TEST(TrueTypeFont, CollectionFacePicking) {
  FontBytes data = fileBytes(testFont("TesnavColl.ttc"));
  EXPECT_EQ(CTrueTypeGlyph::GetFaceIndex(data.data(), data.size(), u"Tesnav Coll B"), 1u);
  EXPECT_EQ(CTrueTypeGlyph::GetFaceIndex(data.data(), data.size(), u"Tesnav Coll A"), 0u);
  // A full name that is no family still finds its face.
  EXPECT_EQ(CTrueTypeGlyph::GetFaceIndex(data.data(), data.size(), u"Tesnav Coll B Bold"), 1u);
  EXPECT_EQ(CTrueTypeGlyph::GetFaceIndex(data.data(), data.size(), u"Nothing"), 0u);

  auto b = CTrueTypeGlyph::CreateFromData(data.data(), data.size(), u"Tesnav Coll B", u"B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->head->unitsPerEm, 1000);
  EXPECT_NE(b->faceOffset(), 0u);
  auto first = CTrueTypeGlyph::CreateFromData(data.data(), data.size(), u"Nothing", u"A");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->head->unitsPerEm, 2048);

  std::vector<std::u16string> names = FontMap::collectEntries(data.data(), data.size());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Tesnav Coll A", u"Tesnav Coll B Bold"}));
}

TEST(FontMap, GeneratedFontsFolder) {
  const std::string fonts = tesnav::rootSubfolder("Windows/Fonts");
  for (const char* name : {"TesnavColl.ttc", "TesnavDup.ttc", "TesnavDup.ttf", "TesnavTest.ttf"}) {
    FontBytes b = fileBytes(testFont(name));
    tesnav::testing::writeFile(fonts + "/" + name, std::string(b.begin(), b.end()));
  }
  auto map = FontMap::entries();
  ASSERT_EQ(map.count(u"Tesnav Dup"), 1u);
  // The .ttf is scanned after the collections and wins.
  const std::u16string dup = map[u"Tesnav Dup"];
  EXPECT_EQ(dup.substr(dup.size() - 14), u"\\TesnavDup.ttf");
  EXPECT_EQ(map.count(u"Tesnav Other"), 1u);
  EXPECT_EQ(map.count(u"Tesnav Coll B Bold"), 1u);

  auto dupFont = CTrueTypeGlyph::CreateFromName(u"Tesnav Dup");
  ASSERT_NE(dupFont, nullptr);
  EXPECT_EQ(dupFont->head->unitsPerEm, 4096);
  auto bold = CTrueTypeGlyph::CreateFromName(u"Tesnav Coll B Bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->head->unitsPerEm, 1000);
  EXPECT_EQ(CTrueTypeGlyph::CreateFromName(u"tesnav test"), nullptr);
  EXPECT_EQ(CTrueTypeGlyph::CreateFromName(u"Liberation Sans"), nullptr);  // the folder was not seeded
  EXPECT_NE(CTrueTypeGlyph::CreateFromName(u"Tesnav Test"), nullptr);
}

// The map reads a font file's directories and name tables only: it finds
// the names that the whole data gives, also where the header, directory or
// offsets are damaged or the file is cut short.
TEST(FontMap, AFileReadInPiecesNamesWhatItsWholeDataNames) {
  char16_t windows[261] = {};
  const UINT length = GetSystemWindowsDirectoryW(windows, 261);
  ASSERT_GT(length, 0u);
  const std::u16string path = std::u16string(windows, length) + u"\\Fonts\\Pieces.ttf";
  const std::string file = tesnav::rootSubfolder("Windows/Fonts") + "/Pieces.ttf";
  auto readAlike = [&](const FontBytes& data) {
    tesnav::testing::writeFile(file, std::string(data.begin(), data.end()));
    const std::vector<std::u16string> whole = FontMap::collectEntries(data.data(), data.size());
    FontFilePieces pieces;
    if (!pieces.open(path)) {
      EXPECT_TRUE(data.empty());
      EXPECT_TRUE(whole.empty());
      return;
    }
    EXPECT_EQ(FontMap::collectEntries(pieces), whole);
  };
  std::mt19937 random(7);
  for (const std::string& font : {testFont("TesnavColl.ttc"), testFont("TesnavDup.ttc"), testFont("TesnavTest.ttf"),
                                  std::string(kDejaVuSans)}) {
    SCOPED_TRACE(font);
    const FontBytes good = fileBytes(font);
    ASSERT_FALSE(FontMap::collectEntries(good.data(), good.size()).empty());
    for (size_t n : {size_t(0), size_t(3), size_t(4), size_t(11), size_t(12), size_t(200), good.size() / 2, good.size()}) {
      readAlike(FontBytes(good.begin(), good.begin() + long(n)));
    }
    for (int round = 0; round < 40; ++round) {
      FontBytes bad = good;
      for (int k = 0; k < 3; ++k) {
        bad[random() % std::min<size_t>(bad.size(), 400)] = uint8_t(random());
      }
      readAlike(bad);
    }
  }
}

TEST(FontMap, StockFontsOfTheStandIn) {
  TrueTypeFontSource source;
  EXPECT_TRUE(source.RegistFont(u"Liberation Sans"));
  EXPECT_TRUE(source.RegistFont(u"Liberation Serif Bold"));
  // Faces with a Windows format 12 subtable beside the format 4 one.
  for (const char16_t* face : {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"DejaVu Sans Bold"}) {
    EXPECT_TRUE(source.RegistFont(face)) << WideToUtf8(face);
  }
  EXPECT_FALSE(source.RegistFont(u"No Such Face"));
  EXPECT_EQ(source.current(), nullptr);
}

TEST(FontMap, ThreadsShareOneMap) {
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      std::u16string path;
      found += FontMap::lookup(u"Liberation Mono", path) ? 1 : 0;
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  EXPECT_EQ(found, 8);
}

// Every prefix of a font and random corruptions of it: each gets a font or
// the failure value, and a loaded one answers every query without reading
// past its data (AddressSanitizer builds check the reads).
TEST(TrueTypeFont, HostileDataIsBounded) {
  const FontBytes good = fileBytes(testFont("TesnavVertical.ttf"));
  auto exercise = [](const FontBytes& data) {
    // The data is copied to a buffer of its exact size.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[data.size() ? data.size() : 1]);
    std::copy(data.begin(), data.end(), copy.get());
    auto font = CTrueTypeGlyph::CreateFromData(copy.get(), data.size(), u"F", u"F");
    if (!font) {
      return 0;
    }
    std::vector<uint8_t> header;
    font->buildFontHeader(header);
    for (uint32_t g = 0; g < font->maxp->numGlyphs + 2u; ++g) {
      std::vector<GlyphData> list;
      font->DownloadGlyph(uint16_t(g), 0, list);
    }
    for (uint32_t c = 0; c < 0x10000; c += 7) {
      font->GetGlyphIndex(uint16_t(c));
    }
    const uint16_t glyphs[3] = {0, 5, 0xFFFF};
    double total = 0;
    font->GetStringMetrics(12, glyphs, 3, &total, nullptr, nullptr);
    font->GetPostScriptName();
    return 1;
  };
  int loadedPrefixes = 0;
  for (size_t n = 0; n <= good.size(); n += (n < 400 ? 1 : 13)) {
    loadedPrefixes += exercise(FontBytes(good.begin(), good.begin() + long(n)));
  }
  EXPECT_GT(loadedPrefixes, 0);  // the tail past the last table is not needed
  std::mt19937 random(14);
  for (int round = 0; round < 400; ++round) {
    FontBytes bad = good;
    for (int k = 0; k < 8; ++k) {
      const size_t at = k % 2 ? random() % 300 : random() % bad.size();
      bad[at] = uint8_t(random());
    }
    exercise(bad);
  }
}
