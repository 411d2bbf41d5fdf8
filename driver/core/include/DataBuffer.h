// The byte buffer of the driver core's binary cache files: values appended in
// little-endian form, packed; read back with a cursor.
//
// Strings: a 16-bit count of UTF-16 units including the terminating zero, then
// exactly that many units, the last of which is the zero.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class DataBuffer {
 public:
  DataBuffer() = default;
  virtual ~DataBuffer();
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Frees the storage; the buffer is empty with no capacity.
  void clear();
  // Drops any content and allocates an empty buffer of capacity n.
  void reserve(uint64_t n);
  // Drops any content and takes a copy of n bytes, the cursor at the start.
  void assign(const void* bytes, uint64_t n);

  void appendWord(const void* p) { append(p, 2); }
  void appendDword(const void* p) { append(p, 4); }
  void appendQword(const void* p) { append(p, 8); }
  void appendBlock24(const void* p) { append(p, 24); }
  void appendChars(const char16_t* p, uint64_t n) { append(p, 2 * n); }
  // Appends the text in the string form; texts of more than 65534 units are refused.
  bool writeString(const std::u16string& text);
  bool writeString(const char16_t* text);

  // Units of the next string, valid until the storage is freed or grows; null
  // when fewer bytes remain than the string needs.
  const char16_t* readString();
  // The next string as a copy; false (cursor kept) unless the whole string is
  // there and ends with its zero unit.
  bool readText(std::u16string& out);
  // Copies the next n bytes to out and moves past them; false (cursor kept)
  // when fewer remain.
  bool readBytes(void* out, uint64_t n);
  template <typename T>
  bool readValue(T& out) {
    return readBytes(&out, sizeof(T));
  }

  const uint8_t* data() const { return begin_; }
  uint64_t size() const { return static_cast<uint64_t>(end_ - begin_); }
  uint64_t remaining() const { return static_cast<uint64_t>(end_ - cursor_); }
  uint64_t capacity() const { return capacity_; }

 private:
  void append(const void* p, uint64_t n);

  uint8_t* begin_ = nullptr;
  uint8_t* cursor_ = nullptr;
  uint8_t* end_ = nullptr;
  uint64_t capacity_ = 0;
};
