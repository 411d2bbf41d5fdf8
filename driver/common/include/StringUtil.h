// Text helpers of the shared foundation: the one place for character-set
// conversions, number parsing and formatting, case folding, splitting and
// joining, file-name escaping and the regular-expression wrappers.
//
// Wide text is std::u16string (UTF-16 code units, as the system counts them);
// UTF-8 and ANSI text are std::string (bytes). Every function returns its
// result by value and never throws unless its comment says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FileDateTime.h"

using WideStringList = std::vector<std::u16string>;
using ByteVector = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Character sets

// UTF-8 <-> UTF-16 with the system's own codec: each 16-bit unit is encoded
// by itself (one to three bytes, surrogate halves as two three-byte
// sequences, zero units included); the decoder reads a lead byte below 0x80
// as one unit, 110xxxxx as a two-byte sequence and every other byte of 0x80
// or more as the lead of a three-byte sequence. Nothing is validated or
// replaced; continuation bytes missing at the end of the input count as zero.
std::u16string Utf8ToWide(const std::string& bytes);
std::u16string Utf8ToWide(const char* bytes, size_t length);
std::string WideToUtf8(const std::u16string& text);
std::string WideToUtf8(const char16_t* text, size_t length);

// The thread's ANSI code page (CP_THREAD_ACP of the platform). Both take
// their input up to its first zero; WideToAnsi converts with
// WC_NO_BEST_FIT_CHARS, so a character without an exact form becomes the
// code page's default character. Failures give an empty text.
std::u16string AnsiToWide(const std::string& bytes);
std::string WideToAnsi(const std::u16string& text);

// Any code page the platform knows (1252, 932, 65001 = UTF-8, ...), the
// whole input (zero units included). Failures give an empty text.
std::u16string CodePageToWide(uint32_t codePage, const std::string& bytes);
std::string WideToCodePage(uint32_t codePage, const std::u16string& text);

// Removes the last character until WideToAnsi of the text fits byteLimit bytes.
void TruncateToAnsiLength(std::u16string& text, size_t byteLimit);

// A zero-terminated wide buffer as text: the units up to the first zero,
// at most capacity units (a buffer without a terminator is read to its end).
std::u16string WideFromBuffer(const char16_t* buffer, size_t capacity);
// Length of a zero-terminated wide text (0 for null), like wcslen.
size_t WideLength(const char16_t* text);

// Unit-for-unit copies to and from wchar_t text, for libraries that need it
// (Boost.Xpressive). Only the call into such a library uses them.
std::wstring ToLibraryWide(const std::u16string& text);
std::u16string FromLibraryWide(const std::wstring& text);

// ---------------------------------------------------------------------------
// Case folding

// Each unit up to 255 through the "C" locale's toupper/tolower (only A-Z and
// a-z change); units above 255 are copied.
std::u16string ToUpperAscii(const std::u16string& text);
std::u16string ToLowerAscii(const std::u16string& text);
std::string ToUpperAscii(const std::string& text);
std::string ToLowerAscii(const std::string& text);
char16_t ToLowerAscii(char16_t unit);
char16_t ToUpperAscii(char16_t unit);

// Comparison without regard to letter case, like _wcsicmp in the "C" locale:
// both units folded to lower case (ASCII only), then compared as unsigned
// 16-bit values. Result < 0, 0 or > 0.
int CompareNoCase(const std::u16string& a, const std::u16string& b);
bool EqualsNoCase(const std::u16string& a, const std::u16string& b);
int CompareNoCase(const std::string& a, const std::string& b);
bool EqualsNoCase(const std::string& a, const std::string& b);

// ---------------------------------------------------------------------------
// Pieces of text

// Every backslash replaced by "/" (names of kernel objects made from paths).
std::u16string BackslashToSlash(const std::u16string& text);

// Characters that may not appear in a folder name replaced by "_" and their
// two hexadecimal digits: tab _09, " _22, * _2A, / _2F, : _3A, < _3C, > _3E,
// ? _3F, \ _5C, | _7C. Not reversible (an underscore stays as it is).
// A name made only of dots ("." or "..") becomes "_2E" per dot.
std::u16string EscapeFileName(const std::u16string& name);

// Parts between occurrences of the delimiter, empty inner parts kept; the
// part after the last delimiter is added when not empty, and when empty only
// if skipEmptyLast is false (so "" gives one empty part, or none).
// An empty delimiter gives the whole text as the only part.
WideStringList SplitString(const std::u16string& text, const std::u16string& delimiter, bool skipEmptyLast);
// Elements with the separator between them; "" for an empty list.
std::u16string JoinStrings(const WideStringList& list, const std::u16string& separator);
// The text cut before the first occurrence of any of the characters.
std::u16string TruncateAtAnyOf(const std::u16string& text, const std::u16string& characters);

