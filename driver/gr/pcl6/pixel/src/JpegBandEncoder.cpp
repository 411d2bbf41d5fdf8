#include "JpegBandEncoder.h"

#include <algorithm>
#include <cstring>

#include "ImagePixelOps.h"
#include "JpegTables.h"
#include "ProcessImagePrimitives.h"

namespace {

// Worst case of one coded block (every symbol at its longest, each byte stuffed).
const size_t kBlockRoom = 512;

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
  explicit MarkerWriter(std::vector<BYTE>& out) : m_out(out) {}
  void byte(BYTE b) { m_out.push_back(b); }
  void word(DWORD w) {
    byte(static_cast<BYTE>(w >> 8));
    byte(static_cast<BYTE>(w));
  }
  void bytes(const BYTE* b, DWORD n) { m_out.insert(m_out.end(), b, b + n); }
  size_t pos() const { return m_out.size(); }

 private:
  std::vector<BYTE>& m_out;
};

// The headers up to the start of scan; the frame's height, not known yet,
// is written as 0 at the offset given back.
size_t writeHeaders(MarkerWriter& w, DWORD width, DWORD components, const BYTE (&lum)[64], const BYTE (&chrom)[64]) {
  static const BYTE kJfif[] = {0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x02, 0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00};
  w.word(0xFFD8);
  w.word(0xFFE0);
  w.word(16);
  w.bytes(kJfif, sizeof kJfif);
  w.word(0xFFDB);
  w.word(67);
  w.byte(0x00);
  w.bytes(lum, 64);
  if (components == 3) {
    w.word(0xFFDB);
    w.word(67);
    w.byte(0x01);
    w.bytes(chrom, 64);
  }
  w.word(0xFFC0);
  w.word(8 + 3 * components);
  w.byte(8);
  const size_t heightAt = w.pos();
  w.word(0);
  w.word(width);
  w.byte(static_cast<BYTE>(components));
  for (DWORD c = 1; c <= components; ++c) {
    w.byte(static_cast<BYTE>(c));
    w.byte(c == 1 && components == 3 ? 0x22 : 0x11);
    w.byte(c == 1 ? 0 : 1);
  }
  const jpeg::HuffmanTable* tables[4] = {&jpeg::kDcLuminance, &jpeg::kAcLuminance, &jpeg::kDcChrominance,
                                         &jpeg::kAcChrominance};
  const BYTE ids[4] = {0x00, 0x10, 0x01, 0x11};
  for (DWORD t = 0; t < (components == 3 ? 4u : 2u); ++t) {
    w.word(0xFFC4);
    w.word(19 + tables[t]->count);
    w.byte(ids[t]);
    w.bytes(tables[t]->bits, 16);
    w.bytes(tables[t]->values, static_cast<DWORD>(tables[t]->count));
  }
  w.word(0xFFDA);
  w.word(6 + 2 * components);
  w.byte(static_cast<BYTE>(components));
  w.byte(1);
  w.byte(0x00);
  if (components == 3) {
    w.byte(2);
    w.byte(0x11);
    w.byte(3);
    w.byte(0x11);
  }
  w.byte(0);
  w.byte(63);
  w.byte(0);
  return heightAt;
}

// The quantisation table for a quality, in the zigzag order both the DQT
// segment and the quantiser's set-up take.
void zigzagScaled(const BYTE (&base)[64], int quality, BYTE (&zigzag)[64]) {
  BYTE scaled[64];
  jpeg::scaleQuantTable(base, quality, scaled);
  jpeg::zigzagQuantTable(scaled, zigzag);
}

}  // namespace

