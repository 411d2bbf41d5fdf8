/*
 * Loads printer settings from a devmode and two stores into the CapsDBIF, and writes them back.
 * deserialize copies the input into the work devmode and feeds the loader from the device
 * settings, the job code and the plugin stream, if switched on, and from the devmode stream.
 * serialize collects the streams again, merges those of the stores with what they hold by then,
 * and completes the work devmode before copying it to the output. convert and resetToDefault run
 * both in turn. init has to come first, since it creates the work devmode that the other methods
 * use without a check.
 */
#include "Validation.h"

#include <cstring>

#include "CapsDBIF.h"
#include "DeviceDBIF.h"
#include "Deserialize.h"
#include "Encrypt.h"
#include "Ponda.h"
#include "RegistoryAccess.h"
#include "SecurityDescriptor.h"
#include "Serialize.h"
#include "StreamAccess.h"
#include "StreamMerge.h"

namespace {

const char16_t kBaseKey[] = u"PrinterDriverData";
const char16_t kScope[] = u"ui_scope";
const char16_t kDeviceSettings[] = u"Device_Settings";

}  // namespace

Validation::Validation(HMODULE module, CriticalSection* moduleLock, Encrypt* encrypt, PrinterHandle* printer,
                       DriverDevmodeSources* metadata, int32_t uiMode)
    : module_(module),
      moduleLock_(moduleLock),
      encrypt_(encrypt),
      printer_(printer),
      metadata_(metadata),
      uiMode_(uiMode) {}

Validation::~Validation() = default;

bool Validation::init(const std::u16string& printerName, const std::u16string& driverName,
                      const StorageFileAccess* archive) {
  printerName_ = printerName;
  driverName_ = driverName;
  // Only the pointer is kept and serialize hands it on, so the archive must outlive this object.
  archive_ = archive;
  work_.reset(new DriverDevmode(module_, moduleLock_, printer_, metadata_, uiMode_ == 0 ? 1 : 0));
  return work_->init(printerName, archive);
}

void Validation::setDevmode(const DrvDevmode_S* input, DrvDevmode_S* output) {
  work_->setOutput(output);
  // The copy reads kDrvDevmodeSize bytes, so the input must declare exactly that many: its public
  // size plus its driver part. Any other input is not copied, and the work devmode starts as
  // zeros.
  if (input && uint32_t(input->dmPublic.dmSize) + input->dmPublic.dmDriverExtra == kDrvDevmodeSize) {
    work_->setInput(input);
    std::memcpy(&work_->work(), input, kDrvDevmodeSize);
  } else {
    std::memset(&work_->work(), 0, kDrvDevmodeSize);
  }
}

std::vector<uint8_t> Validation::readStream(bool pluginStream) {
  DrvDevmode_S& dm = work_->work();
  DeviceDBIF* device = metadata_->getDeviceDB();
  // If the checksum does not hold, getPrinterDevmode gets to refill the work devmode; only if that
  // fails too is there no stream.
  if (!IsPrivateDevmodeChecksumValid(&dm.dmPublic) && !(device && device->getPrinterDevmode(&dm))) return {};
  // The area is returned whole, zero padding included, since writeStream records no length beside
  // it.
  if (pluginStream) return std::vector<uint8_t>(dm.pluginStream, dm.pluginStream + kPluginStreamSize);
  return std::vector<uint8_t>(dm.devmodeStream, dm.devmodeStream + kDevmodeStreamSize);
}

bool Validation::writeStream(bool pluginStream, const std::vector<uint8_t>& packed) {
  DrvDevmode_S& dm = work_->work();
  uint8_t* area = pluginStream ? dm.pluginStream : dm.devmodeStream;
  const size_t size = pluginStream ? kPluginStreamSize : kDevmodeStreamSize;
  // The longest stream accepted is one byte shorter than the area, so at least one zero follows
  // it. The memset also clears what a longer earlier stream would leave behind.
  if (packed.empty() || packed.size() >= size) return false;
  std::memset(area, 0, size);
  std::memcpy(area, packed.data(), packed.size());
  if (pluginStream) dm.pluginStreamFlag = 1;
  return true;
}

