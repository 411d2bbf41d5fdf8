/*
 * Thin helpers for parsing, formatting and searching text.
 */
#include "CapsDbBase.h"

#include "StringUtil.h"

namespace capsdb {

int32_t parseDecimal(const Text& text) { return ParseLong(text, nullptr, 10); }

Text nextIndexText(const Text& text) {
  size_t end = 0;
  int32_t value = ParseLong(text, &end, 10);
  if (end == 0) return Text();
  // The sum is formed in 64 bits, so the largest 32-bit value can still be incremented. "7" gives
  // "8"; text without a leading number gives an empty text.
  return decimalText(int64_t(value) + 1);
}

Text decimalText(int64_t value) { return FormatInt(value); }

bool containsText(const Text& text, std::u16string_view word) { return text.find(word) != Text::npos; }

bool startsWithText(const Text& text, const Text& prefix) { return StartsWith(text, prefix); }

}  // namespace capsdb