struct JpegBandEncoder::State {
  State(std::shared_ptr<IPP_Interface> library, int specSize, DWORD width, DWORD rowAlignment, DWORD components)
      : ipp(std::move(library)),
        width(width),
        components(components),
        mcu(components == 3 ? 16 : 8),
        sourceStep(imageRowBytes(width, rowAlignment, 8, components)),
        quantLum(*ipp, 64 * sizeof(Ipp16u)),
        quantChrom(*ipp, 64 * sizeof(Ipp16u)),
        dcLum(*ipp, size_t(specSize)),
        acLum(*ipp, size_t(specSize)),
        dcChrom(*ipp, size_t(specSize)),
        acChrom(*ipp, size_t(specSize)),
        coefficients(*ipp, 384 * sizeof(Ipp16s)),
        edge(*ipp, static_cast<size_t>(components) * mcu * mcu),
        waiting(*ipp, size_t(sourceStep) * mcu) {}

  bool ready() const {
    return quantLum && quantChrom && dcLum && acLum && dcChrom && acChrom && coefficients && edge && waiting;
  }
  bool setUp(const BYTE (&lum)[64], const BYTE (&chrom)[64]);
  const BYTE* padEdgeMcu(const BYTE* pixels, DWORD columns, DWORD rowsHere);
  bool codeMcuRow(const BYTE* sourceRows, DWORD rowsHere);
  void makeRoom(DWORD blocks);
  bool end();

  std::shared_ptr<IPP_Interface> ipp;
  const DWORD width, components, mcu, sourceStep;
  // The coefficients of one MCU, its six blocks (or one in gray) in turn.
  IppBuffer quantLum, quantChrom, dcLum, acLum, dcChrom, acChrom, coefficients;
  // One MCU over the picture's edge, filled out.
  IppBuffer edge;
  // The rows of the MCU row not complete yet.
  IppBuffer waiting;
  DWORD waitingRows = 0;
  DWORD rows = 0;
  std::vector<BYTE> out;
  size_t heightAt = 0;
  // The coded data follows the headers; the coder keeps one running bit position.
  size_t codedAt = 0;
  int bitPos = 0;
  Ipp16s predictors[3] = {0, 0, 0};
  bool failed = false;
  bool finished = false;
};

bool JpegBandEncoder::State::setUp(const BYTE (&lum)[64], const BYTE (&chrom)[64]) {
  auto initCoder = [&](const jpeg::HuffmanTable& table, const IppBuffer& spec) {
    return ipp->ippiEncodeHuffmanSpecInit_JPEG_8u(table.bits, table.values, spec.as<IppiEncodeHuffmanSpec>()) ==
           ippStsNoErr;
  };
  return ipp->ippiQuantFwdTableInit_JPEG_8u16u(lum, quantLum.as<Ipp16u>()) == ippStsNoErr &&
         ipp->ippiQuantFwdTableInit_JPEG_8u16u(chrom, quantChrom.as<Ipp16u>()) == ippStsNoErr &&
         initCoder(jpeg::kDcLuminance, dcLum) && initCoder(jpeg::kAcLuminance, acLum) &&
         initCoder(jpeg::kDcChrominance, dcChrom) && initCoder(jpeg::kAcChrominance, acChrom);
}

// Room in the output for `blocks` more coded blocks, cleared for the coder.
// The storage doubles, but only the room asked for is cleared, so the part
// not yet reached takes no pages.
void JpegBandEncoder::State::makeRoom(DWORD blocks) {
  const size_t needed = codedAt + size_t(bitPos / 8) + kBlockRoom * blocks;
  if (out.size() >= needed) return;
  if (out.capacity() < needed) out.reserve(std::max(needed, out.capacity() * 2));
  out.resize(needed);
}

