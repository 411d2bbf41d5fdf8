/*
 * Ties together what one print job needs: devmode, driver information, metadata, page surface, job
 * information and the private information that is made on first use. dispatchEvent gathers these
 * parts into one text for an event, while the getters hand out single values and fall back to
 * null, 0 or an empty text when a part is absent. The setters for devmode and surface keep the
 * first object given, so those must be set before the values that depend on them are asked for. A
 * new setting can take over devmode, job and private information from an earlier one through the
 * inherit methods.
 */
#include "DeviceSetting.h"

#include <stdexcept>
#include <vector>

#include "CriticalSection.h"
#include "DevmodeInfo.h"
#include "JobInfoFormatter.h"
#include "MetadataInterface.h"
#include "PackedBlob.h"
#include "Ponda.h"
#include "Printer.h"
#include "PrinterDriverInfo.h"
#include "PrinterHandle.h"
#include "StringUtil.h"
#include "winspool.h"

namespace {

constexpr uint64_t kBandBytes = 5242880;  // 5 MiB

}  // namespace

// --- DeviceSurface -----------------------------------------------------------

void ComputeSurfaceBanding(DeviceSurface& s) {
  // Bands span the full page width and are limited in height so that one band fits in kBandBytes.
  // Width, height and bit depth must be filled in beforehand.
  s.bandWidth = s.pageWidth;
  // Rows are padded to whole 32-bit words. 4961 pixels of 24 bits are 119064 bits, which round up
  // to 3721 words or 14884 bytes. The 64-bit arithmetic keeps large pages from overflowing.
  const uint64_t rowBytes = ((static_cast<uint64_t>(s.pageWidth) * s.bitsPerPixel + 31) >> 5) << 2;
  // A width or depth of zero gives zero row bytes and so takes the other branch, which keeps the
  // division below from dividing by zero.
  if (static_cast<uint64_t>(s.pageHeight) * rowBytes > kBandBytes) {
    uint64_t height = kBandBytes / rowBytes;
    if (height == 0) height = 1;  // a row wider than the band buffer: one row per band
    s.bandHeight = static_cast<uint32_t>(height);
    // The last band may be shorter. With 14884 bytes a row, a band holds 352 rows; a page of 7016
    // rows fills 19 bands and leaves 328 rows, so the count is 20.
    s.bandCount = static_cast<uint32_t>(s.pageHeight / height + (s.pageHeight % height ? 1 : 0));
  } else {
    s.bandHeight = s.pageHeight;
    s.bandCount = 1;
  }
}

uint32_t SurfaceValue(const DeviceSurface* surface, const std::u16string& name) {
  // An absent surface and an unknown name both give 0, so callers cannot tell them apart from a
  // value that is 0.
  if (!surface) return 0;
  if (name == u"pagesize_x") return surface->pageWidth;
  if (name == u"pagesize_y") return surface->pageHeight;
  if (name == u"bandsize_x") return surface->bandWidth;
  if (name == u"bandsize_y") return surface->bandHeight;
  if (name == u"bandnum") return surface->bandCount;
  return 0;
}

// --- JobInfo -----------------------------------------------------------------

JobInfo::JobInfo(std::u16string documentName, uint32_t jobId, std::shared_ptr<Printer> printer)
    : documentName_(std::move(documentName)), jobId_(jobId), printer_(std::move(printer)) {}

JobInfo::~JobInfo() = default;

bool JobInfo::collect(JobInfoFormatter& formatter) { return JobInfoFormatter::collect(*this, formatter); }

// --- DeviceSettingImpl -------------------------------------------------------

DeviceSettingImpl::DeviceSettingImpl(HMODULE module, CriticalSection* moduleLock, std::shared_ptr<Printer> printer,
                                     std::shared_ptr<MetadataInterface> metadata,
                                     std::shared_ptr<PrinterDriverInfo> driverInfo)
    : module_(module),
      moduleLock_(moduleLock),
      metadata_(std::move(metadata)),
      printer_(std::move(printer)),
      driverInfo_(std::move(driverInfo)),
      pondaMaker_([](HMODULE module, CriticalSection* lock, PrinterHandle* handle, const std::u16string& driver,
                     const std::u16string& printerName) -> std::shared_ptr<PrivateInfomationGRInterface> {
        std::unique_ptr<Ponda> ponda = CreatePonda(module, lock, handle, driver, printerName);
        // A null result from CreatePonda turns into an empty shared pointer, which
        // getPrivateInformation does not keep as a success.
        return std::shared_ptr<PrivateInfomationGRInterface>(std::move(ponda));
      }) {}

