/*
 * Checks the conversions between code pages and UTF-16, then the locale, string and interface
 * language calls that rest on the same settings. Two helpers run each conversion as Windows
 * programs do, a size query followed by the real call, and the tests compare whole strings through
 * them; direct calls cover error codes and short buffers. The later tests change state that
 * outlives a statement: the thread's code page, environment variables, the interface languages and
 * the process's own locale. Those that set a thread code page, interface languages or a process
 * locale put it back before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tesnav/CodePage.h"
#include "windows.h"

namespace {

// The length is passed explicitly, so no terminator is converted. A failed call also gives 0, so
// failure and empty input both come back as an empty string.
std::u16string toWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
  return out;
}

// Both calls get usedDefault, and the converting call is the last to write it.
std::string toBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, LPCSTR defaultChar = nullptr) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, usedDefault);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0)
    WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), &out[0], n, defaultChar, usedDefault);
  return out;
}

}  // namespace

TEST(CodePage, RoundTripsOf1252And932AndUtf8) {
  struct Case {
    UINT cp;
    std::u16string text;
    std::string bytes;
  };
  // Literals are split where the next character is a hex digit: "\x80" followed by 5 in one
  // literal would be read as a single escape. The emoji is two UTF-16 units and four UTF-8 bytes.
  const Case cases[] = {
      {1252, u"caf\u00e9 \u20ac5",
       "caf\xe9 \x80"
       "5"},
      {1252, u"\u0081", "\x81"},  // undefined in 1252: kept as the C1 control
      {932, u"\u65e5\u672c\u8a9eA",
       "\x93\xfa\x96\x7b\x8c\xea"
       "A"},
      {932, u"\uff76\u30ab", "\xb6\x83\x4a"},  // half-width and full-width katakana
      {CP_UTF8, u"A\u00e9\U0001F600", "A\xc3\xa9\xf0\x9f\x98\x80"},
  };
  // Each row is checked in both directions, so its text and bytes must match one to one.
  for (const auto& c : cases) {
    EXPECT_EQ(toWide(c.cp, c.bytes), c.text) << c.cp;
    EXPECT_EQ(toBytes(c.cp, c.text), c.bytes) << c.cp;
  }
}

TEST(CodePage, AComposingCodePageGivesItsLastCharacter) {
  // 1258 holds a character back until it knows no combining mark follows.
  EXPECT_EQ(toWide(1258, "caf\xe9"), u"caf\u00e9");
  // With nothing after it, the held character must still come out at the end of the input.
  EXPECT_EQ(toWide(1258, "\xe0"), u"\u00e0");
  // The second letter releases the first, and the end of the input releases the second.
  EXPECT_EQ(toWide(1258, "\xe0\xea"), u"\u00e0\u00ea");
  EXPECT_EQ(toBytes(1258, toWide(1258, "caf\xe9")), "caf\xe9");
}

TEST(CodePage, SizeQueriesTerminatorsAndShortBuffers) {
  // -1 takes the NUL and counts it.
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xfa\x96\x7b", -1, nullptr, 0), 3);
  // Two characters of two bytes each and the NUL make 5.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65e5\u672c", -1, nullptr, 0, nullptr, nullptr), 5);
  WCHAR wide[2];
  // Three characters do not fit in two; the call answers 0, not the part that fits.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[3];
  // Four bytes are needed and three are there.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65e5\u672c", 2, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A source length of 0 is a bad parameter, not an empty conversion.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, InvalidInputAndMissingCharacters) {
  WCHAR wide[8];
  // 0xFF occurs nowhere in valid UTF-8. With the flag the whole call fails; without it, below, the
  // byte becomes U+FFFD.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff", 2, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(toWide(CP_UTF8,
                   "a\xff"
                   "b"),
            u"a\uFFFD"
            "b");
  // 0xED may not be followed by 0xA0, so each of the three bytes is replaced on its own.
  EXPECT_EQ(toWide(CP_UTF8, "\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate is ill-formed
  EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x81", 1, wide, 8), 0);  // a lone lead byte
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

  BOOL used = FALSE;
  // 1252 has no such character, so the default `?` stands in and the flag is raised.
  EXPECT_EQ(toBytes(1252, u"a\u65e5b", &used), "a?b");
  EXPECT_TRUE(used);
  // Reset, so that the FALSE below comes from this call.
  used = FALSE;
  EXPECT_EQ(toBytes(1252, u"plain", &used), "plain");
  EXPECT_FALSE(used);
  // The caller's own default character takes the place of `?`.
  EXPECT_EQ(toBytes(932, u"\u00e9", &used, "#"), "#");
  EXPECT_TRUE(used);
  EXPECT_EQ(toBytes(1252, u"\U0001F600"), "?");  // one default for a surrogate pair
  // UTF-8 takes no default character.
  char narrow[8];
  // Asking whether a default was used is itself the error here; the text would convert.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, narrow, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, ThreadCodePageIsPerThread) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(tesnav::threadCodePage(), 1252u);
  EXPECT_TRUE(tesnav::setThreadCodePage(932));
  // The same thread now reads 932 through CP_THREAD_ACP, while CP_ACP stays at 1252.
  EXPECT_EQ(toWide(CP_THREAD_ACP, "\x93\xfa"), u"\u65e5");
  EXPECT_EQ(toWide(CP_ACP, "\xe9"), u"\u00e9");
  // Setting the code page has moved the thread's locale to Japanese as well.
  EXPECT_EQ(GetThreadLocale(), 0x0411u);
  // A new thread starts from the default, not from its creator's setting.
  std::thread([] { EXPECT_EQ(tesnav::threadCodePage(), 1252u); }).join();
  // The link works the other way too: a U.S. locale brings 1252 back, which also restores the
  // thread for later tests.
  EXPECT_TRUE(SetThreadLocale(0x0409));
  EXPECT_EQ(tesnav::threadCodePage(), 1252u);
  EXPECT_FALSE(tesnav::setThreadCodePage(4242));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xE0));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 'A'));
  // Lead bytes in 932 are 0x81 to 0x9F and 0xE0 to 0xFC; 0xA0 lies between the two ranges.
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
}

TEST(CodePage, LocaleAndStringHelpers) {
  WCHAR buffer[16];
  // The count includes the NUL, so a one-character answer gives 2.
  EXPECT_EQ(GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SDECIMAL, buffer, 16), 2);
  EXPECT_EQ(std::u16string(buffer), u".");
  // "1" stands for U.S. measures, "0" for metric.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buffer, 16), 2);
  EXPECT_EQ(std::u16string(buffer), u"1");
  EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SDECIMAL, buffer, 16), 2);
  EXPECT_EQ(std::u16string(buffer), u",");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, buffer, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  EXPECT_EQ(lstrcmpiW(u"Stra\u00dfe", u"STRA\u00dfE"), 0);
  EXPECT_EQ(lstrcmpiW(u"\u00e9t\u00e9", u"\u00c9T\u00c9"), 0);
  // Ordered as words: by code unit `B` (0x42) would come before `a` (0x61).
  EXPECT_LT(lstrcmpiW(u"apple", u"Banana"), 0);
  // -1 measures to the NUL without counting it, so it equals an explicit 3.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"abc", -1, u"ABC", 3), CSTR_EQUAL);
  // When case counts, the lower-case form sorts first.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"abc", -1, u"ABC", -1), CSTR_LESS_THAN);
  // An array, not a pointer to a literal, because CharUpperW changes the text in place.
  WCHAR upper[] = u"stra\u00e0e \u0434";
  CharUpperW(upper);
  EXPECT_EQ(std::u16string(upper), u"STRA\u00c0E \u0414");

  WCHAR formatted[64];
  // Counts the characters without the NUL: 6 + 6.
  EXPECT_EQ(wsprintfW(formatted, u"%s%s", u"tesnav", u"cl.ini"), 12);
  EXPECT_EQ(std::u16string(formatted), u"tesnavcl.ini");
  wsprintfW(formatted, u"0x%04x|%d|%-3s|%5u", 0x2a, -7, u"a", 12u);
  EXPECT_EQ(std::u16string(formatted), u"0x002a|-7|a  |   12");
}

// The user's locale follows the POSIX locale variables as a Linux program
// reads them (LC_ALL, then LC_MESSAGES, then LANG), TESNAV_LCID over them;
// "C", "POSIX", an unknown language or none of them gives U.S. English.
TEST(CodePage, TheUserLocaleFollowsThePosixLocale) {
  // A null entry means that the variable is unset for that row.
  struct Case {
    const char *lcAll, *lcMessages, *lang, *lcid;
    LCID expected;
    const char16_t* measure;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, 0x0409, u"1"},
      {nullptr, nullptr, "C.UTF-8", nullptr, 0x0409, u"1"},
      {nullptr, nullptr, "POSIX", nullptr, 0x0409, u"1"},
      {nullptr, nullptr, "en_GB.UTF-8", nullptr, 0x0809, u"0"},
      {nullptr, nullptr, "de_DE", nullptr, 0x0407, u"0"},
      {nullptr, nullptr, "ja_JP.eucJP", nullptr, 0x0411, u"0"},
      {nullptr, nullptr, "fr_FR@euro", nullptr, 0x040C, u"0"},
      {nullptr, nullptr, "de_AT.UTF-8", nullptr, 0x0407, u"0"},  // a known language elsewhere
      {nullptr, nullptr, "xx_YY", nullptr, 0x0409, u"1"},
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", nullptr, 0x0407, u"0"},
      {"ja_JP.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", nullptr, 0x0411, u"0"},
      {"C", "de_DE.UTF-8", nullptr, nullptr, 0x0409, u"1"},  // the first one set wins
      {nullptr, "", "en_GB", nullptr, 0x0809, u"0"},         // an empty one is not set
      {nullptr, nullptr, "de_DE.UTF-8", "0x0409", 0x0409, u"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                 (c.lang ? c.lang : "-") + " " + (c.lcid ? c.lcid : "-"));
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}, {"TESNAV_LCID", c.lcid}};
    // Each variable is either set or removed, so no row inherits a value from the one before.
    for (const auto& [name, value] : variables)
      value ? setenv(name, value, 1) : unsetenv(name);
    EXPECT_EQ(c.expected, GetUserDefaultLCID());
    EXPECT_EQ(LANGIDFROMLCID(c.expected), GetUserDefaultUILanguage());
    WCHAR measure[4] = {};
    EXPECT_EQ(2, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4));
    EXPECT_EQ(std::u16string(c.measure), measure);
  }
}

namespace {
// The parameter carries the vector's address; TRUE asks for the next language.
BOOL CALLBACK collectLanguage(LPWSTR text, LONG_PTR param) {
  reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(text);
  return TRUE;
}
std::vector<std::u16string> installedUiLanguages() {
  std::vector<std::u16string> out;
  EXPECT_TRUE(EnumUILanguagesW(collectLanguage, 0, reinterpret_cast<LONG_PTR>(&out)));
  return out;
}
}  // namespace

// The installed interface languages: the user locale's language and US
// English unless a test names others, the first of them the user's own.
TEST(CodePage, InstalledInterfaceLanguages) {
  const LANGID user = GetUserDefaultLangID();
  EXPECT_EQ(GetUserDefaultUILanguage(), user);
  // One entry if the user's language is already U.S. English, as the two would be the same.
  EXPECT_EQ(installedUiLanguages().size(), user == 0x0409 ? 1u : 2u);
  tesnav::setUiLanguages({0x0411, 0x0409});
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  EXPECT_EQ(GetUserDefaultLangID(), user);  // the user locale is another setting
  // Languages arrive as four hex digits, in the order they were set.
  EXPECT_EQ(installedUiLanguages(), (std::vector<std::u16string>{u"0411", u"0409"}));
  // An empty list brings back the default, which follows the user's locale.
  tesnav::setUiLanguages({});
  EXPECT_EQ(GetUserDefaultUILanguage(), user);
}

// A locale the process sets stands over the environment's until it is given
// back, for every thread.
TEST(CodePage, AUserLocaleSetByTheProcessStandsOverTheEnvironments) {
  setenv("TESNAV_LCID", "0x0409", 1);
  // Returns the locale set before, 0 when there was none.
  EXPECT_EQ(0u, tesnav::setUserLocale(0x0411));
  LCID seen = 0;
  // Read on another thread to show that the setting is not per thread; join makes `seen` ready to
  // compare.
  std::thread([&] { seen = GetUserDefaultLCID(); }).join();
  EXPECT_EQ(0x0411u, seen);
  // Passing 0 gives the locale back, and the environment's value shows again below.
  EXPECT_EQ(0x0411u, tesnav::setUserLocale(0));
  EXPECT_EQ(0x0409u, GetUserDefaultLCID());
  unsetenv("TESNAV_LCID");
}
