/*
 * Measures UTF-16 text in the thread's ANSI code page and shortens it from the end until it fits a
 * byte limit.
 */
#include "AnsiText.h"

#include <windows.h>

namespace capsdb {

namespace {
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
}  // namespace

size_t AnsiByteLength(const std::u16string& text) {
  if (text.empty()) return 0;
  int n = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0, nullptr,
                              nullptr);
  // A conversion that fails counts every unit as one byte.
  return n > 0 ? size_t(n) : text.size();
}

void TruncateToAnsiBytes(std::u16string& text, size_t byteLimit) {
  while (!text.empty() && AnsiByteLength(text) > byteLimit) {
    size_t cut = 1;
    // A surrogate pair goes as a whole, so no lone half stays at the end.
    if (text.size() >= 2 && isLow(text.back()) && isHigh(text[text.size() - 2])) cut = 2;
    text.resize(text.size() - cut);
  }
}

}  // namespace capsdb
