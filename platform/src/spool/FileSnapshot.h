// Decoded copies of store files that are read again and again (a printer's
// record at every printer data call, a registry hive at every key access),
// kept while the file is unchanged (see tesnav/FileVersion.h).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tesnav/FileVersion.h"

namespace tesnav::store {

enum class SnapshotRead { Missing, Malformed, Read };

// A bounded cache of decoded files, shared by the threads of a process.
template <class T>
class FileSnapshots {
 public:
  using Decode = std::function<bool(const std::vector<uint8_t>&, T&)>;

  // The decoded file at path: a copy of the kept one when the file has not
  // changed since, else the file read and decoded afresh (a file read again
  // with the bytes of the kept one before it settled is not decoded again).
  // A kept copy serves only a read with the same context (what else the
  // decoding depends on). Missing when the file cannot be read, Malformed
  // when decode refuses it.
  SnapshotRead read(const std::string& path, T& out, const Decode& decode, uint32_t context = 0);
  // The same, for a file whose version the caller has just taken (the
  // status of the path it found).
  SnapshotRead read(const std::string& path, const FileVersion& now, T& out, const Decode& decode,
                    uint32_t context = 0);
  // The same without the copy: the decoded file, shared with the cache and
  // never changed (empty unless result is Read).
  std::shared_ptr<const T> view(const std::string& path, const Decode& decode, SnapshotRead& result,
                                uint32_t context = 0);

 private:
  std::shared_ptr<const T> view(const std::string& path, const FileVersion* now, const Decode& decode,
                                SnapshotRead& result, uint32_t context);

  // A version read before it settled may stand for more than one content
  // (a later write in the same clock tick can leave every field the same):
  // its entry keeps the bytes it was decoded from, and serves only a read of
  // the same bytes, which it spares the decoding.
  struct Entry {
    FileVersion version;
    uint32_t context = 0;
    std::shared_ptr<const T> value;
    std::vector<uint8_t> unsettledBytes;
    bool settled = false;
  };
  static constexpr size_t kMaximum = 64;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// Reads the whole file and the version the bytes belong to.
bool readVersionedFile(const std::string& path, std::vector<uint8_t>& out, FileVersion& version);

template <class T>
SnapshotRead FileSnapshots<T>::read(const std::string& path, T& out, const Decode& decode, uint32_t context) {
  SnapshotRead result;
  std::shared_ptr<const T> value = view(path, decode, result, context);
  if (value) out = *value;
  return result;
}

template <class T>
SnapshotRead FileSnapshots<T>::read(const std::string& path, const FileVersion& now, T& out, const Decode& decode,
                                    uint32_t context) {
  SnapshotRead result;
  std::shared_ptr<const T> value = view(path, &now, decode, result, context);
  if (value) out = *value;
  return result;
}

template <class T>
std::shared_ptr<const T> FileSnapshots<T>::view(const std::string& path, const Decode& decode, SnapshotRead& result,
                                                uint32_t context) {
  // Only a settled entry can be served by the file's version; for any other
  // the file is read at once.
  bool settledEntry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    settledEntry = it != entries_.end() && it->second.settled;
  }
  FileVersion now;
  return view(path, settledEntry && fileVersion(path, now) ? &now : nullptr, decode, result, context);
}

template <class T>
std::shared_ptr<const T> FileSnapshots<T>::view(const std::string& path, const FileVersion* now, const Decode& decode,
                                                SnapshotRead& result, uint32_t context) {
  if (now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    if (it != entries_.end() && it->second.settled && it->second.version == *now && it->second.context == context) {
      result = SnapshotRead::Read;
      return it->second.value;
    }
  }
  std::vector<uint8_t> bytes;
  FileVersion version;
  result = SnapshotRead::Missing;
  const int64_t readingStart = fileClockNow();
  if (!readVersionedFile(path, bytes, version)) return nullptr;
  std::shared_ptr<const T> value;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    if (it != entries_.end() && !it->second.settled && it->second.context == context &&
        it->second.unsettledBytes == bytes)
      value = it->second.value;
  }
  if (!value) {
    auto decoded = std::make_shared<T>();
    result = SnapshotRead::Malformed;
    if (!decode(bytes, *decoded)) return nullptr;
    value = std::move(decoded);
  }
  result = SnapshotRead::Read;
  Entry entry;
  entry.version = version;
  entry.context = context;
  entry.value = value;
  entry.settled = settledBefore(version, readingStart, clockStepOf(path, version));
  if (!entry.settled) entry.unsettledBytes = std::move(bytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.size() >= kMaximum && !entries_.count(path)) entries_.clear();
    entries_[path] = std::move(entry);
  }
  return value;
}

}  // namespace tesnav::store
