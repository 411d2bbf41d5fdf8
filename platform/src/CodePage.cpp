/*
 * Implements the Win32 text functions on POSIX: conversion between code pages and UTF-16, locale
 * queries, case mapping, string comparison and wide formatting. A conversion call first turns a
 * pseudo code page such as CP_ACP into a real one, checks it and its flags, converts the whole
 * text into a temporary string through the UTF-8 routines or iconv, and copies that out last.
 * Locale queries resolve the default identifiers to the user's locale and then read one table row.
 * The ANSI code page, user locale and test UI languages are shared by the process, while the
 * thread code page, thread locale and iconv descriptors belong to one thread. Environment
 * variables supply the defaults until a setter overrides them.
 */
#include <iconv.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Internal.h"
#include "tesnav/CodePage.h"
#include "tesnav/Paths.h"

using namespace tesnav::detail;

namespace {

// --- Code pages --------------------------------------------------------------

const char* iconvName(UINT cp) {
  // This table is also the list of what is supported: null makes supported() refuse the page.
  // CP_UTF8 is left out because it has its own routines and does not go through iconv.
  switch (cp) {
    case 874:
      return "CP874";
    case 932:
      return "CP932";
    case 936:
      return "CP936";
    case 949:
      return "CP949";
    case 950:
      return "CP950";
    case 1250:
      return "CP1250";
    case 1251:
      return "CP1251";
    case 1252:
      return "CP1252";
    case 1253:
      return "CP1253";
    case 1254:
      return "CP1254";
    case 1255:
      return "CP1255";
    case 1256:
      return "CP1256";
    case 1257:
      return "CP1257";
    case 1258:
      return "CP1258";
    case 437:
      return "CP437";
    case 850:
      return "CP850";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    case 51936:
      return "EUC-CN";
    case 51949:
      return "EUC-KR";
    default:
      return nullptr;
  }
}

// Besides lead bytes, this decides the OEM page, the replacement character for bad bytes and the
// size reported by GetCPInfo, so a new double-byte page must be added here as well as in
// iconvName.
bool isDbcs(UINT cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 51936 || cp == 51949; }

// In 932 the bytes 0xA0-0xDF stand alone, hence two ranges: 0xB1 is a whole character there, but a
// lead byte in 936. GetCPInfo repeats these ranges and must agree with them.
bool leadByte(UINT cp, unsigned char b) {
  if (cp == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (isDbcs(cp)) return b >= 0x81 && b <= 0xFE;
  return false;
}

// Declared ahead because the initial code page depends on them, while their definitions need the
// locale table further down.
UINT codePageOfLanguage(WORD language);
LCID localeOfEnvironment();

// TESNAV_ACP names it; else it is the one of the system locale, the one
// TESNAV_LCID names or else the POSIX locale's (932 for a Japanese one), as
// a system's locale decides its ANSI code page; else 1252.
UINT initialAnsiCodePage() {
  // Text that is not a number parses as 0, which has no iconv name, so a bad value falls through
  // to the locale. CP_UTF8 has no name either and cannot become the ANSI code page this way.
  const char* env = std::getenv("TESNAV_ACP");
  if (env && *env) {
    UINT cp = static_cast<UINT>(std::strtoul(env, nullptr, 10));
    if (iconvName(cp)) return cp;
  }
  const char* locale = std::getenv("TESNAV_LCID");
  // Base 0 accepts both 0x0411 and 1041.
  LCID lcid = locale && *locale ? static_cast<LCID>(std::strtoul(locale, nullptr, 0)) : 0;
  // userLocale() must not be called here: it can end in ansiCodePage(), whose static is still
  // being initialised by this very function.
  if (!lcid) lcid = localeOfEnvironment();
  // For example 0x0411 has primary language 0x11 and gives 932, and a language without a case of
  // its own gives 1252.
  const UINT cp = lcid ? codePageOfLanguage(LANGIDFROMLCID(lcid)) : 0;
  return cp && iconvName(cp) ? cp : 1252;
}

std::atomic<UINT>& ansiCodePage() {
  // Initialised at the first call, so the environment is read once; afterwards setAnsiCodePage is
  // what changes the value.
  static std::atomic<UINT> cp{initialAnsiCodePage()};
  return cp;
}

// Written together with t_locale by setThreadCodePage and SetThreadLocale, so that a thread's code
// page and locale change as a pair.
thread_local UINT t_codePage = 0;  // 0: follow the process code page
thread_local LCID t_locale = 0;    // 0: the user default

// A double-byte page is its own OEM page (932 gives 932); 1252 gives 437 and the remaining ones
// give 850.
UINT oemFor(UINT acp) { return isDbcs(acp) ? acp : (acp == 1252 ? 437 : 850); }

// Must run before supported(), which does not know the pseudo values. Other numbers pass through
// unchanged, so an unknown page is refused there and not here.
UINT resolve(UINT cp) {
  switch (cp) {
    case CP_ACP:
      return ansiCodePage().load();
    case CP_THREAD_ACP:
      return t_codePage ? t_codePage : ansiCodePage().load();
    case CP_OEMCP:
      return oemFor(ansiCodePage().load());
    case CP_MACCP:
      // 10000 has no iconv name, so functions that check the page report it as an invalid
      // parameter.
      return 10000;
    default:
      return cp;
  }
}

bool supported(UINT cp) { return cp == CP_UTF8 || iconvName(cp) != nullptr; }

// Per-thread iconv descriptors (iconv_t is not shareable between threads).
struct ConverterCache {
  // Keyed by code page and direction, since a descriptor converts one way. A failed open is stored
  // too, as -1.
  std::map<std::pair<UINT, bool>, iconv_t> open;
  ~ConverterCache() {
    // Runs when the thread ends. Entries holding -1 were never opened and must not reach
    // iconv_close.
    for (auto& [key, cd] : open)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

iconv_t converter(UINT cp, bool toWide) {
  thread_local ConverterCache converters;
  auto& cache = converters.open;
  auto key = std::make_pair(cp, toWide);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // The name is not null here: the conversion functions have checked supported() and handle
  // CP_UTF8 before they come to iconv.
  const char* name = iconvName(cp);
  // iconv_open takes the target first, then the source. Naming the byte order keeps a byte order
  // mark out of the output and lets callers put units together low byte first.
  iconv_t cd = toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
  // Stored even when the open failed, so this thread does not try again for the same page and
  // direction.
  cache[key] = cd;
  return cd;
}

// Whether iconv takes the code page's bytes 0x00-0x7F to U+0000-U+007F and
// back one for one, as the code pages of the table all do: a text of those
// alone is then converted without iconv. Asked of iconv once per thread.
bool keepsAscii(UINT cp) {
  // Kept per thread because the test uses the thread's own descriptors.
  thread_local std::map<UINT, bool> known;
  auto it = known.find(cp);
  if (it != known.end()) return it->second;
  bool same = true;
  // Both directions must pass, since one answer serves decodeIconv and encodeIconv alike.
  for (bool toWide : {true, false}) {
    iconv_t cd = converter(cp, toWide);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      // The caller then takes its ordinary path, where the failed descriptor is met again and
      // handled.
      same = false;
      break;
    }
    // The same 128 characters in both forms, one byte each and two bytes low byte first; each
    // serves once as input and once as the expected output.
    char narrow[128], wide[256];
    for (int c = 0; c < 128; ++c) {
      narrow[c] = static_cast<char>(c);
      wide[2 * c] = static_cast<char>(c);
      wide[2 * c + 1] = 0;
    }
    char out[256];
    char* in = toWide ? narrow : wide;
    size_t inLeft = toWide ? sizeof narrow : sizeof wide;
    char* o = out;
    size_t outLeft = sizeof out;
    // Descriptors are reused, so state left by an earlier conversion has to be cleared before a
    // new text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    const char* expected = toWide ? wide : narrow;
    const size_t expectedSize = toWide ? sizeof wide : sizeof narrow;
    // All input must be consumed and the output must match in size and content. A table that read
    // 0x5C as U+00A5, for instance, would fail the comparison and lose the shortcut.
    same = same && r != static_cast<size_t>(-1) && inLeft == 0 && sizeof out - outLeft == expectedSize &&
           std::memcmp(out, expected, expectedSize) == 0;
  }
  known[cp] = same;
  return same;
}

template <typename Unit>
bool allAscii(const Unit* s, size_t n) {
  // An empty text counts as ASCII, so it too takes the shortcut of the callers.
  for (size_t i = 0; i < n; ++i)
    if (static_cast<uint32_t>(s[i]) >= 0x80) return false;
  return true;
}

// Decodes UTF-8 as Windows does: every byte of an ill-formed sequence gives
// U+FFFD. Returns false when anything was ill-formed.
bool decodeUtf8(const unsigned char* s, size_t n, std::u16string& out) {
  bool ok = true;
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    // Length 0 marks a byte that cannot start a sequence: continuation bytes, 0xC0 and 0xC1, which
    // could only begin overlong forms, and 0xF5 and above, which would pass U+10FFFF.
    size_t len = c < 0x80                   ? 1
                 : (c >= 0xC2 && c <= 0xDF) ? 2
                 : (c >= 0xE0 && c <= 0xEF) ? 3
                 : (c >= 0xF0 && c <= 0xF4) ? 4
                                            : 0;
    // Length of the well-formed prefix (the "maximal subpart") at i.
    size_t good = 1;
    if (len > 1) {
      // The second byte has a narrower range after four lead bytes: 0xE0 and 0xF0 would otherwise
      // allow overlong forms, 0xED the surrogates, and 0xF4 values above U+10FFFF.
      unsigned lo = 0x80, hi = 0xBF;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
      if (i + 1 < n && s[i + 1] >= lo && s[i + 1] <= hi) {
        good = 2;
        while (good < len && i + good < n && (s[i + good] & 0xC0) == 0x80) ++good;
      }
    }
    // One U+FFFD replaces the whole good prefix, and decoding resumes at the byte that broke it.
    // E2 82 41 gives U+FFFD and "A", while C0 80 gives two U+FFFD because neither byte starts a
    // sequence.
    if (len == 0 || good < len) {
      ok = false;
      out += u'\uFFFD';
      i += good;
      continue;
    }
    uint32_t cp = c;
    if (len == 2) cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    // For example E3 81 82 gives 0x3000 | 0x40 | 0x02 = U+3042.
    if (len == 3) cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
    if (len == 4) cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      // For example U+1F600 leaves 0xF600, whose upper ten bits are 0x3D and lower ten 0x200,
      // giving D83D DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return ok;
}

// Lone surrogates become U+FFFD; returns false when there was one.
bool encodeUtf8(const char16_t* s, size_t n, std::string& out) {
  bool ok = true;
  // This scan settles just the return value and stops at the first lone surrogate. A proper pair
  // is stepped over as one.
  for (size_t i = 0; i < n && ok; ++i) {
    bool high = s[i] >= 0xD800 && s[i] <= 0xDBFF, low = s[i] >= 0xDC00 && s[i] <= 0xDFFF;
    if (high && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
      ++i;
    else if (high || low)
      ok = false;
  }
  // The whole text is converted even when a surrogate is alone, as the caller decides by its flags
  // whether that is an error. The previous content of `out` is replaced, not appended to.
  out = tesnav::utf8FromUtf16(std::u16string(s, n));
  return ok;
}

// Through iconv; bytes the code page does not define become U+30FB (double-
// byte code pages) or the code point of the same value (single-byte ones).
bool decodeIconv(UINT cp, const unsigned char* s, size_t n, std::u16string& out) {
  if (allAscii(s, n) && keepsAscii(cp)) {
    // Widening each byte is enough here, as keepsAscii has shown that iconv would give the same
    // values.
    out.append(s, s + n);
    return true;
  }
  iconv_t cd = converter(cp, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool ok = true;
  // Room for one UTF-16 unit per input byte and some spare. The size is no hard limit, since the
  // loop goes on after E2BIG.
  std::vector<char> buffer(n * 2 + 16);
  // Appends what iconv wrote to the buffer, `outLeft` bytes being left.
  auto take = [&](size_t outLeft) {
    // Counted in UTF-16 units. They are assembled from bytes, low byte first, so the result does
    // not depend on the host's byte order.
    size_t produced = (buffer.size() - outLeft) / 2;
    for (size_t k = 0; k < produced; ++k)
      out += static_cast<char16_t>(static_cast<unsigned char>(buffer[2 * k]) |
                                   (static_cast<unsigned char>(buffer[2 * k + 1]) << 8));
  };
  // A converter that composes characters (1258) holds the last one back
  // until it knows no combining mark follows: the text's end or a byte it
  // cannot read gives it out.
  auto flush = [&] {
    char* o = buffer.data();
    size_t outLeft = buffer.size();
    // A null input with an output buffer makes iconv write out what it holds and return to its
    // initial state.
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    take(outLeft);
  };
  size_t i = 0;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Each pass converts as far as iconv gets. It ends the loop on success, goes round again when
  // the buffer was full, and otherwise replaces the bytes at the stop position and carries on
  // behind them.
  while (i < n) {
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(s + i));
    size_t inLeft = n - i;
    char* o = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // Saved at once, because appending to the string may allocate and change errno.
    int error = errno;
    take(outLeft);
    // iconv leaves inLeft at the first byte it has not consumed, so this is where the next pass
    // starts or where the bad byte lies.
    i = n - inLeft;
    if (r != static_cast<size_t>(-1)) break;
    // What was produced has been taken already, and the next pass starts with an empty buffer. The
    // state is not reset, since the text continues.
    if (error == E2BIG) continue;
    // The held character must come out before the replacement is appended, or the two would change
    // places.
    flush();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    unsigned char b = s[i];
    if (isDbcs(cp)) {
      ok = false;
      out += u'\u30FB';
      // A lead byte takes its trail byte with it, so a bad pair gives one U+30FB and not two. A
      // lead byte that ends the text counts alone.
      i += (leadByte(cp, b) && i + 1 < n) ? 2 : 1;
    } else {
      // Undefined single bytes keep their value (0x81 -> U+0081 in 1252).
      if (cp != 1252) ok = false;
      // In 1252 such a byte does not make the text ill-formed, so MB_ERR_INVALID_CHARS lets it
      // pass; in the other single-byte pages it does.
      out += static_cast<char16_t>(b);
      ++i;
    }
  }
  // Without this the last letter of a 1258 text could stay inside the converter. The ASCII
  // shortcut has returned earlier and needs no flush.
  flush();
  return ok;
}

// Through iconv; characters the code page lacks become `fallback`.
void encodeIconv(UINT cp, const char16_t* s, size_t n, const std::string& fallback, std::string& out,
                 bool& usedDefault) {
  if (allAscii(s, n) && keepsAscii(cp)) {
    for (size_t k = 0; k < n; ++k) out += static_cast<char>(s[k]);
    return;
  }
  iconv_t cd = converter(cp, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  // The units are laid out low byte first to match the UTF-16LE the descriptor was opened for,
  // whatever the host's byte order.
  std::vector<char> input(n * 2);
  for (size_t k = 0; k < n; ++k) {
    input[2 * k] = static_cast<char>(s[k] & 0xFF);
    input[2 * k + 1] = static_cast<char>(s[k] >> 8);
  }
  std::vector<char> buffer(n * 4 + 16);
  // It must stay even at the start of a character, as i / 2 is used below to index the units of
  // `s`.
  size_t i = 0;  // in bytes
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (i < input.size()) {
    char* in = input.data() + i;
    size_t inLeft = input.size() - i;
    char* o = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    int error = errno;
    out.append(buffer.data(), buffer.size() - outLeft);
    i = input.size() - inLeft;
    // Success means that all input was consumed, so what remains is the converter's own pending
    // output.
    if (r != static_cast<size_t>(-1)) {
      // Some iconv modules flush state at the end.
      o = buffer.data();
      outLeft = buffer.size();
      iconv(cd, nullptr, nullptr, &o, &outLeft);
      out.append(buffer.data(), buffer.size() - outLeft);
      break;
    }
    if (error == E2BIG) continue;
    // After an error the converter starts afresh, so the next character is not read in the state
    // the failed one left.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t unit = i / 2;
    // A surrogate pair is one character and gets one fallback: U+1F600 in 932 gives a single "?"
    // and skips four bytes. A lone surrogate skips two.
    bool pair =
        unit + 1 < n && s[unit] >= 0xD800 && s[unit] <= 0xDBFF && s[unit + 1] >= 0xDC00 && s[unit + 1] <= 0xDFFF;
    char16_t c = s[unit];
    // The counterpart of decodeIconv, which turns these bytes into the code points of the same
    // value, so they survive a round trip and do not count as replaced.
    if (cp == 1252 && (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)) {
      out += static_cast<char>(c);  // the bytes 1252 leaves undefined map to themselves
    } else {
      out += fallback;
      usedDefault = true;
    }
    i += pair ? 4 : 2;
  }
}

std::string defaultCharFor(UINT cp, LPCSTR given) {
  // A null or empty default character means "?".
  if (!given || !*given) return "?";
  unsigned char b = static_cast<unsigned char>(given[0]);
  // A double-byte default is taken whole, but a lead byte followed by the terminator is taken
  // alone, so nothing past the end is read.
  if (leadByte(cp, b) && given[1]) return std::string(given, 2);
  return std::string(given, 1);
}

// --- Locales -----------------------------------------------------------------

struct LocaleData {
  // Fits in 16 bits; localeData compares it with the low half of a requested locale.
  LCID lcid;
  UINT ansi;
  UINT oem;
  const char16_t* name;
  const char16_t* language;  // ISO 639
  const char16_t* country;   // ISO 3166
  const char16_t* englishLanguage;
  const char16_t* englishCountry;
  const char16_t* decimal;
  const char16_t* thousand;
  const char16_t* list;
  const char16_t* measure;  // "0" metric, "1" US
  const char16_t* shortDate;
  const char16_t* longDate;
  const char16_t* dateSeparator;
};

// The order matters, because searches by code page or by language take the first match: 1252 and
// "en" both give en-US, "zh" gives zh-CN and 1250 gives pl-PL. A new row should stand behind the
// one meant as the default for its language or code page.
const LocaleData kLocales[] = {
    {0x0409, 1252, 437, u"en-US", u"en", u"US", u"English", u"United States", u".", u",", u",", u"1", u"M/d/yyyy",
     u"dddd, MMMM d, yyyy", u"/"},
    {0x0809, 1252, 850, u"en-GB", u"en", u"GB", u"English", u"United Kingdom", u".", u",", u",", u"0", u"dd/MM/yyyy",
     u"dd MMMM yyyy", u"/"},
    {0x0411, 932, 932, u"ja-JP", u"ja", u"JP", u"Japanese", u"Japan", u".", u",", u",", u"0", u"yyyy/MM/dd",
     u"yyyy'\u5e74'M'\u6708'd'\u65e5'", u"/"},
    {0x0407, 1252, 850, u"de-DE", u"de", u"DE", u"German", u"Germany", u",", u".", u";", u"0", u"dd.MM.yyyy",
     u"dddd, d. MMMM yyyy", u"."},
    {0x040C, 1252, 850, u"fr-FR", u"fr", u"FR", u"French", u"France", u",", u"\u00a0", u";", u"0", u"dd/MM/yyyy",
     u"dddd d MMMM yyyy", u"/"},
    {0x0410, 1252, 850, u"it-IT", u"it", u"IT", u"Italian", u"Italy", u",", u".", u";", u"0", u"dd/MM/yyyy",
     u"dddd d MMMM yyyy", u"/"},
    {0x0C0A, 1252, 850, u"es-ES", u"es", u"ES", u"Spanish", u"Spain", u",", u".", u";", u"0", u"dd/MM/yyyy",
     u"dddd, d' de 'MMMM' de 'yyyy", u"/"},
    {0x0413, 1252, 850, u"nl-NL", u"nl", u"NL", u"Dutch", u"Netherlands", u",", u".", u";", u"0", u"d-M-yyyy",
     u"dddd d MMMM yyyy", u"-"},
    {0x0804, 936, 936, u"zh-CN", u"zh", u"CN", u"Chinese", u"China", u".", u",", u",", u"0", u"yyyy/M/d",
     u"yyyy'\u5e74'M'\u6708'd'\u65e5'", u"/"},
    {0x0404, 950, 950, u"zh-TW", u"zh", u"TW", u"Chinese", u"Taiwan", u".", u",", u",", u"0", u"yyyy/M/d",
     u"yyyy'\u5e74'M'\u6708'd'\u65e5'", u"/"},
    {0x0412, 949, 949, u"ko-KR", u"ko", u"KR", u"Korean", u"Korea", u".", u",", u",", u"0", u"yyyy-MM-dd",
     u"yyyy'\ub144' M'\uc6d4' d'\uc77c' dddd", u"-"},
    {0x0419, 1251, 866, u"ru-RU", u"ru", u"RU", u"Russian", u"Russia", u",", u"\u00a0", u";", u"0", u"dd.MM.yyyy",
     u"d MMMM yyyy '\u0433.'", u"."},
    {0x0415, 1250, 852, u"pl-PL", u"pl", u"PL", u"Polish", u"Poland", u",", u"\u00a0", u";", u"0", u"dd.MM.yyyy",
     u"d MMMM yyyy", u"."},
    {0x0405, 1250, 852, u"cs-CZ", u"cs", u"CZ", u"Czech", u"Czech Republic", u",", u"\u00a0", u";", u"0", u"dd.MM.yyyy",
     u"dddd d. MMMM yyyy", u"."},
    {0x0408, 1253, 737, u"el-GR", u"el", u"GR", u"Greek", u"Greece", u",", u".", u";", u"0", u"d/M/yyyy",
     u"dddd, d MMMM yyyy", u"/"},
    {0x041F, 1254, 857, u"tr-TR", u"tr", u"TR", u"Turkish", u"Turkey", u",", u".", u";", u"0", u"dd.MM.yyyy",
     u"dd MMMM yyyy dddd", u"."},
};

// Goes by the primary language alone, save for 0x04, where the sublanguage chooses: 0x0804 has
// sublanguage 2 and gives 936, 0x0404 has 1 and gives 950. Each result has an iconv name, so it
// can be stored as a code page directly.
UINT codePageOfLanguage(WORD language) {
  switch (PRIMARYLANGID(language)) {
    case 0x11:
      return 932;
    case 0x04:
      return (SUBLANGID(language) == 2 || SUBLANGID(language) == 4) ? 936 : 950;
    case 0x12:
      return 949;
    case 0x19:
    case 0x22:
    case 0x02:
    case 0x23:
    case 0x2f:
      return 1251;
    case 0x05:
    case 0x15:
    case 0x0e:
    case 0x1b:
    case 0x24:
    case 0x1a:
    case 0x18:
    case 0x1c:
      return 1250;
    case 0x08:
      return 1253;
    case 0x1f:
      return 1254;
    case 0x0d:
      return 1255;
    case 0x01:
      return 1256;
    case 0x25:
    case 0x26:
    case 0x27:
      return 1257;
    case 0x2a:
      return 1258;
    case 0x1e:
      return 874;
    default:
      return 1252;
  }
}

// Gives the first row with that ANSI page, such as 0x0411 for 932. A page with no row, such as
// 1255, gives 0x0409.
LCID localeOfCodePage(UINT cp) {
  for (auto& l : kLocales)
    if (l.ansi == cp) return l.lcid;
  return 0x0409;
}

// The locale a POSIX locale name ("de_DE.UTF-8", "ja_JP", "en_GB@euro")
// stands for: the known locale of its language and country, else the first
// one of its language; 0 for "C", "POSIX" and a language not known here.
LCID localeOfPosixName(const std::string& name) {
  // Cuts off encoding and modifier. With neither present `end` is npos and substr keeps the whole
  // name; the missing underscore below works the same way.
  const size_t end = name.find_first_of(".@");
  const std::string base = name.substr(0, end);
  const size_t underscore = base.find('_');
  const std::string language = base.substr(0, underscore);
  const std::string country = underscore == std::string::npos ? std::string() : base.substr(underscore + 1);
  // Tested after the cut, so "C.UTF-8" counts as "C".
  if (language.empty() || language == "C" || language == "POSIX") return 0;
  // Compares without regard to ASCII case and demands that both strings end together, so a prefix
  // does not match.
  const auto same = [](const char16_t* ours, const std::string& theirs) {
    size_t i = 0;
    for (; ours[i] && i < theirs.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(theirs[i])) != std::tolower(static_cast<unsigned char>(ours[i])))
        return false;
    return !ours[i] && i == theirs.size();
  };
  // "en_GB" finds 0x0809 here. "de_AT" and a bare "en" match no row with their country and get the
  // first row of the language below, 0x0407 and 0x0409.
  for (auto& l : kLocales)
    if (same(l.language, language) && same(l.country, country)) return l.lcid;
  for (auto& l : kLocales)
    if (same(l.language, language)) return l.lcid;
  return 0;
}

// The user's locale as a POSIX program finds it: LC_ALL, then LC_MESSAGES,
// then LANG, the first one set; 0 where none names a locale known here.
LCID localeOfEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is set and not empty decides, even when it gives 0: with LC_ALL=C a
    // LANG of ja_JP is not looked at.
    if (value && *value) return localeOfPosixName(value);
  }
  return 0;
}

std::atomic<LCID>& userLocaleSet() {
  // 0 means that the process has set no locale.
  static std::atomic<LCID> set{0};
  return set;
}

// The locale the process set, then TESNAV_LCID, then the POSIX locale, then
// the locale of the ANSI code page.
LCID userLocale() {
  if (const LCID set = userLocaleSet().load()) return set;
  // Read at each call, unlike the code page variable, which ansiCodePage() reads once.
  const char* env = std::getenv("TESNAV_LCID");
  if (env && *env) {
    LCID lcid = static_cast<LCID>(std::strtoul(env, nullptr, 0));
    if (lcid) return lcid;
  }
  if (const LCID posix = localeOfEnvironment()) return posix;
  return localeOfCodePage(ansiCodePage().load());
}

LCID resolveLocale(LCID lcid) {
  LANGID lang = LANGIDFROMLCID(lcid);
  // The default identifiers can arrive as a full locale or just in its language part, so both are
  // tested. A 0 counts as the user default as well.
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0 || lang == LANG_USER_DEFAULT ||
      lang == LANG_SYSTEM_DEFAULT)
    return userLocale();
  if (lcid == LOCALE_INVARIANT) return 0x0409;
  // Returned as it is, known or not; localeData decides whether there is a row for it.
  return lcid;
}

const LocaleData* localeData(LCID lcid) {
  lcid = resolveLocale(lcid);
  // The mask drops the sort order in the upper half. If no row matches exactly, the first of the
  // same primary language serves: 0x0C09 gets the en-US row. Null means that the language has no
  // row at all.
  for (auto& l : kLocales)
    if (l.lcid == (lcid & 0xFFFF)) return &l;
  for (auto& l : kLocales)
    if (PRIMARYLANGID(l.lcid) == PRIMARYLANGID(lcid)) return &l;
  return nullptr;
}

std::u16string hex4(DWORD v) {
  static const char16_t* digits = u"0123456789abcdef";
  std::u16string s(4, u'0');
  // Filled from the right with the lowest four bits each time, so 0x411 gives "0411". Bits above
  // the low 16 are dropped.
  for (int i = 3; i >= 0; --i, v >>= 4) s[i] = digits[v & 15];
  return s;
}

std::u16string decimal(DWORD v) {
  std::u16string s;
  // The loop runs at least once, so 0 gives "0" and not an empty string.
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v);
  return s;
}

