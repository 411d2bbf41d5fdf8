/*
 * Counts GUI sessions in the process; on Windows before version 6 the first session initialises
 * COM and the last one releases it. The caller's lock guards both steps, and a null lock leaves
 * the count unchanged.
 */
#include "ComUsage.h"

#include <stdexcept>

#include "CriticalSection.h"
#include "windows.h"

namespace {

// The process's sessions and whether its CoInitialize failed.
struct ComUsageRecord {
  LONG sessions = 0;
  // Starts as failed, so release() skips CoUninitialize() unless a CoInitialize() succeeded.
  int32_t initialiseFailed = 1;
};
ComUsageRecord& record() {
  static ComUsageRecord usage;
  return usage;
}

bool olderWindows() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExW(&version) && version.dwMajorVersion < 6;
}

void requireLock(CriticalSection* lock) {
  if (!lock) throw std::invalid_argument("Critical Section NULL.");
}

}  // namespace

namespace ComUsage {

void addRef(CriticalSection* lock) {
  try {
    requireLock(lock);
    CriticalSectionGuard guard(lock);
    // S_FALSE, COM already initialised, is not negative and counts as success.
    if (record().sessions == 0 && olderWindows()) record().initialiseFailed = CoInitialize(nullptr) < 0 ? 1 : 0;
    InterlockedIncrement(&record().sessions);
  } catch (...) {
  }
}

void release(CriticalSection* lock) {
  try {
    requireLock(lock);
    CriticalSectionGuard guard(lock);
    if (InterlockedDecrement(&record().sessions) == 0 && olderWindows() && !record().initialiseFailed) CoUninitialize();
  } catch (...) {
  }
}

int32_t sessionCount() { return record().sessions; }

}  // namespace ComUsage
