#include "JpegEncoder.h"

#include <cstring>

#include "ImagePixelOps.h"
#include "JpegTables.h"
#include "ProcessImagePrimitives.h"

namespace {

enum Result { kOk = 0, kNoRoom = -11, kPrimitiveFailed = -2, kNoStorage = -4, kConvertFailed = -8 };

// Worst case of one coded block (every symbol at its longest, each byte stuffed).
const DWORD kBlockRoom = 512;

// Storage from the library's allocator, released on every way out.
class IppBuffer {
 public:
  IppBuffer(const IPP_Interface& ipp, size_t bytes) : m_ipp(ipp) {
    if (bytes > 0 && bytes <= 0x7FFFFFFF) m_data = m_ipp.ippMalloc(static_cast<int>(bytes));
  }
  ~IppBuffer() {
    if (m_data) m_ipp.ippFree(m_data);
  }
  IppBuffer(const IppBuffer&) = delete;
  IppBuffer& operator=(const IppBuffer&) = delete;
  template <class T>
  T* as() const {
    return static_cast<T*>(m_data);
  }
  explicit operator bool() const { return m_data != nullptr; }

 private:
  const IPP_Interface& m_ipp;
  void* m_data = nullptr;
};

class MarkerWriter {
 public:
  MarkerWriter(BYTE* out, DWORD capacity) : m_out(out), m_capacity(capacity) {}
  bool byte(BYTE b) {
    if (m_pos >= m_capacity) return false;
    m_out[m_pos++] = b;
    return true;
  }
  bool word(DWORD w) { return byte(static_cast<BYTE>(w >> 8)) && byte(static_cast<BYTE>(w)); }
  bool bytes(const BYTE* b, DWORD n) {
    for (DWORD i = 0; i < n; ++i)
      if (!byte(b[i])) return false;
    return true;
  }
  DWORD pos() const { return m_pos; }
  BYTE* cursor() const { return m_out + m_pos; }
  void skip(DWORD n) { m_pos += n; }
  DWORD room() const { return m_capacity - m_pos; }

