// Our own image-primitives library: every function the driver binds by name,
// computing for real with the behaviour the published interface gives it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "IppApi.h"
#include "windows.h"

// Each symbol's code and its length in one entry (code << 8 | length); 0 for
// a symbol the table has no code for.
struct IppiEncodeHuffmanSpec {
  uint32_t entry[256];
};

// The hot pixel loops have a second form for processors with AVX2, chosen
// at the first call; both give the same results.
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__)) && !defined(TESNAV_IPP_PLAIN)
#include <immintrin.h>
#define TESNAV_IPP_AVX2 1
#else
#define TESNAV_IPP_AVX2 0
#endif

namespace {

// Position in the 8x8 block (row-major) of the k-th coefficient in zigzag order.
const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                         41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                         30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Scale factors of the separable fast DCT: cos(k*pi/16)*sqrt(2) for k>0, 1 for k=0.
struct DctScale {
  float f[8];
  float inverse[64];  // 1 / (8 f[u] f[v]) / 32768, applied with the Q15 divisor reciprocal
  DctScale() {
    f[0] = 1.0f;
    for (int k = 1; k < 8; ++k) f[k] = static_cast<float>(std::cos(k * M_PI / 16.0) * std::sqrt(2.0));
    for (int v = 0; v < 8; ++v)
      for (int u = 0; u < 8; ++u) inverse[v * 8 + u] = 1.0f / (f[u] * f[v] * 8.0f * 32768.0f);
  }
};
const DctScale kScale;

// Eight lanes of floats: the fast DCT runs on eight rows (or columns) at once.
typedef float V8f __attribute__((vector_size(32)));
typedef int32_t V8i __attribute__((vector_size(32)));
typedef int16_t V8s __attribute__((vector_size(16)));
typedef uint16_t V8u __attribute__((vector_size(16)));

// One 8-point forward DCT pass (scaled outputs) over eight lanes, in place.
inline void fdct8(V8f* d) {
  V8f t0 = d[0] + d[7], t7 = d[0] - d[7];
  V8f t1 = d[1] + d[6], t6 = d[1] - d[6];
  V8f t2 = d[2] + d[5], t5 = d[2] - d[5];
  V8f t3 = d[3] + d[4], t4 = d[3] - d[4];
  V8f t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
  d[0] = t10 + t11;
  d[4] = t10 - t11;
  V8f z1 = (t12 + t13) * 0.707106781f;
  d[2] = t13 + z1;
  d[6] = t13 - z1;
  t10 = t4 + t5;
  t11 = t5 + t6;
  t12 = t6 + t7;
  V8f z5 = (t10 - t12) * 0.382683433f;
  V8f z2 = 0.541196100f * t10 + z5;
  V8f z4 = 1.306562965f * t12 + z5;
  V8f z3 = t11 * 0.707106781f;
  V8f z11 = t7 + z3, z13 = t7 - z3;
  d[5] = z13 + z2;
  d[3] = z13 - z2;
  d[1] = z11 + z4;
  d[7] = z11 - z4;
}

// Lane i of vector j becomes lane j of vector i.
inline void transpose8(V8f* v) {
  float m[64];
  std::memcpy(m, v, sizeof m);
  float t[64];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) t[i * 8 + j] = m[j * 8 + i];
  std::memcpy(v, t, sizeof t);
}

inline uint8_t clampByte(float v) { return v <= 0.f ? 0 : v >= 255.f ? 255 : static_cast<uint8_t>(v + 0.5f); }

// A chroma sample of one pixel (blue, green, red) from weights in 16
// fractional bits: centred on 128 and rounded to nearest, halves down, so
// that it stays within 0..255.
const int kChromaSampleRound = (128 << 16) + 32767;
inline int chromaSample(int wr, int wg, int wb, const Ipp8u* bgr) {
  return (wr * bgr[2] + wg * bgr[1] + wb * bgr[0] + kChromaSampleRound) >> 16;
}