bool localeValue(LCID lcid, DWORD type, std::u16string& value, DWORD& number, bool& isNumber) {
  const LocaleData* l = localeData(lcid);
  // False stands for two failures, an unknown locale here and an unhandled type at the end;
  // GetLocaleInfoW calls localeData again to tell them apart. `number` is set just where isNumber
  // becomes true.
  if (!l) return false;
  isNumber = false;
  // The top bits of the type are modifiers and do not choose a value, so they are masked off
  // before the switch.
  switch (type & 0x0FFFFFFFu & ~LOCALE_RETURN_NUMBER) {
    case LOCALE_ILANGUAGE:
      value = hex4(l->lcid);
      number = l->lcid;
      isNumber = true;
      break;
    case LOCALE_SLANGUAGE:
      value = std::u16string(l->englishLanguage) + u" (" + l->englishCountry + u")";
      break;
    case LOCALE_SENGLANGUAGE:
      value = l->englishLanguage;
      break;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
      value = l->englishCountry;
      break;
    case LOCALE_SABBREVLANGNAME: {
      // Language letters and the country's first letter ("ENU", "JPN", "DEU").
      static const struct {
        LCID lcid;
        const char16_t* name;
      } names[] = {{0x0409, u"ENU"}, {0x0809, u"ENG"}, {0x0411, u"JPN"}, {0x0407, u"DEU"},
                   {0x040C, u"FRA"}, {0x0410, u"ITA"}, {0x0C0A, u"ESN"}, {0x0413, u"NLD"},
                   {0x0804, u"CHS"}, {0x0404, u"CHT"}, {0x0412, u"KOR"}, {0x0419, u"RUS"},
                   {0x0415, u"PLK"}, {0x0405, u"CSY"}, {0x0408, u"ELL"}, {0x041F, u"TRK"}};
      // A locale missing from this list would give an empty name, so a row added to kLocales needs
      // an entry here too.
      value.clear();
      for (auto& n : names)
        if (n.lcid == l->lcid) value = n.name;
      break;
    }
    case LOCALE_SLIST:
      value = l->list;
      break;
    case LOCALE_IMEASURE:
      value = l->measure;
      // The table holds the digit as text; "1" gives 1.
      number = l->measure[0] - u'0';
      isNumber = true;
      break;
    case LOCALE_SDECIMAL:
      value = l->decimal;
      break;
    case LOCALE_STHOUSAND:
      value = l->thousand;
      break;
    case LOCALE_SGROUPING:
      value = u"3;0";
      break;
    case LOCALE_IDIGITS:
      value = u"2";
      number = 2;
      isNumber = true;
      break;
    case LOCALE_SNATIVEDIGITS:
      value = u"0123456789";
      break;
    case LOCALE_SDATE:
      value = l->dateSeparator;
      break;
    case LOCALE_STIME:
      value = u":";
      break;
    case LOCALE_SSHORTDATE:
      value = l->shortDate;
      break;
    case LOCALE_SLONGDATE:
      value = l->longDate;
      break;
    case LOCALE_IDEFAULTLANGUAGE:
      value = hex4(l->lcid);
      number = l->lcid;
      isNumber = true;
      break;
    case LOCALE_IDEFAULTCOUNTRY:
      value = u"1";
      number = 1;
      isNumber = true;
      break;
    case LOCALE_IDEFAULTCODEPAGE:
      value = decimal(l->oem);
      number = l->oem;
      isNumber = true;
      break;
    case LOCALE_IDEFAULTANSICODEPAGE:
      value = decimal(l->ansi);
      number = l->ansi;
      isNumber = true;
      break;
    case LOCALE_SISO639LANGNAME:
      value = l->language;
      break;
    case LOCALE_SISO3166CTRYNAME:
      value = l->country;
      break;
    case LOCALE_SNAME:
      value = l->name;
      break;
    default:
      return false;
  }
  return true;
}

