// Text helpers that need nothing of the platform: UTF-8 codec, case folding,
// splitting, escaping, number parsing and formatting.
#include "StringUtil.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// UTF-8 codec over 16-bit units

std::string WideToUtf8(const char16_t* text, size_t length) {
  // Each 16-bit unit is encoded by itself: a surrogate pair becomes six bytes, which Utf8ToWide
  // turns back into the same two units.
  std::string out;
  try {
    // Counting first sizes the buffer once. The writing loop must use the same limits as this one,
    // or it would run past the end.
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
      const char16_t unit = text[i];
      count += unit <= 0x7F ? 1 : unit <= 0x7FF ? 2 : 3;
    }
    out.resize(count);
    size_t k = 0;
    for (size_t i = 0; i < length; ++i) {
      const uint32_t unit = text[i];
      if (unit <= 0x7F) {
        out[k++] = static_cast<char>(unit);
      } else if (unit <= 0x7FF) {
        // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
        out[k++] = static_cast<char>(0xC0 | (unit >> 6));
        out[k++] = static_cast<char>(0x80 | (unit & 0x3F));
      } else {
        // The top 4 bits, the middle 6 and the low 6: U+20AC gives E2 82 AC.
        out[k++] = static_cast<char>(0xE0 | (unit >> 12));
        out[k++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out[k++] = static_cast<char>(0x80 | (unit & 0x3F));
      }
    }
  } catch (...) {
    out.clear();
  }
  return out;
}

std::string WideToUtf8(const std::u16string& text) { return WideToUtf8(text.data(), text.size()); }

