// The print stream the PCL XL writer writes to: the job's buffered spool
// writer, reached through a shared handle that every step takes by value.
// A stream may open room of its own for the writer's many small writes: a
// write that fits there is copied in place, with no call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class XLStream {
 public:
  virtual ~XLStream() = default;

  // Appends bytes; a missing buffer or a length of 0 is refused with false.
  bool write(const void* bytes, size_t length) {
    if (bytes && length - 1 < size_t(end_ - at_)) {  // 1 to the room left
      std::memcpy(at_, bytes, length);
      at_ += length;
      return true;
    }
    return writeOut(bytes, length);
  }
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

 protected:
  // Takes a write the open room does not hold (or any write, when the stream
  // opens none): the same contract as write().
  virtual bool writeOut(const void* bytes, size_t length) = 0;
  // Opens [at, end) for writes that fit; (nullptr, nullptr) closes it.
  void openRoom(uint8_t* at, uint8_t* end) {
    at_ = at;
    end_ = end;
  }
  // Where the next byte written in place goes.
  uint8_t* roomAt() const { return at_; }

 private:
  uint8_t* at_ = nullptr;
  uint8_t* end_ = nullptr;
};

using XLStreamRef = std::shared_ptr<XLStream>;
