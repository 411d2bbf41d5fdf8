/*
 * Gathers a printer's names, driver file, logging values and stored device settings, and hands
 * them to a JobInfoFormatter or answers single questions about them. The spooler wrapper is made
 * at first need, and the fill methods keep what they read in members, asking again only for what
 * is still empty. Device settings are kept in packed form and unpacked by each user through
 * UnpackLengthPrefixedBlob. Exceptions do not leave the public queries; they turn into false or 0.
 */
#include "PrinterDriverInfo.h"

#include <json/json.h>
#include <zlib.h>

#include <cstring>

#include "JobInfoFormatter.h"
#include "MakeShared.h"
#include "Printer.h"
#include "SettingsTranslator.h"
#include "StringUtil.h"
#include "ThreadCache.h"
#include "WinSpool.h"
#include "winspool.h"

namespace {
const char16_t* kBaseKey = u"PrinterDriverData";
const char16_t* kCommonKey = u"PrinterDriverData\\common_scope";
const char16_t* kUiKey = u"PrinterDriverData\\ui_scope";
const char16_t* kGrKey = u"PrinterDriverData\\gr_scope";
constexpr size_t kMaxUnpacked = 64u << 20;  // a settings stream is far smaller
}  // namespace

// The blob is a 4-byte little-endian length followed by zlib data. A prefix of 00 10 00 00 means
// 4096 bytes of text. On failure out keeps its old content.
bool UnpackLengthPrefixedBlob(const std::vector<uint8_t>& blob, std::vector<uint8_t>& out) {
  if (blob.size() <= 4) return false;
  uint32_t length = blob[0] | (blob[1] << 8) | (blob[2] << 16) | (uint32_t(blob[3]) << 24);
  // Checked before the allocation, since the length comes from the blob itself and could ask for
  // up to 4 GB.
  if (length > kMaxUnpacked) return false;
  std::vector<uint8_t> data(length);
  uLongf size = length;
  uLong sourceSize = static_cast<uLong>(blob.size() - 4);
  // uncompress2 stops at the stream's end: zero fill behind it is ignored.
  int rc = uncompress2(data.data(), &size, blob.data() + 4, &sourceSize);
  // Output shorter than the prefix promised counts as broken too.
  if (rc != Z_OK || size != length) return false;
  out = std::move(data);
  return true;
}

PrinterDriverInfo::PrinterDriverInfo(HMODULE module, CriticalSection* lock, std::shared_ptr<TlsAccess> tls,
                                     std::shared_ptr<Printer> printer, std::shared_ptr<SettingsTranslator> encrypt)
    : module_(module), lock_(lock), printer_(std::move(printer)), tls_(std::move(tls)), encrypt_(std::move(encrypt)) {
  (void)module_;
}

PrinterDriverInfo::~PrinterDriverInfo() = default;

// A failure is not remembered, so the next call tries again to make the wrapper.
bool PrinterDriverInfo::ensureSpooler() {
  if (spooler_) return true;
  if (!printer_) return false;
  std::unique_ptr<WinSpool> spool = WinSpool::create(printer_->getPrinterHandle(), lock_);
  if (!spool) return false;
  spooler_ = std::move(spool);
  return true;
}

bool PrinterDriverInfo::getPrinterData(const std::u16string& key, const std::u16string& value, DWORD* type,
                                       std::vector<uint8_t>& out) {
  try {
    if (key.empty() || value.empty() || !type) return false;
    if (!ensureSpooler()) return false;
    return spooler_->getPrinterDataEx(key, value, type, out);
  } catch (...) {
    return false;
  }
}

// The value's type is not looked at. A value that cannot be read gives an empty string, just as a
// stored empty one does, so the callers that fill empty members ask for both again.
std::u16string PrinterDriverInfo::readText(const std::u16string& key, const std::u16string& value) {
  DWORD type = 0;
  std::vector<uint8_t> bytes;
  if (!getPrinterData(key, value, &type, bytes)) return std::u16string();
  bytes.push_back(0);
  bytes.push_back(0);
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()));  // up to the first zero unit
}

bool PrinterDriverInfo::readNumber(const std::u16string& key, const std::u16string& value, uint32_t& out) {
  DWORD type = 0;
  std::vector<uint8_t> bytes;
  // The type is not checked, but at least 4 bytes are required; further bytes are ignored. On
  // failure out is left as the caller set it.
  if (!getPrinterData(key, value, &type, bytes) || bytes.size() < 4) return false;
  std::memcpy(&out, bytes.data(), 4);
  return true;
}

void PrinterDriverInfo::fillNames() {
  // Once all three are known the spooler is not asked again, so a name changed later is not seen
  // by this object.
  if (!driverName_.empty() && !printerName_.empty() && !portName_.empty()) return;
  if (!ensureSpooler()) return;
  std::vector<uint8_t> block;
  if (!spooler_->getPrinterInfo2(block) || block.size() < sizeof(PRINTER_INFO_2W)) return;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
  // The pointers lead into block, which ends with this method, so each assignment copies the text.
  // A name already held is not replaced.
  if (driverName_.empty() && info->pDriverName) driverName_ = info->pDriverName;
  if (printerName_.empty() && info->pPrinterName) printerName_ = info->pPrinterName;
  if (portName_.empty() && info->pPortName) portName_ = info->pPortName;
}

