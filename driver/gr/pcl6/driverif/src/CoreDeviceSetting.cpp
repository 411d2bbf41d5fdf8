// The module's device settings: the graphics side's requests forwarded to the
// driver core's DeviceSetting, and the construction of its components.
#include <cstring>
#include <vector>

#include "CriticalSection.h"
#include "DeviceSettingIF.h"
#include "DevmodeInfo.h"
#include "DrvDevmode.h"
#include "Encrypt.h"
#include "EncryptSettingsTranslator.h"
#include "MakeShared.h"
#include "MetadataInterface.h"
#include "PaperDB.h"
#include "Printer.h"
#include "PrinterDriverInfo.h"
#include "PrinterHandle.h"

namespace {

// The print system's spool buffer of the graphics module's writer.
constexpr uint64_t kSpoolBufferLimit = 0x10000;

// Turns a factory's unique result into a shared one. A null result becomes an allocation exception
// with the given message, so BuildDeviceSetting can chain its parts without testing each one.
template <class T>
std::shared_ptr<T> made(std::unique_ptr<T> object, const char* message) {
  if (!object) ThrowBadAllocation(message);
  return std::shared_ptr<T>(std::move(object));
}

}  // namespace

CoreDeviceSetting::CoreDeviceSetting(std::shared_ptr<TlsAccess> tls, std::unique_ptr<DeviceSetting> core,
                                     std::shared_ptr<PrinterDriverInfo> driverInfo)
    : tls_(std::move(tls)), core_(std::move(core)), driverInfo_(std::move(driverInfo)) {}

// The core was built with the same driver information object, so the core goes first and our
// reference to that object after it. tls_ follows when the members are destroyed.
CoreDeviceSetting::~CoreDeviceSetting() {
  core_.reset();
  driverInfo_.reset();
}

std::u16string CoreDeviceSetting::settingText(const std::u16string& name) { return core_->getSettingValue(name); }

DWORD CoreDeviceSetting::integer(const std::u16string& name) { return core_->getSurfaceValue(name); }

namespace {

using PaperQuery = bool (PaperDB::*)(int32_t*, const char16_t*, int32_t, int16_t);

// Runs one of the three paper queries, chosen by a pointer to member, so that they share their
// checks. A missing database, an empty name or an exception all come back as false.
bool askPaper(PaperDB* db, PaperQuery query, const std::u16string& paper, int unit, DWORD resolution, int32_t pair[2]) {
  // The query takes the resolution as a signed 16-bit number; 600 passes, while 40000 would turn
  // negative in the cast and is refused here.
  if (!db || paper.empty() || resolution > 0x7FFF) return false;
  try {
    pair[0] = pair[1] = 0;
    return (db->*query)(pair, paper.c_str(), unit, static_cast<int16_t>(resolution));
  } catch (...) {
    return false;
  }
}

}  // namespace

// out is written only on success, so a caller's earlier value survives a failed query. The two
// queries below keep the same rule.
bool CoreDeviceSetting::paperSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) {
  int32_t pair[2];
  if (!askPaper(core_->getPaperDB(), &PaperDB::getPaperSizeByName, paper, unit, resolution, pair)) return false;
  out = SIZEL{pair[0], pair[1]};
  return true;
}

bool CoreDeviceSetting::printableSize(const std::u16string& paper, Unit unit, DWORD resolution, SIZEL& out) {
  int32_t pair[2];
  if (!askPaper(core_->getPaperDB(), &PaperDB::getPrintableSizeByName, paper, unit, resolution, pair)) return false;
  out = SIZEL{pair[0], pair[1]};
  return true;
}

bool CoreDeviceSetting::printableOffset(const std::u16string& paper, Unit unit, DWORD resolution, POINTL& out) {
  int32_t pair[2];
  if (!askPaper(core_->getPaperDB(), &PaperDB::getOffsetByName, paper, unit, resolution, pair)) return false;
  out = POINTL{pair[0], pair[1]};
  return true;
}

bool CoreDeviceSetting::eventText(int event, DWORD page, std::string& out) {
  return core_->dispatchEvent(event, out, page);
}

PaperDB* CoreDeviceSetting::paperDatabase() { return core_->getPaperDB(); }
MediaTypeDB* CoreDeviceSetting::mediaTypeDatabase() { return core_->getMediaTypeDB(); }
PluginIF* CoreDeviceSetting::pluginFolder() { return core_->getPluginFolder(); }
std::shared_ptr<Printer> CoreDeviceSetting::printer() { return core_->getPrinter(); }
// buildDocument compares this with 1, so the core's answer is reduced to exactly 1 or 0.
int CoreDeviceSetting::printPermission() { return core_->getPopupResult() ? 1 : 0; }

// Missing driver information or an exception gives 0: no bit is set, so no kind of object is held
// back from drawing.
DWORD CoreDeviceSetting::noDrawObjects() {
  try {
    return driverInfo_ ? driverInfo_->getNoDrawObject() : 0;
  } catch (...) {
    return 0;
  }
}

// Success is judged by whether the core holds a job info afterwards.
bool CoreDeviceSetting::createJobInfo(const std::u16string& documentName, DWORD jobId) {
  core_->createJobInfo(documentName, static_cast<int32_t>(jobId));
  return core_->getJobInfo() != nullptr;
}

DWORD CoreDeviceSetting::stamp() { return core_->getDevmodeStamp(); }
void CoreDeviceSetting::setStamp(DWORD stamp) { core_->setDevmodeStamp(stamp); }

