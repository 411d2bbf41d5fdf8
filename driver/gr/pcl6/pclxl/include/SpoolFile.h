// The resource spool's temporary file: the large data blocks of a job's
// resources (the rows of held images above all) wait there rather than on
// the process's heap. Blocks are appended; when the last block kept in the
// file is gone the file is emptied, so that it holds no more than what is
// waiting at once.
#pragma once

#include <cstdint>
#include <memory>

#include "TemporaryStoreFile.h"

class SpoolFile {
 public:
  // Data blocks of this size and more go to the file.
  static constexpr uint32_t kBlockBytes = 64 * 1024;

  SpoolFile() : file_("resspool") {}
  // Appends a block (the file is made at the first); false when the file
  // cannot be made or written (then for good), the block then being the
  // caller's to keep.
  bool put(const uint8_t* bytes, uint32_t length, uint64_t& offset);
  bool get(uint64_t offset, uint8_t* buffer, uint32_t length);
  // One block fewer is kept in the file.
  void release();
  // Bytes in the file.
  uint64_t size() const { return file_.size(); }

 private:
  TemporaryStoreFile file_;
  uint64_t blocks_ = 0;
  bool broken_ = false;  // not made, or a write fell short
};

// A block's bytes in the file; the file forgets them with the last owner.
struct SpoolFileExtent {
  SpoolFileExtent(std::shared_ptr<SpoolFile> f, uint64_t at, uint32_t n) : file(std::move(f)), offset(at), length(n) {}
  ~SpoolFileExtent() { file->release(); }
  SpoolFileExtent(const SpoolFileExtent&) = delete;
  SpoolFileExtent& operator=(const SpoolFileExtent&) = delete;
  std::shared_ptr<SpoolFile> file;
  uint64_t offset;
  uint32_t length;
};
