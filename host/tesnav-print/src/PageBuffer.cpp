#include "PageBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

PageBuffer::PageBuffer(size_t size) : size_(std::max<size_t>(size, 1)) {
  void* pages = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(pages);
}

PageBuffer::~PageBuffer() { ::munmap(data_, size_); }
