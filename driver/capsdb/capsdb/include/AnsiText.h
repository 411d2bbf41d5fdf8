// Byte lengths of texts in the thread's ANSI code page (windows-1252, the
// stand-in's default: one byte per character, a character without a form in
// the code page becomes the one-byte default character).
#pragma once

#include <cstddef>
#include <string>

namespace capsdb {

size_t AnsiByteLength(const std::u16string& text);
// Drops whole characters from the end until the text fits byteLimit bytes.
void TruncateToAnsiBytes(std::u16string& text, size_t byteLimit);

}  // namespace capsdb
