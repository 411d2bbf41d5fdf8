/*
 * Converts text between UTF-16 and UTF-8 and turns Windows paths into paths of the host. Malformed
 * input does not fail a conversion: a lone surrogate or a broken sequence becomes U+FFFD. The
 * string overloads make room first and cut it to what was written. nativePath builds on them,
 * swapping the separators and placing a drive under the root folder, while windowsPath swaps the
 * separators back but leaves that placing as it is.
 */
#include "tesnav/Paths.h"

#include <cctype>

#include "tesnav/Root.h"

namespace tesnav {

// Writes no terminator and checks no room: `out` must hold up to three bytes for each unit.
size_t utf8FromUtf16(const char16_t* units, size_t n, char* out) {
  char* at = out;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = units[i];
    if (c < 0x80) {
      *at++ = static_cast<char>(c);
      continue;
    }
    // A pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
    // written as F0 9F 98 80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *at++ = static_cast<char>(0xC0 | (c >> 6));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (c >> 12));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (c >> 18));
      *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return size_t(at - out);
}

std::string utf8FromUtf16(const std::u16string& text) {
  // The room is made at once, for three bytes a unit beyond ASCII (a pair
  // of surrogates takes four), and cut to what was written.
  size_t room = 0;
  for (char16_t unit : text) room += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
  std::string out(room, '\0');
  out.resize(utf8FromUtf16(text.data(), text.size(), out.data()));
  return out;
}

std::u16string utf16FromUtf8(const std::string& text) {
  // No text takes more units than it has bytes: the room is made at once
  // and cut to what was written.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  std::u16string out(n, u'\0');
  size_t at = 0;
  for (size_t i = 0; i < n;) {
    uint32_t c = s[i];
    if (c < 0x80) {
      out[at++] = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    // The lead byte's top bits give the length; 0 marks a stray continuation byte or another that
    // cannot lead.
    size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    // Only one byte is given up, so the bytes after a broken lead are read afresh: E2 41 gives
    // U+FFFD and then 'A'.
    if (!ok) {
      out[at++] = u'\uFFFD';
      ++i;
      continue;
    }
    if (len == 2) c = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    if (len == 3) c = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
    if (len == 4) c = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
    i += len;
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out[at++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[at++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out[at++] = u'\uFFFD';
    } else {
      out[at++] = static_cast<char16_t>(c);
    }
  }
  out.resize(at);
  return out;
}

std::string nativePath(const std::u16string& windowsPath) {
  std::string path = utf8FromUtf16(windowsPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  // "C:\Temp\a.ini" becomes <root>/drives/c/Temp/a.ini. The drive letter is lowered so that both
  // spellings reach one folder, and "C:a.ini" gets the missing slash.
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    std::string rest = path.substr(2);
    std::string drive(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    if (!rest.empty() && rest[0] != '/') rest = "/" + rest;
    return rootFolder() + "/drives/" + drive + rest;
  }
  return path;
}

std::string nativePath(const char16_t* windowsPath) {
  return nativePath(std::u16string(windowsPath ? windowsPath : u""));
}

std::u16string windowsPath(const std::string& nativePath) {
  std::u16string path = utf16FromUtf8(nativePath);
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

}  // namespace tesnav
