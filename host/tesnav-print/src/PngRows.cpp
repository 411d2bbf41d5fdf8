/*
 * Decodes PNG pictures of 8-bit gray or RGB samples, without interlacing or tRNS, into blue,
 * green, red rows, and declines others so that a caller can turn to a general decoder. start walks
 * the chunks and stops at the first IDAT, its data still unread. read then goes on from there: it
 * inflates a run of filtered rows, undoes each filter against the row above and copies the pixels
 * out. The last row of a run is carried over to the next, so rows come strictly from the top down.
 */
#include "PngRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "RedBlueSwap.h"

namespace {

// The rows inflated together: about 64 KiB of them.
constexpr size_t kRunBytes = 1 << 16;

// The gamma values (times 100000) the general decoder takes for sRGB's own
// and leaves the samples of as they are.
constexpr uint32_t kLeastSrgbGamma = 43500, kMostSrgbGamma = 47500;

// Picks whichever of left (a), above (b) and above left (c) lies nearest to a + b - c, ties going
// in that order. For 10, 20 and 12 the target is 18, the distances are 8, 2 and 6, and the result
// is 20.
uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

PngRows::PngRows() = default;
PngRows::~PngRows() = default;

bool PngRows::header(const uint8_t* ihdr) {
  width_ = pngBe32(ihdr);
  height_ = pngBe32(ihdr + 4);
  const uint8_t depth = ihdr[8], type = ihdr[9];
  // Compression, filtering and interlacing: the one method each, no interlace.
  if (depth != 8 || (type != 0 && type != 2) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0) return false;
  if (width_ == 0 || height_ == 0 || width_ > 0x7FFFFFFFu || height_ > 0x7FFFFFFFu) return false;
  channels_ = pngChannels(type);
  rowBytes_ = size_t(width_) * channels_;
  return true;
}

bool PngRows::start(PngBytes read, bool inflating) {
  chunks_ = std::make_unique<PngChunks>(std::move(read));
  if (inflating) inflater_ = std::make_unique<PngInflater>();
  if ((inflating && !inflater_->ready()) || !chunks_->signature()) return false;
  bool headerSeen = false;
  uint32_t length = 0;
  std::string type;
  while (chunks_->next(length, type)) {
    if (type == "IDAT") {
      // Without an inflater only the header was wanted; read then answers that the picture is not
      // open.
      if (!inflating) chunks_.reset();
      return headerSeen;
    }
    uint8_t data[13];
    size_t kept = 0;
    const uint8_t* at = nullptr;
    for (size_t n; (n = chunks_->piece(at)) > 0;) {
      // Bytes past the 13th are dropped, but the loop still runs through the whole chunk so that
      // finish can judge its checksum.
      const size_t k = std::min(n, sizeof data - kept);
      std::memcpy(data + kept, at, k), kept += k;
    }
    bool sumMatches = false;
    if (!chunks_->finish(sumMatches)) return false;
    // A damaged ancillary chunk is left out, as the general decoder does.
    if (!sumMatches && !chunks_->critical()) continue;
    if (!sumMatches) return false;
    if (type == "IHDR") {
      if (headerSeen || length != 13 || !header(data)) return false;
      headerSeen = true;
    } else if (!headerSeen || type == "tRNS" || type == "IEND" || (chunks_->critical() && type != "PLTE")) {
      return false;
    } else if (type == "gAMA") {
      // A gAMA of the wrong length counts as 0 and is declined; the usual 45455 lies within the
      // limits.
      const uint32_t gamma = length == 4 ? pngBe32(data) : 0;
      if (gamma < kLeastSrgbGamma || gamma > kMostSrgbGamma) return false;
    }
  }
  return false;
}

bool PngRows::nextData(std::string& why) {
  // The picture data goes on in the next IDAT chunk, if there is one.
  bool sumMatches = false;
  if (!chunks_->finish(sumMatches)) {
    why = "the file ends early";
    return false;
  }
  if (!sumMatches) {
    why = "the picture data's checksum does not match";
    return false;
  }
  uint32_t length = 0;
  std::string type;
  // Not a failure yet: the inflater may still hold enough for the remaining rows, and inflated
  // reports an early end only if it runs short.
  if (!chunks_->next(length, type) || type != "IDAT") dataEnded_ = true;
  return true;
}

bool PngRows::inflated(uint8_t* to, size_t n, std::string& why) {
  while (n > 0) {
    const size_t before = inflater_->pending();
    size_t written = 0;
    if (!inflater_->inflate(to, n, written)) {
      why = "the compressed data is broken";
      return false;
    }
    to += written, n -= written;
    // Taking input without giving output is progress too, so the inflater is asked again before
    // more data is fetched.
    if (n == 0 || written > 0 || inflater_->pending() < before) continue;
    if (inflater_->ended() || dataEnded_ || !inflater_->hungry()) {
      why = "the picture data ends early";
      return false;
    }
    const uint8_t* at = nullptr;
    const size_t got = chunks_->piece(at);
    // An empty piece means the chunk is used up or the file is cut; only the first leads on to
    // another IDAT.
    if (got > 0) {
      inflater_->give(at, got);
    } else if (chunks_->cut()) {
      why = "the file ends early";
      return false;
    } else if (!nextData(why)) {
      return false;
    }
  }
  return true;
}

// Works in place on one row, whose first byte names the filter. Sums wrap at 256, so 200 + 100
// gives 44. The first bpp bytes have no left neighbour, which counts as zero.
bool PngRows::unfilter(uint8_t* row, const uint8_t* prior) {
  const uint8_t filter = row[0];
  uint8_t* p = row + 1;
  const size_t n = rowBytes_, bpp = channels_;
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < n; ++i) p[i] = uint8_t(p[i] + p[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) p[i] = uint8_t(p[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) p[i] = uint8_t(p[i] + (prior[i] >> 1));
      // The sum is formed as int, so its carry survives the halving: 200 and 100 average to 150.
      for (size_t i = bpp; i < n; ++i) p[i] = uint8_t(p[i] + ((p[i - bpp] + prior[i]) >> 1));
      return true;
    case 4:
      // With left and above left both zero, paeth would give the byte above, so it is added
      // directly.
      for (size_t i = 0; i < bpp; ++i) p[i] = uint8_t(p[i] + prior[i]);
      for (size_t i = bpp; i < n; ++i) p[i] = uint8_t(p[i] + paeth(p[i - bpp], prior[i], prior[i - bpp]));
      return true;
    default:
      return false;
  }
}

void PngRows::copyOut(const uint8_t* row, uint8_t* to) const {
  if (channels_ == 3) {
    copySwappingRedAndBlue(row, to, width_);
    return;
  }
  for (uint32_t x = 0; x < width_; ++x) to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = row[x];
}

bool PngRows::unfilterRows(uint8_t* filtered, uint32_t count, uint8_t* rows, ptrdiff_t stride) {
  // The row above the picture's first counts as all zeros.
  if (prior_.empty()) prior_.assign(rowBytes_, 0);
  const uint8_t* prior = prior_.data();
  for (uint32_t r = 0; r < count; ++r) {
    uint8_t* row = filtered + r * filteredRowBytes();
    if (!unfilter(row, prior)) return false;
    copyOut(row + 1, rows);
    rows += stride;
    prior = row + 1;
  }
  // Copied because prior points into the caller's buffer, which read overwrites with the next run.
  if (count > 0) std::memcpy(prior_.data(), prior, rowBytes_);
  return true;
}

bool PngRows::read(uint8_t* rows, ptrdiff_t stride, uint32_t count, std::string& why) {
  if (!chunks_ || !inflater_) {
    why = "the picture is not open";
    return false;
  }
  const size_t filtered = filteredRowBytes();
  while (count > 0) {
    // At 3001 bytes a filtered row, 65536 / 3001 gives runs of 21 rows. A row longer than 64 KiB
    // would give 0, hence the minimum of one, without which the loop would not end.
    const uint32_t k = uint32_t(std::min<size_t>(count, std::max<size_t>(1, kRunBytes / filtered)));
    if (run_.size() < k * filtered) run_.resize(k * filtered);
    if (!inflated(run_.data(), k * filtered, why)) return false;
    if (!unfilterRows(run_.data(), k, rows, stride)) {
      why = "a row's filter is unknown";
      return false;
    }
    rows += ptrdiff_t(k) * stride;
    count -= k;
  }
  return true;
}