// --- Comparison and case -----------------------------------------------------

char16_t lowerCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  // 0xD7 is the multiplication sign, which sits in the middle of the capital letters.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  // The small form of U+0178 lies in the Latin-1 block, far from its capital.
  if (c == 0x178) return 0xFF;
  // Capitals are even here and the small letter follows, so setting the lowest bit maps 0x100 to
  // 0x101 and leaves 0x101 alone.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return static_cast<char16_t>(c | 1u);
  // In these two ranges capitals are odd instead: 0x139 gives 0x13A, and an even unit is already
  // small.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  // 0x3A2 is a gap in the Greek capitals and stays as it is.
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  // This row of capitals lies 80 below its small letters, so 0x401 gives 0x451, while the main
  // Cyrillic alphabet above is 32 apart.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF))
    return static_cast<char16_t>(c | 1u);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);
  return c;
}

// Compares in three steps: folded units, then length, then case. Case therefore counts only
// between strings that are otherwise equal: "abc" sorts before "ABD" because of the last letter,
// and before "ABC" by the tie rule. The result is -1, 0 or 1, and CompareStringW relies on just
// these values.
int compareUnits(const char16_t* a, size_t na, const char16_t* b, size_t nb, bool ignoreCase) {
  size_t n = std::min(na, nb);
  for (size_t i = 0; i < n; ++i) {
    char16_t x = foldCase(a[i]), y = foldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (na != nb) return na < nb ? -1 : 1;
  if (ignoreCase) return 0;
  // Same letters: lower case sorts before upper case, at the first difference.
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return lowerCase(a[i]) == a[i] ? -1 : 1;
  }
  return 0;
}

