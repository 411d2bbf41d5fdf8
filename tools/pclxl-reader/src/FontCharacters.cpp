/*
 * Turns the glyph codes of a text run back into UTF-8 by inverting the character map of an
 * installed font. text takes the map from glyphsOf, which on the first request for a name finds
 * the font file through fontconfig and reads its Unicode map with FreeType. The outcome, even an
 * empty one, stays in faces_ for the life of the object, so a font installed later goes unnoticed.
 */
#include "FontCharacters.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <memory>

namespace pclxl {
namespace {

constexpr char kTrueTypePrefix[] = "TT_";

// The file and face index of the installed face of exactly this full name.
bool findFace(const std::string& fullName, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FULLNAME, reinterpret_cast<const FcChar8*>(fullName.c_str()));
  FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  // FcFontList returns only faces that match, where FcFontMatch would offer the nearest
  // substitute, whose glyph indices could stand for other characters.
  FcFontSet* found = FcFontList(nullptr, pattern, wanted);
  bool ok = false;
  if (found && found->nfont > 0) {
    FcChar8* path = nullptr;
    ok = FcPatternGetString(found->fonts[0], FC_FILE, 0, &path) == FcResultMatch;
    // The path belongs to the font set, so it is copied out before the set is destroyed.
    if (ok) file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(found->fonts[0], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  if (found) FcFontSetDestroy(found);
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return ok;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

}  // namespace

const FontCharacters::GlyphMap& FontCharacters::glyphsOf(const std::string& fontName) {
  auto known = faces_.find(fontName);
  if (known != faces_.end()) {
    return known->second;
  }
  // Entered before the checks, so that each failure below leaves an empty map behind and is not
  // tried again. References into a std::map survive later insertions.
  GlyphMap& glyphs = faces_[fontName];
  if (fontName.rfind(kTrueTypePrefix, 0) != 0) {
    return glyphs;
  }
  std::string file;
  int index = 0;
  if (!FcInit() || !findFace(fontName.substr(sizeof kTrueTypePrefix - 1), file, index)) {
    return glyphs;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    return glyphs;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
      FT_UInt glyph = 0;
      // FreeType sets glyph to 0 at the end of the map. Characters come in ascending order, which
      // is what lets emplace keep the lowest.
      for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) {
        glyphs.emplace(glyph, char32_t(c));  // the lowest character of a glyph stays
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}

std::string FontCharacters::text(const std::string& fontName, const std::vector<double>& codes) {
  const GlyphMap& glyphs = glyphsOf(fontName);
  std::string out;
  for (double code : codes) {
    // NaN, negatives, fractions and anything from 2^32 up are refused before the cast to uint32_t,
    // which could not hold them.
    const bool whole = code >= 0 && code < 4294967296.0 && code == std::trunc(code);
    const auto found = whole ? glyphs.find(uint32_t(code)) : glyphs.end();
    if (found == glyphs.end()) {
      // One unknown code drops the whole text, so a caller never sees a run with characters
      // silently left out.
      return "";
    }
    appendUtf8(out, found->second);
  }
  return out;
}

}  // namespace pclxl