DeviceSettingImpl::~DeviceSettingImpl() {
  // The explicit resets fix the release order regardless of how the members are declared. The
  // private information is made from the printer's handle and the job holds a share of the
  // printer, so both go before printer_.
  privateInfo_.reset();
  jobInfo_.reset();
  devmodeInfo_.reset();
  driverInfo_.reset();
  printer_.reset();
  metadata_.reset();
  surface_.reset();
}

void DeviceSettingImpl::setDevmodeInfo(std::shared_ptr<DevmodeInfo> info) {
  // Only the first object is kept; a later call has no effect while one is set.
  if (!devmodeInfo_) devmodeInfo_ = std::move(info);
}

std::shared_ptr<Printer> DeviceSettingImpl::getPrinter() { return printer_; }
std::shared_ptr<MetadataInterface> DeviceSettingImpl::getMetadataInterface() { return metadata_; }

PluginIF* DeviceSettingImpl::getPluginFolder() {
  try {
    return metadata_ ? metadata_->getPluginFolder() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<PrivateInfomationGRInterface> DeviceSettingImpl::getPrivateInformation() {
  // Made on first demand and then reused, so every later caller works with the same object.
  if (privateInfo_) return privateInfo_;
  try {
    if (!printer_ || !pondaMaker_) return nullptr;
    std::u16string driver, printerName;
    // Without driver information both names stay empty and the object is still made.
    if (driverInfo_) {
      driverInfo_->getDriverName(driver);
      driverInfo_->getPrinterName(printerName);
    }
    // "Bad Allocation : PrivateInfomationGRInterface.\r\n": nothing kept, tried again next time
    privateInfo_ = pondaMaker_(module_, moduleLock_, printer_->getPrinterHandle(), driver, printerName);
  } catch (...) {
    privateInfo_.reset();
  }
  return privateInfo_;
}

void DeviceSettingImpl::setSurface(std::shared_ptr<DeviceSurface> surface) {
  // As with the devmode, the first surface stays. computeBanding changes that shared object in
  // place, so other holders of it see the bands too.
  if (!surface_) surface_ = std::move(surface);
}

bool DeviceSettingImpl::computeBanding() {
  if (surface_) ComputeSurfaceBanding(*surface_);
  // Reports success even without a surface, in which case nothing was computed.
  return true;
}

void DeviceSettingImpl::createJobInfo(const std::u16string& documentName, int32_t jobId) {
  try {
    // The old job is dropped before the new one is made, so a failed creation leaves no job
    // instead of the previous one.
    jobInfo_.reset();
    jobInfo_ = std::make_shared<JobInfo>(documentName, static_cast<uint32_t>(jobId), printer_);
  } catch (...) {
    jobInfo_.reset();  // "Bad Allocation : JobInfo.\r\n"
  }
}

std::u16string DeviceSettingImpl::getSettingValue(const std::u16string& name) {
  try {
    if (!devmodeInfo_) return std::u16string();
    std::u16string value;
    devmodeInfo_->getValue(name, value);
    // The devmode's value wins and the metadata attribute is used only when it is empty. Without a
    // devmode the metadata is not asked at all.
    if (!value.empty()) return value;
    return metadata_ ? metadata_->getAttributeValue(name) : std::u16string();
  } catch (...) {
    return std::u16string();
  }
}

uint32_t DeviceSettingImpl::getSurfaceValue(const std::u16string& name) { return SurfaceValue(surface_.get(), name); }

void DeviceSettingImpl::appendPopupCodeData(JobInfoFormatter& formatter) {
  try {
    // The decimal text of the devmode stamp is the key under which the private information keeps a
    // job's data; getPopupResult asks with the same key.
    const std::u16string key = FormatInt(getDevmodeStamp());
    // Added before anything can fail, so the identifier is in the text even when no code data
    // follows.
    formatter.add(u"printjobid", key);
    std::shared_ptr<PrivateInfomationGRInterface> ponda = getPrivateInformation();
    if (!ponda) return;
    std::vector<BYTE> data;
    if (!ponda->getCodeData(key, data) || data.size() <= 4) return;
    std::vector<uint8_t> text;
    if (!DecompressVectorWithLengthPrefix(data, &text)) return;
    // The code data may hold secrets (passwords): it goes into this text only,
    // never into any log.
    formatter.appendMembers(std::string(text.begin(), text.end()));
  } catch (...) {
  }
}

bool DeviceSettingImpl::dispatchEvent(int32_t event, std::string& stream, uint32_t page) {
  // The stream is emptied at the start and again on failure, so a false result never comes with
  // partial text.
  stream.clear();
  try {
    JobInfoFormatter formatter;
    switch (event) {
      case 0:
        // Event 0 joins whatever parts exist in a fixed order: job, driver, metadata, then popup
        // data. An absent part is skipped and does not make the event fail.
        if (jobInfo_) jobInfo_->collect(formatter);
        if (driverInfo_) driverInfo_->appendDriverValues(formatter);
        if (metadata_) metadata_->appendAttributeValues(&formatter);
        appendPopupCodeData(formatter);
        break;
      case 1:
        if (devmodeInfo_) devmodeInfo_->collectJobSettings(&formatter, 0);
        break;
      case 2:
        if (page != 0 && devmodeInfo_) {
          // The page text is written straight into the stream and bypasses the formatter, hence
          // the direct return. Page 0 or an absent devmode goes on to format an empty formatter.
          if (devmodeInfo_->pageSettingsText(page, stream)) return true;
          stream.clear();
          return false;
        }
        break;
      default:
        // Caught by the handler in this same method, so callers see an unknown event as a plain
        // false.
        throw std::domain_error("Non support event id.");
    }
    if (formatter.format(stream)) return true;
  } catch (...) {
  }
  stream.clear();
  return false;
}

PaperDB* DeviceSettingImpl::getPaperDB() {
  try {
    return metadata_ ? metadata_->getPaperDB() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

MediaTypeDB* DeviceSettingImpl::getMediaTypeDB() {
  try {
    return metadata_ ? metadata_->getMediaTypeDB() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

uint32_t DeviceSettingImpl::getBitsPerPixel() { return surface_ ? surface_->bitsPerPixel : 0; }
uint32_t DeviceSettingImpl::getSurfaceFormat() { return surface_ ? surface_->format : 0; }
std::shared_ptr<DevmodeInfo> DeviceSettingImpl::getDevmodeInfo() { return devmodeInfo_; }

void DeviceSettingImpl::inheritDevmode(DeviceSetting* other) {
  try {
    // The other setting's keep-settings flag decides, not this one's, and a devmode must already
    // be set here to take the values over.
    if (!other || !devmodeInfo_ || !other->isKeepSettingsEnabled()) return;
    devmodeInfo_->adoptDevmode(other->getDevmodeInfo());
  } catch (...) {
  }
}

std::shared_ptr<JobInfo> DeviceSettingImpl::getJobInfo() { return jobInfo_; }

void DeviceSettingImpl::inheritJob(DeviceSetting* other) {
  if (!other) return;
  try {
    // Both settings share these objects afterwards, and whatever was held here is replaced, even
    // by null. Asking the other for its private information may create it there first.
    jobInfo_ = other->getJobInfo();
    privateInfo_ = other->getPrivateInformation();
  } catch (...) {
  }
}

uint32_t DeviceSettingImpl::getDevmodeStamp() {
  try {
    // A stamp of 0 also stands for no devmode or a failure, and the lookup key built from it is
    // then "0".
    return devmodeInfo_ ? devmodeInfo_->getTickStamp() : 0;
  } catch (...) {
    return 0;
  }
}

void DeviceSettingImpl::setDevmodeStamp(uint32_t stamp) {
  try {
    if (devmodeInfo_) devmodeInfo_->setTickStamp(stamp);
  } catch (...) {
  }
}

bool DeviceSettingImpl::isPopupEnabled() {
  try {
    return driverInfo_ && driverInfo_->isPopupEnabled();
  } catch (...) {
    return false;
  }
}

bool DeviceSettingImpl::getPopupResult() {
  try {
    std::shared_ptr<PrivateInfomationGRInterface> ponda = getPrivateInformation();
    // Having no private information, like an exception below, counts as a positive result, so only
    // an actual answer from that object can be negative.
    if (!ponda) return true;
    return ponda->getPopupResult(FormatInt(getDevmodeStamp()), 0, 0);
  } catch (...) {
    return true;
  }
}

bool DeviceSettingImpl::isKeepSettingsEnabled() {
  try {
    return driverInfo_ && driverInfo_->isKeepSettingsEnabled();
  } catch (...) {
    return false;
  }
}