// A negative length means that the string ends at its terminator, which is not counted.
int lengthOf(const char16_t* s, int n) { return n < 0 ? static_cast<int>(wideLength(s)) : n; }

// The installed user-interface languages set by the test hook; empty: the
// default ones.
struct UiLanguages {
  // Guards `languages`, which setUiLanguages may replace while another thread reads it.
  std::mutex lock;
  std::vector<LANGID> languages;
};
UiLanguages& uiLanguagesSet() {
  static UiLanguages set;
  return set;
}

std::vector<LANGID> uiLanguages() {
  UiLanguages& set = uiLanguagesSet();
  {
    std::lock_guard<std::mutex> guard(set.lock);
    // Returns a copy made under the lock, so that EnumUILanguagesW can run its callback without
    // holding it.
    if (!set.languages.empty()) return set.languages;
  }
  // The user's language comes first and US English second, unless they are the same. The list
  // always has an entry, which GetUserDefaultUILanguage needs for front().
  std::vector<LANGID> languages = {LANGIDFROMLCID(userLocale())};
  if (languages[0] != 0x0409) languages.push_back(0x0409);
  return languages;
}

}  // namespace

namespace tesnav {

bool setThreadCodePage(uint32_t codePage) {
  // The value is not resolved first, so pseudo pages such as CP_ACP are refused along with
  // CP_UTF8.
  if (!supported(codePage) || codePage == CP_UTF8) return false;
  t_codePage = codePage;
  // The locale follows from the code page, so 932 also makes GetThreadLocale give 0x0411.
  t_locale = localeOfCodePage(codePage);
  return true;
}

uint32_t threadCodePage() { return resolve(CP_THREAD_ACP); }

bool setAnsiCodePage(uint32_t codePage) {
  if (!supported(codePage) || codePage == CP_UTF8) return false;
  // Applies to the whole process, but a thread with a code page of its own keeps that for
  // CP_THREAD_ACP.
  ansiCodePage().store(codePage);
  return true;
}

// Returns the previous setting so that the caller can restore it; 0 removes the setting and brings
// back the environment's choice.
uint32_t setUserLocale(uint32_t lcid) { return userLocaleSet().exchange(lcid); }

void setUiLanguages(const std::vector<uint16_t>& languages) {
  UiLanguages& set = uiLanguagesSet();
  std::lock_guard<std::mutex> guard(set.lock);
  // An empty list brings back the default languages.
  set.languages.assign(languages.begin(), languages.end());
}

}  // namespace tesnav

