#include "PngStream.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

uint32_t pngBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t pngFilteredBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool interlaced) {
  const auto rows = [&](uint64_t w, uint64_t h) { return w && h ? h * (1 + (w * bitsPerPixel + 7) / 8) : 0; };
  if (!interlaced) return rows(width, height);
  static const uint32_t pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t n = 0;
  for (const auto& p : pass)
    n += rows((uint64_t(width) + p[2] - 1 - p[0]) / p[2], (uint64_t(height) + p[3] - 1 - p[1]) / p[3]);
  return n;
}

uint32_t pngChannels(uint8_t colourType) {
  switch (colourType) {
    case 0:
    case 3:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 0;
  }
}

// Pieces of 32 KiB: few reads, and the inflater is given long runs.
PngChunks::PngChunks(PngBytes read) : read_(std::move(read)), buffer_(1 << 15) {}

bool PngChunks::fill() {
  at_ = 0;
  end_ = read_(buffer_.data(), buffer_.size());
  return end_ > 0;
}

bool PngChunks::take(uint8_t* to, size_t n) {
  while (n > 0) {
    if (at_ == end_ && !fill()) return false;
    const size_t k = std::min(n, end_ - at_);
    std::memcpy(to, buffer_.data() + at_, k);
    to += k, at_ += k, n -= k;
  }
  return true;
}

bool PngChunks::signature() {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t head[8];
  return take(head, 8) && std::memcmp(head, kSignature, 8) == 0;
}

bool PngChunks::next(uint32_t& length, std::string& type) {
  uint8_t head[8];
  if (!take(head, 8)) return false;
  length = pngBe32(head);
  type.assign(reinterpret_cast<const char*>(head + 4), 4);
  // A damaged ancillary chunk (a small first letter) can be left out; a
  // damaged critical one cannot.
  critical_ = (head[4] & 0x20) == 0;
  crc_ = crc32_gzip_refl(0, head + 4, 4);
  left_ = length;
  cut_ = false;
  return true;
}

size_t PngChunks::piece(const uint8_t*& at, size_t max) {
  if (left_ == 0) return 0;
  if (at_ == end_ && !fill()) {
    cut_ = true;
    return 0;
  }
  const size_t k = size_t(std::min<uint64_t>({left_, end_ - at_, max}));
  at = buffer_.data() + at_;
  crc_ = crc32_gzip_refl(crc_, at, k);
  at_ += k, left_ -= k;
  return k;
}

bool PngChunks::finish(bool& sumMatches) {
  const uint8_t* at = nullptr;
  while (piece(at) > 0) {
  }
  uint8_t sum[4];
  if (cut_ || !take(sum, 4)) return false;
  sumMatches = pngBe32(sum) == crc_;
  return true;
}

// The inflater's state (some 85 KiB) on pages of its own, so that a worker
// that checks a picture leaves none of it behind in its heap.
struct PngInflater::State {
  PageBuffer pages{sizeof(inflate_state)};
  inflate_state& z = *new (pages.data()) inflate_state;
};

PngInflater::PngInflater() {
  try {
    state_ = std::make_unique<State>();
  } catch (const std::bad_alloc&) {
    return;
  }
  isal_inflate_init(&state_->z);
  // A raw stream: its two header bytes are read here, its trailing sum left.
  state_->z.crc_flag = ISAL_DEFLATE;
}

PngInflater::~PngInflater() = default;

void PngInflater::give(const uint8_t* bytes, size_t n) {
  state_->z.next_in = const_cast<uint8_t*>(bytes);
  state_->z.avail_in = uint32_t(n);
}

size_t PngInflater::pending() const { return state_->z.avail_in; }

bool PngInflater::inflate(uint8_t* to, size_t n, size_t& written) {
  inflate_state& z = state_->z;
  written = 0;
  while (headerSeen_ < 2 && z.avail_in > 0) {
    header_[headerSeen_++] = *z.next_in++;
    --z.avail_in;
  }
  if (headerSeen_ < 2 || ended_) return true;
  // Deflate with a window of at most 32 KiB, no preset dictionary.
  const unsigned method = header_[0] & 0x0F, window = header_[0] >> 4;
  if (method != 8 || window > 7 || (unsigned(header_[0]) << 8 | header_[1]) % 31 != 0 || (header_[1] & 0x20))
    return false;
  z.next_out = to;
  z.avail_out = uint32_t(std::min<size_t>(n, UINT32_MAX));
  if (isal_inflate(&z) < 0) return false;
  written = size_t(z.next_out - to);
  ended_ = z.block_state == ISAL_BLOCK_FINISH;
  return true;
}
