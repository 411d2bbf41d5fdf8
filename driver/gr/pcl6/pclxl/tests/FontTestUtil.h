// Fonts of the font tests: the generated test fonts of the build tree and
// the stock fonts of the system's font packages.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TrueTypeFont.h"

using FontBytes = std::vector<uint8_t>;

inline const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::string testFont(const std::string& name) { return std::string(TESNAV_TESTFONTS_DIR) + "/" + name; }

inline FontBytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return FontBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a table of a single-font file (empty when absent).
inline FontBytes tableBytes(const FontBytes& font, const char* tag) {
  const uint16_t n = be16(&font[4]);
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t* e = &font[12 + 16 * i];
    if (std::equal(tag, tag + 4, e)) {
      return FontBytes(font.begin() + be32(e + 8), font.begin() + be32(e + 8) + be32(e + 12));
    }
  }
  return {};
}

// The font reads the caller's data: it must outlive the font.
inline std::unique_ptr<CTrueTypeGlyph> loaded(const FontBytes& data, const std::u16string& name = u"F") {
  return CTrueTypeGlyph::CreateFromData(data.data(), data.size(), name, name);
}
std::unique_ptr<CTrueTypeGlyph> loaded(FontBytes&& data, const std::u16string& name = u"F") = delete;
