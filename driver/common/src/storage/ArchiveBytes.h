// The bytes of the driver's archives, read once per process and kept while
// the archive file is unchanged: every step of a job opens the archive again,
// and a ZIP reader seeks and reads its directory each time. With the bytes
// goes where each entry sits in the directory, found once by the first reader
// that looks an entry up, the list of its entries and the readers let go.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace storage_bridge {

// Where an entry's record sits in the archive's directory.
struct EntryPlace {
  uint64_t directoryOffset = 0;
  uint64_t number = 0;
};
// Names hashed and compared as the ZIP reader compares them without regard
// to case: A-Z as a-z.
struct FoldedHash {
  size_t operator()(std::string_view name) const;
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const;
};

// Entries by name without regard to case, the first of equal names in
// directory order. Names taken from kept bytes are looked at where they
// stand; others are copied.
class EntryPlaces {
 public:
  EntryPlaces() = default;
  EntryPlaces(EntryPlaces&&) = default;
  EntryPlaces& operator=(EntryPlaces&&) = default;
  EntryPlaces(const EntryPlaces&) = delete;
  EntryPlaces& operator=(const EntryPlaces&) = delete;
  // `name` stays where it is as long as these places (a kept archive's bytes).
  void addLasting(std::string_view name, EntryPlace place) { byName_.emplace(name, place); }
  void addCopy(const std::string& name, EntryPlace place);
  // Null when there is none of that name.
  const EntryPlace* find(std::string_view name) const;

 private:
  std::deque<std::string> copies_;
  std::unordered_map<std::string_view, EntryPlace, FoldedHash, FoldedEqual> byName_;
};

class KeptArchive {
 public:
  explicit KeptArchive(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Closes the readers that wait.
  ~KeptArchive();
  KeptArchive(const KeptArchive&) = delete;
  KeptArchive& operator=(const KeptArchive&) = delete;
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // A ZIP reader (minizip unzFile) over these bytes that a reader before gave
  // back, so that the next one need not find and read the directory again;
  // null when none waits. The one who takes it has it alone.
  void* takeReader() const;
  // A reader over these bytes, no entry open, for the next one; closed when
  // enough wait already.
  void giveBack(void* reader) const;
  // The places of the entries, found by `find` the first time they are asked for.
  const EntryPlaces& places(const std::function<EntryPlaces()>& find) const;
  // The stored names of its file entries, listed by `list` the first time.
  const std::vector<std::string>& names(const std::function<std::vector<std::string>()>& list) const;

 private:
  std::vector<uint8_t> bytes_;
  mutable std::once_flag found_;
  mutable EntryPlaces places_;
  mutable std::once_flag listed_;
  mutable std::vector<std::string> names_;
  mutable std::mutex readersLock_;
  mutable std::vector<void*> readers_;
};

using ArchiveBytesPtr = std::shared_ptr<const KeptArchive>;

// The archive at a native path; null when it is missing, too large to keep
// or changing (the caller then reads the file itself).
ArchiveBytesPtr archiveBytes(const std::string& nativePath);

}  // namespace storage_bridge
