// MulDiv until the kernel part of the stand-in (win/memory.h) provides it.
#include "win/gdi.h"

#if !__has_include("win/memory.h")
#include <cstdint>

extern "C" {

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t d = denominator;
  // Round half away from zero.
  bool negative = (product < 0) != (d < 0);
  int64_t a = product < 0 ? -product : product;
  int64_t b = d < 0 ? -d : d;
  int64_t q = (a + b / 2) / b;
  if (negative) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

}  // extern "C"
#endif
