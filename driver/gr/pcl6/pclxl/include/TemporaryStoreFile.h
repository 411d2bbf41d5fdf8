// A temporary file of one job holding bytes set aside for later. Each is
// created anew under a name of its own in the user's temporary folder (the
// given stem, the process id and a unique number), opened for this job
// alone, and removed when closed: two jobs of one user never share one.
// Offsets and sizes are 64-bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

class TemporaryStoreFile {
 public:
  explicit TemporaryStoreFile(std::string stem) : stem_(std::move(stem)) {}
  virtual ~TemporaryStoreFile() { remove(); }
  TemporaryStoreFile(const TemporaryStoreFile&) = delete;
  TemporaryStoreFile& operator=(const TemporaryStoreFile&) = delete;

  // Creates the file; false when the temporary folder or the file cannot be made.
  bool create();
  bool isOpen() const { return handle_ != nullptr; }
  // Appends the bytes (small ones are gathered and written a piece at a
  // time); false when a write to the file falls short.
  bool append(const void* bytes, size_t count);
  // Reads exactly count bytes at offset; false when they are not all in the file.
  bool read(uint64_t offset, void* buffer, size_t count);
  // Empties the file, which stays open; false when it cannot be cut.
  bool clear();
  // Closes and deletes the file (nothing when not open).
  void remove();
  uint64_t size() const { return size_; }
  // The file's path (Windows form); empty before create().
  const std::string& path() const { return path_; }

 private:
  std::string stem_;
  std::string path_;
  static constexpr size_t kPendingLimit = 64 * 1024;
  bool flush();
  bool writeOut(const uint8_t* bytes, size_t count);

  HANDLE handle_ = nullptr;
  uint64_t size_ = 0;     // bytes appended
  uint64_t written_ = 0;  // of them in the file
  std::vector<uint8_t> pending_;
};
