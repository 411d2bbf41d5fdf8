#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "XLStream.h"

// A stream that keeps everything in memory, for tests and benchmarks of the
// writer. It can be told to refuse writes.
class XLMemoryStream : public XLStream {
 public:
  bool flush() override;

  const std::vector<uint8_t>& bytes() const { return data_; }
  void clear() {
    data_.clear();
    writes_ = 0;
  }
  size_t writeCount() const { return writes_; }
  // Refuse every write after this many more have succeeded (-1: never).
  void failAfterWrites(int64_t count) { failAfter_ = count; }
  void failFlush(bool fail) { failFlush_ = fail; }
  size_t flushCount() const { return flushes_; }

 protected:
  // Every write comes here: the stream opens no room, so that each one is
  // counted and can be refused.
  bool writeOut(const void* bytes, size_t length) override;

 private:
  std::vector<uint8_t> data_;
  size_t writes_ = 0;
  size_t flushes_ = 0;
  int64_t failAfter_ = -1;
  bool failFlush_ = false;
};
