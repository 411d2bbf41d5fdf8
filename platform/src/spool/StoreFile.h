// Files of the stand-in's stores: whole-file reads, an exclusive lock file per
// record, and writes through a temporary file renamed over the record, so that
// a reader sees either the old or the new record, never a part of one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tesnav::store {

// False when the file is missing or cannot be read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

// How far a replaced file is kept. Either way a reader sees the old or the
// new content, even when the writing process ends midway; a Flushed file
// reaches the disk before it replaces the old one, so that the new content
// also outlasts the machine stopping (the printers' and ports' set-up). The
// records of a job live no longer than the job and are only Replaced; every
// change of a hive or a printer's record is Flushed.
enum class Keep { Flushed, Replaced };

// Writes a temporary file beside path (path + ".tmp-XXXXXX", locked while it
// is written), flushes it to disk when `keep` asks for it and renames it over
// path. The file is its owner's alone unless `mode` gives its access bits.
bool writeAtomically(const std::string& path, const std::vector<uint8_t>& data, Keep keep = Keep::Flushed,
                     unsigned mode = 0);

// True when the file exists and no open file holds its lock: the process
// that wrote it has closed it or no longer runs.
bool unlockedFile(const std::string& path);

// Removes the temporary files of a folder's records that no process is
// writing (left behind by a process that ended while writing one).
void removeLeftoverTemporaries(const std::string& folder);

// Exclusive lock on a lock file, shared by threads and processes alike. The
// wait is bounded (about ten seconds); locked() tells whether it was taken.
// The lock is on the file the path names when it is taken: a lock file
// removed by its holder (removeFile) is made again by the next one.
class FileLock {
 public:
  explicit FileLock(const std::string& lockPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return fd_ >= 0; }
  // Removes the lock file while it is held, for a record that goes with it.
  void removeFile();

 private:
  std::string path_;
  int fd_ = -1;
};

// A name made safe as one file name: lower-cased ASCII letters, digits, '-'
// and '_' stay; every other UTF-8 byte becomes "%XX". Equal names in any ASCII
// case give the same file name.
std::string fileNameFor(const std::u16string& name);

// The paths of the files of `folder` whose names end in `suffix`, sorted.
std::vector<std::string> filesWithSuffix(const std::string& folder, const std::string& suffix);

}  // namespace tesnav::store