// An MCU over the picture's right or bottom edge, copied with its last row
// and column repeated to fill it.
const BYTE* JpegBandEncoder::State::padEdgeMcu(const BYTE* pixels, DWORD columns, DWORD rowsHere) {
  BYTE* padded = edge.as<BYTE>();
  const int paddedStep = static_cast<int>(components * mcu);
  IppiSize sourceSize{static_cast<int>(columns), static_cast<int>(rowsHere)};
  IppiSize paddedSize{static_cast<int>(mcu), static_cast<int>(mcu)};
  const int sourceBytes = static_cast<int>(sourceStep);
  IppStatus copied =
      components == 3
          ? ipp->ippiCopyReplicateBorder_8u_C3R(pixels, sourceBytes, sourceSize, padded, paddedStep, paddedSize, 0, 0)
          : ipp->ippiCopyReplicateBorder_8u_C1R(pixels, sourceBytes, sourceSize, padded, paddedStep, paddedSize, 0, 0);
  return copied == ippStsNoErr ? padded : nullptr;
}

// One MCU row from rowsHere source rows (fewer than an MCU's only at the
// end). MCUs wholly inside the picture are read where they are.
bool JpegBandEncoder::State::codeMcuRow(const BYTE* sourceRows, DWORD rowsHere) {
  const auto toYCbCr = ipp->ippiBGRToYCbCr411LS_MCU_8u16s_C3P3R;
  const auto dctQuant = ipp->ippiDCTQuantFwd8x8_JPEG_16s_C1I;
  const auto huffman = ipp->ippiEncodeHuffman8x8_Direct_JPEG_16s1u_C1;
  const Ipp16u* quant[2] = {quantLum.as<Ipp16u>(), quantChrom.as<Ipp16u>()};
  const IppiEncodeHuffmanSpec* dc[2] = {dcLum.as<IppiEncodeHuffmanSpec>(), dcChrom.as<IppiEncodeHuffmanSpec>()};
  const IppiEncodeHuffmanSpec* ac[2] = {acLum.as<IppiEncodeHuffmanSpec>(), acChrom.as<IppiEncodeHuffmanSpec>()};
  // Colour MCUs hold four luminance blocks, then one of each chroma component.
  const DWORD blocks = components == 3 ? 6 : 1;
  Ipp16s* coef = coefficients.as<Ipp16s>();
  for (DWORD left = 0; left < width; left += mcu) {
    const BYTE* pixels = sourceRows + size_t(left) * components;
    int step = static_cast<int>(sourceStep);
    if (left + mcu > width || rowsHere < mcu) {
      pixels = padEdgeMcu(pixels, std::min(mcu, width - left), rowsHere);
      if (!pixels) return false;
      step = static_cast<int>(components * mcu);
    }
    if (components == 3) {
      Ipp16s* planes[3] = {coef, coef + 256, coef + 320};
      if (toYCbCr(pixels, step, planes) != ippStsNoErr) return false;
    } else {
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) coef[y * 8 + x] = static_cast<Ipp16s>(pixels[y * step + x] - 128);
    }
    for (DWORD b = 0; b < blocks; ++b)
      if (dctQuant(coef + b * 64, quant[b < 4 ? 0 : 1]) != ippStsNoErr) return false;
    makeRoom(blocks);
    BYTE* coded = out.data() + codedAt;
    for (DWORD b = 0; b < blocks; ++b) {
      const DWORD component = b < 4 ? 0 : b - 3, table = component == 0 ? 0 : 1;
      if (huffman(coef + b * 64, coded, &bitPos, &predictors[component], dc[table], ac[table]) != ippStsNoErr)
        return false;
    }
  }
  return true;
}

bool JpegBandEncoder::State::end() {
  if (waitingRows > 0 && !codeMcuRow(waiting.as<BYTE>(), waitingRows)) return false;
  waitingRows = 0;
  // Fill the last byte's spare bits with ones, stuffing a zero after 0xFF.
  const size_t needed = codedAt + size_t(bitPos / 8) + 2;
  if (out.size() < needed) out.resize(needed);
  BYTE* coded = out.data() + codedAt;
  if (bitPos % 8) {
    int last = bitPos / 8;
    coded[last] = static_cast<BYTE>(coded[last] | (0xFF >> (bitPos % 8)));
    bitPos = (last + 1) * 8;
    if (coded[last] == 0xFF) {
      coded[last + 1] = 0x00;
      bitPos += 8;
    }
  }
  out.resize(codedAt + size_t(bitPos / 8));
  out.push_back(0xFF);
  out.push_back(0xD9);
  out[heightAt] = static_cast<BYTE>(rows >> 8);
  out[heightAt + 1] = static_cast<BYTE>(rows);
  return true;
}