 private:
  BYTE* m_out;
  DWORD m_capacity;
  DWORD m_pos = 0;
};

bool writeHeaders(MarkerWriter& w, DWORD width, DWORD height, DWORD components, const BYTE (&lum)[64],
                  const BYTE (&chrom)[64]) {
  static const BYTE kJfif[] = {0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x02, 0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00};
  bool ok = w.word(0xFFD8) && w.word(0xFFE0) && w.word(16) && w.bytes(kJfif, sizeof kJfif);
  ok = ok && w.word(0xFFDB) && w.word(67) && w.byte(0x00) && w.bytes(lum, 64);
  if (components == 3) ok = ok && w.word(0xFFDB) && w.word(67) && w.byte(0x01) && w.bytes(chrom, 64);
  ok = ok && w.word(0xFFC0) && w.word(8 + 3 * components) && w.byte(8) && w.word(height) && w.word(width) &&
       w.byte(static_cast<BYTE>(components));
  for (DWORD c = 1; ok && c <= components; ++c)
    ok = w.byte(static_cast<BYTE>(c)) && w.byte(c == 1 && components == 3 ? 0x22 : 0x11) && w.byte(c == 1 ? 0 : 1);
  const jpeg::HuffmanTable* tables[4] = {&jpeg::kDcLuminance, &jpeg::kAcLuminance, &jpeg::kDcChrominance,
                                         &jpeg::kAcChrominance};
  const BYTE ids[4] = {0x00, 0x10, 0x01, 0x11};
  for (DWORD t = 0; ok && t < (components == 3 ? 4u : 2u); ++t)
    ok = w.word(0xFFC4) && w.word(19 + tables[t]->count) && w.byte(ids[t]) && w.bytes(tables[t]->bits, 16) &&
         w.bytes(tables[t]->values, static_cast<DWORD>(tables[t]->count));
  ok = ok && w.word(0xFFDA) && w.word(6 + 2 * components) && w.byte(static_cast<BYTE>(components)) && w.byte(1) &&
       w.byte(0x00);
  if (components == 3) ok = ok && w.byte(2) && w.byte(0x11) && w.byte(3) && w.byte(0x11);
  return ok && w.byte(0) && w.byte(63) && w.byte(0);
}

struct CoderTables {
  IppBuffer dcLum, acLum, dcChrom, acChrom;
  CoderTables(const IPP_Interface& ipp, int size)
      : dcLum(ipp, size), acLum(ipp, size), dcChrom(ipp, size), acChrom(ipp, size) {}
};

int initCoder(const IPP_Interface& ipp, const jpeg::HuffmanTable& table, const IppBuffer& spec) {
  return ipp.ippiEncodeHuffmanSpecInit_JPEG_8u(table.bits, table.values, spec.as<IppiEncodeHuffmanSpec>());
}

// The quantisation table for a quality, in the zigzag order both the DQT
// segment and the quantiser's set-up take.
void zigzagScaled(const BYTE (&base)[64], int quality, BYTE (&zigzag)[64]) {
  BYTE scaled[64];
  jpeg::scaleQuantTable(base, quality, scaled);
  jpeg::zigzagQuantTable(scaled, zigzag);
}

int encodeImage(const IPP_Interface& ipp, MarkerWriter& w, const BYTE* source, DWORD width, DWORD height,
                DWORD rowAlignment, DWORD components, int quality) {
  BYTE lum[64], chrom[64];
  zigzagScaled(jpeg::kLuminanceQuant, quality, lum);
  zigzagScaled(jpeg::kChrominanceQuant, quality, chrom);
  if (!writeHeaders(w, width, height, components, lum, chrom)) return kNoRoom;

  IppBuffer quantLum(ipp, 64 * sizeof(Ipp16u)), quantChrom(ipp, 64 * sizeof(Ipp16u));
  int specSize = 0;
  if (ipp.ippiEncodeHuffmanSpecGetBufSize_JPEG_8u(&specSize) != ippStsNoErr) return kPrimitiveFailed;
  CoderTables coders(ipp, static_cast<size_t>(specSize));
  const DWORD mcu = components == 3 ? 16 : 8;
  const DWORD paddedWidth = (width + mcu - 1) / mcu * mcu;
  const size_t rowBufferBytes = static_cast<size_t>(components) * paddedWidth * mcu;
  IppBuffer coefficients(ipp, 384 * sizeof(Ipp16s)), rows(ipp, rowBufferBytes);
  if (!quantLum || !quantChrom || !coders.dcLum || !coders.acLum || !coders.dcChrom || !coders.acChrom ||
      !coefficients || !rows)
    return kNoStorage;
  if (ipp.ippiQuantFwdTableInit_JPEG_8u16u(lum, quantLum.as<Ipp16u>()) != ippStsNoErr ||
      ipp.ippiQuantFwdTableInit_JPEG_8u16u(chrom, quantChrom.as<Ipp16u>()) != ippStsNoErr ||
      initCoder(ipp, jpeg::kDcLuminance, coders.dcLum) != ippStsNoErr ||
      initCoder(ipp, jpeg::kAcLuminance, coders.acLum) != ippStsNoErr ||
      initCoder(ipp, jpeg::kDcChrominance, coders.dcChrom) != ippStsNoErr ||
      initCoder(ipp, jpeg::kAcChrominance, coders.acChrom) != ippStsNoErr)
    return kPrimitiveFailed;

  const DWORD sourceStep = imageRowBytes(width, rowAlignment, 8, components);
  const int bufferStep = static_cast<int>(components * paddedWidth);
  // The coded data follows the headers; the coder keeps one running bit position.
  BYTE* coded = w.cursor();
  int bitPos = 0;
  Ipp16s predictors[3] = {0, 0, 0};
  Ipp16s* coef = coefficients.as<Ipp16s>();
  BYTE* buffer = rows.as<BYTE>();
  auto codeBlock = [&](const Ipp16s* block, int component) -> int {
    if (w.room() < static_cast<DWORD>(bitPos / 8) + kBlockRoom) return kNoRoom;
    const IppBuffer& dc = component == 0 ? coders.dcLum : coders.dcChrom;
    const IppBuffer& ac = component == 0 ? coders.acLum : coders.acChrom;
    IppStatus status = ipp.ippiEncodeHuffman8x8_Direct_JPEG_16s1u_C1(
        block, coded, &bitPos, &predictors[component], dc.as<IppiEncodeHuffmanSpec>(), ac.as<IppiEncodeHuffmanSpec>());
    return status == ippStsNoErr ? kOk : kPrimitiveFailed;
  };
  for (DWORD top = 0; top < height; top += mcu) {
    if (ipp.ippsZero_8u(buffer, static_cast<int>(rowBufferBytes)) != ippStsNoErr) return kPrimitiveFailed;
    DWORD rowsHere = height - top < mcu ? height - top : mcu;
    IppiSize sourceSize{static_cast<int>(width), static_cast<int>(rowsHere)};
    IppiSize bufferSize{static_cast<int>(paddedWidth), static_cast<int>(mcu)};
    const BYTE* sourceRows = source + static_cast<size_t>(top) * sourceStep;
    IppStatus copied = components == 3
                           ? ipp.ippiCopyReplicateBorder_8u_C3R(sourceRows, static_cast<int>(sourceStep), sourceSize,
                                                                buffer, bufferStep, bufferSize, 0, 0)
                           : ipp.ippiCopyReplicateBorder_8u_C1R(sourceRows, static_cast<int>(sourceStep), sourceSize,
                                                                buffer, bufferStep, bufferSize, 0, 0);
    if (copied != ippStsNoErr) return kConvertFailed;
    for (DWORD left = 0; left < paddedWidth; left += mcu) {
      if (ipp.ippsZero_16s(coef, 384) != ippStsNoErr) return kPrimitiveFailed;
      const BYTE* pixels = buffer + left * components;
      int blocks = 1;
      if (components == 3) {
        Ipp16s* planes[3] = {coef, coef + 256, coef + 320};
        if (ipp.ippiBGRToYCbCr411LS_MCU_8u16s_C3P3R(pixels, bufferStep, planes) != ippStsNoErr) return kConvertFailed;
        blocks = 6;
      } else {
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) coef[y * 8 + x] = static_cast<Ipp16s>(pixels[y * bufferStep + x] - 128);
      }
      for (int b = 0; b < blocks; ++b) {
        const Ipp16u* table = b < 4 ? quantLum.as<Ipp16u>() : quantChrom.as<Ipp16u>();
        if (ipp.ippiDCTQuantFwd8x8_JPEG_16s_C1I(coef + b * 64, table) != ippStsNoErr) return kPrimitiveFailed;
      }
      for (int b = 0; b < blocks; ++b) {
        int result = codeBlock(coef + b * 64, b < 4 ? 0 : b - 3);
        if (result != kOk) return result;
      }
    }
  }
  // Fill the last byte's spare bits with ones, stuffing a zero after 0xFF.
  if (bitPos % 8) {
    int last = bitPos / 8;
    coded[last] = static_cast<BYTE>(coded[last] | (0xFF >> (bitPos % 8)));
    bitPos = (last + 1) * 8;
    if (coded[last] == 0xFF) {
      coded[last + 1] = 0x00;
      bitPos += 8;
    }
  }
  w.skip(static_cast<DWORD>(bitPos / 8));
  return w.word(0xFFD9) ? kOk : kNoRoom;
}

}  // namespace

DWORD JpegEncoder::encode(BYTE* destination, DWORD capacity, const BYTE* source, DWORD width, DWORD height,
                          DWORD rowAlignment, DWORD, DWORD, DWORD components, BYTE quality) {
  if (components != 1 && components != 3) return 10;
  if (!destination || !source || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || quality == 0)
    return 0;
  auto ipp = processImagePrimitives();
  if (!ipp) return 0;
  MarkerWriter writer(destination, capacity);
  int result = encodeImage(*ipp, writer, source, width, height, rowAlignment, components, quality);
  return result == kOk ? writer.pos() : 0;
}
