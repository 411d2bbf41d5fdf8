// Time: FILETIME, SYSTEMTIME, local time and the tick count.
#include <time.h>

#include <atomic>
#include <cstring>

#include "Internal.h"
#include "tesnav/Clock.h"

namespace {

constexpr int64_t kEpochDifference = 116444736000000000LL;  // 1601 -> 1970, in 100 ns
constexpr int64_t kTicksPerSecond = 10000000LL;

// Both halves are unsigned, so the low one can't spread a sign into the high one.
uint64_t toU64(const FILETIME* ft) { return (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime; }

void fromU64(uint64_t v, FILETIME* ft) {
  ft->dwLowDateTime = static_cast<DWORD>(v);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// Days from 1601-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year. For 1970-01-01 it is (153 * 10 + 2) / 5 + 0 = 306, with era 4 and
  // yoe 369. That gives doe 135080, a sum of 719468 before the shift, and 134774 as the result.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468 + 134774;  // 134774 days 1601 -> 1970
}

// Inverse of daysFromCivil. Day 0 becomes 584694, which is era 4 and doe 306; yoe is 0, mp is 10
// and d is 1, so the month is January and the last step raises 1600 to 1601.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z -= 134774;
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that the division by 365 doesn't run into the next
  // year early.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; SystemTimeToFileTime checks it first in
// the same condition.
int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

uint64_t nowTicks() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * kTicksPerSecond + static_cast<uint64_t>(ts.tv_nsec) / 100 +
         kEpochDifference;
}

// Offset of local time from UTC at a given UTC instant, in seconds.
int64_t localOffset(int64_t unixSeconds) {
  // The offset is the one in force at this instant, summer time included, and is positive east of
  // UTC.
  time_t t = static_cast<time_t>(unixSeconds);
  tm local;
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

// While on is set, value replaces the real tick count.
struct InjectedTicks {
  std::atomic<bool> on{false};
  std::atomic<uint64_t> value{0};
};

InjectedTicks& injectedTicks() {
  static InjectedTicks t;
  return t;
}

}  // namespace

namespace tesnav::clock {

void setTickCount(uint64_t milliseconds) {
  // The value goes in before the switch, so a reader that sees on never gets the older value.
  injectedTicks().value = milliseconds;
  injectedTicks().on = true;
}

void advanceTickCount(uint64_t milliseconds) {
  // With no injected count yet, it starts from the real one: at 12000 ms, advancing by 500 freezes
  // the count at 12500.
  if (!injectedTicks().on) setTickCount(GetTickCount64());
  injectedTicks().value += milliseconds;
}

void useRealTickCount() { injectedTicks().on = false; }

}  // namespace tesnav::clock

extern "C" {

// Keeps the low 32 bits, so it wraps to 0 after about 49.7 days. Compare such counts by unsigned
// subtraction.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
  if (injectedTicks().on) return injectedTicks().value;
  timespec ts;
  // The monotonic clock doesn't jump when the wall clock is set.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

void GetSystemTimeAsFileTime(LPFILETIME fileTime) { fromU64(nowTicks(), fileTime); }

void GetSystemTime(LPSYSTEMTIME systemTime) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToSystemTime(&ft, systemTime);
}

void GetLocalTime(LPSYSTEMTIME localTime) {
  FILETIME ft, local;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToLocalFileTime(&ft, &local);
  FileTimeToSystemTime(&local, localTime);
}

// Refuses every request, so the host's clock is left alone.
BOOL SetSystemTime(const SYSTEMTIME*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = toU64(fileTime);
  // Values with the top bit set are refused, as they would be negative when taken as signed.
  if (v >= 0x8000000000000000ULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t seconds = v / kTicksPerSecond;
  int64_t days = static_cast<int64_t>(seconds / 86400);
  uint64_t rest = seconds % 86400;
  int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  systemTime->wYear = static_cast<WORD>(y);
  systemTime->wMonth = static_cast<WORD>(m);
  systemTime->wDay = static_cast<WORD>(d);
  // Day 0 gives (0 + 1) % 7 = 1, which is Monday, as Sunday counts as 0.
  systemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  systemTime->wHour = static_cast<WORD>(rest / 3600);
  systemTime->wMinute = static_cast<WORD>(rest / 60 % 60);
  systemTime->wSecond = static_cast<WORD>(rest % 60);
  // 10000 ticks of 100 ns make a millisecond; anything finer is dropped.
  systemTime->wMilliseconds = static_cast<WORD>(v / 10000 % 1000);
  return TRUE;
}

// Out-of-range fields are refused, not normalised, so February 30 fails. 30827 is the last full
// year whose ticks stay below 2^63. wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime) {
  if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > daysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = daysFromCivil(st->wYear, st->wMonth, st->wDay);
  uint64_t seconds = static_cast<uint64_t>(days) * 86400 + st->wHour * 3600u + st->wMinute * 60u + st->wSecond;
  fromU64(seconds * kTicksPerSecond + st->wMilliseconds * 10000ull, fileTime);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t v = static_cast<int64_t>(toU64(fileTime));
  // The offset is looked up for the moment being converted, not for now, so a January time gets
  // January's offset even in July.
  int64_t unixSeconds = (v - kEpochDifference) / kTicksPerSecond;
  fromU64(static_cast<uint64_t>(v + localOffset(unixSeconds) * kTicksPerSecond), localFileTime);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t v = static_cast<int64_t>(toU64(localFileTime));
  int64_t unixSeconds = (v - kEpochDifference) / kTicksPerSecond;
  // The offset depends on the UTC time that is being sought. The first lookup treats local time as
  // UTC, and the second uses the corrected instant: for 12:00 at one hour east it asks at 12:00,
  // then at 11:00.
  int64_t offset = localOffset(unixSeconds);
  offset = localOffset(unixSeconds - offset);
  fromU64(static_cast<uint64_t>(v - offset * kTicksPerSecond), fileTime);
  return TRUE;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tz) {
  if (!tz) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  std::memset(tz, 0, sizeof *tz);
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  // Bias is in minutes and runs the other way from tm_gmtoff, because UTC is local time plus Bias:
  // 3600 seconds east gives -60.
  tz->Bias = static_cast<LONG>(-local.tm_gmtoff / 60);
  std::u16string name = tesnav::detail::fromAnsi(tzname[0]);
  // Stopping at 31 units leaves the last element of the cleared array as the terminator.
  std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 31), tz->StandardName);
  return local.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* universalTime,
                                     LPSYSTEMTIME localTime) {
  FILETIME ft, local;
  if (!SystemTimeToFileTime(universalTime, &ft)) return FALSE;
  if (timeZone) {
    // Only Bias is used from a given zone. Subtracting -60 minutes adds an hour; the unsigned
    // arithmetic wraps to the right result. With no zone, the system's own rules apply.
    fromU64(toU64(&ft) - static_cast<int64_t>(timeZone->Bias) * 60 * kTicksPerSecond, &local);
  } else {
    FileTimeToLocalFileTime(&ft, &local);
  }
  return FileTimeToSystemTime(&local, localTime);
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* localTime,
                                     LPSYSTEMTIME universalTime) {
  FILETIME ft, utc;
  if (!SystemTimeToFileTime(localTime, &ft)) return FALSE;
  if (timeZone) {
    // The opposite sign to SystemTimeToTzSpecificLocalTime, so the same Bias undoes its shift.
    fromU64(toU64(&ft) + static_cast<int64_t>(timeZone->Bias) * 60 * kTicksPerSecond, &utc);
  } else {
    LocalFileTimeToFileTime(&ft, &utc);
  }
  return FileTimeToSystemTime(&utc, universalTime);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = toU64(a), y = toU64(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Counts nanoseconds, which must agree with the frequency reported below. An injected tick count
// has no effect here.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}

}  // extern "C"