// Appends bits, most significant first, with 0xFF bytes followed by a stuffed
// 0x00. Whole bytes go out in groups of four as they fill; the partial last
// byte is written too, so the running bit position always describes the
// output.
class BitWriter {
 public:
  BitWriter(Ipp8u* dst, int* bitPos) : m_bitPos(bitPos) {
    int pos = *bitPos;
    m_out = dst + (pos >> 3);
    m_count = pos & 7;
    m_acc = m_count ? static_cast<uint64_t>(*m_out >> (8 - m_count)) : 0;
    m_start = pos - m_count;
  }
  ~BitWriter() {
    while (m_count >= 8) writeByte(static_cast<Ipp8u>(m_acc >> (m_count -= 8)));
    if (m_count) *m_out = static_cast<Ipp8u>(m_acc << (8 - m_count));
    *m_bitPos = m_start + m_count;
  }
  // At most 32 bits at a time, none set above them.
  void put(uint32_t bits, int count) {
    m_acc = (m_acc << count) | bits;
    m_count += count;
    if (m_count >= 32) flushWord();
  }

 private:
  void writeByte(Ipp8u byte) {
    *m_out++ = byte;
    m_start += 8;
    if (byte == 0xFF) {
      *m_out++ = 0x00;
      m_start += 8;
    }
  }
  void flushWord() {
    m_count -= 32;
    uint32_t word = static_cast<uint32_t>(m_acc >> m_count);
    // No 0xFF byte in the word: all four bytes go out as they are.
    uint32_t inverted = ~word;
    if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
      m_out[0] = static_cast<Ipp8u>(word >> 24);
      m_out[1] = static_cast<Ipp8u>(word >> 16);
      m_out[2] = static_cast<Ipp8u>(word >> 8);
      m_out[3] = static_cast<Ipp8u>(word);
      m_out += 4;
      m_start += 32;
    } else {
      for (int shift = 24; shift >= 0; shift -= 8) writeByte(static_cast<Ipp8u>(word >> shift));
    }
  }

  int* m_bitPos;
  Ipp8u* m_out;
  uint64_t m_acc;
  int m_count;
  int m_start;
};

// Zigzag position of each natural-order position.
struct ZigzagOf {
  uint8_t at[64];
  ZigzagOf() {
    for (int k = 0; k < 64; ++k) at[kZigzag[k]] = static_cast<uint8_t>(k);
  }
  uint8_t operator[](int natural) const { return at[natural]; }
};
const ZigzagOf kZigzagOf;

// Bit i set when coefficient i (natural order) is not zero.
inline uint64_t nonZeroMask(const Ipp16s* block) {
  uint64_t mask = 0;
#if TESNAV_IPP_AVX2
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 4; ++i) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
    __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    mask |= static_cast<uint64_t>(static_cast<uint16_t>(~_mm_movemask_epi8(zeros))) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(block[i] != 0) << i;
#endif
  return mask;
}

inline int magnitudeBits(int v) {
  unsigned a = static_cast<unsigned>(v < 0 ? -v : v);
  return a ? 32 - __builtin_clz(a) : 0;
}

template <int C>
IppStatus mirror(Ipp8u* p, int step, IppiSize roi, IppiAxis flip) {
  if (!p) return ippStsNullPtrErr;
  if (roi.width < 1 || roi.height < 1) return ippStsSizeErr;
  if (flip == ippAxsHorizontal || flip == ippAxsBoth) {
    for (int y = 0; y < roi.height / 2; ++y) {
      Ipp8u* a = p + y * step;
      Ipp8u* b = p + (roi.height - 1 - y) * step;
      for (int x = 0; x < roi.width * C; ++x) std::swap(a[x], b[x]);
    }
  }
  if (flip == ippAxsVertical || flip == ippAxsBoth) {
    for (int y = 0; y < roi.height; ++y) {
      Ipp8u* row = p + y * step;
      for (int x = 0; x < roi.width / 2; ++x)
        for (int c = 0; c < C; ++c) std::swap(row[x * C + c], row[(roi.width - 1 - x) * C + c]);
    }
  }
  if (flip != ippAxsHorizontal && flip != ippAxsVertical && flip != ippAxsBoth) return ippStsBadArgErr;
  return ippStsNoErr;
}

