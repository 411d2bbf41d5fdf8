// The storage layer's time stamp: a file's last write time in whole seconds, UTC.
#pragma once
#include <cstdint>

struct FileDateTime {
  uint16_t year = 0;  // full year; 0 when nothing is known
  uint16_t month = 1;
  uint16_t day = 1;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
};
static_assert(sizeof(FileDateTime) == 12, "six 16-bit fields");

// True when all six fields are equal (seconds included).
inline bool FileTimeEquals(const FileDateTime& a, const FileDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}
