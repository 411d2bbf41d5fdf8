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

// A stream that keeps everything in memory (tests, benchmarks, hosts that
// collect a job before handing it on). It can be told to refuse writes.
class XLMemoryStream : public XLStream {
public:
    bool write(const void* bytes, size_t length) override;
    bool flush() override;

    const std::vector<uint8_t>& bytes() const { return data_; }
    void clear() { data_.clear(); writes_ = 0; }
    size_t writeCount() const { return writes_; }
    // Refuse every write after this many more have succeeded (-1: never).
    void failAfterWrites(int64_t count) { failAfter_ = count; }
    void failFlush(bool fail) { failFlush_ = fail; }
    size_t flushCount() const { return flushes_; }

private:
    std::vector<uint8_t> data_;
    size_t writes_ = 0;
    size_t flushes_ = 0;
    int64_t failAfter_ = -1;
    bool failFlush_ = false;
};
