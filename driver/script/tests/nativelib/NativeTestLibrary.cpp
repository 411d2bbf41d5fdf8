// A library for the foreign-call tests of the Native module.
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "windows.h"

extern "C" {

DECLSPEC_EXPORT int64_t NtAdd(int64_t a, int64_t b) { return a + b; }
DECLSPEC_EXPORT int64_t NtAllOnes() { return -1; }
DECLSPEC_EXPORT int64_t NtCount() { return 7; }
DECLSPEC_EXPORT int64_t NtBoxAA() { return 42; }
DECLSPEC_EXPORT int64_t NtStrLenA(const char* text) { return text ? static_cast<int64_t>(std::strlen(text)) : -1; }
DECLSPEC_EXPORT void* NtEcho(void* pointer) { return pointer; }
DECLSPEC_EXPORT void NtFill(unsigned char* target, int64_t count, int64_t value) {
  std::memset(target, static_cast<int>(value), static_cast<size_t>(count));
}
DECLSPEC_EXPORT void NtSetError(int64_t code) { SetLastError(static_cast<DWORD>(code)); }
DECLSPEC_EXPORT const char* NtGreeting() { return "hello"; }
// Fails the way a C++ library can: with an exception through its entry point.
DECLSPEC_EXPORT int64_t NtThrow(int64_t) { throw std::runtime_error("native failure"); }

// Weighted sum, so that the order of the arguments shows.
DECLSPEC_EXPORT int64_t NtSum20(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, int64_t a6, int64_t a7,
                                int64_t a8, int64_t a9, int64_t a10, int64_t a11, int64_t a12, int64_t a13, int64_t a14,
                                int64_t a15, int64_t a16, int64_t a17, int64_t a18, int64_t a19, int64_t a20) {
  const int64_t a[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
  int64_t sum = 0;
  for (int i = 0; i < 20; ++i) sum += a[i] * (i + 1);
  return sum;
}

struct Record {
  int32_t first;
  int32_t second;
  const char* name;
  uint8_t flag;
};
static_assert(sizeof(Record) == 24, "dword, dword, ptr, byte");

// Reads a structure the script laid out and writes its result into it.
DECLSPEC_EXPORT int64_t NtRecord(Record* record) {
  int64_t result = record->first + record->second + static_cast<int64_t>(std::strlen(record->name));
  record->flag = 0xAB;
  return result;
}
}