bool Validation::finish() {
  DrvDevmode_S& dm = work_->work();
  work_->writePublicFields(dm);
  if (!work_->completePublicPart(dm)) return false;
  // The checksums come after the last change to the devmode, or they would not match it. The
  // output is written last, so a failure above leaves it alone.
  UpdateDevmodeChecksums(&dm);
  if (work_->output()) std::memcpy(work_->output(), &dm, kDrvDevmodeSize);
  return true;
}

std::vector<uint8_t> Validation::readDeviceSettings() {
  if (!encrypt_ || !printer_) return {};
  RegistoryAccess registry(printer_, moduleLock_, kBaseKey);
  std::vector<uint8_t> stored;
  if (!registry.getBinary(kDeviceSettings, stored, kScope)) return {};
  return encrypt_->translateE(stored);
}

bool Validation::writeDeviceSettings(const std::vector<uint8_t>& packed) {
  if (packed.empty() || !encrypt_ || !printer_) return false;
  const std::vector<uint8_t> stored = encrypt_->translateD(packed);
  if (stored.empty()) return false;
  RegistoryAccess registry(printer_, moduleLock_, kBaseKey);
  return registry.setPrinterDataBinary(kDeviceSettings, stored, kScope);
}

// A job code that is stored but does not read is none: the pop-up library
// took away one that does not decode, and one that decodes to no settings
// stream is written over at the next save. Either is told.
std::vector<uint8_t> Validation::readJobcode() {
  std::unique_ptr<Ponda> ponda = CreatePonda(module_, moduleLock_, printer_, driverName_, printerName_);
  std::vector<BYTE> data;
  if (!ponda) return {};
  // Cleared so that an ERROR_INVALID_DATA left by an earlier call is not taken for a damaged job
  // code.
  SetLastError(ERROR_SUCCESS);
  const bool read = ponda->getCurrentData(data);
  // Damage means data that was read but does not open as a stream, or a read that failed with
  // ERROR_INVALID_DATA. An empty result or another failure yields an empty vector without a
  // message.
  if (read ? !data.empty() && !CreateStreamAccess(&data) : GetLastError() == ERROR_INVALID_DATA) {
    tellDamagedJobcode();
    return {};
  }
  return read ? data : std::vector<uint8_t>();
}