template <int C>
IppStatus replicate(const Ipp8u* src, int srcStep, IppiSize s, Ipp8u* dst, int dstStep, IppiSize d, int top, int left) {
  if (!src || !dst) return ippStsNullPtrErr;
  if (s.width < 1 || s.height < 1 || d.width < s.width + left || d.height < s.height + top || top < 0 || left < 0)
    return ippStsSizeErr;
  for (int y = 0; y < d.height; ++y) {
    int sy = y - top;
    sy = sy < 0 ? 0 : sy >= s.height ? s.height - 1 : sy;
    const Ipp8u* srow = src + sy * srcStep;
    Ipp8u* drow = dst + y * dstStep;
    for (int x = 0; x < left; ++x) std::memcpy(drow + x * C, srow, C);
    std::memcpy(drow + left * C, srow, static_cast<size_t>(s.width) * C);
    const Ipp8u* last = srow + (s.width - 1) * C;
    for (int x = left + s.width; x < d.width; ++x) std::memcpy(drow + x * C, last, C);
  }
  return ippStsNoErr;
}

// Area-weighted resampling: each target pixel averages the source footprint it covers.
template <int C>
IppStatus resize(const Ipp8u* src, IppiSize srcSize, int srcStep, IppiRect roi, Ipp8u* dst, int dstStep,
                 IppiSize dstSize, double xf, double yf, int interpolation) {
  if (!src || !dst) return ippStsNullPtrErr;
  if (srcSize.width < 1 || srcSize.height < 1 || dstSize.width < 1 || dstSize.height < 1) return ippStsSizeErr;
  if (!(xf > 0) || !(yf > 0)) return ippStsResizeFactorErr;
  if (interpolation != IPPI_INTER_NN && interpolation != IPPI_INTER_LINEAR && interpolation != IPPI_INTER_CUBIC &&
      interpolation != IPPI_INTER_SUPER)
    return ippStsInterpolationErr;
  int x0 = roi.x < 0 ? 0 : roi.x, y0 = roi.y < 0 ? 0 : roi.y;
  int x1 = std::min(roi.x + roi.width, srcSize.width), y1 = std::min(roi.y + roi.height, srcSize.height);
  if (x1 <= x0 || y1 <= y0) return ippStsResizeNoOperationErr;
  for (int dy = 0; dy < dstSize.height; ++dy) {
    double sy0 = y0 + dy / yf, sy1 = y0 + (dy + 1) / yf;
    if (sy0 >= y1) break;
    sy1 = std::min<double>(sy1, y1);
    Ipp8u* drow = dst + dy * dstStep;
    for (int dx = 0; dx < dstSize.width; ++dx) {
      double sx0 = x0 + dx / xf, sx1 = x0 + (dx + 1) / xf;
      if (sx0 >= x1) break;
      sx1 = std::min<double>(sx1, x1);
      double acc[C] = {}, area = 0;
      for (int sy = static_cast<int>(sy0); sy < sy1; ++sy) {
        double wy = std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0);
        const Ipp8u* srow = src + sy * srcStep;
        for (int sx = static_cast<int>(sx0); sx < sx1; ++sx) {
          double w = wy * (std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0));
          for (int c = 0; c < C; ++c) acc[c] += w * srow[sx * C + c];
          area += w;
        }
      }
      for (int c = 0; c < C; ++c) drow[dx * C + c] = clampByte(static_cast<float>(acc[c] / area));
    }
  }
  return ippStsNoErr;
}

#if TESNAV_IPP_AVX2
#define TESNAV_WIDE __attribute__((target("avx2")))