void PrinterDriverInfo::fillDriverFile() {
  if (!driverFileName_.empty() || !ensureSpooler()) return;
  std::vector<uint8_t> block;
  if (!spooler_->getDriverInfo2(block) || block.size() < sizeof(DRIVER_INFO_2W)) return;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(block.data());
  if (!info->pDriverPath) return;
  std::u16string path = info->pDriverPath;
  size_t slash = path.find_last_of(u"\\/");
  // File name and extension, each as the 256-character buffers hold them.
  std::u16string file = slash == std::u16string::npos ? path : path.substr(slash + 1);
  // "C:\drv\abc.dll" has become "abc.dll" by now and splits into "abc" and ".dll". Without a dot
  // the whole name is the stem and the extension is empty.
  size_t dot = file.rfind(u'.');
  std::u16string stem = file.substr(0, dot), ext = dot == std::u16string::npos ? u"" : file.substr(dot);
  driverFileName_ = stem.substr(0, 255) + ext.substr(0, 255);
}

void PrinterDriverInfo::fillPrinterData() {
  if (productVersion_.empty()) productVersion_ = readText(kCommonKey, u"DriverProductVersion");
  if (directoryName_.empty()) directoryName_ = readText(kCommonKey, u"PrinterDirectoryName");
  if (loggingFileName_.empty()) loggingFileName_ = readText(kBaseKey, u"LogFileName");
  uint32_t logging = 0;
  // The number is kept as text so that empty can mean "not read yet". A value that cannot be read
  // leaves the mode empty, not zero.
  if (loggingMode_.empty() && readNumber(kBaseKey, u"Logging", logging)) loggingMode_ = FormatUInt(logging);
}

void PrinterDriverInfo::fillDeviceSettings() {
  if (!deviceSettings_.empty()) return;
  DWORD type = 0;
  std::vector<uint8_t> stored;
  if (!getPrinterData(kUiKey, u"Device_Settings", &type, stored)) return;
  // The result still carries its length prefix and compressed data. Without a translator it stays
  // empty, which the users take as no settings.
  deviceSettings_ = encrypt_ ? encrypt_->translateE(stored) : std::vector<uint8_t>();
}

bool PrinterDriverInfo::appendDriverValues(JobInfoFormatter& formatter) {
  try {
    fillNames();
    fillDriverFile();
    fillPrinterData();
    fillDeviceSettings();
    // Values that could not be read are passed on as empty strings rather than left out.
    bool result = formatter.addAll({{u"drivername", driverName_},
                                    {u"printericonname", printerName_},
                                    {u"portname", portName_},
                                    {u"driverfilename", driverFileName_},
                                    {u"driverproductversion", productVersion_},
                                    {u"printericonlocaldirpath", directoryName_},
                                    {u"loggingmode", loggingMode_},
                                    {u"loggingfilename", loggingFileName_}});
    if (!deviceSettings_.empty()) {
      std::vector<uint8_t> text;
      // Settings that do not unpack (4 bytes or fewer, a broken stream) add no text.
      if (UnpackLengthPrefixedBlob(deviceSettings_, text)) {
        std::string settings(text.begin(), text.end());
        // Only the text before the first zero byte is handed over; without a zero, find returns
        // npos and substr takes it all.
        result = formatter.appendMembers(settings.substr(0, settings.find('\0')));
      }
    }
    return result;
  } catch (...) {
    return false;
  }
}

bool PrinterDriverInfo::isPopupEnabled() {
  try {
    ThreadCacheRecord* record = tls_ ? tls_->record() : nullptr;
    // A cached answer skips the spooler, so a change of the stored value is not noticed while this
    // record lives.
    if (record && record->enablePopupCached) return record->enablePopup == 1;
    uint32_t value = 0;
    // A failed read counts as 0 and is cached below like a real value. Without a record each call
    // reads again. Only exactly 1 enables the pop-up; 2 does not.
    if (!readNumber(kGrKey, u"EnablePopup", value)) value = 0;
    if (record) {
      record->enablePopup = value;
      record->enablePopupCached = true;
    }
    return value == 1;
  } catch (...) {
    return false;
  }
}

// True means only that no exception occurred: the name may still be empty when the spooler gave
// none, so callers have to look at out. getDriverName works the same way.
bool PrinterDriverInfo::getPrinterName(std::u16string& out) {
  try {
    fillNames();
    out = printerName_;
    return true;
  } catch (...) {
    out.clear();
    return false;
  }
}

bool PrinterDriverInfo::getDriverName(std::u16string& out) {
  try {
    fillNames();
    out = driverName_;
    return true;
  } catch (...) {
    out.clear();
    return false;
  }
}

bool PrinterDriverInfo::isKeepSettingsEnabled() {
  try {
    fillDeviceSettings();
    if (deviceSettings_.empty()) return false;
    // The settings are unpacked and parsed once, and later calls compare the kept text. Failures
    // before the flag is set are not remembered, so the next call parses again.
    if (!streamMade_) {
      std::vector<uint8_t> text;
      if (!UnpackLengthPrefixedBlob(deviceSettings_, text)) return false;
      Json::Value root;
      Json::CharReaderBuilder builder;
      std::string errors;
      std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
      const char* begin = reinterpret_cast<const char*>(text.data());
      // The object test has to come before the member lookup, which jsoncpp does not allow on an
      // array, a string or a number.
      if (!reader->parse(begin, begin + text.size(), &root, &errors) || !root.isObject()) return false;
      const Json::Value& v = root["increaseautokeepsettings"];
      // A missing member reads as null and, like any value that is not a string, gives an empty
      // text, so the answer is false. A JSON true does not count as "on".
      keepSettings_ = v.isString() ? v.asString() : std::string();
      streamMade_ = true;
    }
    return keepSettings_ == "on";
  } catch (...) {
    return false;
  }
}

// Read afresh on each call. A missing value, a failed read and a stored 0 all give 0.
uint32_t PrinterDriverInfo::getNoDrawObject() {
  try {
    uint32_t value = 0;
    return readNumber(kGrKey, u"NODRAW_OBJECT", value) ? value : 0;
  } catch (...) {
    return 0;
  }
}
