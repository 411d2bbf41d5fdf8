/*
 * Keeps the default and the current job code as encoded files in a common folder of the driver.
 * Reads and writes both take their path from filePath() and pass the bytes through the StoredBytes
 * codec with the environment's encrypt object. Per-job code data and popup results are not kept
 * here, so those methods only return fixed answers.
 */
#include "PondaFileStorage.h"

#include <vector>

#include "LocalStorage.h"
#include "PondaUserNames.h"
#include "SharedFile.h"
#include "StoredBytes.h"

namespace {
const char16_t kCommonLevel[] = u"_common";
const char16_t kFileSuffix[] = u".dat";
// Only what the system account or an administrator wrote is believed: a file
// that another user planted (say in a folder he made before the system did)
// is not read.
bool ownedBySystem(const std::u16string& path) {
  // The call without a buffer is expected to fail and only reports the size needed. If the size
  // stays 0, the file is missing or its security can't be read, and it counts as not owned by the
  // system.
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> descriptor(needed);
  if (!GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) return false;
  // owner will point into descriptor, so the vector has to live until isSystemSid has returned.
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted)) return false;
  return isSystemSid(owner, true);
}

}  // namespace

PondaFileStorage::PondaFileStorage(PondaEnvironment environment, const std::u16string& driverName)
    : environment_(std::move(environment)), driverName_(driverName) {}

std::u16string PondaFileStorage::filePath(const std::u16string& itemName) {
  // The folder is built on first need and then kept. After a failure folder_ stays empty, so the
  // next call tries again.
  if (folder_.empty()) {
    try {
      folder_ = LocalStorage::buildFolder(driverName_, kCommonLevel, true);
    } catch (...) {
      folder_.clear();
    }
  }
  // An empty path is the one failure signal, and callers must test for it. The item name is joined
  // straight into the path, hence the name check; no separator is added, so folder_ has to end in
  // one.
  if (folder_.empty() || itemName.empty() || !LocalStorage::isSafeName(itemName)) return u"";
  return folder_ + itemName + kFileSuffix;
}

bool PondaFileStorage::readItem(const std::u16string& itemName, std::vector<BYTE>& bytes) {
  const std::u16string path = filePath(itemName);
  if (path.empty() || !environment_.encrypt) return false;
  std::vector<BYTE> coded;
  if (!ownedBySystem(path) || !SharedFile::read(path, coded)) return false;
  return decodeStoredBytes(environment_.encrypt.get(), coded, bytes);
}

bool PondaFileStorage::writeItem(const std::u16string& itemName, const std::vector<BYTE>& bytes) {
  const std::u16string path = filePath(itemName);
  std::vector<BYTE> coded;
  if (path.empty() || !encodeStoredBytes(environment_.encrypt.get(), bytes, coded)) return false;
  return SharedFile::write(path, coded);
}

bool PondaFileStorage::readDefaultJobCode(std::vector<BYTE>& bytes) {
  return readItem(ponda::kDefaultJobCodeItem, bytes);
}
bool PondaFileStorage::readCurrentJobCode(std::vector<BYTE>& bytes) {
  return readItem(ponda::kCurrentJobCodeItem, bytes);
}
bool PondaFileStorage::readCodeData(const std::u16string&, std::vector<BYTE>&) { return false; }
void PondaFileStorage::removeCodeData(const std::u16string&) {}
bool PondaFileStorage::writeDefaultJobCode(const std::vector<BYTE>& bytes) {
  return writeItem(ponda::kDefaultJobCodeItem, bytes);
}
bool PondaFileStorage::writeCurrentJobCode(const std::vector<BYTE>& bytes) {
  return writeItem(ponda::kCurrentJobCodeItem, bytes);
}
bool PondaFileStorage::removeItem(const std::u16string& itemName) {
  const std::u16string path = filePath(itemName);
  return !path.empty() && SharedFile::remove(path);
}
bool PondaFileStorage::writeCodeData(const std::u16string&, const std::vector<BYTE>&) { return false; }
// With nothing recorded the answer is true, the same as the registry storage gives for a missing
// value.
bool PondaFileStorage::readPopupResult(const std::u16string&) { return true; }
void PondaFileStorage::writePopupResult(const std::u16string&, bool) {}
void PondaFileStorage::removePopupResult(const std::u16string&) {}
void PondaFileStorage::purgeStaleJobRecords(const std::u16string&) {}