// Eight pixels (24 bytes) as pairs of 16-bit components a 32-bit lane: red
// and green, blue and green. Pixels 0-3 come from the low half of a 16-byte
// load at the start, 4-7 from the high part of one that ends with the last.
TESNAV_WIDE inline void pairPixels(const Ipp8u* p, __m256i& redGreen, __m256i& blueGreen) {
  const __m256i both =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
  const __m256i rg = _mm256_setr_epi8(2, -1, 1, -1, 5, -1, 4, -1, 8, -1, 7, -1, 11, -1, 10, -1,  //
                                      6, -1, 5, -1, 9, -1, 8, -1, 12, -1, 11, -1, 15, -1, 14, -1);
  const __m256i bg = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1,  //
                                      4, -1, 5, -1, 7, -1, 8, -1, 10, -1, 11, -1, 13, -1, 14, -1);
  redGreen = _mm256_shuffle_epi8(both, rg);
  blueGreen = _mm256_shuffle_epi8(both, bg);
}

TESNAV_WIDE inline void store8(Ipp16s* out, __m256i v) {
  __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
}

// a x first + b x second of each pair of 16-bit lanes.
TESNAV_WIDE inline __m256i weighPairs(__m256i pairs, int16_t first, int16_t second) {
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(first)) |
                                                    static_cast<int32_t>(static_cast<uint32_t>(second) << 16)));
}

// Sums of neighbouring lanes of a (pixels 0-7) and b (pixels 8-15), in pixel order.
TESNAV_WIDE inline __m256i pairSums(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_hadd_epi32(a, b), 0xD8);
}

// Level-shifted means of sums of four samples, rounded as the plain loops do.
TESNAV_WIDE inline __m256i groupMeans(__m256i sums, __m256i round, __m256i centre) {
  return _mm256_sub_epi32(_mm256_srai_epi32(_mm256_add_epi32(sums, round), 2), centre);
}

// The same arithmetic as the plain loops, eight pixels at a time. Weights of
// 32768 and more do not fit a 16-bit lane: green's 38470 is taken as 19235
// from each pair, blue's and red's 32768 as the component shifted by 15.
TESNAV_WIDE void bgrToYCbCr411Wide(const Ipp8u* src, int srcStep, Ipp16s* mcu[3]) {
  const __m256i lumRound = _mm256_set1_epi32(32768 - (128 << 16)), centre = _mm256_set1_epi32(128);
  const __m256i sampleRound = _mm256_set1_epi32(kChromaSampleRound), low = _mm256_set1_epi32(0xFFFF);
  const __m256i meanRound = _mm256_set_epi32(2, 1, 2, 1, 2, 1, 2, 1);
  for (int pair = 0; pair < 8; ++pair) {
    __m256i cb[2], cr[2];
    for (int k = 0; k < 2; ++k) {
      int y = 2 * pair + k;
      const Ipp8u* row = src + y * srcStep;
      for (int half = 0; half < 2; ++half) {
        __m256i rg, bg;
        pairPixels(row + 24 * half, rg, bg);
        __m256i lum = _mm256_add_epi32(weighPairs(rg, 19595, 19235), weighPairs(bg, 7471, 19235));
        store8(mcu[0] + ((y / 8) * 2 + half) * 64 + (y % 8) * 8,
               _mm256_srai_epi32(_mm256_add_epi32(lum, lumRound), 16));
        __m256i blue = _mm256_slli_epi32(_mm256_and_si256(bg, low), 15);
        __m256i red = _mm256_slli_epi32(_mm256_and_si256(rg, low), 15);
        __m256i pcb = _mm256_add_epi32(weighPairs(rg, -11059, -21709), blue);
        __m256i pcr = _mm256_add_epi32(weighPairs(bg, -5329, -27439), red);
        pcb = _mm256_srai_epi32(_mm256_add_epi32(pcb, sampleRound), 16);
        pcr = _mm256_srai_epi32(_mm256_add_epi32(pcr, sampleRound), 16);
        cb[half] = k ? _mm256_add_epi32(cb[half], pcb) : pcb;
        cr[half] = k ? _mm256_add_epi32(cr[half], pcr) : pcr;
      }
    }
    store8(mcu[1] + pair * 8, groupMeans(pairSums(cb[0], cb[1]), meanRound, centre));
    store8(mcu[2] + pair * 8, groupMeans(pairSums(cr[0], cr[1]), meanRound, centre));
  }
}
// Lane i of vector j becomes lane j of vector i.
TESNAV_WIDE inline void transposeWide(__m256* r) {
  __m256 t[8], u[8];
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
    t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
  }
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
    u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
    u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
    u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
  }
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
    r[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
  }
}

