// The text component's choices: which faces go as downloaded TrueType and
// which as the engine's glyph bitmaps, the codes each way sends, and the
// simulated bold and italic values.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ConnectorFixture.h"
#include "Rendering.h"
#include "StringUtil.h"
#include "tesnav/Ddi.h"
#include "tesnav/Gdi.h"
#include "tesnav/Root.h"

namespace {

// A page open on a recording job, and the text component drawing on it.
struct TextPage : DevicePage {
  std::unique_ptr<TextRenderer> text;
  BRUSHOBJ* brush = tesnav::ddi::createSolidBrush(0);
  TextPage() { text = std::make_unique<TextRenderer>(attribute, connector, nullptr); }
  ~TextPage() { tesnav::ddi::deleteBrush(brush); }
  bool draw(FONTOBJ* font, const std::u16string& codes, bool glyphIndices = false) {
    STROBJ* str = tesnav::ddi::createString(font, codes, POINTL{300, 400}, glyphIndices);
    // A string of glyph indices that carries them as its codes too.
    std::u16string own = codes;
    if (glyphIndices) str->pwszOrg = own.data();
    const BOOL ok = text->TextOut(&device, str, font, nullptr, nullptr, nullptr, brush, nullptr, nullptr, 0x0D0D);
    tesnav::ddi::deleteString(str);
    return ok == TRUE;
  }
  std::vector<std::string> withPrefix(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : drawn())
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }
  // The two floats of the first record of the code, none when there is none.
  std::vector<float> floatsOf(uint32_t code) const {
    for (const InnerRecord& r : inner()) {
      if (r.code != code || r.fields.size() < 8) continue;
      float f[2];
      std::memcpy(f, r.fields.data(), sizeof f);
      return {f[0], f[1]};
    }
    return {};
  }
};

struct Font {
  FONTOBJ* font;
  explicit Font(tesnav::ddi::FontRequest request) : font(tesnav::ddi::createFont(request)) {}
  ~Font() {
    if (font) tesnav::ddi::deleteFont(font);
  }
  std::u16string face() const {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  }
  // The face name as the engine reports it, in the room of the one it has.
  void rename(const std::u16string& face) {
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    auto* name = reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(ifi) + ifi->dpwszFaceName);
    ASSERT_LE(face.size(), std::char_traits<char16_t>::length(name));
    std::copy(face.begin(), face.end(), name);
    name[face.size()] = 0;
  }
};

tesnav::ddi::FontRequest dejaVu() { return tesnav::ddi::FontRequest{u"DejaVu Sans", 50, 600}; }

bool haveDejaVu() {
  Font probe(dejaVu());
  return probe.font && tesnav::ddi::fontFile(probe.font).find("DejaVuSans.ttf") != std::string::npos;
}

std::string utf8(const std::u16string& text) { return WideToUtf8(text); }

