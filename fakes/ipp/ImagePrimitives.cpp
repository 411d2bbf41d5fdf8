// Our own image-primitives library: every function the driver binds by name,
// computing for real with the behaviour the published interface gives it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "IppApi.h"
#include "windows.h"

struct IppiEncodeHuffmanSpec {
  uint16_t code[256];
  uint8_t size[256];
};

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

// One 8-point forward DCT pass (scaled outputs), in place on a stride.
inline void fdct8(float* d, int stride) {
  float t0 = d[0] + d[7 * stride], t7 = d[0] - d[7 * stride];
  float t1 = d[stride] + d[6 * stride], t6 = d[stride] - d[6 * stride];
  float t2 = d[2 * stride] + d[5 * stride], t5 = d[2 * stride] - d[5 * stride];
  float t3 = d[3 * stride] + d[4 * stride], t4 = d[3 * stride] - d[4 * stride];
  float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
  d[0] = t10 + t11;
  d[4 * stride] = t10 - t11;
  float z1 = (t12 + t13) * 0.707106781f;
  d[2 * stride] = t13 + z1;
  d[6 * stride] = t13 - z1;
  t10 = t4 + t5;
  t11 = t5 + t6;
  t12 = t6 + t7;
  float z5 = (t10 - t12) * 0.382683433f;
  float z2 = 0.541196100f * t10 + z5;
  float z4 = 1.306562965f * t12 + z5;
  float z3 = t11 * 0.707106781f;
  float z11 = t7 + z3, z13 = t7 - z3;
  d[5 * stride] = z13 + z2;
  d[3 * stride] = z13 - z2;
  d[stride] = z11 + z4;
  d[7 * stride] = z11 - z4;
}

inline uint8_t clampByte(float v) { return v <= 0.f ? 0 : v >= 255.f ? 255 : static_cast<uint8_t>(v + 0.5f); }

// Appends bits, most significant first, with 0xFF bytes followed by a stuffed
// 0x00. Whole bytes go out as they fill; the partial last byte is written too,
// so the running bit position always describes the output.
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
    if (m_count) *m_out = static_cast<Ipp8u>(m_acc << (8 - m_count));
    *m_bitPos = m_start + m_count;
  }
  void put(uint32_t bits, int count) {
    m_acc = (m_acc << count) | (bits & ((1u << count) - 1));
    m_count += count;
    while (m_count >= 8) {
      m_count -= 8;
      Ipp8u byte = static_cast<Ipp8u>(m_acc >> m_count);
      *m_out++ = byte;
      m_start += 8;
      if (byte == 0xFF) {
        *m_out++ = 0x00;
        m_start += 8;
      }
    }
  }

 private:
  int* m_bitPos;
  Ipp8u* m_out;
  uint64_t m_acc;
  int m_count;
  int m_start;
};

inline int magnitudeBits(int v) {
  int a = v < 0 ? -v : v, n = 0;
  while (a) {
    ++n;
    a >>= 1;
  }
  return n;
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
IppStatus replicate(const Ipp8u* src, int srcStep, IppiSize s, Ipp8u* dst, int dstStep, IppiSize d, int top,
                    int left) {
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

DECLSPEC_EXPORT IppStatus ippiColorToGray_8u_C3C1R(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep,
                                                   IppiSize roi, const Ipp32f coeffs[3]) {
  if (!src || !dst || !coeffs) return ippStsNullPtrErr;
  if (roi.width < 1 || roi.height < 1) return ippStsSizeErr;
  for (int y = 0; y < roi.height; ++y) {
    const Ipp8u* s = src + y * srcStep;
    Ipp8u* d = dst + y * dstStep;
    for (int x = 0; x < roi.width; ++x, s += 3) d[x] = clampByte(coeffs[0] * s[0] + coeffs[1] * s[1] + coeffs[2] * s[2]);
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

// Fixed-point JFIF conversion (16 fractional bits); chroma from the sum of
// each 2 x 2 group of pixels.
DECLSPEC_EXPORT IppStatus ippiBGRToYCbCr411LS_MCU_8u16s_C3P3R(const Ipp8u* src, int srcStep, Ipp16s* mcu[3]) {
  if (!src || !mcu || !mcu[0] || !mcu[1] || !mcu[2]) return ippStsNullPtrErr;
  for (int y = 0; y < 16; ++y) {
    const Ipp8u* row = src + y * srcStep;
    Ipp16s* lum = mcu[0] + ((y / 8) * 2) * 64 + (y % 8) * 8;
    for (int x = 0; x < 16; ++x) {
      int b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
      lum[(x / 8) * 64 + (x % 8)] = static_cast<Ipp16s>(((19595 * r + 38470 * g + 7471 * b + 32768) >> 16) - 128);
    }
  }
  for (int y = 0; y < 8; ++y) {
    const Ipp8u* r0 = src + (2 * y) * srcStep;
    const Ipp8u* r1 = r0 + srcStep;
    for (int x = 0; x < 8; ++x) {
      const Ipp8u* p = r0 + 6 * x;
      const Ipp8u* q = r1 + 6 * x;
      int b = p[0] + p[3] + q[0] + q[3], g = p[1] + p[4] + q[1] + q[4], r = p[2] + p[5] + q[2] + q[5];
      int cb = -11059 * r - 21709 * g + 32768 * b, cr = 32768 * r - 27439 * g - 5329 * b;
      mcu[1][y * 8 + x] = static_cast<Ipp16s>((cb + (1 << 17)) >> 18);
      mcu[2][y * 8 + x] = static_cast<Ipp16s>((cr + (1 << 17)) >> 18);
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
  float d[64];
  for (int i = 0; i < 64; ++i) d[i] = block[i];
  for (int r = 0; r < 8; ++r) fdct8(d + r * 8, 1);
  for (int c = 0; c < 8; ++c) fdct8(d + c, 8);
  // Undo the fast DCT's scaling and divide by the quantiser, rounding to nearest.
  for (int i = 0; i < 64; ++i) {
    float q = d[i] * kScale.inverse[i] * fwd[i];
    block[i] = static_cast<Ipp16s>(q >= 0 ? static_cast<int>(q + 0.5f) : -static_cast<int>(0.5f - q));
  }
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
      spec->code[vals[k]] = static_cast<uint16_t>(code);
      spec->size[vals[k]] = static_cast<uint8_t>(len);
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
  BitWriter out(dst, bitPos);
  auto emit = [&](const IppiEncodeHuffmanSpec* t, int symbol) -> bool {
    if (t->size[symbol] == 0) return false;
    out.put(t->code[symbol], t->size[symbol]);
    return true;
  };
  auto emitValue = [&](int v, int n) {
    if (n) out.put(static_cast<uint32_t>(v < 0 ? v - 1 : v) & ((1u << n) - 1), n);
  };
  int diff = src[0] - *lastDC;
  *lastDC = src[0];
  int n = magnitudeBits(diff);
  if (n > 11 || !emit(dc, n)) return ippStsJPEGHuffTableErr;
  emitValue(diff, n);
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    int v = src[kZigzag[k]];
    if (v == 0) {
      ++run;
      continue;
    }
    while (run > 15) {
      if (!emit(ac, 0xF0)) return ippStsJPEGHuffTableErr;
      run -= 16;
    }
    n = magnitudeBits(v);
    if (n > 10 || !emit(ac, (run << 4) | n)) return ippStsJPEGHuffTableErr;
    emitValue(v, n);
    run = 0;
  }
  if (run > 0 && !emit(ac, 0x00)) return ippStsJPEGHuffTableErr;
  return ippStsNoErr;
}

}  // extern "C"