TESNAV_WIDE void dctQuantWide(Ipp16s* block, const Ipp16u* fwd) {
  __m256 r[8];
  for (int i = 0; i < 8; ++i)
    r[i] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i * 8))));
  transposeWide(r);
  fdct8(reinterpret_cast<V8f*>(r));
  transposeWide(r);
  fdct8(reinterpret_cast<V8f*>(r));
  const __m256 sign = _mm256_set1_ps(-0.0f), half = _mm256_set1_ps(0.5f);
  __m256i rounded[8];
  for (int i = 0; i < 8; ++i) {
    __m256 divisor =
        _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fwd + i * 8))));
    __m256 q = _mm256_mul_ps(_mm256_mul_ps(r[i], _mm256_loadu_ps(kScale.inverse + i * 8)), divisor);
    __m256 away = _mm256_or_ps(_mm256_and_ps(q, sign), half);
    rounded[i] = _mm256_cvttps_epi32(_mm256_add_ps(q, away));
  }
  // Two rows a store: the pack interleaves their halves, the permute puts them in order.
  for (int i = 0; i < 8; i += 2)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + i * 8),
                        _mm256_permute4x64_epi64(_mm256_packs_epi32(rounded[i], rounded[i + 1]), 0xD8));
}
#endif

// Kept out of line, so that the exported entry stays small for the wide form.
__attribute__((noinline)) void dctQuantPlain(Ipp16s* block, const Ipp16u* fwd) {
  // Rows first (as lanes of the transposed block), then columns; the result
  // comes out in natural order, one row of coefficients per vector.
  V8f d[8];
  for (int r = 0; r < 8; ++r) {
    V8s row;
    std::memcpy(&row, block + r * 8, sizeof row);
    d[r] = __builtin_convertvector(row, V8f);
  }
  transpose8(d);
  fdct8(d);
  transpose8(d);
  fdct8(d);
  // Undo the fast DCT's scaling and divide by the quantiser, rounding to nearest.
  const V8i sign = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  const V8f half = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  for (int r = 0; r < 8; ++r) {
    V8f inverse;
    V8u divisor;
    std::memcpy(&inverse, kScale.inverse + r * 8, sizeof inverse);
    std::memcpy(&divisor, fwd + r * 8, sizeof divisor);
    V8f q = d[r] * inverse * __builtin_convertvector(divisor, V8f);
    V8f away = (V8f)(((V8i)q & sign) | (V8i)half);
    V8s out = __builtin_convertvector(__builtin_convertvector(q + away, V8i), V8s);
    std::memcpy(block + r * 8, &out, sizeof out);
  }
}

}  // namespace