std::u16string Utf8ToWide(const char* bytes, size_t length) {
  std::u16string out;
  try {
    // Reading through this keeps a sequence cut off by the end of the input inside the buffer: a
    // lone C3 becomes U+00C0.
    auto at = [&](size_t i) -> uint32_t {
      return i < length ? static_cast<uint8_t>(bytes[i]) : 0u;  // missing bytes count as zero
    };
    size_t count = 0;
    // Steps exactly as the decoding loop does, so count matches the units written there.
    for (size_t i = 0; i < length; ++count) {
      const uint32_t lead = at(i);
      i += lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : 3;
    }
    out.resize(count);
    size_t k = 0;
    for (size_t i = 0; i < length;) {
      const uint32_t lead = at(i);
      if (lead < 0x80) {
        out[k++] = static_cast<char16_t>(lead);
        i += 1;
      } else if ((lead & 0xE0) == 0xC0) {
        // C3 A9 gives (3 << 6) | 0x29, which is U+00E9.
        out[k++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (at(i + 1) & 0x3F));
        i += 2;
      } else {
        out[k++] = static_cast<char16_t>(((lead & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F));
        i += 3;
      }
    }
  } catch (...) {
    out.clear();
  }
  return out;
}

std::u16string Utf8ToWide(const std::string& bytes) { return Utf8ToWide(bytes.data(), bytes.size()); }

// Suits fixed-size buffers that may lack a terminator: capacity bounds the scan, and a null buffer
// gives empty text.
std::u16string WideFromBuffer(const char16_t* buffer, size_t capacity) {
  if (!buffer) return {};
  size_t n = 0;
  while (n < capacity && buffer[n] != 0) ++n;
  return std::u16string(buffer, n);
}

// There is no bound here, so the text must end with a zero unit.
size_t WideLength(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Copies unit by unit, so a surrogate pair stays two elements even where wchar_t is wider than 16
// bits.
std::wstring ToLibraryWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string FromLibraryWide(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  // Only the low 16 bits of an element are kept, which is enough for text made by ToLibraryWide.
  for (wchar_t c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

// ---------------------------------------------------------------------------
// Case folding

char16_t ToLowerAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

// The two cases lie 32 apart in ASCII. Units outside a to z, accented letters among them, come
// back as they are.
char16_t ToUpperAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

std::u16string ToUpperAscii(const std::u16string& text) {
  std::u16string out(text);
  for (auto& c : out) c = ToUpperAscii(c);
  return out;
}

std::u16string ToLowerAscii(const std::u16string& text) {
  std::u16string out(text);
  for (auto& c : out) c = ToLowerAscii(c);
  return out;
}

std::string ToUpperAscii(const std::string& text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string ToLowerAscii(const std::string& text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

namespace {
// The first differing folded unit decides. If there is none, the shorter text comes first: "AB"
// against "abc" gives -1.
template <class Unit, class Fold>
int compareFolded(const std::basic_string<Unit>& a, const std::basic_string<Unit>& b, Fold fold) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned x = fold(a[i]);
    const unsigned y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
}  // namespace

int CompareNoCase(const std::u16string& a, const std::u16string& b) {
  // Folding to lower case also settles where the signs between Z and a go: '_' (0x5F) sorts before
  // the letters, which it would not do with upper case.
  return compareFolded(a, b, [](char16_t c) { return static_cast<unsigned>(ToLowerAscii(c)); });
}

bool EqualsNoCase(const std::u16string& a, const std::u16string& b) {
  // Folding never changes the length, so differing sizes settle the answer without a scan.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  return compareFolded(a, b, [](char c) {
    // The step through unsigned char keeps the value within 0 to 255, so bytes from 0x80 up sort
    // after ASCII.
    const unsigned u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + 32 : u;
  });
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// ---------------------------------------------------------------------------
// Pieces of text

std::u16string BackslashToSlash(const std::u16string& text) {
  std::u16string out(text);
  for (auto& c : out)
    if (c == u'\\') c = u'/';
  return out;
}

// A character from the table becomes "_" and the two hex digits of its code, so "a:b" gives
// "a_3Ab". Other units are copied unchanged, and an empty name stays empty.
std::u16string EscapeFileName(const std::u16string& name) {
  static const struct {
    char16_t c;
    const char16_t* replacement;
  } kEscapes[] = {
      {u'\t', u"_09"}, {u'"', u"_22"}, {u'*', u"_2A"}, {u'/', u"_2F"},  {u':', u"_3A"},
      {u'<', u"_3C"},  {u'>', u"_3E"}, {u'?', u"_3F"}, {u'\\', u"_5C"}, {u'|', u"_7C"},
  };
  std::u16string out;
  try {
    // "." and ".." would name the folder itself or its parent: their dots are
    // escaped too, so an escaped name always stays one level down.
    if (!name.empty() && name.find_first_not_of(u'.') == std::u16string::npos) {
      for (size_t i = 0; i < name.size(); ++i) out += u"_2E";
      return out;
    }
    out.reserve(name.size());
    for (char16_t c : name) {
      const char16_t* replacement = nullptr;
      for (const auto& e : kEscapes)
        if (e.c == c) replacement = e.replacement;
      if (replacement)
        out += replacement;
      else
        out.push_back(c);
    }
  } catch (...) {
  }
  return out;
}

// Empty pieces inside the text are kept; only an empty last one can be dropped. "a;;b;" split at
// ";" gives "a", "", "b" and "", or just the first three with skipEmptyLast.
WideStringList SplitString(const std::u16string& text, const std::u16string& delimiter, bool skipEmptyLast) {
  WideStringList parts;
  try {
    // An empty delimiter would be found again at the same place forever, so the text stays in one
    // piece.
    if (delimiter.empty()) {
      if (!text.empty() || !skipEmptyLast) parts.push_back(text);
      return parts;
    }
    size_t b = 0;
    for (size_t a = text.find(delimiter); a != std::u16string::npos; a = text.find(delimiter, b)) {
      parts.push_back(text.substr(b, a - b));
      b = a + delimiter.size();
    }
    // b equals the size when the text is empty or ends with a delimiter; the last piece is empty
    // then.
    if (b != text.size())
      parts.push_back(text.substr(b));
    else if (!skipEmptyLast)
      parts.emplace_back();
  } catch (...) {
  }
  return parts;
}

std::u16string JoinStrings(const WideStringList& list, const std::u16string& separator) {
  std::u16string out;
  try {
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) out += separator;
      out += list[i];
    }
  } catch (...) {
  }
  return out;
}

std::u16string TruncateAtAnyOf(const std::u16string& text, const std::u16string& characters) {
  std::u16string out;
  try {
    // Without a match find_first_of returns npos, and min() keeps the whole text.
    out = text.substr(0, std::min(text.find_first_of(characters), text.size()));
  } catch (...) {
  }
  return out;
}

std::u16string ReplaceAll(const std::u16string& text, const std::u16string& from, const std::u16string& to) {
  // An empty pattern would match at b each time without moving on, and the loop would not end.
  if (from.empty()) return text;
  std::u16string out;
  size_t b = 0;
  // The search goes on in the source, not in the output, so `to` may itself contain `from`.
  // Matches do not overlap: "aa" replaced by "b" in "aaa" gives "ba".
  for (size_t a = text.find(from); a != std::u16string::npos; a = text.find(from, b)) {
    out.append(text, b, a - b);
    out += to;
    b = a + from.size();
  }
  out.append(text, b, std::u16string::npos);
  return out;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::u16string& text, const std::u16string& suffix) {
  // The size test has to come first, because the subtraction would wrap around for a suffix longer
  // than the text.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::u16string TrimBlanks(const std::u16string& text) {
  // Vertical tab and form feed are not trimmed, although isCSpace below counts them as blanks.
  const std::u16string blanks = u" \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::u16string::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  // last is the index of a character to keep, hence the added 1.
  return text.substr(first, last - first + 1);
}

// ---------------------------------------------------------------------------
// Number parsing

namespace {

// The range covers codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
bool isCSpace(uint32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A' + 10);
  // Higher than the largest base, 36, so a character that is no digit fails the `< base` test and
  // ends the number.
  return 99;
}

// Sign and magnitude stay apart, so that each caller can apply the range and the sign rule of its
// own type.
struct ScannedInteger {
  bool ok = false;  // at least one digit was read
  bool negative = false;
  bool overflow = false;  // beyond 64 bits
  uint64_t magnitude = 0;
  size_t end = 0;  // index after the last unit used; 0 when nothing was read
};

// Reads blanks, sign, prefix and digits like strtoull.
template <class Unit>
ScannedInteger scanInteger(const std::basic_string<Unit>& text, int base) {
  // Yields 0 past the end, which is no blank, sign or digit, so the loops below need no length
  // test. Going through the unsigned type keeps a byte such as 0xE9 at 233.
  auto at = [&](size_t i) -> uint32_t {
    return i < text.size() ? static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(text[i])) : 0u;
  };
  ScannedInteger n;
  // An unusable base reads nothing: ok stays false and end stays 0.
  if (base != 0 && (base < 2 || base > 36)) return n;
  size_t i = 0;
  while (isCSpace(at(i))) ++i;
  if (at(i) == '+' || at(i) == '-') n.negative = at(i++) == '-';
  // The prefix counts only if a hex digit follows it. "0xg" is read as the single digit 0, with
  // end at 1.
  if ((base == 0 || base == 16) && at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') &&
      digitValue(at(i + 2)) < 16) {
    i += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 is left in place as a digit, so "0" alone is still a number. With base 0,
    // "0x1F" gives 31, "017" gives 15 and "17" gives 17.
    base = at(i) == '0' ? 8 : 10;
  }
  const size_t firstDigit = i;
  for (; digitValue(at(i)) < base; ++i) {
    const uint64_t d = static_cast<uint64_t>(digitValue(at(i)));
    // Tested before multiplying, since the product could wrap around. Digits after an overflow are
    // still consumed, so end lies behind the whole number.
    if (n.magnitude > (std::numeric_limits<uint64_t>::max() - d) / static_cast<uint64_t>(base))
      n.overflow = true;
    else
      n.magnitude = n.magnitude * static_cast<uint64_t>(base) + d;
  }
  n.ok = i != firstDigit;
  // Without a digit the blanks and the sign passed over do not count as read either.
  n.end = n.ok ? i : 0;
  return n;
}

template <class Unit>
int64_t parseSigned(const std::basic_string<Unit>& text, size_t* end, int base, int64_t lo, int64_t hi) {
  const ScannedInteger n = scanInteger(text, base);
  if (end) *end = n.end;
  if (!n.ok) return 0;
  // The negative side reaches one further: for 32 bits the limit is 2147483647, or 2147483648
  // after a minus sign.
  const uint64_t limit = static_cast<uint64_t>(hi) + (n.negative ? 1 : 0);
  // Returning lo here also spares the line below from negating the magnitude of INT64_MIN, which
  // does not fit in int64_t.
  if (n.overflow || n.magnitude >= limit) return n.negative ? lo : hi;  // the ends themselves too
  return n.negative ? -static_cast<int64_t>(n.magnitude) : static_cast<int64_t>(n.magnitude);
}

template <class Unit>
uint32_t parseUnsigned32(const std::basic_string<Unit>& text, size_t* end, int base) {
  const ScannedInteger n = scanInteger(text, base);
  if (end) *end = n.end;
  if (!n.ok) return 0;
  // The range is checked on the magnitude, before the sign: 4294967296 and beyond are held at the
  // maximum.
  if (n.overflow || n.magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  const uint32_t value = static_cast<uint32_t>(n.magnitude);
  // A minus sign wraps around as in strtoul, so "-1" gives 4294967295.
  return n.negative ? static_cast<uint32_t>(0u - value) : value;
}

locale_t cLocale() {
  // Created on first use and kept from then on. The "C" locale fixes the decimal point as '.',
  // whatever locale the process has set.
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

double parseDoubleAscii(const std::string& ascii, size_t* end) {
  const char* begin = ascii.c_str();
  char* stop = nullptr;
  const double value = strtod_l(begin, &stop, cLocale());
  // If no number is found, strtod_l leaves stop at begin, so the index is 0.
  if (end) *end = static_cast<size_t>(stop - begin);
  return value;
}

}  // namespace

int32_t ParseLong(const std::u16string& text, size_t* end, int base) {
  // The bounds handed over keep the result within 32 bits, so the cast loses nothing.
  return static_cast<int32_t>(parseSigned(text, end, base, INT32_MIN, INT32_MAX));
}
int32_t ParseLong(const std::string& text, size_t* end, int base) {
  return static_cast<int32_t>(parseSigned(text, end, base, INT32_MIN, INT32_MAX));
}
uint32_t ParseULong(const std::u16string& text, size_t* end, int base) { return parseUnsigned32(text, end, base); }
uint32_t ParseULong(const std::string& text, size_t* end, int base) { return parseUnsigned32(text, end, base); }
int64_t ParseInt64(const std::u16string& text, size_t* end, int base) {
  return parseSigned(text, end, base, INT64_MIN, INT64_MAX);
}
int64_t ParseInt64(const std::string& text, size_t* end, int base) {
  return parseSigned(text, end, base, INT64_MIN, INT64_MAX);
}
int32_t ParseInt(const std::u16string& text) { return ParseLong(text, nullptr, 10); }
int32_t ParseInt(const std::string& text) { return ParseLong(text, nullptr, 10); }

double ParseDouble(const std::u16string& text, size_t* end) {
  // Units outside ASCII cannot continue a number: they end the copy.
  std::string ascii;
  // One char is stored per unit, so an end index found in the copy holds for the original text
  // too.
  ascii.reserve(text.size());
  for (char16_t c : text) {
    if (c == 0 || c > 0x7F) break;
    ascii.push_back(static_cast<char>(c));
  }
  return parseDoubleAscii(ascii, end);
}

double ParseDouble(const std::string& text, size_t* end) { return parseDoubleAscii(std::string(text.c_str()), end); }

// Marks out a plain decimal number (sign, digits, one point, exponent) and passes only that
// stretch to ParseDouble. This keeps out the hex, "inf" and "nan" forms that strtod accepts.
double ParseDecimal(const std::u16string& text) {
  auto digit = [&](size_t i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
  auto is = [&](size_t i, const char* set) {
    // A zero unit must be excluded, because strchr would find it as the terminator of the set.
    return i < text.size() && text[i] < 0x80 && text[i] != 0 && std::strchr(set, static_cast<char>(text[i]));
  };
  size_t i = 0;
  while (is(i, " \t\n\v\f\r")) ++i;
  const size_t start = i;
  if (is(i, "+-")) ++i;
  size_t digits = 0;
  for (; digit(i); ++i) ++digits;
  if (is(i, ".")) ++i;
  for (; digit(i); ++i) ++digits;
  // Digits on either side of the point will do, so "5." and ".5" are numbers, while "-." gives 0.
  if (digits == 0) return 0;
  size_t end = i;
  if (is(i, "eE")) {
    size_t e = i + 1;
    if (is(e, "+-")) ++e;
    // An exponent needs a digit to count: "2e+" is read as 2.
    if (digit(e)) {
      while (digit(e)) ++e;
      end = e;
    }
  }
  return ParseDouble(text.substr(start, end - start));
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = value > 0 ? value + 0.5 : value - 0.5;
  // The limits are applied before the cast, whose result is undefined for values outside int32_t.
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(rounded);  // truncates toward zero
}

// ---------------------------------------------------------------------------
// Number formatting

namespace {
std::u16string asciiToWide(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}
}  // namespace

std::u16string FormatInt(int64_t value) { return asciiToWide(std::to_string(value).c_str()); }

std::u16string FormatUInt(uint64_t value) { return asciiToWide(std::to_string(value).c_str()); }

// width is a minimum, filled up with zeros: 255 with width 4 in upper case gives "00FF". The
// buffer holds the result to 39 characters.
std::u16string FormatHex(uint64_t value, int width, bool upperCase) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, upperCase ? "%0*llX" : "%0*llx", width < 0 ? 0 : width,
                static_cast<unsigned long long>(value));
  return asciiToWide(buffer);
}

std::u16string FormatDouble(double value, int decimals) {
  // The `*` takes the precision from the argument before the value, so their order matters.
  return FormatWide("%.*f", decimals < 0 ? 0 : decimals, value);
}

// Formats in bytes and then decodes the result as UTF-8, so text passed for %s must be narrow
// UTF-8. An error or an empty result gives empty text.
std::u16string FormatWide(const char* format, ...) {
  std::u16string out;
  try {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring call uses up its argument list, so it gets a copy and the real call gets the
    // original.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed > 0) {
      // The extra byte takes the terminator that vsnprintf writes; it is cut off again before
      // decoding.
      std::string narrow(static_cast<size_t>(needed) + 1, '\0');
      std::vsnprintf(&narrow[0], narrow.size(), format, args);
      narrow.resize(static_cast<size_t>(needed));
      out = Utf8ToWide(narrow);
    }
    va_end(args);
  } catch (...) {
  }
  return out;
}

// Writes value divided by 10^decimals with the user's separator: with 2 decimals, 12345 becomes
// 123.45 and -5 becomes -0.05.
std::u16string FormatFixedPoint(int32_t value, uint32_t decimals) {
  std::u16string out;
  try {
    if (decimals == 0) return FormatInt(value);
    decimals = std::min(decimals, 64u);  // an int32 has no more digits worth writing
    double scaled = value;
    for (uint32_t i = 0; i < decimals; ++i) scaled /= 10;
    out = FormatDouble(scaled, static_cast<int>(decimals));
    const size_t point = out.find(u'.');
    if (point != std::u16string::npos) out[point] = GetDecimalSeparator();
  } catch (...) {
  }
  return out;
}

namespace {

// The number read by `parse` from the text with its locale separator made
// ".", times 10^decimals, rounded.
int32_t fixedPoint(const std::u16string& text, uint32_t decimals, double (*parse)(const std::u16string&)) {
  try {
    std::u16string copy(text);
    // Only the first separator is changed. Where it is a comma, "1,25" with 2 decimals becomes
    // 1.25 and then 125; "1.25" gives the same, since an existing point is left alone.
    const size_t separator = copy.find(GetDecimalSeparator());
    if (separator != std::u16string::npos) copy[separator] = u'.';
    double value = parse(copy);
    // Zero and infinity no longer change, so stopping at them keeps the loop short even for a huge
    // decimals. RoundToInt32 then turns infinity into the nearest int32 limit.
    for (uint32_t i = 0; i < decimals && std::isfinite(value) && value != 0; ++i) value *= 10;
    return RoundToInt32(value);
  } catch (...) {
    return 0;
  }
}

// ParseDouble is overloaded and has a second parameter, so it needs this wrapper to fit the
// function pointer; ParseDecimal fits as it is.
double parseAnyNotation(const std::u16string& text) { return ParseDouble(text); }

}  // namespace

int32_t ParseFixedPoint(const std::u16string& text, uint32_t decimals) {
  return fixedPoint(text, decimals, parseAnyNotation);
}

// Stricter than ParseFixedPoint: with 0 decimals "0x10" gives 0 here, but 16 there.
int32_t ParseDecimalFixedPoint(const std::u16string& text, uint32_t decimals) {
  return fixedPoint(text, decimals, ParseDecimal);
}

// 35 gives "z" and 36 gives "10", while zero gives empty text and not "0".
std::u16string ToBase36(uint32_t value) {
  static const char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
  std::u16string out;
  while (value != 0) {
    // Remainders come out lowest digit first, so each new one goes in front.
    out.insert(out.begin(), kDigits[value % 36]);
    value /= 36;
  }
  return out;
}

// The year is filled up to four places with blanks, the other fields to two with zeros.
std::u16string FormatDateTime(const FileDateTime& time) {
  return FormatWide("%4u-%02u-%02u %02u:%02u:%02u", time.year, time.month, time.day, time.hour, time.minute,
                    time.second);
}
