// Byte lengths of texts in the thread's ANSI code page, as WideCharToMultiByte
// with WC_NO_BEST_FIT_CHARS counts them (a character without a form in the
// code page becomes the default character).
#pragma once

#include <cstddef>
#include <string>

namespace capsdb {

size_t AnsiByteLength(const std::u16string& text);
// Drops whole characters from the end until the text fits byteLimit bytes.
void TruncateToAnsiBytes(std::u16string& text, size_t byteLimit);

}  // namespace capsdb