extern "C" {

DECLSPEC_EXPORT void* ippMalloc(int length) {
  if (length <= 0) return nullptr;
  size_t size = (static_cast<size_t>(length) + 63) & ~size_t(63);
  return std::aligned_alloc(64, size);
}

DECLSPEC_EXPORT void ippFree(void* ptr) { std::free(ptr); }

// A test build leaves one entry point out, to show a partial library is refused.
#ifndef TESNAV_IPP_WITHOUT_ZERO_8U
DECLSPEC_EXPORT IppStatus ippsZero_8u(Ipp8u* dst, int len) {
  if (!dst) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  std::memset(dst, 0, static_cast<size_t>(len));
  return ippStsNoErr;
}
#endif

DECLSPEC_EXPORT IppStatus ippsZero_16s(Ipp16s* dst, int len) {
  if (!dst) return ippStsNullPtrErr;
  if (len <= 0) return ippStsSizeErr;
  std::memset(dst, 0, static_cast<size_t>(len) * sizeof(Ipp16s));
  return ippStsNoErr;
}

DECLSPEC_EXPORT IppStatus ippiColorToGray_8u_C3C1R(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi,
                                                   const Ipp32f coeffs[3]) {
  if (!src || !dst || !coeffs) return ippStsNullPtrErr;
  if (roi.width < 1 || roi.height < 1) return ippStsSizeErr;
  const auto gray = [&](const Ipp8u* p) { return clampByte(coeffs[0] * p[0] + coeffs[1] * p[1] + coeffs[2] * p[2]); };
  const size_t bytes = 3 * static_cast<size_t>(roi.width);
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* s = src + y * srcStep;
    Ipp8u* d = dst + y * dstStep;
    // A row of one byte throughout (a white one) is one gray; elsewhere a
    // pixel the same as the one before takes its gray.
    if (std::memcmp(s, s + 1, bytes - 1) == 0) {
      std::memset(d, gray(s), static_cast<size_t>(roi.width));
      continue;
    }
    Ipp8u b = s[0], g = s[1], r = s[2], last = gray(s);
    d[0] = last;
    for (int x = 1; x < roi.width; ++x) {
      s += 3;
      // Eight pixels the same as the one before them, at once.
      while (x + 8 <= roi.width && std::memcmp(s, s - 3, 24) == 0) {
        std::memset(d + x, last, 8);
        x += 8;
        s += 24;
      }
      if (x == roi.width) break;
      if (s[0] != b || s[1] != g || s[2] != r) {
        b = s[0];
        g = s[1];
        r = s[2];
        last = gray(s);
      }
      d[x] = last;
    }
  }
  return ippStsNoErr;
}

DECLSPEC_EXPORT IppStatus ippiCopyReplicateBorder_8u_C1R(const Ipp8u* src, int srcStep, IppiSize s, Ipp8u* dst,
                                                         int dstStep, IppiSize d, int top, int left) {
  return replicate<1>(src, srcStep, s, dst, dstStep, d, top, left);
}

DECLSPEC_EXPORT IppStatus ippiCopyReplicateBorder_8u_C3R(const Ipp8u* src, int srcStep, IppiSize s, Ipp8u* dst,
                                                         int dstStep, IppiSize d, int top, int left) {
  return replicate<3>(src, srcStep, s, dst, dstStep, d, top, left);
}

DECLSPEC_EXPORT IppStatus ippiMirror_8u_C1IR(Ipp8u* p, int step, IppiSize roi, IppiAxis flip) {
  return mirror<1>(p, step, roi, flip);
}

DECLSPEC_EXPORT IppStatus ippiMirror_8u_C3IR(Ipp8u* p, int step, IppiSize roi, IppiAxis flip) {
  return mirror<3>(p, step, roi, flip);
}

DECLSPEC_EXPORT IppStatus ippiResize_8u_C1R(const Ipp8u* src, IppiSize srcSize, int srcStep, IppiRect roi, Ipp8u* dst,
                                            int dstStep, IppiSize dstSize, double xf, double yf, int interpolation) {
  return resize<1>(src, srcSize, srcStep, roi, dst, dstStep, dstSize, xf, yf, interpolation);
}

DECLSPEC_EXPORT IppStatus ippiResize_8u_C3R(const Ipp8u* src, IppiSize srcSize, int srcStep, IppiRect roi, Ipp8u* dst,
                                            int dstStep, IppiSize dstSize, double xf, double yf, int interpolation) {
  return resize<3>(src, srcSize, srcStep, roi, dst, dstStep, dstSize, xf, yf, interpolation);
}

