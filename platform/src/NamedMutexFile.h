// The file that carries a named mutex between processes: <root>/mutex/<stem>.lock,
// one file a name. Three bytes of it are locked with open-file-description
// locks (two descriptions exclude each other whether they are of one process
// or of two, and a lock goes with the last descriptor of its description):
//   kGuardByte  write-locked around every create, join and remove decision;
//   kOpenByte   read-locked by every process that has the name open, so a
//               process that can write-lock it knows nobody else has;
//   kOwnerByte  write-locked by the owning process.
// The file's content is "pid tid" while the mutex is owned and starts with
// "-" (or is empty) while it is free, so a process that died owning it leaves
// its mark behind (abandoned). The last process to close the name removes the
// file. Not thread-safe: its mutex object's lock guards it.
#pragma once

#include <string>

#include "windows.h"

namespace tesnav::detail {

class NamedMutexFile {
 public:
  NamedMutexFile() = default;
  NamedMutexFile(const NamedMutexFile&) = delete;
  NamedMutexFile& operator=(const NamedMutexFile&) = delete;
  // Closes the name; removes the file when no other process has it open.
  ~NamedMutexFile();

  // Opens the file of `stem` under the root's mutex folder: creates the name
  // when `create` and nobody has it open. Sets `existed`. False with the last
  // error set when the name is not there (open only) or cannot be used.
  bool attach(const std::string& stem, bool create, bool& existed);
  bool attached() const { return fd_ >= 0; }

  // Takes the owner lock without waiting. `abandoned` tells whether the last
  // owner ended while owning.
  bool tryOwn(DWORD thread, bool& abandoned);
  // Gives up ownership: the free mark is written, the lock let go.
  void release();
  // Lets the owner lock go and leaves the mark (the owner ended).
  void abandon();

  // In a forked child: a description of its own, open by the child, owned by
  // nobody.
  void reopenInChild();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace tesnav::detail
