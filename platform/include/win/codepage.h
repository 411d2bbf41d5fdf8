// Code pages, locales and the character helpers of user32/kernel32.
//
// Narrow text is converted through iconv. The ANSI code page of the process
// (CP_ACP) is the one TESNAV_ACP names, else that of the locale TESNAV_LCID
// or else LC_ALL, LC_MESSAGES or LANG names (932 for Japanese), else 1252;
// each thread has its own code page (CP_THREAD_ACP), initially the process
// one, set with SetThreadLocale or tesnav::setThreadCodePage (tesnav/CodePage.h).
// Supported: 1252, 932, UTF-8 (65001), 1250, 1251, 1253, 1254, 1255, 1256,
// 1257, 1258, 874, 936, 949, 950, 437, 850, 20127, 28591, 51936, 51949.
#pragma once
#include "win/base.h"
#include "win/error.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_SYMBOL 42u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_COMPOSITECHECK 0x00000200u
#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#define MAX_DEFAULTCHAR 2
#define MAX_LEADBYTES 12

typedef struct _cpinfo {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
} CPINFO, *LPCPINFO;
static_assert(sizeof(CPINFO) == 20, "CPINFO");

// Locales.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define SORT_DEFAULT 0x0
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define LANG_GERMAN 0x07
#define LANG_FRENCH 0x0c
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define LANG_SYSTEM_DEFAULT 0x0800
#define LANG_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_NEUTRAL 0x0000u
#define LOCALE_INVARIANT 0x007Fu

#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_RETURN_NUMBER 0x20000000u
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_SLANGUAGE 0x00000002u
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_SABBREVLANGNAME 0x00000003u
#define LOCALE_SCOUNTRY 0x00000006u
#define LOCALE_SENGCOUNTRY 0x00001002u
#define LOCALE_SLIST 0x0000000Cu
#define LOCALE_IMEASURE 0x0000000Du
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SGROUPING 0x00000010u
#define LOCALE_IDIGITS 0x00000011u
#define LOCALE_SNATIVEDIGITS 0x00000013u
#define LOCALE_SCURRENCY 0x00000014u
#define LOCALE_SDATE 0x0000001Du
#define LOCALE_STIME 0x0000001Eu
#define LOCALE_SSHORTDATE 0x0000001Fu
#define LOCALE_SLONGDATE 0x00000020u
#define LOCALE_IDEFAULTLANGUAGE 0x00000009u
#define LOCALE_IDEFAULTCOUNTRY 0x0000000Au
#define LOCALE_IDEFAULTCODEPAGE 0x0000000Bu
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004u
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au
#define LOCALE_SNAME 0x0000005Cu
#define LOCALE_NAME_MAX_LENGTH 85

#define MUI_LANGUAGE_ID 0x4u
#define MUI_LANGUAGE_NAME 0x8u
typedef BOOL (*UILANGUAGE_ENUMPROCW)(LPWSTR language, LONG_PTR param);

// Comparison.
#define NORM_IGNORECASE 0x00000001u
#define NORM_IGNORENONSPACE 0x00000002u
#define NORM_IGNORESYMBOLS 0x00000004u
#define NORM_IGNOREKANATYPE 0x00010000u
#define NORM_IGNOREWIDTH 0x00020000u
#define LINGUISTIC_IGNORECASE 0x00000010u
#define SORT_STRINGSORT 0x00001000u
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

extern "C" {
// Windows semantics: length -1 takes a NUL-terminated input and counts the
// NUL in the result; a 0-sized output asks for the size needed. Errors:
// ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION (with
// MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS), ERROR_INVALID_PARAMETER
// (unknown code page, NULL input, or a default character with UTF-8),
// ERROR_INVALID_FLAGS. Bytes that are invalid in the code page become
// U+FFFD (UTF-8), U+30FB (932) or the C1 control of the same value (1252).
// Characters the code page lacks become the default character ("?" unless
// given) and set *usedDefaultChar; no best-fit mapping is made.
WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                                      LPWSTR wideChar, int wideCharLength);
WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharLength, LPSTR multiByte,
                                      int multiByteLength, LPCSTR defaultChar, LPBOOL usedDefaultChar);