DECLSPEC_EXPORT IppStatus ippiSwapChannels_8u_C3R(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi,
                                                  const int order[3]) {
  if (!src || !dst || !order) return ippStsNullPtrErr;
  if (roi.width < 1 || roi.height < 1) return ippStsSizeErr;
  for (int c = 0; c < 3; ++c)
    if (order[c] < 0 || order[c] > 2) return ippStsBadArgErr;
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* s = src + y * srcStep;
    Ipp8u* d = dst + y * dstStep;
    for (int x = 0; x < roi.width; ++x) {
      Ipp8u px[3] = {s[3 * x], s[3 * x + 1], s[3 * x + 2]};
      for (int c = 0; c < 3; ++c) d[3 * x + c] = px[order[c]];
    }
  }
  return ippStsNoErr;
}

DECLSPEC_EXPORT IppStatus ippiSwapChannels_8u_C3IR(Ipp8u* p, int step, IppiSize roi, const int order[3]) {
  return ippiSwapChannels_8u_C3R(p, step, p, step, roi, order);
}

// Fixed-point JFIF conversion (16 fractional bits) to 8-bit samples; each
// chroma sample the mean of a 2 x 2 group's, all level-shifted by 128.
DECLSPEC_EXPORT IppStatus ippiBGRToYCbCr411LS_MCU_8u16s_C3P3R(const Ipp8u* src, int srcStep, Ipp16s* mcu[3]) {
  if (!src || !mcu || !mcu[0] || !mcu[1] || !mcu[2]) return ippStsNullPtrErr;
#if TESNAV_IPP_AVX2
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) {
    bgrToYCbCr411Wide(src, srcStep, mcu);
    return ippStsNoErr;
  }
#endif
  // Luminance: four 8 x 8 blocks, left to right then top to bottom.
  for (int y = 0; y < 16; ++y) {
    const Ipp8u* row = src + y * srcStep;
    for (int half = 0; half < 2; ++half) {
      const Ipp8u* p = row + 24 * half;
      Ipp16s* lum = mcu[0] + ((y / 8) * 2 + half) * 64 + (y % 8) * 8;
      for (int x = 0; x < 8; ++x) {
        int b = p[3 * x], g = p[3 * x + 1], r = p[3 * x + 2];
        lum[x] = static_cast<Ipp16s>(((19595 * r + 38470 * g + 7471 * b + 32768) >> 16) - 128);
      }
    }
  }
  for (int y = 0; y < 8; ++y) {
    const Ipp8u* r0 = src + (2 * y) * srcStep;
    const Ipp8u* r1 = r0 + srcStep;
    Ipp16s* cbRow = mcu[1] + y * 8;
    Ipp16s* crRow = mcu[2] + y * 8;
    for (int x = 0; x < 8; ++x) {
      const Ipp8u* group[4] = {r0 + 6 * x, r0 + 6 * x + 3, r1 + 6 * x, r1 + 6 * x + 3};
      int cb = 0, cr = 0;
      for (const Ipp8u* p : group) {
        cb += chromaSample(-11059, -21709, 32768, p);
        cr += chromaSample(32768, -27439, -5329, p);
      }
      // Means rounded up and down in turn, so that they show no drift.
      cbRow[x] = static_cast<Ipp16s>(((cb + 1 + (x & 1)) >> 2) - 128);
      crRow[x] = static_cast<Ipp16s>(((cr + 1 + (x & 1)) >> 2) - 128);
    }
  }
  return ippStsNoErr;
}

// The raw table is in zigzag order, as a DQT segment carries it; the forward
// table holds, in natural order, each divisor's reciprocal in Q15.
DECLSPEC_EXPORT IppStatus ippiQuantFwdTableInit_JPEG_8u16u(const Ipp8u* raw, Ipp16u* fwd) {
  if (!raw || !fwd) return ippStsNullPtrErr;
  for (int k = 0; k < 64; ++k) {
    int q = raw[k] ? raw[k] : 1;
    fwd[kZigzag[k]] = static_cast<Ipp16u>((32768 + q / 2) / q);
  }
  return ippStsNoErr;
}

DECLSPEC_EXPORT IppStatus ippiDCTQuantFwd8x8_JPEG_16s_C1I(Ipp16s* block, const Ipp16u* fwd) {
  if (!block || !fwd) return ippStsNullPtrErr;
#if TESNAV_IPP_AVX2
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) {
    dctQuantWide(block, fwd);
    return ippStsNoErr;
  }