JpegBandEncoder::JpegBandEncoder() = default;
JpegBandEncoder::~JpegBandEncoder() = default;

bool JpegBandEncoder::begin(DWORD width, DWORD rowAlignment, DWORD components, BYTE quality) {
  state_.reset();
  if ((components != 1 && components != 3) || width == 0 || width > 0xFFFF || quality == 0) return false;
  auto ipp = processImagePrimitives();
  if (!ipp) return false;
  int specSize = 0;
  if (ipp->ippiEncodeHuffmanSpecGetBufSize_JPEG_8u(&specSize) != ippStsNoErr) return false;
  auto state = std::make_unique<State>(ipp, specSize, width, rowAlignment, components);
  if (!state->ready()) return false;
  BYTE lum[64], chrom[64];
  zigzagScaled(jpeg::kLuminanceQuant, quality, lum);
  zigzagScaled(jpeg::kChrominanceQuant, quality, chrom);
  if (!state->setUp(lum, chrom)) return false;
  MarkerWriter w(state->out);
  state->heightAt = writeHeaders(w, width, components, lum, chrom);
  state->codedAt = w.pos();
  state_ = std::move(state);
  return true;
}

bool JpegBandEncoder::write(const BYTE* rows, DWORD count) {
  State* s = state_.get();
  if (!s || s->failed || s->finished || (!rows && count > 0) || count > 0xFFFF - s->rows) {
    if (s) s->failed = true;
    return false;
  }
  s->rows += count;
  const size_t step = s->sourceStep;
  while (count > 0 && !s->failed) {
    if (s->waitingRows == 0 && count >= s->mcu) {
      // Whole MCU rows are coded where they are.
      s->failed = !s->codeMcuRow(rows, s->mcu);
      rows += step * s->mcu;
      count -= s->mcu;
      continue;
    }
    const DWORD taken = std::min(count, s->mcu - s->waitingRows);
    std::memcpy(s->waiting.as<BYTE>() + step * s->waitingRows, rows, step * taken);
    s->waitingRows += taken;
    rows += step * taken;
    count -= taken;
    if (s->waitingRows == s->mcu) {
      s->failed = !s->codeMcuRow(s->waiting.as<BYTE>(), s->mcu);
      s->waitingRows = 0;
    }
  }
  return !s->failed;
}

bool JpegBandEncoder::finish() {
  State* s = state_.get();
  if (!s || s->failed || s->finished || s->rows == 0) return false;
  s->finished = true;
  s->failed = !s->end();
  return !s->failed;
}

DWORD JpegBandEncoder::rows() const { return state_ ? state_->rows : 0; }

bool JpegBandEncoder::takeCoded(std::vector<BYTE>& part) {
  part.clear();
  State* s = state_.get();
  if (!s || s->failed || s->finished) return false;
  // The byte the coder is in the middle of stays, at the start of the coded data.
  const size_t whole = size_t(s->bitPos / 8);
  const auto from = s->out.begin() + std::ptrdiff_t(s->codedAt);
  part.assign(from, from + std::ptrdiff_t(whole));
  const BYTE partial = s->bitPos % 8 ? s->out[s->codedAt + whole] : 0;
  s->out.resize(s->codedAt);
  s->out.push_back(partial);
  s->bitPos %= 8;
  return true;
}

size_t JpegBandEncoder::headerLength() const { return state_ ? state_->codedAt : 0; }

std::vector<BYTE> JpegBandEncoder::take() {
  std::vector<BYTE> bytes;
  if (state_) bytes.swap(state_->out);
  state_.reset();
  return bytes;
}
