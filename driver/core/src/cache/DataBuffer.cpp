/*
 * A growing byte buffer in one malloc block, written at end_ and read at cursor_. Both start at
 * begin_, so what was appended can be read back in the same order. Strings are stored as a 16-bit
 * count of units, terminator included, followed by the units.
 */
#include "DataBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
[[noreturn]] void allocationFailed() {
  // "Bad allocation": the standard allocation failure.
  throw std::bad_alloc();
}
}  // namespace

DataBuffer::~DataBuffer() { clear(); }

void DataBuffer::clear() {
  std::free(begin_);
  begin_ = cursor_ = end_ = nullptr;
  capacity_ = 0;
}

void DataBuffer::reserve(uint64_t n) {
  clear();
  if (n == 0) return;
  begin_ = static_cast<uint8_t*>(std::malloc(n));
  if (!begin_) allocationFailed();
  cursor_ = end_ = begin_;
  capacity_ = n;
}

void DataBuffer::assign(const void* bytes, uint64_t n) {
  reserve(n);
  if (n && bytes) {
    std::memcpy(begin_, bytes, n);
    end_ = begin_ + n;
  }
}

void DataBuffer::append(const void* p, uint64_t n) {
  if (!p || n == 0) return;
  const uint64_t used = size();
  if (used + n > capacity_) {
    // Capacity doubles until the data fits: with 8192 bytes, 8000 used and 10000 more, 18000 are
    // needed and 16384 is too small, so 32768 are taken.
    uint64_t grown = capacity_ ? capacity_ : 8192;
    while (grown < used + n) grown *= 2;
    // realloc may move the block, so the read position is kept as an offset.
    const uint64_t readOffset = static_cast<uint64_t>(cursor_ - begin_);
    auto* moved = static_cast<uint8_t*>(std::realloc(begin_, grown));
    if (!moved) allocationFailed();
    begin_ = moved;
    cursor_ = begin_ + readOffset;
    end_ = begin_ + used;
    capacity_ = grown;
  }
  std::memcpy(end_, p, n);
  end_ += n;
}

bool DataBuffer::writeString(const char16_t* text) {
  if (!text) return false;
  return writeString(std::u16string(text));
}

bool DataBuffer::writeString(const std::u16string& text) {
  // The count includes the terminator and must fit 16 bits: 65534 units give 65535.
  if (text.size() > 65534) return false;
  const uint16_t count = static_cast<uint16_t>(text.size() + 1);
  appendChars(reinterpret_cast<const char16_t*>(&count), 1);
  appendChars(text.c_str(), count);
  return true;
}

const char16_t* DataBuffer::readString() {
  uint16_t count = 0;
  if (remaining() < 2) return nullptr;
  std::memcpy(&count, cursor_, 2);
  cursor_ += 2;
  if (remaining() < 2ull * count) return nullptr;
  // The pointer leads into the buffer and is good only until the block is grown or cleared.
  const char16_t* units = reinterpret_cast<const char16_t*>(cursor_);
  cursor_ += 2ull * count;
  return units;
}

bool DataBuffer::readBytes(void* out, uint64_t n) {
  if (remaining() < n) return false;
  if (n) std::memcpy(out, cursor_, n);
  cursor_ += n;
  return true;
}

bool DataBuffer::readText(std::u16string& out) {
  uint16_t count = 0;
  if (remaining() < 2) return false;
  std::memcpy(&count, cursor_, 2);
  if (count == 0 || remaining() < 2 + 2ull * count) return false;
  std::u16string text(count, u'\0');
  std::memcpy(&text[0], cursor_ + 2, 2ull * count);
  if (text.back() != u'\0') return false;
  text.pop_back();
  // The cursor moves only after all checks, so a refused text leaves it in place.
  cursor_ += 2 + 2ull * count;
  out.swap(text);
  return true;
}