TEST(TextRendererWay, FacesThatGoAsGlyphBitmaps) {
  if (!haveDejaVu()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const struct {
    const char* what;
    const char16_t* face;  // null: the face as it is
    USHORT fsType;
    bool vertical;
    bool graphics;
  } cases[] = {
      {"an installable face", nullptr, 0, false, false},
      {"embedding for preview and print only", nullptr, 0x0004, false, true},
      {"a temporary face", u"Font.TMP", 0, false, true},
      {"a temporary face in lower case", u"x.tmp", 0, false, true},
      {"tmp not at the end", u"tmp.Font", 0, false, false},
      {"a Z@R face", u"MS Z@R", 0, false, true},
      {"an end-user character face", u"MyEUDC", 0, false, true},
      {"the wide end-user character name", u"\u5916\u5B57", 0, false, true},
      {"a vertical face", nullptr, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tesnav::ddi::FontRequest request = dejaVu();
    request.vertical = c.vertical;
    Font font(request);
    ASSERT_NE(font.font, nullptr);
    if (c.face) font.rename(c.face);
    FONTOBJ_pifi(font.font)->fsType |= c.fsType;
    TextPage page;
    ASSERT_TRUE(page.draw(font.font, u"Ag"));
    const std::vector<std::string> headers = page.withPrefix("BeginFontHeader");
    ASSERT_EQ(headers.size(), 1u);
    if (c.graphics) {
      // The engine's font: the face and the font's unique number.
      const std::string uniq = "_" + utf8(FormatHex(font.font->iUniq));
      EXPECT_NE(headers[0].rfind("BeginFontHeader TT_", 0), 0u) << headers[0];
      EXPECT_EQ(headers[0].substr(headers[0].size() - uniq.size()), uniq) << headers[0];
      // The engine's characters: the string's own codes.
      EXPECT_NE(page.withPrefix("Text").at(0).find(" \"Ag\""), std::string::npos);
    } else {
      EXPECT_EQ(headers[0], "BeginFontHeader TT_" + utf8(font.face()));
    }
  }
}

TEST(TextRendererCodes, CharactersBecomeGlyphIndicesUnlessTheyAreOnes) {
  if (!haveDejaVu()) GTEST_SKIP() << "DejaVu Sans is not installed";
  Font font(dejaVu());
  const std::u16string indices = {char16_t(tesnav::ddi::glyphOf(font.font, U'A')),
                                  char16_t(tesnav::ddi::glyphOf(font.font, U'g'))};
  ASSERT_NE(indices[0], 0);
  {
    TextPage page;
    ASSERT_TRUE(page.draw(font.font, u"Ag"));
    EXPECT_EQ(page.withPrefix("Text").at(0).rfind("Text kind=0 \"" + utf8(indices) + "\"", 0), 0u)
        << page.withPrefix("Text").at(0);
  }
  {
    // Glyph indices already: passed on unchanged.
    TextPage page;
    ASSERT_TRUE(page.draw(font.font, indices, true));
    EXPECT_EQ(page.withPrefix("Text").at(0).rfind("Text kind=0 \"" + utf8(indices) + "\"", 0), 0u);
  }
}

// A symbol face maps its characters at 0xF000 and up: a character it lacks is
// drawn with the glyph of the same code with the bits 0xF000 set.
TEST(TextRendererCodes, ASymbolFaceTakesTheGlyphOfTheCodeWithF000) {
  const std::string fonts = tesnav::rootFolder() + "/Windows/Fonts";
  tesnav::gdi::installedFonts();  // the folder seeded with the stock fonts
  std::filesystem::copy_file(std::string(TESNAV_TESTFONTS_DIR) + "/TesnavSymbol.ttf", fonts + "/TesnavSymbol.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  tesnav::gdi::rescanInstalledFonts();
  Font font(tesnav::ddi::FontRequest{u"Tesnav Symbol", 50, 600});
  ASSERT_NE(font.font, nullptr);
  ASSERT_NE(tesnav::ddi::fontFile(font.font).find("TesnavSymbol.ttf"), std::string::npos);
  ASSERT_EQ(tesnav::ddi::glyphOf(font.font, U'A'), 0u);
  const HGLYPH expected = tesnav::ddi::glyphOf(font.font, U'\uF041');
  ASSERT_NE(expected, 0u);
  TextPage page;
  ASSERT_TRUE(page.draw(font.font, u"A"));
  EXPECT_EQ(page.withPrefix("Text").at(0).rfind("Text kind=0 \"" + utf8(std::u16string(1, char16_t(expected))) + "\"", 0),
            0u)
      << page.withPrefix("Text").at(0);
}

// A glyph that cannot be built for the download (a composite nested deeper
// than its font's maxp says) fails the text: the text is not drawn, the
// glyphs that could be built go, and the glyph is tried again next time.
TEST(TextRendererCodes, AGlyphThatCannotBeBuiltFailsTheText) {
  const std::string fonts = tesnav::rootFolder() + "/Windows/Fonts";
  tesnav::gdi::installedFonts();  // the folder seeded with the stock fonts
  std::filesystem::copy_file(std::string(TESNAV_TESTFONTS_DIR) + "/BadMaxpDepth.ttf", fonts + "/BadMaxpDepth.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  tesnav::gdi::rescanInstalledFonts();
  Font font(tesnav::ddi::FontRequest{u"Tesnav Test", 50, 600});
  ASSERT_NE(font.font, nullptr);
  ASSERT_NE(tesnav::ddi::fontFile(font.font).find("BadMaxpDepth.ttf"), std::string::npos);
  const std::u16string a = {char16_t(34)}, aDouble = {char16_t(98)};
  TextPage page;
  EXPECT_FALSE(page.draw(font.font, a + aDouble, true));
  EXPECT_TRUE(page.withPrefix("Text").empty());
  EXPECT_EQ(page.withPrefix("ReadChar").size(), 1u) << ::testing::PrintToString(page.drawn());
  EXPECT_FALSE(page.draw(font.font, aDouble, true));
  EXPECT_TRUE(page.draw(font.font, a, true));
  EXPECT_EQ(page.withPrefix("Text").size(), 1u);
  EXPECT_EQ(page.withPrefix("ReadChar").size(), 1u);
}

TEST(TextRendererSimulation, BoldAndItalicValuesGoBeforeTheText) {
  if (!haveDejaVu()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const struct {
    FLONG flags;
    bool shear, bold;
  } cases[] = {{0, false, false}, {FO_SIM_ITALIC, true, false}, {FO_SIM_BOLD, false, true},
               {FO_SIM_BOLD | FO_SIM_ITALIC, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    tesnav::ddi::FontRequest request = dejaVu();
    request.extraFlags = c.flags;
    Font font(request);
    TextPage page;
    ASSERT_TRUE(page.draw(font.font, u"Ag"));
    const std::vector<float> shear = page.floatsOf(records::SetCharShear);
    if (c.shear) {
      ASSERT_EQ(shear.size(), 2u);
      EXPECT_FLOAT_EQ(shear[0], 0.0f);
      EXPECT_FLOAT_EQ(shear[1], 0.3162f);
    } else {
      EXPECT_TRUE(shear.empty());
    }
    const std::vector<std::string> bold = page.withPrefix("SetCharBold");
    EXPECT_EQ(bold, c.bold ? std::vector<std::string>{"SetCharBold 0.0015"} : std::vector<std::string>{});
  }
}

}  // namespace
