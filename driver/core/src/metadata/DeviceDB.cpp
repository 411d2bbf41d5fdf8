/*
 * Supplies a complete devmode from one of two places: the settings the spooler holds for the
 * printer, or a factory default built from a JSON document in the archive. Both methods fill a
 * caller's buffer of kDrvDevmodeSize bytes, return false on failure and let no exception out.
 */
#include "DeviceDB.h"

#include <cstring>
#include <vector>

#include "CfzAccess.h"
#include "FactoryDefaultDevmode.h"
#include "WinSpool.h"
#include "winspool.h"

// The caller owns the returned object and gets null when it cannot be created.
DeviceDB* CreateDeviceDB(HMODULE module, CriticalSection* moduleLock, PrinterHandle* printer) {
  try {
    return new DeviceDB(module, moduleLock, printer);
  } catch (...) {
    return nullptr;
  }
}

uint32_t DeviceDB::getDevmodeSize() { return kDrvDevmodeSize; }

bool DeviceDB::getPrinterDevmode(DrvDevmode_S* buffer) {
  if (!buffer) return false;
  try {
    std::unique_ptr<WinSpool> spool = WinSpool::create(printer_, moduleLock_);
    if (!spool) return false;
    std::vector<uint8_t> info;
    if (!spool->getPrinterInfo2(info) || info.size() < sizeof(PRINTER_INFO_2W)) return false;
    PRINTER_INFO_2W record;
    // Copied out because a byte vector promises no alignment for the structure. pDevMode still
    // points into the vector, so info must outlive its use.
    std::memcpy(&record, info.data(), sizeof record);
    const uint8_t* devmode = reinterpret_cast<const uint8_t*>(record.pDevMode);
    if (!devmode) return false;
    // The devmode must lie inside the answer with all of its bytes.
    const uint8_t* begin = info.data();
    const uint8_t* end = begin + info.size();
    // The order matters: the distance to the end is only meaningful once the pointer is known to
    // lie between begin and end.
    if (devmode < begin || devmode > end || static_cast<size_t>(end - devmode) < sizeof(PublicDevmode_S)) return false;
    PublicDevmode_S head;
    std::memcpy(&head, devmode, sizeof head);
    // The public part of 220 bytes and the driver's extra bytes must add up to exactly
    // kDrvDevmodeSize, otherwise the fixed-size copy would not fit the record.
    if (head.dmSize != 220 || head.dmDriverExtra != kDrvDevmodeSize - 220 ||
        static_cast<size_t>(end - devmode) < kDrvDevmodeSize)
      return false;
    DrvDevmode_S copy;
    std::memcpy(&copy, devmode, kDrvDevmodeSize);
    const PublicDevmode_S* dm = reinterpret_cast<const PublicDevmode_S*>(&copy);
    // Both checksums are verified on the local copy, so the caller's buffer is untouched whenever
    // this method returns false.
    if (!IsPublicDevmodeChecksumValid(dm) || !IsPrivateDevmodeChecksumValid(dm)) return false;
    std::memcpy(buffer, &copy, kDrvDevmodeSize);
    return true;
  } catch (...) {
    return false;
  }
}

bool DeviceDB::getDefaultDevmode(DrvDevmode_S* buffer) {
  if (!buffer) return false;
  // Here the buffer is cleared up front, so a failure to open or read the archive leaves zeros and
  // not the caller's old contents.
  std::memset(static_cast<void*>(buffer), 0, kDrvDevmodeSize);
  try {
    std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(module_, moduleLock_);
    if (!cfz) return false;
    std::vector<uint8_t> bytes;
    if (!cfz->read(u"metadata/config/factory_default_public_devmode.json", bytes)) return false;
    return BuildFactoryDefaultDevmode(bytes, buffer);
  } catch (...) {
    return false;
  }
}
