// Font linking of the graphics engine stand-in: a text in a face that lacks
// some of its characters is cut into runs, each drawn in a face that has
// them, as the engine hands a linked text to a driver one face at a time.
#include "tesnav/Ddi.h"
#include "tesnav/Gdi.h"

namespace tesnav::ddi {
namespace {

// The character at i (a surrogate pair read as one) and how many units it takes.
char32_t characterAt(const std::u16string& text, size_t i, size_t& units) {
  const char32_t c = text[i];
  units = 1;
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
    units = 2;
    return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  return c;
}

}  // namespace

std::vector<TextRun> linkedRuns(FONTOBJ* font, const std::u16string& text, std::u32string* missing) {
  std::vector<TextRun> runs;
  size_t units = 1;
  for (size_t i = 0; i < text.size(); i += units) {
    const char32_t c = characterAt(text, i, units);
    std::u16string face;  // empty: the font's own
    if (c >= 0x20 && glyphOf(font, c) == 0) {
      face = gdi::linkedFamilyOf(c);
      if (face.empty()) {
        if (missing && missing->find(c) == std::u32string::npos) missing->push_back(c);
        if (!runs.empty()) face = runs.back().face;  // it stays in the run it comes in
      }
    }
    if (runs.empty() || runs.back().face != face)
      runs.push_back(TextRun{face, i, 0});
    runs.back().length += units;
  }
  return runs;
}

}  // namespace tesnav::ddi
