#include "PngBodyCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The bytes the filtered rows of a picture take: each row one byte of
// filter type before its samples; an interlaced picture's seven passes each
// rows of their own.
uint64_t filteredBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool interlaced) {
  const auto rows = [&](uint64_t w, uint64_t h) { return w && h ? h * (1 + (w * bitsPerPixel + 7) / 8) : 0; };
  if (!interlaced) return rows(width, height);
  static const uint32_t pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t n = 0;
  for (const auto& p : pass)
    n += rows((uint64_t(width) + p[2] - 1 - p[0]) / p[2], (uint64_t(height) + p[3] - 1 - p[1]) / p[3]);
  return n;
}

uint32_t channelsOf(uint8_t colourType) {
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

// The picture data as it is inflated, counted against what the header says.
class Inflation {
 public:
  Inflation() { ready_ = inflateInit(&z_) == Z_OK; }
  ~Inflation() {
    if (ready_) inflateEnd(&z_);
  }
  Inflation(const Inflation&) = delete;
  Inflation& operator=(const Inflation&) = delete;

  // False at broken data before the rows are whole; what follows them is
  // not looked at, as the decoder does not.
  bool feed(const uint8_t* bytes, size_t n, uint64_t expected) {
    z_.next_in = const_cast<Bytef*>(bytes);
    z_.avail_in = uInt(n);
    while (z_.avail_in > 0 && !ended_ && z_.total_out < expected) {
      z_.next_out = scratch_;
      z_.avail_out = sizeof scratch_;
      const int status = inflate(&z_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) ended_ = true;
      else if (status != Z_OK) return false;
    }
    return true;
  }
  bool complete(uint64_t expected) const { return z_.total_out >= expected; }
  bool ready() const { return ready_; }

 private:
  z_stream z_{};
  bool ready_ = false, ended_ = false;
  Bytef scratch_[1 << 15];
};

// The file read in pieces, its bytes taken as they are needed.
class Source {
 public:
  explicit Source(const PngBytes& read) : read_(read), buffer_(1 << 15) {}
  // The next n bytes (n at most the buffer's size); false at the end.
  bool take(uint8_t* to, size_t n) {
    while (n > 0) {
      if (at_ == end_ && !fill()) return false;
      const size_t k = std::min(n, end_ - at_);
      if (to) std::memcpy(to, buffer_.data() + at_, k), to += k;
      at_ += k, n -= k;
    }
    return true;
  }
  // The next n bytes handed to f in pieces; false at the end.
  template <typename F>
  bool pass(uint64_t n, F&& f) {
    while (n > 0) {
      if (at_ == end_ && !fill()) return false;
      const size_t k = size_t(std::min<uint64_t>(n, end_ - at_));
      if (!f(buffer_.data() + at_, k)) return false;
      at_ += k, n -= k;
    }
    return true;
  }

 private:
  bool fill() {
    at_ = 0;
    end_ = read_(buffer_.data(), buffer_.size());
    return end_ > 0;
  }
  const PngBytes& read_;
  std::vector<uint8_t> buffer_;
  size_t at_ = 0, end_ = 0;
};

}  // namespace

bool checkPngBody(const PngBytes& read, std::string& why) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Source in(read);
  uint8_t head[8];
  if (!in.take(head, 8) || std::memcmp(head, kSignature, 8) != 0) {
    why = "not a PNG picture";
    return false;
  }
  Inflation data;
  if (!data.ready()) {
    why = "no memory to check the picture";
    return false;
  }
  uint64_t expected = 0;
  bool headerSeen = false;
  for (;;) {
    if (!in.take(head, 8)) {
      why = "the picture ends early";
      return false;
    }
    const uint32_t length = be32(head);
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    if (length > 0x7FFFFFFFu) {
      why = "the picture's chunk " + type + " is damaged";
      return false;
    }
    uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
    uint8_t ihdr[13];
    size_t kept = 0;
    bool dataOk = true;
    const bool whole = in.pass(length, [&](const uint8_t* p, size_t n) {
      crc = crc32(crc, p, uInt(n));
      if (type == "IHDR" && kept < sizeof ihdr) {
        const size_t k = std::min(n, sizeof ihdr - kept);
        std::memcpy(ihdr + kept, p, k), kept += k;
      }
      if (type == "IDAT" && dataOk) dataOk = headerSeen && data.feed(p, n, expected);
      return true;
    });
    uint8_t sum[4];
    if (!whole || !in.take(sum, 4)) {
      why = "the picture ends early";
      return false;
    }
    // A damaged ancillary chunk (a small first letter) is left out by the
    // decoder; a damaged critical one stops it.
    if (be32(sum) != uint32_t(crc) && (head[4] & 0x20) == 0) {
      why = "the picture's chunk " + type + " is damaged (its checksum does not match)";
      return false;
    }
    if (type == "IHDR") {
      const uint32_t channels = length == 13 ? channelsOf(ihdr[9]) : 0;
      if (headerSeen || channels == 0) {
        why = "the picture's header is damaged";
        return false;
      }
      headerSeen = true;
      expected = filteredBytes(be32(ihdr), be32(ihdr + 4), channels * ihdr[8], ihdr[12] != 0);
    } else if (!headerSeen) {
      why = "the picture's header is damaged";
      return false;
    }
    if (!dataOk) {
      why = "the picture's compressed data is broken";
      return false;
    }
    if (type == "IEND") break;
  }
  if (!data.complete(expected)) {
    why = "the picture's compressed data is broken or ends early";
    return false;
  }
  return true;
}