#endif
  dctQuantPlain(block, fwd);
  return ippStsNoErr;
}

DECLSPEC_EXPORT IppStatus ippiEncodeHuffmanSpecGetBufSize_JPEG_8u(int* size) {
  if (!size) return ippStsNullPtrErr;
  *size = static_cast<int>(sizeof(IppiEncodeHuffmanSpec));
  return ippStsNoErr;
}

DECLSPEC_EXPORT IppStatus ippiEncodeHuffmanSpecInit_JPEG_8u(const Ipp8u* bits, const Ipp8u* vals,
                                                            IppiEncodeHuffmanSpec* spec) {
  if (!bits || !vals || !spec) return ippStsNullPtrErr;
  std::memset(spec, 0, sizeof(*spec));
  int total = 0;
  for (int l = 0; l < 16; ++l) total += bits[l];
  if (total > 256 || total == 0) return ippStsJPEGHuffTableErr;
  uint32_t code = 0;
  int k = 0;
  for (int len = 1; len <= 16; ++len) {
    for (int i = 0; i < bits[len - 1]; ++i, ++k) {
      if (code >= (1u << len)) return ippStsJPEGHuffTableErr;
      spec->entry[vals[k]] = code << 8 | static_cast<uint32_t>(len);
      ++code;
    }
    code <<= 1;
  }
  return ippStsNoErr;
}

DECLSPEC_EXPORT IppStatus ippiEncodeHuffman8x8_Direct_JPEG_16s1u_C1(const Ipp16s* src, Ipp8u* dst, int* bitPos,
                                                                    Ipp16s* lastDC, const IppiEncodeHuffmanSpec* dc,
                                                                    const IppiEncodeHuffmanSpec* ac) {
  if (!src || !dst || !bitPos || !lastDC || !dc || !ac) return ippStsNullPtrErr;
  if (*bitPos < 0) return ippStsSizeErr;
  // Which AC coefficients are not zero, by zigzag position; usually few are.
  uint64_t natural = nonZeroMask(src) & ~uint64_t(1);
  uint64_t nonZero = 0;
  for (; natural; natural &= natural - 1) nonZero |= uint64_t(1) << kZigzagOf[__builtin_ctzll(natural)];
  BitWriter out(dst, bitPos);
  // A symbol's code followed by the value's low n bits (one's complement for
  // negative values), at most 16 + 11 bits.
  auto emit = [&](const IppiEncodeHuffmanSpec* t, int symbol, int v, int n) -> bool {
    const uint32_t entry = t->entry[symbol];
    if (entry == 0) return false;
    const uint32_t value = static_cast<uint32_t>(v + (v >> 31)) & ((1u << n) - 1);
    out.put(((entry >> 8) << n) | value, static_cast<int>(entry & 0xFF) + n);
    return true;
  };
  int diff = src[0] - *lastDC;
  *lastDC = src[0];
  int n = magnitudeBits(diff);
  if (n > 11 || !emit(dc, n, diff, n)) return ippStsJPEGHuffTableErr;
  int last = 0;
  while (nonZero) {
    int k = __builtin_ctzll(nonZero);
    nonZero &= nonZero - 1;
    int run = k - last - 1;
    for (; run > 15; run -= 16)
      if (!emit(ac, 0xF0, 0, 0)) return ippStsJPEGHuffTableErr;
    // Not zero, so of one bit at least.
    int v = src[kZigzag[k]];
    n = 32 - __builtin_clz(static_cast<unsigned>(v < 0 ? -v : v));
    if (n > 10 || !emit(ac, (run << 4) | n, v, n)) return ippStsJPEGHuffTableErr;
    last = k;
  }
  if (last != 63 && !emit(ac, 0x00, 0, 0)) return ippStsJPEGHuffTableErr;
  return ippStsNoErr;
}

}  // extern "C"