// Every occurrence of `from` replaced by `to` (an empty `from` changes nothing).
std::u16string ReplaceAll(const std::u16string& text, const std::u16string& from, const std::u16string& to);
bool StartsWith(const std::u16string& text, const std::u16string& prefix);
bool EndsWith(const std::u16string& text, const std::u16string& suffix);
// Blanks, tabs, CR and LF removed at both ends.
std::u16string TrimBlanks(const std::u16string& text);

// ---------------------------------------------------------------------------
// Number parsing with the behaviour of the Windows C run-time (long is 32-bit).
// Leading white space is skipped, an optional sign is read, then the longest
// run of digits; a text without digits gives 0. When `end` is given it
// receives the index after the last unit used (0 when no number was read).

// wcstol/strtol: base 2-36, or 0 for C prefixes (0x hexadecimal, 0 octal);
// base 16 accepts a 0x prefix. Out of range clamps to INT32_MAX / INT32_MIN.
int32_t ParseLong(const std::u16string& text, size_t* end = nullptr, int base = 10);
int32_t ParseLong(const std::string& text, size_t* end = nullptr, int base = 10);
// wcstoul/strtoul: a minus sign negates modulo 2^32; out of range gives UINT32_MAX.
uint32_t ParseULong(const std::u16string& text, size_t* end = nullptr, int base = 10);
uint32_t ParseULong(const std::string& text, size_t* end = nullptr, int base = 10);
// _wcstoi64/_strtoi64: 64-bit, clamped.
int64_t ParseInt64(const std::u16string& text, size_t* end = nullptr, int base = 10);
int64_t ParseInt64(const std::string& text, size_t* end = nullptr, int base = 10);
// _wtoi/atoi: base 10, clamped to the 32-bit range.
int32_t ParseInt(const std::u16string& text);
int32_t ParseInt(const std::string& text);
// wcstod/strtod with "." as decimal point (independent of the process
// locale): sign, digits, point, exponent, "inf", "nan" and hexadecimal forms.
double ParseDouble(const std::u16string& text, size_t* end = nullptr);
double ParseDouble(const std::string& text, size_t* end = nullptr);
// The longest prefix in decimal notation only (leading white space, sign,
// digits, "." point, exponent); 0 when the text does not start with one.
// Hexadecimal forms, "inf" and "nan" read as far as they are decimal.
double ParseDecimal(const std::u16string& text);

// A double rounded half away from zero and truncated to 32 bits; values
// beyond the 32-bit range clamp to its ends, NaN gives 0.
int32_t RoundToInt32(double value);

// ---------------------------------------------------------------------------
// Number formatting

std::u16string FormatInt(int64_t value);
std::u16string FormatUInt(uint64_t value);
// Hexadecimal digits, at least `width` of them (zero-filled).
std::u16string FormatHex(uint64_t value, int width = 0, bool upperCase = false);
// Fixed notation with `decimals` digits after the point (always ".").
std::u16string FormatDouble(double value, int decimals);
// printf-style formatting of numbers into wide text; the format is ASCII and
// may use every conversion of vsnprintf except wide strings.
std::u16string FormatWide(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Locale-aware fixed point.
// The first character of the user locale's decimal separator, "." when unknown.
char16_t GetDecimalSeparator();
// value / 10^decimals with exactly `decimals` digits after the locale separator.
std::u16string FormatFixedPoint(int32_t value, uint32_t decimals);
// The number in the text (locale separator or ".") times 10^decimals,
// rounded half away from zero; 0 when no number is read. Clamped to 32 bits.
int32_t ParseFixedPoint(const std::u16string& text, uint32_t decimals);
// The same over decimal notation only (ParseDecimal).
int32_t ParseDecimalFixedPoint(const std::u16string& text, uint32_t decimals);

// Lower-case base-36 digits, most significant first; 0 gives "".
std::u16string ToBase36(uint32_t value);

// year-month-day hour:minute:second, the year 4 wide blank-filled, the rest
// 2 wide zero-filled ("2010-09-05 07:03:08", " 999-01-01 00:00:00").
std::u16string FormatDateTime(const FileDateTime& time);

// ---------------------------------------------------------------------------
// Regular expressions (ECMAScript-style syntax of Boost.Xpressive).
// A pattern that does not compile raises boost::xpressive::regex_error.

// Whether the whole text (up to its first zero unit) matches the pattern;
// an empty pattern matches nothing.
bool RegexMatch(const std::u16string& text, const std::u16string& pattern);
// Whole-text match; on success `groups` holds group 0 (the text) and every
// sub-group (empty for a group that did not take part).
bool RegexMatchGroups(const std::u16string& text, const std::u16string& pattern, WideStringList& groups);
// Whether the pattern matches somewhere in the text.
bool RegexSearch(const std::u16string& text, const std::u16string& pattern);
// Every match replaced; "$1", "$&" ... refer to groups in the replacement.
std::u16string RegexReplace(const std::u16string& text, const std::u16string& pattern,
                            const std::u16string& replacement);
