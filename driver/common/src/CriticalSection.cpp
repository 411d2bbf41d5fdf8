/*
 * Wraps a Windows critical section that exists between attach and detach; both may be repeated,
 * and locking or unlocking a null or unattached section does nothing.
 */
#include "CriticalSection.h"

void CriticalSection::lock(CriticalSection* section) {
  if (section && section->initialised_) EnterCriticalSection(&section->section_);
}

void CriticalSection::unlock(CriticalSection* section) {
  if (section && section->initialised_) LeaveCriticalSection(&section->section_);
}

void CriticalSection::attach() {
  if (initialised_) return;
  InitializeCriticalSection(&section_);
  initialised_ = true;
}

void CriticalSection::detach() {
  if (!initialised_) return;
  DeleteCriticalSection(&section_);
  initialised_ = false;
}
