#include "RedBlueSwap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define TESNAV_BYTE_SHUFFLE 1
#endif

namespace {

void swapEach(const uint8_t* p, uint8_t* to, size_t from, size_t count) {
  for (size_t i = from; i < count; ++i) {
    const uint8_t red = p[3 * i], green = p[3 * i + 1];
    to[3 * i] = p[3 * i + 2];
    to[3 * i + 1] = green;
    to[3 * i + 2] = red;
  }
}

#ifdef TESNAV_BYTE_SHUFFLE
// Five pixels at a time with one byte shuffle; the sixteenth byte, the next
// pixel's first, goes over as it is, to be swapped with its pixel.
__attribute__((target("ssse3"))) size_t swapByFives(const uint8_t* p, uint8_t* to, size_t count) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t i = 0;
  for (; i + 6 <= count; i += 5) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * i), _mm_shuffle_epi8(pixels, order));
  }
  return i;
}

bool hasByteShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

void copySwappingRedAndBlue(const uint8_t* from, uint8_t* to, size_t count) {
  size_t done = 0;
#ifdef TESNAV_BYTE_SHUFFLE
  if (hasByteShuffle()) done = swapByFives(from, to, count);
#endif
  swapEach(from, to, done, count);
}

void swapRedAndBlue(uint8_t* pixels, size_t count) { copySwappingRedAndBlue(pixels, pixels, count); }
