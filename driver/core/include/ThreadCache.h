// The graphics module's per-thread cache record and the object that keeps one
// record per attached thread (made at thread or process attach, deleted at
// thread or process detach).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "windows.h"

// One entry of the GDI information list. gdiInfo and devInfo are owned copies
// made with malloc (freed with free by the record).
struct DeviceInfo {
  uint32_t publicChecksum;  // of devmode bytes 64..219
  uint32_t storedChecksum;  // the value at devmode byte 228
  HANDLE printer;           // the spooler handle the PDEV was made for
  void* gdiInfo;
  void* devInfo;
  // The spooler hands a closed printer's handle value to the next printer
  // opened: the name tells them apart.
  std::u16string printerName;
};

struct DeviceInfoList {
  uint32_t count;
  DeviceInfo* entries;  // a block of kThreadCacheEntries, zeroed when made
};

// One validated devmode: the two checksums, the name of the printer it was
// validated for and an owned 4840-byte copy (malloc).
struct ValidatedDevmode {
  uint32_t publicChecksum;
  uint32_t storedChecksum;
  uint8_t* devmode;
  // One thread may print to several printers, one after the other through
  // the same spooler handle value: the name tells them apart.
  std::u16string printer;
};

struct ValidatedDevmodeInfo_S {
  uint32_t count;
  ValidatedDevmode* pValidatedDevmodeList;  // a block of kThreadCacheEntries
};

constexpr uint32_t kThreadCacheEntries = 5;

class ThreadCacheRecord {
 public:
  ThreadCacheRecord() = default;
  ~ThreadCacheRecord();
  ThreadCacheRecord(const ThreadCacheRecord&) = delete;
  ThreadCacheRecord& operator=(const ThreadCacheRecord&) = delete;

  uint32_t enablePopup = 0;
  bool enablePopupCached = false;

  // The lists, made on first use; null when they cannot be made.
  DeviceInfoList* deviceInfoList();
  ValidatedDevmodeInfo_S* validatedDevmodes();

 private:
  DeviceInfoList* deviceInfo_ = nullptr;
  ValidatedDevmodeInfo_S* validated_ = nullptr;
};

// Keeps the records of the threads attached to the module.
class TlsAccess {
 public:
  // The calling thread's record, or null for a thread without one.
  ThreadCacheRecord* record();
  // Makes the calling thread's record (thread or process attach).
  ThreadCacheRecord* attachThread();
  // Deletes the calling thread's record (thread detach).
  void detachThread();
  // Deletes every record (process detach).
  void detachAll();

 private:
  std::mutex mutex_;
  std::map<std::thread::id, std::unique_ptr<ThreadCacheRecord>> records_;
};