WINAPI_EXPORT UINT GetACP();
WINAPI_EXPORT UINT GetOEMCP();
WINAPI_EXPORT BOOL IsValidCodePage(UINT codePage);
WINAPI_EXPORT BOOL GetCPInfo(UINT codePage, LPCPINFO info);
WINAPI_EXPORT BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);
WINAPI_EXPORT BOOL IsDBCSLeadByte(BYTE testChar);

// Locales: TESNAV_LCID (a locale number) when set; else the POSIX locale
// of LC_ALL, LC_MESSAGES or LANG (the first one set: "de_DE.UTF-8" is
// 0x0407, a known language in an unknown country its first locale here);
// else, and for "C" or "POSIX", 0x0409, or 0x0411 when the ANSI code page
// is 932.
WINAPI_EXPORT LANGID GetUserDefaultLangID();
WINAPI_EXPORT LANGID GetSystemDefaultLangID();
WINAPI_EXPORT LANGID GetUserDefaultUILanguage();
WINAPI_EXPORT LANGID GetSystemDefaultUILanguage();
WINAPI_EXPORT LCID GetUserDefaultLCID();
WINAPI_EXPORT LCID GetSystemDefaultLCID();
WINAPI_EXPORT LCID GetThreadLocale();
// Also sets the thread code page to the locale's ANSI code page.
WINAPI_EXPORT BOOL SetThreadLocale(LCID locale);
WINAPI_EXPORT LANGID GetThreadUILanguage();
WINAPI_EXPORT BOOL EnumUILanguagesW(UILANGUAGE_ENUMPROCW proc, DWORD flags, LONG_PTR param);
// Characters written (with NUL); size 0 asks for the size.
WINAPI_EXPORT int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size);
WINAPI_EXPORT int GetLocaleInfoA(LCID locale, DWORD type, LPSTR data, int size);
WINAPI_EXPORT BOOL IsValidLocale(LCID locale, DWORD flags);

// Character helpers. Case mapping covers Latin-1, Latin Extended-A, Greek,
// Cyrillic and full-width Latin. CharUpperW/CharLowerW with a pointer whose
// high bits are zero map that single character.
WINAPI_EXPORT LPWSTR CharUpperW(LPWSTR text);
WINAPI_EXPORT LPWSTR CharLowerW(LPWSTR text);
WINAPI_EXPORT DWORD CharUpperBuffW(LPWSTR text, DWORD length);
WINAPI_EXPORT DWORD CharLowerBuffW(LPWSTR text, DWORD length);
WINAPI_EXPORT LPWSTR CharNextW(LPCWSTR text);
WINAPI_EXPORT LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current);
WINAPI_EXPORT BOOL IsCharAlphaW(WCHAR ch);
WINAPI_EXPORT BOOL IsCharAlphaNumericW(WCHAR ch);
WINAPI_EXPORT BOOL IsCharUpperW(WCHAR ch);
WINAPI_EXPORT BOOL IsCharLowerW(WCHAR ch);
WINAPI_EXPORT int lstrlenW(LPCWSTR text);
WINAPI_EXPORT int lstrlenA(LPCSTR text);
WINAPI_EXPORT LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source);
// Copies at most length - 1 characters and always terminates.
WINAPI_EXPORT LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int length);
WINAPI_EXPORT LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source);
// Negative, zero or positive. Both compare case-folded UTF-16 units first;
// lstrcmpW then puts a lower-case letter before its upper case ("a" < "A" < "b").
WINAPI_EXPORT int lstrcmpW(LPCWSTR a, LPCWSTR b);
WINAPI_EXPORT int lstrcmpiW(LPCWSTR a, LPCWSTR b);
// CSTR_LESS_THAN / CSTR_EQUAL / CSTR_GREATER_THAN, 0 on bad arguments.
WINAPI_EXPORT int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB);
WINAPI_EXPORT int CompareStringOrdinal(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, BOOL ignoreCase);
// user32 formatting: %s %c %d %i %u %x %X %lu %ld %ls %hs, flags '-' '0' '#',
// width and precision; at most 1024 characters (with NUL) are written.
WINAPI_EXPORT int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
}