extern "C" {

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wideChar,
                        int wideCharLength) {
  UINT cp = resolve(codePage);
  // A length of 0 is an error for the input but a size query for the output. Null output is
  // allowed just for that query, and -1 is the one negative input length accepted.
  if (!multiByte || multiByteLength == 0 || multiByteLength < -1 || wideCharLength < 0 ||
      (!wideChar && wideCharLength != 0) || !supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // UTF-8 allows a single flag. The other pages accept more of them, but MB_ERR_INVALID_CHARS is
  // the one that affects the result.
  if (cp == CP_UTF8 ? (flags & ~MB_ERR_INVALID_CHARS) != 0
                    : (flags & ~(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the terminator is converted and counted too, so "abc" gives 4; with an explicit length
  // no terminator is added.
  size_t n = multiByteLength < 0 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteLength);
  const auto* bytes = reinterpret_cast<const unsigned char*>(multiByte);
  std::u16string out;
  out.reserve(n);
  bool ok = cp == CP_UTF8 ? decodeUtf8(bytes, n, out) : decodeIconv(cp, bytes, n, out);
  // Without the flag, ill-formed input still succeeds and the replacement characters stay in the
  // result.
  if (!ok && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (wideCharLength == 0) {
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(out.size());
  }
  if (out.size() > static_cast<size_t>(wideCharLength)) {
    // A buffer that is too small still receives as much as fits, without a terminator of its own,
    // though the call returns 0.
    std::copy(out.begin(), out.begin() + wideCharLength, wideChar);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), wideChar);
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharLength, LPSTR multiByte,
                        int multiByteLength, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  UINT cp = resolve(codePage);
  if (!wideChar || wideCharLength == 0 || wideCharLength < -1 || multiByteLength < 0 ||
      (!multiByte && multiByteLength != 0) || !supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8) {
    // In UTF-8 there is no default character, so even asking whether one was used is an error.
    if (defaultChar || usedDefaultChar) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if ((flags & ~WC_ERR_INVALID_CHARS) != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
  } else if ((flags & ~(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = wideCharLength < 0 ? wideLength(wideChar) + 1 : static_cast<size_t>(wideCharLength);
  std::string out;
  out.reserve(n * 2);
  bool usedDefault = false;
  if (cp == CP_UTF8) {
    // A lone surrogate is an error only when the flag asks for it; otherwise the converted text is
    // kept.
    if (!encodeUtf8(wideChar, n, out) && (flags & WC_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    // The flags accepted above do not change the conversion for these pages.
    encodeIconv(cp, wideChar, n, defaultCharFor(cp, defaultChar), out, usedDefault);
  }
  // Set before the size is looked at, so a size query and a call with too small a buffer report it
  // as well.
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  if (multiByteLength == 0) {
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(out.size());
  }
  if (out.size() > static_cast<size_t>(multiByteLength)) {
    std::copy(out.begin(), out.begin() + multiByteLength, multiByte);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), multiByte);
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(out.size());
}

UINT GetACP() { return ansiCodePage().load(); }
UINT GetOEMCP() { return oemFor(ansiCodePage().load()); }

// The pseudo values up to CP_THREAD_ACP are not code pages themselves, though the conversion
// functions take them.
BOOL IsValidCodePage(UINT codePage) { return codePage > CP_THREAD_ACP && supported(codePage) ? TRUE : FALSE; }

BOOL GetCPInfo(UINT codePage, LPCPINFO info) {
  UINT cp = resolve(codePage);
  if (!info || !supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The zeros also end the list of lead byte ranges and the default character, both filled in
  // below.
  std::memset(info, 0, sizeof *info);
  info->MaxCharSize = cp == CP_UTF8 ? 4 : isDbcs(cp) ? 2 : 1;
  info->DefaultChar[0] = '?';
  if (cp == 932) {
    // Pairs of first and last byte, the same ranges as in leadByte().
    const BYTE ranges[] = {0x81, 0x9F, 0xE0, 0xFC};
    std::memcpy(info->LeadByte, ranges, sizeof ranges);
  } else if (isDbcs(cp)) {
    info->LeadByte[0] = 0x81;
    info->LeadByte[1] = 0xFE;
  }
  return TRUE;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
  UINT cp = resolve(codePage);
  if (!supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return leadByte(cp, testChar) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE testChar) { return IsDBCSLeadByteEx(CP_ACP, testChar); }

LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(userLocale()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(userLocale()); }
// The test hook's list shows here, whereas the system's UI language below always follows the user
// locale.
LANGID GetUserDefaultUILanguage() { return uiLanguages().front(); }
LANGID GetSystemDefaultUILanguage() { return LANGIDFROMLCID(userLocale()); }
LCID GetUserDefaultLCID() { return userLocale(); }
LCID GetSystemDefaultLCID() { return userLocale(); }
LCID GetThreadLocale() { return t_locale ? t_locale : userLocale(); }
LANGID GetThreadUILanguage() { return LANGIDFROMLCID(GetThreadLocale()); }

BOOL SetThreadLocale(LCID locale) {
  // Resolved before it is stored: a thread set to LOCALE_USER_DEFAULT keeps the locale of this
  // moment, even if setUserLocale is called later.
  LCID resolved = resolveLocale(locale);
  UINT cp = codePageOfLanguage(LANGIDFROMLCID(resolved));
  if (!supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_locale = resolved;
  // The code page changes along with the locale; 0x0419 makes CP_THREAD_ACP mean 1251 in this
  // thread.
  t_codePage = cp;
  return TRUE;
}

BOOL EnumUILanguagesW(UILANGUAGE_ENUMPROCW proc, DWORD flags, LONG_PTR param) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (LCID lcid : uiLanguages()) {
    std::u16string text;
    // Chooses the form of the text, "ja-JP" with the flag or "0411" without it.
    if (flags & MUI_LANGUAGE_NAME) {
      const LocaleData* l = localeData(lcid);
      text = l ? l->name : u"en-US";
    } else {
      text = hex4(lcid);
    }
    // The callback gets a pointer into a local string, valid only during the call. Returning zero
    // ends the enumeration early, which still counts as success.
    if (!proc(&text[0], param)) break;
  }
  return TRUE;
}

int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size) {
  if (size < 0 || (!data && size != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string value;
  DWORD number = 0;
  bool isNumber = false;
  if (!localeValue(locale, type, value, number, isNumber)) {
    // If the locale has a row, it was the type that was not handled.
    SetLastError(localeData(locale) ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (type & LOCALE_RETURN_NUMBER) {
    if (!isNumber) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    // Sizes count 16-bit units, so a DWORD takes two.
    if (size == 0) return 2;
    if (size < 2) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    // Copied as bytes, since a buffer of 16-bit units need not be aligned for a DWORD.
    std::memcpy(data, &number, sizeof number);
    return 2;
  }
  // One more for the terminator, which the returned count includes.
  int needed = static_cast<int>(value.size() + 1);
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(value.begin(), value.end(), data);
  data[value.size()] = 0;
  return needed;
}

int GetLocaleInfoA(LCID locale, DWORD type, LPSTR data, int size) {
  std::u16string value(128, u'\0');
  // The number flag is removed, so this variant gives the value as text even when a number was
  // asked for.
  int n = GetLocaleInfoW(locale, type & ~LOCALE_RETURN_NUMBER, &value[0], 128);
  if (n == 0) return 0;
  // n counts the terminator, which must not be part of the text to be narrowed.
  value.resize(static_cast<size_t>(n - 1));
  std::string narrow = toAnsi(value);
  // Sizes from here on are in narrow bytes, which can be more than the wide count in a double-byte
  // page.
  int needed = static_cast<int>(narrow.size() + 1);
  if (size == 0) return needed;
  if (!data || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, narrow.c_str(), narrow.size() + 1);
  return needed;
}

// True as well for a locale that matches a row just by its language, such as 0x0C09.
BOOL IsValidLocale(LCID locale, DWORD) { return localeData(locale) ? TRUE : FALSE; }

LPWSTR CharUpperW(LPWSTR text) {
  // A value below 0x10000 is a single character passed in place of a pointer, and the result comes
  // back in the same form. Null falls under this as well and is not dereferenced.
  if (reinterpret_cast<uintptr_t>(text) >> 16 == 0)
    return reinterpret_cast<LPWSTR>(
        static_cast<uintptr_t>(foldCase(static_cast<char16_t>(reinterpret_cast<uintptr_t>(text)))));
  for (LPWSTR p = text; *p; ++p) *p = foldCase(*p);
  return text;
}

LPWSTR CharLowerW(LPWSTR text) {
  // The same convention as in CharUpperW; null comes back as null, because lowerCase(0) is 0.
  if (reinterpret_cast<uintptr_t>(text) >> 16 == 0)
    return reinterpret_cast<LPWSTR>(
        static_cast<uintptr_t>(lowerCase(static_cast<char16_t>(reinterpret_cast<uintptr_t>(text)))));
  for (LPWSTR p = text; *p; ++p) *p = lowerCase(*p);
  return text;
}

DWORD CharUpperBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  // Goes by the count alone, so an embedded terminator does not stop it.
  for (DWORD i = 0; i < length; ++i) text[i] = foldCase(text[i]);
  return length;
}

DWORD CharLowerBuffW(LPWSTR text, DWORD length) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = lowerCase(text[i]);
  return length;
}

LPWSTR CharNextW(LPCWSTR text) {
  // At the terminator the pointer stays put, so a loop cannot run past the end. This also makes
  // reading text[1] below valid.
  if (!*text) return const_cast<LPWSTR>(text);
  if (text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
    return const_cast<LPWSTR>(text + 2);
  return const_cast<LPWSTR>(text + 1);
}

LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current) {
  if (current <= start) return const_cast<LPWSTR>(start);
  // The first test makes sure that current[-2] still lies within the string before it is read.
  if (current - 1 > start && current[-1] >= 0xDC00 && current[-1] <= 0xDFFF && current[-2] >= 0xD800 &&
      current[-2] <= 0xDBFF)
    return const_cast<LPWSTR>(current - 2);
  return const_cast<LPWSTR>(current - 1);
}

// A letter is upper case when the opposite mapping changes it, so characters without a case pair
// are neither upper nor lower.
BOOL IsCharUpperW(WCHAR ch) { return lowerCase(ch) != ch ? TRUE : FALSE; }
BOOL IsCharLowerW(WCHAR ch) { return foldCase(ch) != ch ? TRUE : FALSE; }
BOOL IsCharAlphaW(WCHAR ch) {
  // Letters without case are listed by range: kana, Han and Hangul, followed by three single Latin
  // letters.
  return (IsCharUpperW(ch) || IsCharLowerW(ch) || (ch >= 0x3040 && ch <= 0x30FF) || (ch >= 0x4E00 && ch <= 0x9FFF) ||
          (ch >= 0xAC00 && ch <= 0xD7A3) || ch == 0xDF || ch == 0xAA || ch == 0xBA)
             ? TRUE
             : FALSE;
}
BOOL IsCharAlphaNumericW(WCHAR ch) {
  // The second range holds the full-width digits.
  return (IsCharAlphaW(ch) || (ch >= u'0' && ch <= u'9') || (ch >= 0xFF10 && ch <= 0xFF19)) ? TRUE : FALSE;
}

int lstrlenW(LPCWSTR text) { return static_cast<int>(wideLength(text)); }
int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source) {
  if (!destination || !source) return nullptr;
  LPWSTR d = destination;
  // The terminator is copied before the loop ends. Nothing limits the length, so the destination
  // must have room for the whole source.
  while ((*d++ = *source++)) {
  }
  return destination;
}

LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int length) {
  // With a length of 0 or less nothing is written, not even a terminator.
  if (!destination || !source || length <= 0) return destination;
  int i = 0;
  // The length includes the terminator: 4 with "abcdef" stores "abc" and a zero.
  for (; i < length - 1 && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
  return destination;
}

LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source) {
  if (!destination || !source) return nullptr;
  lstrcpyW(destination + wideLength(destination), source);
  return destination;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  return compareUnits(a ? a : u"", wideLength(a), b ? b : u"", wideLength(b), false);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return compareUnits(a ? a : u"", wideLength(a), b ? b : u"", wideLength(b), true);
}

int CompareStringW(LCID, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB) {
  if (!a || !b || lengthA < -1 || lengthB < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool ignoreCase = (flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)) != 0;
  // Adding 2 turns -1, 0 and 1 into CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN, which leaves
  // 0 free to report failure.
  return compareUnits(a, lengthOf(a, lengthA), b, lengthOf(b, lengthB), ignoreCase) + 2;
}

int CompareStringOrdinal(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, BOOL ignoreCase) {
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t na = lengthOf(a, lengthA), nb = lengthOf(b, lengthB);
  size_t n = std::min(na, nb);
  for (size_t i = 0; i < n; ++i) {
    // Unlike CompareStringW, case is either ignored or compared by raw value: "a" (0x61) is
    // greater than "B" (0x42) here.
    char16_t x = ignoreCase ? foldCase(a[i]) : a[i];
    char16_t y = ignoreCase ? foldCase(b[i]) : b[i];
    if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  }
  // When one string is the beginning of the other, the shorter comes first.
  return na == nb ? CSTR_EQUAL : na < nb ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  // The limit on the output, terminator included; at most 1023 units of text are produced.
  constexpr size_t kMax = 1024;
  std::u16string out;
  va_list args;
  va_start(args, format);
  for (const char16_t* f = format; f && *f && out.size() < kMax - 1; ++f) {
    if (*f != u'%') {
      out += *f;
      continue;
    }
    ++f;
    if (*f == u'%') {
      out += u'%';
      continue;
    }
    bool left = false, zero = false, alternate = false;
    for (;; ++f) {
      if (*f == u'-')
        left = true;
      else if (*f == u'0')
        zero = true;
      else if (*f == u'#')
        alternate = true;
      else
        break;
    }
    size_t width = 0;
    while (*f >= u'0' && *f <= u'9') width = width * 10 + (*f++ - u'0');
    // -1 means that none was given, which differs from a bare "." meaning 0.
    long precision = -1;
    if (*f == u'.') {
      ++f;
      precision = 0;
      while (*f >= u'0' && *f <= u'9') precision = precision * 10 + (*f++ - u'0');
    }
    bool narrow = false, wide = false, is64 = false;
    // Among the cases below the "l" matters only to %S; the integer cases read 32 bits with or
    // without it, as a Win32 long has that size.
    if (*f == u'l') {
      wide = true;
      ++f;
    } else if (*f == u'h') {
      narrow = true;
      ++f;
    } else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
      is64 = true;
      f += 3;
    }
    std::u16string field;
    bool numeric = false;
    switch (*f) {
      case u's':
      case u'S': {
        bool narrowText = (*f == u'S') != narrow;  // %s wide unless "h"; %S narrow unless "l"
        if (*f == u'S' && wide) narrowText = false;
        if (narrowText) {
          const char* s = va_arg(args, const char*);
          field = fromAnsi(s ? s : "(null)");
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          field = s ? s : u"(null)";
        }
        // Cuts the text after its conversion, so the precision counts UTF-16 units: "%.3s" with
        // "abcdef" gives "abc".
        if (precision >= 0 && field.size() > static_cast<size_t>(precision)) field.resize(precision);
        break;
      }
      case u'c':
      case u'C': {
        int c = va_arg(args, int);
        field = (*f == u'C' || narrow) ? fromAnsi(std::string(1, static_cast<char>(c)).c_str())
                                       : std::u16string(1, static_cast<char16_t>(c));
        break;
      }
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X': {
        numeric = true;
        uint64_t magnitude;
        bool negative = false;
        bool isSigned = *f == u'd' || *f == u'i';
        if (is64) {
          int64_t v = va_arg(args, int64_t);
          negative = isSigned && v < 0;
          // Negating the smallest 64-bit value directly would overflow, so one is added before and
          // after: -5 becomes -4, then 4, then 5.
          magnitude = negative ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
        } else {
          int32_t v = va_arg(args, int32_t);
          // Keeps the low 16 bits, so 0xFFFF prints as -1 with %hd and as 65535 with %hu.
          if (narrow) v = isSigned ? static_cast<int16_t>(v) : static_cast<uint16_t>(v);
          negative = isSigned && v < 0;
          // Widened before it is negated, so the smallest 32-bit value has a magnitude too. Going
          // through uint32_t keeps -1 with %x at eight digits, "ffffffff".
          magnitude = negative ? static_cast<uint64_t>(-static_cast<int64_t>(v))
                               : static_cast<uint64_t>(static_cast<uint32_t>(v));
        }
        unsigned base = (*f == u'x' || *f == u'X') ? 16 : 10;
        const char16_t* digits = *f == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
        std::u16string number;
        // Runs at least once, so 0 prints as "0".
        do {
          number.insert(number.begin(), digits[magnitude % base]);
          magnitude /= base;
        } while (magnitude);
        // Precision is a minimum number of digits, without the sign: "%.3d" of 7 gives "007".
        if (precision >= 0 && number.size() < static_cast<size_t>(precision))
          number.insert(0, precision - number.size(), u'0');
        std::u16string prefix = negative ? u"-" : u"";
        if (alternate && base == 16) prefix += *f == u'X' ? u"0X" : u"0x";
        // The zeros go between sign and digits: "%05d" of -42 has two digits and a sign, so two
        // zeros make "-0042". Left alignment or a precision turns this off.
        if (zero && !left && precision < 0 && number.size() + prefix.size() < width)
          number.insert(0, width - number.size() - prefix.size(), u'0');
        field = prefix + number;
        break;
      }
      case 0:
        // The format ended inside a specification. Stepping back lets the loop's own increment
        // land on the terminator again and stop there, instead of moving past it.
        --f;
        continue;
      default:
        // An unknown letter stands for itself and takes no argument, so "%q" prints "q".
        field = std::u16string(1, *f);
        break;
    }
    (void)numeric;
    if (field.size() < width) {
      if (left)
        field.append(width - field.size(), u' ');
      else
        field.insert(0, width - field.size(), u' ');
    }
    out += field;
  }
  va_end(args);
  // The loop checks the limit before each item, so the last field can overshoot and is cut here,
  // leaving room for the terminator.
  if (out.size() > kMax - 1) out.resize(kMax - 1);
  if (buffer) {
    std::copy(out.begin(), out.end(), buffer);
    buffer[out.size()] = 0;
  }
  // The terminator is not counted. With a null buffer the length is still returned.
  return static_cast<int>(out.size());
}

}  // extern "C"