void Validation::tellDamagedJobcode() {
  if (jobcodeDamageTold_) return;
  jobcodeDamageTold_ = true;
  const auto wording = [this](const char16_t* key) {
    const std::u16string text = metadata_->wording(key);
    return text.empty() ? std::u16string(key) : text;
  };
  const std::u16string text = wording(u"warning_jobcode_damaged"), caption = wording(u"dialog_warning");
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

bool Validation::writeJobcode(const std::vector<uint8_t>& packed) {
  if (packed.empty()) return false;
  std::unique_ptr<Ponda> ponda = CreatePonda(module_, moduleLock_, printer_, driverName_, printerName_);
  return ponda && ponda->setCurrentData(packed);
}

bool Validation::deserialize(const DrvDevmode_S* input, DrvDevmode_S* output) {
  try {
    setDevmode(input, output);
    CapsDBIF* caps = metadata_->getCapsDB();
    std::unique_ptr<Deserialize> loader = CreateDeserialize(module_, moduleLock_, printer_, caps);
    if (!loader) return false;
    // What the stores held is kept: a later write changes only what this
    // session changed (see serialize).
    loadedDeviceSettings_.clear();
    // An empty copy makes MergeStreamChanges return the new stream unchanged, so nothing from an
    // earlier load is taken as the base.
    loadedJobcode_.clear();
    if (registory_) loader->loadStream(loadedDeviceSettings_ = readDeviceSettings());
    if (jobcode_) loader->loadStream(loadedJobcode_ = readJobcode());
    if (work_->input()) {
      if (plugin_) loader->loadStream(readStream(true));
      loader->loadStream(readStream(false));
      DrvDevmode_S& dm = work_->work();
      if (IsPrivateDevmodeChecksumValid(&dm.dmPublic)) {
        work_->mergePrinterDevmode(dm);
        work_->readPublicFields(dm);
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool Validation::serialize() {
  try {
    std::unique_ptr<Serialize> writer =
        CreateSerialize(module_, moduleLock_, printer_, metadata_->getCapsDB(), archive_);
    if (!writer) return false;
    // Every step performed must succeed: a failed store is never reported as success.
    bool performed = false;
    bool result = true;
    std::vector<uint8_t> packed;
    // The argument is worked out before the call, so later steps still run after a failed one; one
    // failure is enough to make the whole result false.
    auto step = [&](bool ok) {
      performed = true;
      result = result && ok;
    };
    // A store's stream that has no member is not written; a failed write
    // counts. Another session may have written a store since this one read
    // it: only what this one changed goes over it, one session at a time.
    if (registory_ && writer->collectRegistoryStream(packed)) {
      // The lock covers the fresh read, the merge and the write; without it another session could
      // store in between and lose its change.
      FileMutexLock lock(u"device-settings\\" + printerName_);
      step(writeDeviceSettings(MergeStreamChanges(loadedDeviceSettings_, packed, readDeviceSettings())));
    }
    if (jobcode_ && writer->collectJobcodeStream(packed)) {
      FileMutexLock lock(u"jobcode\\" + printerName_);
      step(writeJobcode(MergeStreamChanges(loadedJobcode_, packed, readJobcode())));
    }
    if (plugin_ && work_->output() && writer->collectPluginStream(packed)) step(writeStream(true, packed));
    // The devmode stream is required once there is an output, while a plugin stream without
    // members is passed over. This step is last because finish copies the whole devmode, plugin
    // stream included, to the output.
    if (work_->output()) step(writer->collectDevmodeStream(packed) && writeStream(false, packed) && finish());
    result = performed && result;
    return result;
  } catch (...) {
    return false;
  }
}

bool Validation::convert(const DrvDevmode_S* input, DrvDevmode_S* output) {
  try {
    enableRegistoryStream();
    const bool loaded = deserialize(input, output);
    // The device settings feed the conversion but are not written back to their store.
    disableRegistoryStream();
    const bool written = serialize();
    return loaded && written;
  } catch (...) {
    return false;
  }
}

bool Validation::resetToDefault(DrvDevmode_S* output) {
  try {
    // Without the factory default there is nothing to reset to: the output
    // devmode stays as it is.
    std::unique_ptr<DrvDevmode_S> defaults(new DrvDevmode_S);
    std::memset(defaults.get(), 0, sizeof(DrvDevmode_S));
    DeviceDBIF* device = metadata_->getDeviceDB();
    if (!device || !device->getDefaultDevmode(defaults.get())) return false;
    enableRegistoryStream();
    enableJobcodeStream();
    disablePluginStream();
    const bool loaded = deserialize(defaults.get(), output);
    // With both stores off again only the output devmode is written. A null output leaves no step
    // to perform, so the result is false.
    disableRegistoryStream();
    disableJobcodeStream();
    const bool written = serialize();
    return loaded && written;
  } catch (...) {
    return false;
  }
}

std::unique_ptr<ValidationIF> CreateValidation(HMODULE module, CriticalSection* moduleLock, Encrypt* encrypt,
                                               PrinterHandle* printer, const std::u16string& printerName,
                                               const std::u16string& driverName, DriverDevmodeSources* metadata,
                                               int32_t uiMode, const StorageFileAccess* archive) {
  try {
    // encrypt and archive may be null; without encrypt the device settings read as empty and
    // writing them fails.
    if (!module || !printer || printerName.empty() || driverName.empty() || !metadata) return nullptr;
    std::unique_ptr<Validation> v(new Validation(module, moduleLock, encrypt, printer, metadata, uiMode));
    if (!v->init(printerName, driverName, archive)) return nullptr;
    return v;
  } catch (...) {
    return nullptr;
  }
}
