#include "AnsiText.h"

namespace capsdb {

namespace {
bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Units of the character that starts at i.
size_t unitsAt(const std::u16string& text, size_t i) {
  return isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]) ? 2 : 1;
}
}  // namespace

size_t AnsiByteLength(const std::u16string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += unitsAt(text, i)) ++n;
  return n;
}

void TruncateToAnsiBytes(std::u16string& text, size_t byteLimit) {
  size_t bytes = 0, i = 0;
  while (i < text.size()) {
    size_t units = unitsAt(text, i);
    if (bytes + 1 > byteLimit) break;
    bytes += 1;
    i += units;
  }
  text.resize(i);
}

}  // namespace capsdb
