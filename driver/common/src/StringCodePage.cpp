// Code-page conversions and the user locale, through the platform.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "StringUtil.h"
#include "windows.h"

namespace {

// The first call, without a buffer, returns the size needed and the second fills it. Passing an
// exact length keeps a terminator out of the result and lets embedded zeros through. A failed
// conversion gives empty text.
std::u16string toWide(UINT codePage, const char* bytes, int length) {
  std::u16string out;
  try {
    // The platform call rejects a length of 0, so empty input ends here.
    if (length == 0) return out;
    const int needed = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    if (needed <= 0) return out;
    out.resize(static_cast<size_t>(needed));
    const int done = MultiByteToWideChar(codePage, 0, bytes, length, &out[0], needed);
    out.resize(done > 0 ? static_cast<size_t>(done) : 0);
  } catch (...) {
    out.clear();
  }
  return out;
}

std::string toBytes(UINT codePage, DWORD flags, const char16_t* text, int length) {
  std::string out;
  try {
    if (length == 0) return out;
    const int needed = WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return out;
    out.resize(static_cast<size_t>(needed));
    const int done = WideCharToMultiByte(codePage, flags, text, length, &out[0], needed, nullptr, nullptr);
    out.resize(done > 0 ? static_cast<size_t>(done) : 0);
  } catch (...) {
    out.clear();
  }
  return out;
}

// Without a zero byte find() returns npos, the largest size_t, and min() picks the full size. With
// a zero at index 2 the result is 2.
int lengthToFirstZero(const std::string& bytes) { return static_cast<int>(std::min(bytes.find('\0'), bytes.size())); }

int lengthToFirstZero(const std::u16string& text) { return static_cast<int>(std::min(text.find(u'\0'), text.size())); }

// Every ANSI code page keeps the ASCII characters as they are, so text made
// of them alone needs no conversion.
template <typename Unit>
bool isAscii(const Unit* units, int length) {
  // A negative char, such as the byte 0xE9 where char is signed, becomes a huge value in the cast
  // and so fails the test too.
  for (int i = 0; i < length; ++i)
    if (static_cast<uint32_t>(units[i]) >= 0x80) return false;
  return true;
}

}  // namespace

std::u16string AnsiToWide(const std::string& bytes) {
  const int length = lengthToFirstZero(bytes);
  if (isAscii(bytes.data(), length)) return std::u16string(bytes.begin(), bytes.begin() + length);
  return toWide(CP_THREAD_ACP, bytes.data(), length);
}

std::string WideToAnsi(const std::u16string& text) {
  const int length = lengthToFirstZero(text);
  if (isAscii(text.data(), length)) return std::string(text.begin(), text.begin() + length);
  // With best fit off, a character the code page lacks becomes the default character, not a
  // look-alike.
  return toBytes(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length);
}

std::u16string CodePageToWide(uint32_t codePage, const std::string& bytes) {
  // Unlike AnsiToWide, this converts the whole string, zeros included.
  return toWide(codePage, bytes.data(), static_cast<int>(bytes.size()));
}

std::string WideToCodePage(uint32_t codePage, const std::u16string& text) {
  // UTF-7 and UTF-8 take no flags.
  const DWORD flags = codePage == CP_UTF8 || codePage == 65000 ? 0 : WC_NO_BEST_FIT_CHARS;
  return toBytes(codePage, flags, text.data(), static_cast<int>(text.size()));
}

void TruncateToAnsiLength(std::u16string& text, size_t byteLimit) {
  try {
    // Characters differ in byte length, so the text is converted anew after each cut. With a limit
    // of 2, a letter followed by a two-byte character measures 3; the second character goes as a
    // whole and 1 byte is left.
    while (!text.empty() && WideToAnsi(text).size() > byteLimit) {
      const bool pair = text.size() >= 2 && text.back() >= 0xDC00 && text.back() <= 0xDFFF &&
                        text[text.size() - 2] >= 0xD800 && text[text.size() - 2] <= 0xDBFF;
      text.resize(text.size() - (pair ? 2 : 1));  // a surrogate pair is one character
    }
  } catch (...) {
  }
}

char16_t GetDecimalSeparator() {
  WCHAR buffer[8] = {};
  // Only the first unit of the locale's separator is used.
  if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, 8) > 0 && buffer[0] != 0) return buffer[0];
  return u'.';
}
