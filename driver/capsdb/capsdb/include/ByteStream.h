// The little-endian byte streams of the cached model.
//
// A text is a uint32 byte count (two per character plus two), the UTF-16LE
// characters and a two-byte NUL. The reader takes a field only when at least
// one byte of the buffer follows it (position + width strictly below the
// size); a field that cannot be read keeps its previous value and marks the
// reader as short.
#pragma once

#include <cstdint>
#include <vector>

#include "CapsDbBase.h"

namespace capsdb {

class StreamWriter {
 public:
  explicit StreamWriter(Bytes& out) : out_(out) {}
  void putU8(uint8_t v) { out_.push_back(v); }
  void putBool(bool v) { putU8(v ? 1 : 0); }
  void putU32(uint32_t v);
  void putI32(int32_t v) { putU32(static_cast<uint32_t>(v)); }
  void putText(const Text& text);
  Bytes& bytes() { return out_; }

 private:
  Bytes& out_;
};

class StreamReader {
 public:
  StreamReader(const uint8_t* data, size_t size);
  explicit StreamReader(const Bytes& bytes) : StreamReader(bytes.data(), bytes.size()) {}

  // Each answers whether the field was read.
  bool getU8(uint8_t& v);
  bool getBool(bool& v);
  bool getU32(uint32_t& v);
  bool getI32(int32_t& v);
  bool getText(Text& text);
  // A count of records, each at least minRecordBytes long: read as getI32 and
  // refused (the reader marked short) when the bytes left cannot hold it.
  bool getCount(int32_t& count, uint32_t minRecordBytes);

  // At least n bytes remain after the position.
  bool remains(uint64_t n) const { return uint64_t(pos_) + n <= size_; }
  uint32_t position() const { return pos_; }
  uint32_t size() const { return size_; }
  // True once a field could not be read.
  bool isShort() const { return short_; }
  void markShort() { short_ = true; }

 private:
  bool fits(uint64_t width) const { return uint64_t(pos_) + width < size_; }
  const uint8_t* data_;
  uint32_t size_;
  uint32_t pos_ = 0;
  bool short_ = false;
};

// PackedBlob: uint32 unpacked size, then a zlib stream.
bool packBlob(const Bytes& plain, Bytes& packed);
// Refuses a declared size above maxUnpacked or a stream that does not give
// exactly the declared number of bytes.
bool unpackBlob(const Bytes& packed, Bytes& plain, uint32_t maxUnpacked = 64u << 20);

}  // namespace capsdb
