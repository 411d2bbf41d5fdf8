// The module lock: one recursive critical section per module, initialised at
// process attach and deleted at process detach. lock/unlock do nothing for a
// null lock or outside that span, so code running before attach or after
// detach may call them.
#pragma once

#include "windows.h"

class CriticalSection {
 public:
  CriticalSection() = default;
  virtual ~CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  static void lock(CriticalSection* section);
  static void unlock(CriticalSection* section);

  // Process attach / detach of the owning module.
  void attach();
  void detach();
  bool initialised() const { return initialised_; }

 private:
  CRITICAL_SECTION section_{};
  bool initialised_ = false;
};

// Holds a module lock for a scope (nothing for a null or uninitialised lock).
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(CriticalSection* section) : section_(section) { CriticalSection::lock(section_); }
  ~CriticalSectionGuard() { CriticalSection::unlock(section_); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

 private:
  CriticalSection* section_;
};
