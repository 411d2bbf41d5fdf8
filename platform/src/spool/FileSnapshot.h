// Decoded copies of store files that are read again and again (a printer's
// record at every printer data call, a registry hive at every key access),
// kept while the file is unchanged. A file counts as unchanged while its
// device, inode, size and times stay the same; as the stores rewrite a file
// through a temporary renamed over it, every rewrite gives a new inode, and a
// rewrite in place a new change time. A copy is kept only of a file written
// longer ago than its file system's timestamps can blur, so that a later write
// always shows a later modification time.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tesnav::store {

struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;  // nanoseconds
  int64_t changed = 0;   // nanoseconds
  bool operator==(const FileVersion& other) const;
};

// The version of the file at path now; false when it is missing.
bool versionOf(const std::string& path, FileVersion& out);

// True when the version was written far enough in the past that any later
// write shows a later modification time.
bool settled(const FileVersion& version);

enum class SnapshotRead { Missing, Malformed, Read };

// A bounded cache of decoded files, shared by the threads of a process.
template <class T>
class FileSnapshots {
 public:
  using Decode = std::function<bool(const std::vector<uint8_t>&, T&)>;

  // The decoded file at path: a copy of the kept one when the file has not
  // changed since, else the file read and decoded afresh (and kept when
  // settled). A kept copy serves only a read with the same context (what
  // else the decoding depends on). Missing when the file cannot be read,
  // Malformed when decode refuses it.
  SnapshotRead read(const std::string& path, T& out, const Decode& decode, uint32_t context = 0);

 private:
  struct Entry {
    FileVersion version;
    uint32_t context;
    T value;
  };
  static constexpr size_t kMaximum = 64;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// Reads the whole file and the version the bytes belong to.
bool readVersionedFile(const std::string& path, std::vector<uint8_t>& out, FileVersion& version);

template <class T>
SnapshotRead FileSnapshots<T>::read(const std::string& path, T& out, const Decode& decode, uint32_t context) {
  FileVersion now;
  if (versionOf(path, now)) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    if (it != entries_.end() && it->second.version == now && it->second.context == context) {
      out = it->second.value;
      return SnapshotRead::Read;
    }
  }
  std::vector<uint8_t> bytes;
  FileVersion version;
  if (!readVersionedFile(path, bytes, version)) return SnapshotRead::Missing;
  T value;
  if (!decode(bytes, value)) return SnapshotRead::Malformed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (settled(version)) {
      if (entries_.size() >= kMaximum && !entries_.count(path)) entries_.clear();
      entries_[path] = Entry{version, context, value};
    } else {
      entries_.erase(path);
    }
  }
  out = std::move(value);
  return SnapshotRead::Read;
}

}  // namespace tesnav::store
