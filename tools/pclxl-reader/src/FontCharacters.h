// The characters of a text run, for a person reading a stream. The codes of
// a run are the glyph indices of the face the font was made from ("TT_" and
// the face's full name, as "TT_Liberation Sans"); the character map of that
// face, where this machine has it, tells which character each glyph draws.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pclxl {

class FontCharacters {
 public:
  // The run's codes as UTF-8 text in the face the font name names; empty
  // when no installed face has that full name or a code draws no character
  // of its map.
  std::string text(const std::string& fontName, const std::vector<double>& codes);

 private:
  using GlyphMap = std::map<uint32_t, char32_t>;  // glyph index to the lowest character that draws it
  const GlyphMap& glyphsOf(const std::string& fontName);
  std::map<std::string, GlyphMap> faces_;
};

}  // namespace pclxl
