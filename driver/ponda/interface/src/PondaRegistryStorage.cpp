/*
 * Keeps job codes, per-job code data and popup results as values of one registry key of the
 * current user, chosen by driver and printer directory name. Byte values are encoded on the way in
 * and decoded on the way out, while popup results are plain numbers. Names of per-job values
 * consist of a prefix and the job id, which is how purgeStaleJobRecords recognises them later. The
 * hive is opened for each operation and not held in between.
 */
#include "PondaRegistryStorage.h"

#include "PondaRegistry.h"
#include "StoredBytes.h"

namespace ponda {
// Job id 1234 gives the value names temporary_1234 and popupresult_1234. Changing a prefix would
// hide existing values from both the reads and the purge.
const char16_t kCodeDataPrefix[] = u"temporary_";
const char16_t kPopupResultPrefix[] = u"popupresult_";
}  // namespace ponda

namespace {
const char16_t kKeyRoot[] = u"SOFTWARE\\TESKA\\JOBCODEv2\\";

// compare stops at the end of the text, so a text shorter than the prefix simply comes out
// unequal.
bool startsWith(const std::u16string& text, const std::u16string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

PondaRegistryStorage::PondaRegistryStorage(PondaEnvironment environment, const std::u16string& driverName,
                                           const std::u16string& printerDirectoryName)
    : environment_(std::move(environment)), keyPath_(kKeyRoot + driverName + u"\\" + printerDirectoryName) {}

bool PondaRegistryStorage::readValue(const std::u16string& valueName, std::vector<BYTE>& bytes) {
  if (!environment_.encrypt) return false;
  std::vector<BYTE> coded;
  {
    // The block closes the hive before decoding, which needs only the bytes.
    CurrentUserHive hive;
    if (!readRegistryBinary(hive.get(), keyPath_, valueName, coded)) return false;
  }
  return decodeStoredBytes(environment_.encrypt.get(), coded, bytes);
}

bool PondaRegistryStorage::writeValue(const std::u16string& valueName, const std::vector<BYTE>& bytes) {
  std::vector<BYTE> coded;
  // Encoding comes before the write, so a failure here leaves the stored value as it was.
  if (!encodeStoredBytes(environment_.encrypt.get(), bytes, coded)) return false;
  CurrentUserHive hive;
  return writeRegistryBinary(hive.get(), keyPath_, valueName, coded);
}

bool PondaRegistryStorage::readDefaultJobCode(std::vector<BYTE>& bytes) {
  return readValue(ponda::kDefaultJobCodeItem, bytes);
}
bool PondaRegistryStorage::readCurrentJobCode(std::vector<BYTE>& bytes) {
  return readValue(ponda::kCurrentJobCodeItem, bytes);
}
bool PondaRegistryStorage::readCodeData(const std::u16string& jobId, std::vector<BYTE>& bytes) {
  return readValue(ponda::kCodeDataPrefix + jobId, bytes);
}
void PondaRegistryStorage::removeCodeData(const std::u16string& jobId) {
  CurrentUserHive hive;
  deleteRegistryValue(hive.get(), keyPath_, ponda::kCodeDataPrefix + jobId);
}
bool PondaRegistryStorage::writeDefaultJobCode(const std::vector<BYTE>& bytes) {
  return writeValue(ponda::kDefaultJobCodeItem, bytes);
}
bool PondaRegistryStorage::writeCurrentJobCode(const std::vector<BYTE>& bytes) {
  return writeValue(ponda::kCurrentJobCodeItem, bytes);
}
// Removes nothing and says so; a job code value is deleted only through removeUndecodableJobCode.
bool PondaRegistryStorage::removeItem(const std::u16string&) { return false; }
bool PondaRegistryStorage::removeUndecodableJobCode(const std::u16string& itemName) {
  Encrypt* encrypt = environment_.encrypt.get();
  std::vector<BYTE> coded, plain;
  CurrentUserHive hive;
  // Three things must hold before the value is deleted: it can be read, it does not decode, and
  // storedBytesCodable reports that the codec itself works. Without the last test a missing or
  // failing encrypt object would make good values look damaged and get them deleted.
  if (!readRegistryBinary(hive.get(), keyPath_, itemName, coded) || decodeStoredBytes(encrypt, coded, plain) ||
      !storedBytesCodable(encrypt))
    return false;
  return deleteRegistryValue(hive.get(), keyPath_, itemName);
}
bool PondaRegistryStorage::writeCodeData(const std::u16string& jobId, const std::vector<BYTE>& bytes) {
  return writeValue(ponda::kCodeDataPrefix + jobId, bytes);
}

bool PondaRegistryStorage::readPopupResult(const std::u16string& jobId) {
  // A missing or unreadable value leaves number at 1, so a job without a record counts as
  // confirmed. PopupControl::run therefore has to write false before it shows dialogs.
  DWORD number = 1;
  CurrentUserHive hive;
  readRegistryNumber(hive.get(), keyPath_, ponda::kPopupResultPrefix + jobId, number);
  return number != 0;
}

void PondaRegistryStorage::writePopupResult(const std::u16string& jobId, bool confirmed) {
  CurrentUserHive hive;
  writeRegistryNumber(hive.get(), keyPath_, ponda::kPopupResultPrefix + jobId, confirmed ? 1 : 0);
}

void PondaRegistryStorage::removePopupResult(const std::u16string& jobId) {
  CurrentUserHive hive;
  deleteRegistryValue(hive.get(), keyPath_, ponda::kPopupResultPrefix + jobId);
}

void PondaRegistryStorage::purgeStaleJobRecords(const std::u16string& currentJobId) {
  CurrentUserHive hive;
  // registryValueNames returns a finished list, so the deletions below can't shift the index of an
  // enumeration still under way.
  for (const std::u16string& name : registryValueNames(hive.get(), keyPath_)) {
    for (const char16_t* prefix : {ponda::kCodeDataPrefix, ponda::kPopupResultPrefix}) {
      const size_t length = std::char_traits<char16_t>::length(prefix);
      // With current id 200000000, temporary_100000000 lies 100000000 ticks back, more than the
      // 86400000 of a day, and is deleted. Names without either prefix, such as the job codes,
      // stay, and so do ids that are not numbers.
      if (startsWith(name, prefix) && ponda::isStaleJobId(name.substr(length), currentJobId))
        deleteRegistryValue(hive.get(), keyPath_, name);
    }
  }
}
