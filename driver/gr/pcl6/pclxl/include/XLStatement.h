// Tiny typed put functions of the PCL XL binary stream: every operator
// encoder assembles its fixed part from these into one local buffer and
// hands it to the stream with one write. Values are written low byte first.
// A statement that would outgrow its buffer keeps what fitted, takes nothing
// more and is refused as a whole by send().
#pragma once

#include <cstdint>
#include <cstring>

#include "XLStream.h"
#include "XLTokens.h"

class XLStatement {
 public:
  static constexpr size_t kCapacity = 48;

  // Raw values in the width of their type.
  XLStatement& byte(uint8_t v) { return bytes(&v, 1); }
  XLStatement& u16(uint16_t v) {
    byte(uint8_t(v));
    return byte(uint8_t(v >> 8));
  }
  XLStatement& u32(uint32_t v) {
    u16(uint16_t(v));
    return u16(uint16_t(v >> 16));
  }
  XLStatement& r32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }

  // Tagged values.
  XLStatement& ubyte(uint8_t v) { return byte(xl::kUByte).byte(v); }
  XLStatement& uint16(uint16_t v) { return byte(xl::kUInt16).u16(v); }
  XLStatement& uint32(uint32_t v) { return byte(xl::kUInt32).u32(v); }
  XLStatement& sint16(int16_t v) { return byte(xl::kSInt16).u16(uint16_t(v)); }
  XLStatement& real32(float v) { return byte(xl::kReal32).r32(v); }
  XLStatement& ubyteXY(uint8_t x, uint8_t y) { return byte(xl::kUByteXY).byte(x).byte(y); }
  XLStatement& uint16XY(uint16_t x, uint16_t y) { return byte(xl::kUInt16XY).u16(x).u16(y); }
  XLStatement& sint16XY(int16_t x, int16_t y) { return byte(xl::kSInt16XY).u16(uint16_t(x)).u16(uint16_t(y)); }
  XLStatement& real32XY(float x, float y) { return byte(xl::kReal32XY).r32(x).r32(y); }
  XLStatement& uint16Box(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return byte(xl::kUInt16Box).u16(x1).u16(y1).u16(x2).u16(y2);
  }
  XLStatement& sint16Box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return byte(xl::kSInt16Box).u16(uint16_t(x1)).u16(uint16_t(y1)).u16(uint16_t(x2)).u16(uint16_t(y2));
  }
  // Array header: array tag, element count as a uint16 value.
  XLStatement& array(uint8_t arrayTag, uint16_t count) { return byte(arrayTag).uint16(count); }
  // Array header with a ubyte count (PrimaryArray only).
  XLStatement& shortArray(uint8_t arrayTag, uint8_t count) { return byte(arrayTag).ubyte(count); }
  // Attribute identifier, operator, embedded-data length.
  XLStatement& attr(uint8_t id) { return byte(xl::kAttrUByte).byte(id); }
  XLStatement& op(uint8_t code) { return byte(code); }
  XLStatement& embedded(uint32_t length) { return byte(xl::kEmbeddedData).u32(length); }
  XLStatement& bytes(const uint8_t* p, size_t count) {
    if (overflowed_ || count > kCapacity - n_) {
      overflowed_ = true;
      return *this;
    }
    std::memcpy(buf_ + n_, p, count);
    n_ += count;
    return *this;
  }

  const uint8_t* data() const { return buf_; }
  size_t size() const { return n_; }
  // True once a put did not fit; such a statement is never sent.
  bool overflowed() const { return overflowed_; }
  // One write of everything assembled; 1 on success, 0 when refused.
  int send(const XLStreamRef& stream) const { return !overflowed_ && stream && stream->write(buf_, n_) ? 1 : 0; }

 private:
  uint8_t buf_[kCapacity];
  size_t n_ = 0;
  bool overflowed_ = false;
};

// A run of variable-length bytes (names, palettes, image data) as its own write.
inline int XL_WriteBytes(const XLStreamRef& stream, const void* bytes, size_t length) {
  return stream && stream->write(bytes, length) ? 1 : 0;
}
