// The print stream the PCL XL writer writes to: the job's buffered spool
// writer, reached through a shared handle that every step takes by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class XLStream {
 public:
  virtual ~XLStream() = default;
  // Appends bytes; a missing buffer or a length of 0 is refused with false.
  virtual bool write(const void* bytes, size_t length) = 0;
  // Hands buffered bytes on; false when they could not be delivered.
  virtual bool flush() = 0;
};

using XLStreamRef = std::shared_ptr<XLStream>;
