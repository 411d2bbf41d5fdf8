// Self-contained security descriptors for well-known or named accounts, and
// the named mutex that every shared file operation takes for its path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

enum AceAccountKind : int32_t {
  kAceAdministrators = 0,  // S-1-5-32-544
  kAceLocalSystem = 1,     // S-1-5-18
  kAceCreatorOwner = 2,    // S-1-3-0
  kAceEveryone = 3,        // S-1-1-0
  kAceNamedAccount = 4,    // looked up by accountName
};

// One access rule; every rule is inherited by files and folders (flags 3).
struct AceEntry {
  int32_t kind = kAceEveryone;
  bool allow = true;
  uint32_t accessMask = 0;
  std::u16string accountName;  // kind 4 only
};

// An absolute security descriptor whose access list holds the denying rules
// first, then the allowing ones; null on any failure. Free it with
// FreeSecurityDescriptor.
PSECURITY_DESCRIPTOR BuildSecurityDescriptor(const std::vector<AceEntry>& entries);
// Frees the access list (when present and not defaulted) and the descriptor.
void FreeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor);

// A named mutex, not initially owned, inheritable, whose access list grants
// Everyone GENERIC_ALL. An existing mutex of the name is opened and
// GetLastError then answers ERROR_ALREADY_EXISTS. Null on failure.
HANDLE CreateFileMutex(const std::u16string& name);

// The mutex name of a file or folder path: every backslash turned into "/".
std::u16string FileMutexName(const std::u16string& path);

// How long a shared file operation waits for another process's mutex before
// it gives up and fails (milliseconds; 30 s unless set).
uint32_t FileMutexWaitLimit();
void SetFileMutexWaitLimit(uint32_t milliseconds);

// Holds the named mutex of a path for a scope: created (or opened) and
// waited for in the constructor, released and closed in the destructor.
// A wait that runs past the limit leaves the lock not held.
class FileMutexLock {
 public:
  explicit FileMutexLock(const std::u16string& path, uint32_t waitLimit = FileMutexWaitLimit());
  ~FileMutexLock();
  FileMutexLock(const FileMutexLock&) = delete;
  FileMutexLock& operator=(const FileMutexLock&) = delete;

  // The mutex was obtained (created or opened).
  bool opened() const { return mutex_ != nullptr; }
  // This process created it (no other handle existed).
  bool createdFirst() const { return createdFirst_; }
  // The wait succeeded: this thread owns the mutex now.
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool createdFirst_ = false;
  bool held_ = false;
};
