// Bytes on pages of their own, given back to the system as soon as they go
// rather than kept in the heap of the thread that took them: for the large
// buffers of short-lived workers, whose heaps would otherwise stay resident
// after they end.
#pragma once

#include <cstddef>
#include <cstdint>

class PageBuffer {
 public:
  // size zero-filled bytes (at least one); throws std::bad_alloc when they
  // cannot be had.
  explicit PageBuffer(size_t size);
  ~PageBuffer();
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_;
};
