/*
 * Reads and writes the default and current job codes of a printer and settles whether a print job
 * needs a pop-up. The system account writes its codes to shared files, other users to the
 * registry, and readJobCode() carries shared codes over into the user's registry. Both storages
 * are made on first use by storage() and kept from then on. For pop-ups, isNeededPopup() has to
 * come before popupDialog(), which does nothing unless the last answer was yes.
 */
#include "TesPonda.h"

#include <cstring>
#include <new>

#include "MakeShared.h"
#include "PondaUserNames.h"
#include "PopupControl.h"

namespace {

constexpr uint32_t kDefaultKind = 0;
constexpr uint32_t kCurrentKind = 1;

bool readKind(PondaStorageIF* storage, uint32_t kind, std::vector<BYTE>& bytes) {
  return kind == kDefaultKind ? storage->readDefaultJobCode(bytes) : storage->readCurrentJobCode(bytes);
}

bool writeKind(PondaStorageIF* storage, uint32_t kind, const std::vector<BYTE>& bytes) {
  return kind == kDefaultKind ? storage->writeDefaultJobCode(bytes) : storage->writeCurrentJobCode(bytes);
}

// Reports the size; copies when the buffer is exactly that size.
bool copyOut(const std::vector<BYTE>& bytes, BYTE* buffer, uint32_t bufferSize, uint32_t* size) {
  *size = static_cast<uint32_t>(bytes.size());
  // A larger buffer is refused too: 10 bytes against a buffer of 16 copy nothing, yet *size
  // becomes 10.
  if (!buffer || bufferSize != bytes.size() || bytes.empty()) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return true;
}

}  // namespace

// Gives null for a missing argument but throws when memory runs out. Nothing here keeps the new
// object, so it belongs to the caller.
TesPonda* TesPonda::create(const PondaEnvironment& environment, PrinterHandle* printer, const char16_t* driverName,
                           const char16_t* printerDirectoryName) {
  if (!environment.module || !printer || !driverName || !printerDirectoryName) return nullptr;
  TesPonda* pon = new (std::nothrow) TesPonda(environment, printer, driverName, printerDirectoryName);
  if (!pon) ThrowBadAllocation("Bad Allocation : TesPonda.");
  return pon;
}

TesPonda::TesPonda(const PondaEnvironment& environment, PrinterHandle* printer, std::u16string driverName,
                   std::u16string printerDirectoryName)
    : environment_(environment),
      printer_(printer),
      driverName_(std::move(driverName)),
      printerDirectoryName_(std::move(printerDirectoryName)) {}

TesPonda::~TesPonda() {
  registryStorage_.reset();
  fileStorage_.reset();
  popupControl_.reset();
}

// A failed creation leaves the slot empty, so the next call tries again. The returned pointer
// stays owned by this object.
PondaStorageIF* TesPonda::storage(int32_t kind) {
  std::unique_ptr<PondaStorageIF>& slot = kind == ponda::kRegistryStorage ? registryStorage_ : fileStorage_;
  if (!slot) slot = PondaStorageIF::create(environment_, kind, driverName_, printerDirectoryName_);
  return slot.get();
}

// The order depends on the caller and the kind. The system account reads the files first, then the
// registry, and copies nothing. Other users read their own default first, but for the current code
// a shared file wins over the registry and replaces its value.
bool TesPonda::readJobCode(uint32_t kind, std::vector<BYTE>& bytes) {
  const bool system = isSystemAccountCaller();
  PondaStorageIF* registry = storage(ponda::kRegistryStorage);
  PondaStorageIF* files = storage(ponda::kFileStorage);
  // The shared default is taken over only while the user has none of his own.
  if (!system && registry && kind == kDefaultKind && readKind(registry, kind, bytes)) return true;
  if (files && readKind(files, kind, bytes)) {
    if (system || !registry) return true;
    if (writeKind(registry, kind, bytes)) {
      // Removed only once the registry holds the code, so a failed write loses nothing. A shared
      // default is left in place for the other users.
      if (kind == kCurrentKind) files->removeItem(ponda::kCurrentJobCodeItem);
      return true;
    }
  }
  if (!registry) return false;
  if (readKind(registry, kind, bytes)) return true;
  // A stored code that can never be read again goes, so that the settings
  // make it anew; the caller learns it from the last error.
  if (registry->removeUndecodableJobCode(kind == kDefaultKind ? ponda::kDefaultJobCodeItem : ponda::kCurrentJobCodeItem))
    SetLastError(ERROR_INVALID_DATA);
  return false;
}

bool TesPonda::writeJobCode(uint32_t kind, const std::vector<BYTE>& bytes) {
  PondaStorageIF* target = storage(isSystemAccountCaller() ? ponda::kFileStorage : ponda::kRegistryStorage);
  return target && writeKind(target, kind, bytes);
}

// Returns 1 once a code was read, even if nothing was copied: a caller can pass a null buffer,
// learn the size and call again with exactly that much.
int32_t TesPonda::getData(uint32_t kind, BYTE* buffer, uint32_t bufferSize, uint32_t* size) {
  if (!size || (kind != kDefaultKind && kind != kCurrentKind)) return 0;
  std::vector<BYTE> bytes;
  if (!readJobCode(kind, bytes)) return 0;
  copyOut(bytes, buffer, bufferSize, size);
  return 1;
}

int32_t TesPonda::setData(uint32_t kind, const BYTE* bytes, uint32_t size) {
  if (!bytes || size == 0 || (kind != kDefaultKind && kind != kCurrentKind)) return 0;
  return writeJobCode(kind, std::vector<BYTE>(bytes, bytes + size)) ? 1 : 0;
}

bool TesPonda::isNeededPopup(MetaDataIF* metaData) {
  // Cleared first, so that an early return cannot leave a yes from the previous job behind.
  lastNeeded_ = false;
  PondaStorageIF* registry = storage(ponda::kRegistryStorage);
  if (!registry) return false;
  popupControl_ = PopupControl::create(environment_, registry);
  if (!popupControl_) return false;
  lastNeeded_ = popupControl_->check(printer_, metaData);
  return lastNeeded_;
}

void TesPonda::popupDialog(const std::u16string& jobId) {
  try {
    if (lastNeeded_ && popupControl_) popupControl_->run(jobId);
  } catch (...) {
  }
}

int32_t TesPonda::getCodeData(const std::u16string& jobId, BYTE* buffer, uint32_t bufferSize, uint32_t* size) {
  if (!size) return 0;
  PondaStorageIF* registry = storage(ponda::kRegistryStorage);
  if (!registry) return 0;
  std::vector<BYTE> bytes;
  // A job without a code of its own gets the user's current one.
  if (!registry->readCodeData(jobId, bytes) && !registry->readCurrentJobCode(bytes)) return 0;
  // The job's code goes only after it was really copied, so a call that merely asks for the size
  // leaves it for the next call.
  if (copyOut(bytes, buffer, bufferSize, size)) registry->removeCodeData(jobId);
  return 1;
}

bool TesPonda::getPopupResult(const std::u16string& jobId) {
  PondaStorageIF* registry = storage(ponda::kRegistryStorage);
  // Without a storage no answer of the user can be read: the job is
  // refused, as it is on every other failure.
  if (!registry) return false;
  popupControl_ = PopupControl::create(environment_, registry);
  const bool confirmed = registry->readPopupResult(jobId);
  // The answer is used up by reading it, so it cannot be taken for that of a later job with the
  // same id.
  registry->removePopupResult(jobId);
  return confirmed;
}
