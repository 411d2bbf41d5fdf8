/*
 * Writes and reads little-endian records and packs byte blocks with zlib. A read that does not fit
 * sets a short flag, returns false and leaves the position alone, so callers can read a run of
 * fields and check the flag once at the end.
 */
#include "ByteStream.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace capsdb {

void StreamWriter::putU32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(v >> (8 * i)));
}

// The length counts bytes and includes the two-byte terminator: "ab" is written as 6, then four
// bytes of text and two zeros.
void StreamWriter::putText(const Text& text) {
  putU32(uint32_t(text.size() * 2 + 2));
  for (char16_t c : text) {
    out_.push_back(uint8_t(c & 0xFF));
    out_.push_back(uint8_t(c >> 8));
  }
  out_.push_back(0);
  out_.push_back(0);
}

StreamReader::StreamReader(const uint8_t* data, size_t size)
    : data_(data),
      size_(size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(size)) {}

bool StreamReader::getU8(uint8_t& v) {
  if (!fits(1)) return short_ = true, false;
  v = data_[pos_++];
  return true;
}

bool StreamReader::getBool(bool& v) {
  uint8_t b = v ? 1 : 0;
  if (!getU8(b)) return false;
  v = b != 0;
  return true;
}

bool StreamReader::getU32(uint32_t& v) {
  if (!fits(4)) return short_ = true, false;
  v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
      uint32_t(data_[pos_ + 3]) << 24;
  pos_ += 4;
  return true;
}

bool StreamReader::getI32(int32_t& v) {
  uint32_t u = uint32_t(v);
  if (!getU32(u)) return false;
  v = int32_t(u);
  return true;
}

bool StreamReader::getText(Text& text) {
  uint32_t n = 0;
  if (!getU32(n)) return false;
  // The characters are taken only when at least one byte follows them.
  if (!fits(n)) return short_ = true, false;
  // Up to the first NUL character.
  const uint8_t* p = data_ + pos_;
  // An odd length leaves one byte that belongs to no character; it is still skipped below, because
  // the position advances by n.
  const uint32_t units = n / 2;
  uint32_t length = 0;
  while (length < units && (p[2 * length] | p[2 * length + 1]) != 0) ++length;
  text.resize(length);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(&text[0], p, 2 * size_t(length));  // the stream's order is the host's
#else
  for (uint32_t i = 0; i < length; ++i) text[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
#endif
  pos_ += n;
  return true;
}

// Checks the count against the bytes left before anyone loops or allocates by it: 10 records of at
// least 20 bytes need 200 bytes. The product is formed in 64 bits so that it cannot wrap.
bool StreamReader::getCount(int32_t& count, uint32_t minRecordBytes) {
  int32_t n = 0;
  if (!getI32(n)) return false;
  uint64_t left = size_ - pos_;
  if (n < 0 || uint64_t(n) * (minRecordBytes ? minRecordBytes : 1) > left) {
    short_ = true;
    count = 0;
    return false;
  }
  count = n;
  return true;
}

bool packBlob(const Bytes& plain, Bytes& packed) {
  if (plain.size() > std::numeric_limits<uint32_t>::max()) return false;
  uLongf bound = compressBound(uLong(plain.size()));
  Bytes out;
  out.reserve(100000);
  out.resize(4 + bound);
  uint32_t n = uint32_t(plain.size());
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(n >> (8 * i));
  uLongf written = bound;
  if (compress2(out.data() + 4, &written, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return false;
  out.resize(4 + written);
  // The caller's buffer changes only after compression has succeeded.
  packed.swap(out);
  return true;
}

bool unpackBlob(const Bytes& packed, Bytes& plain, uint32_t maxUnpacked) {
  if (packed.size() < 5) return false;
  uint32_t n = uint32_t(packed[0]) | uint32_t(packed[1]) << 8 | uint32_t(packed[2]) << 16 | uint32_t(packed[3]) << 24;
  // The stored length comes from the input, so it is checked against the limit before memory is
  // allocated for it.
  if (n > maxUnpacked) return false;
  Bytes out(n);
  uLongf got = n;
  int rc = uncompress(out.data(), &got, packed.data() + 4, uLong(packed.size() - 4));
  if (rc != Z_OK || got != n) return false;
  plain.swap(out);
  return true;
}

}  // namespace capsdb
