/*
 * Keeps one ThreadCacheRecord per thread in a map keyed by thread id and guarded by mutex_. A
 * thread calls attachThread first, then record finds its entry, and detachThread or detachAll
 * destroys it. A record creates its two fixed-size lists when they are first asked for and frees
 * them with their contents.
 */
#include "ThreadCache.h"

#include <cstdlib>
#include <new>

#include "MakeShared.h"

ThreadCacheRecord::~ThreadCacheRecord() {
  if (deviceInfo_) {
    // The loop stays within both the count and the size of the array. The buffers are released
    // with std::free, so whoever fills them must use malloc.
    for (uint32_t i = 0; i < deviceInfo_->count && i < kThreadCacheEntries; ++i) {
      std::free(deviceInfo_->entries[i].gdiInfo);
      std::free(deviceInfo_->entries[i].devInfo);
    }
    delete[] deviceInfo_->entries;
    delete deviceInfo_;
  }
  if (validated_) {
    for (uint32_t i = 0; i < validated_->count && i < kThreadCacheEntries; ++i)
      std::free(validated_->pValidatedDevmodeList[i].devmode);
    delete[] validated_->pValidatedDevmodeList;
    delete validated_;
  }
}

DeviceInfoList* ThreadCacheRecord::deviceInfoList() {
  if (deviceInfo_) return deviceInfo_;
  DeviceInfoList* list = nullptr;
  try {
    list = new (std::nothrow) DeviceInfoList{0, nullptr};
    if (!list) ThrowBadAllocation("Bad Allocation : DeviceInfoList.");
    list->entries = new (std::nothrow) DeviceInfo[kThreadCacheEntries]();
    if (!list->entries) ThrowBadAllocation("Bad Allocation : DeviceInfo.");
    deviceInfo_ = list;
  } catch (...) {
    // Only the header can be left here, as its array is still null when an exception arrives; the
    // caller gets null and a later call tries again.
    delete list;
  }
  return deviceInfo_;
}

ValidatedDevmodeInfo_S* ThreadCacheRecord::validatedDevmodes() {
  if (validated_) return validated_;
  ValidatedDevmodeInfo_S* list = nullptr;
  try {
    list = new (std::nothrow) ValidatedDevmodeInfo_S{0, nullptr};
    if (!list) ThrowBadAllocation("Bad Allocation : ValidatedDevmodeInfo_S.");
    list->pValidatedDevmodeList = new (std::nothrow) ValidatedDevmode[kThreadCacheEntries]();
    if (!list->pValidatedDevmodeList) ThrowBadAllocation("Bad Allocation : pValidatedDevmodeList.");
    validated_ = list;
  } catch (...) {
    delete list;
  }
  return validated_;
}

ThreadCacheRecord* TlsAccess::record() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = records_.find(std::this_thread::get_id());
  return it == records_.end() ? nullptr : it->second.get();
}

ThreadCacheRecord* TlsAccess::attachThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& slot = records_[std::this_thread::get_id()];
  if (!slot) slot.reset(new (std::nothrow) ThreadCacheRecord());
  return slot.get();
}

void TlsAccess::detachThread() {
  // Declared before the lock, so it is destroyed after the mutex is released and the record's
  // frees do not hold up other threads.
  std::unique_ptr<ThreadCacheRecord> gone;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = records_.find(std::this_thread::get_id());
  if (it != records_.end()) {
    gone = std::move(it->second);
    records_.erase(it);
  }
}

void TlsAccess::detachAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}
