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
  // Writes count elements of width bytes each, laid one after another, as
  // one write per element; the number taken before the first refusal. A
  // stream that can take them at once to the same effect overrides it.
  virtual size_t writeEach(const void* bytes, size_t width, size_t count) {
    const auto* element = static_cast<const uint8_t*>(bytes);
    size_t taken = 0;
    while (taken < count && write(element + taken * width, width)) ++taken;
    return taken;
  }
};

using XLStreamRef = std::shared_ptr<XLStream>;