// The state passes directly between the two cores. A setting that has no core leaves this one as
// it is.
void CoreDeviceSetting::takeOverDevmodeState(DeviceSettingIF& old) {
  if (DeviceSetting* other = old.core()) core_->inheritDevmode(other);
}

void CoreDeviceSetting::takeOverJobState(DeviceSettingIF& old) {
  if (DeviceSetting* other = old.core()) core_->inheritJob(other);
}

// Installs the devmode for this setting. A null devmode is allowed and is passed on as null; any
// exception ends in false.
bool CoreDeviceSetting::setDevmode(const DEVMODEW* devmode) {
  try {
    // An existing info makes the call succeed at once, and the devmode passed in is not looked at.
    if (core_->getDevmodeInfo()) return true;  // the first devmode stays
    std::shared_ptr<Printer> writer = core_->getPrinter();
    // Without a printer or a handle the identity is an empty name.
    PrinterHandle* handle = writer ? writer->getPrinterHandle() : nullptr;
    // The validated devmodes of a thread are kept apart by printer name: the
    // spooler hands a closed printer's handle value to the next one opened.
    const std::u16string identity = handle ? handle->getPrinterName() : std::u16string();
    std::shared_ptr<DevmodeInfo> info;
    try {
      // Only an allocation failure of this step is given its own message; other exceptions go
      // straight to the outer handler.
      info = std::make_shared<DevmodeInfo>(tls_, core_->getMetadataInterface(), identity);
    } catch (const std::bad_alloc&) {
      ThrowBadAllocation("Bad Allocation : DevmodeInfo.\r\n");
    }
    // The engine's devmode may be of any size: the core reads a complete
    // private devmode, so it gets a zero-filled copy of the bytes the devmode
    // declares (its sizes still tell a foreign devmode from our own).
    bool ok;
    if (devmode) {
      std::vector<uint8_t> copy(kDrvDevmodeSize, 0);
      const size_t declared = size_t(devmode->dmSize) + devmode->dmDriverExtra;
      // The declared size is the public part plus the driver's extra bytes. With dmSize 220 and
      // dmDriverExtra 100 at most 320 bytes are copied, and never more than the buffer holds;
      // whatever is not covered stays zero. Copying a fixed kDrvDevmodeSize could read past the
      // end of a shorter devmode.
      std::memcpy(copy.data(), devmode, std::min<size_t>(declared, kDrvDevmodeSize));
      ok = info->setDevmode(reinterpret_cast<const DrvDevmode_S*>(copy.data()));
    } else {
      ok = info->setDevmode(nullptr);
    }
    // The info is attached whatever setDevmode answered, so from here on the check at the top
    // finds it.
    core_->setDevmodeInfo(info);
    return ok;
  } catch (...) {
    return false;
  }
}

// Does nothing until setDevmode has attached an info. Exceptions end here, and since nothing is
// returned the caller does not learn of them.
void CoreDeviceSetting::loadSettings() {
  try {
    if (std::shared_ptr<DevmodeInfo> info = core_->getDevmodeInfo()) info->loadIntoDatabase();
  } catch (...) {
  }
}

void CoreDeviceSetting::attachSurface(std::shared_ptr<DeviceSurface> surface) { core_->setSurface(std::move(surface)); }
bool CoreDeviceSetting::computeBanding() { return core_->computeBanding(); }
DWORD CoreDeviceSetting::bitsPerPixel() { return core_->getBitsPerPixel(); }
DWORD CoreDeviceSetting::surfaceFormat() { return core_->getSurfaceFormat(); }

// Builds the setting from the bottom up: printer handle, printer, encryption, driver information,
// metadata, then the core that uses them. Each part needs the ones before it, so the order is
// fixed. A failure at any step releases what was already made and gives null.
std::unique_ptr<DeviceSettingIF> BuildDeviceSetting(HMODULE module, CriticalSection* moduleLock,
                                                    std::shared_ptr<TlsAccess> tls, HANDLE spooler) {
  try {
    std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(spooler);
    if (!handle) ThrowBadAllocation("Bad Allocation : PrinterHandle.\r\n");
    // The printer takes over the handle, so handle is empty after this line.
    std::shared_ptr<Printer> printer =
        made(CreatePrinter(std::move(handle), kSpoolBufferLimit), "Bad Allocation : Printer.\r\n");
    std::shared_ptr<Encrypt> encrypt = made(Encrypt::create(module), "Bad Allocation : Encrypt.\r\n");
    // Driver information, metadata and core all share this one printer.
    auto driverInfo = std::make_shared<PrinterDriverInfo>(module, moduleLock, tls, printer,
                                                          std::make_shared<EncryptSettingsTranslator>(encrypt));
    auto metadata = std::make_shared<MetadataInterface>(module, moduleLock, tls, printer, driverInfo, encrypt);
    std::unique_ptr<DeviceSetting> core(new DeviceSettingImpl(module, moduleLock, printer, metadata, driverInfo));
    // driverInfo is passed by copy because the core was given it too; tls and core are no longer
    // needed here and are moved.
    return std::unique_ptr<DeviceSettingIF>(new CoreDeviceSetting(std::move(tls), std::move(core), driverInfo));
  } catch (const std::exception& e) {
    OutputDebugStringA(e.what());
    return nullptr;
  } catch (...) {
    return nullptr;
  }
}
