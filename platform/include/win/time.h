// Tick counts, system and local time, file times and the performance counter.
// FILETIME counts 100-nanosecond intervals since 1601-01-01 00:00 UTC.
#pragma once
#include "win/base.h"
#include "win/error.h"

// Moves time between FILETIME counts and SYSTEMTIME calendar fields, and between UTC and local
// time through the offsets in a TIME_ZONE_INFORMATION. The record's biases are minutes with UTC =
// local + bias, so a zone one hour east of UTC has Bias -60. Tick counts and the performance
// counter stand apart and serve to measure intervals.
typedef struct _TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
// Three LONGs (12), two 32-unit names (128) and two SYSTEMTIMEs (32) make 172. The sum needs a
// 2-byte WCHAR; a 4-byte one would give 300.
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172, "TIME_ZONE_INFORMATION");

// Failure is all ones because 0 is a valid answer, TIME_ZONE_ID_UNKNOWN; testing the result for
// zero would confuse the two.
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu
#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u

extern "C" {
// Milliseconds since the system started (wraps after 49.7 days).
WINAPI_EXPORT DWORD GetTickCount();
WINAPI_EXPORT ULONGLONG GetTickCount64();
WINAPI_EXPORT void GetSystemTime(LPSYSTEMTIME systemTime);
WINAPI_EXPORT void GetLocalTime(LPSYSTEMTIME localTime);
WINAPI_EXPORT void GetSystemTimeAsFileTime(LPFILETIME fileTime);
WINAPI_EXPORT BOOL SetSystemTime(const SYSTEMTIME* systemTime);
// ERROR_INVALID_PARAMETER for times beyond year 30827 / fields out of range.
WINAPI_EXPORT BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
WINAPI_EXPORT BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
WINAPI_EXPORT BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
WINAPI_EXPORT BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);
WINAPI_EXPORT BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* timeZone,
                                                   const SYSTEMTIME* universalTime, LPSYSTEMTIME localTime);
WINAPI_EXPORT BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* localTime,
                                                   LPSYSTEMTIME universalTime);
WINAPI_EXPORT DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION timeZone);
// -1, 0 or 1.
WINAPI_EXPORT LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
WINAPI_EXPORT BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
WINAPI_EXPORT BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
}
