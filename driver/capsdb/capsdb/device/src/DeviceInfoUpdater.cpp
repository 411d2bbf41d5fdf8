/*
 * Finds a way to reach the printer and answers the updater's questions through it. open() tries
 * three routes in a fixed order and keeps the first that works, so it has to run before any device
 * read. The choice is remembered by which of portInfo_, modelQuery_ and deviceSource_ is set, and
 * readers that find portInfo_ use it first. On the port-monitor route the other two start out
 * null, and getModelInfo and getGenericOptionIds create them when first needed. Custom media types
 * are also stored in the printer data as newline-separated text, which the format and parse
 * functions here write and read.
 */
#include "DeviceInfoUpdater.h"

#include "PortCommunity.h"
#include "StringUtil.h"

namespace capsdb::device {
namespace {

// open() keeps an opened port only if a request with this mask succeeds.
constexpr uint32_t kPortReadiness = 0x100;

// A link status of done can still arrive here when the device answered a yes/no question with no;
// that becomes kUpdateNoAnswer rather than a failure.
uint32_t failureStatus(uint32_t linkStatus) {
  if (linkStatus == kLinkDone) return kUpdateNoAnswer;
  return linkStatus == kLinkBusy ? kUpdateBusy : kUpdateFailed;
}

Text oneLine(Text text, size_t limit) {
  text = boundedText(std::move(text));
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

const char16_t* const kCustomMediaTypeValue = u"CDB_CUSTOM_MEDIA_TYPE";

// Writes four newline-terminated lines per type, in the order parseCustomMediaTypes expects. Base
// name "plain", option "+custom1", display name "Thick" and number 7 take 6 + 9 + 6 + 2 = 23
// characters.
Text formatCustomMediaTypes(const CustomMediaTypeList& types) {
  Text value;
  for (const CustomMediaType& t : types) {
    Text record = oneLine(t.baseName, kMaxCustomMediaName) + u"\n" + oneLine(t.optionName, kMaxCustomMediaName) +
                  u"\n" + oneLine(t.displayName, kMaxCustomMediaName) + u"\n" + decimalText(t.number) + u"\n";
    // The first record that does not fit ends the value, even if a later, shorter one would fit,
    // so what is stored is an unbroken start of the list.
    if (value.size() + record.size() > kMaxCustomMediaValue) break;  // whole records only
    value += record;
  }
  return value;
}

CustomMediaTypeList parseCustomMediaTypes(const Text& value) {
  CustomMediaTypeList out;
  std::vector<Text> lines;
  size_t at = 0;
  while (at < value.size()) {
    size_t end = value.find(u'\n', at);
    if (end == Text::npos) break;  // an unterminated line is not a record
    lines.push_back(value.substr(at, end - at));
    at = end + 1;
  }
  // Lines left over after the last full group of four are dropped: nine lines give two types and
  // the ninth is ignored.
  for (size_t i = 0; i + 4 <= lines.size(); i += 4) {
    CustomMediaType t;
    t.baseName = oneLine(lines[i], kMaxCustomMediaName);
    t.optionName = oneLine(lines[i + 1], kMaxCustomMediaName);
    t.displayName = oneLine(lines[i + 2], kMaxCustomMediaName);
    t.number = parseDecimal(lines[i + 3]);
    out.push_back(t);
  }
  return out;
}

// The blob is read as little-endian UTF-16, so bytes 0x41 0x00 become "A" and an odd last byte is
// ignored. A blob that cannot be read gives an empty list.
CustomMediaTypeList readCustomMediaTypes(const PrinterDataAccessor& data) {
  Bytes bytes;
  if (!data.readBlob("CDB_CUSTOM_MEDIA_TYPE", bytes)) return {};
  Text value;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    value.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  // Without a zero character find returns npos, and substr then keeps the whole text.
  value = value.substr(0, value.find(u'\0'));
  return parseCustomMediaTypes(value);
}

DeviceInfoUpdater::~DeviceInfoUpdater() = default;

uint32_t DeviceInfoUpdater::open(const PrinterDataAccessor& data, const DevicePrinterInfo& info) {
  data_ = data;
  info_ = info;
  community_ = WideToAnsi(info_.portCommunity ? info_.portCommunity() : Text());
  // community_ is kept because the sources created later, on demand, need it as well.
  if (community_.empty()) community_ = WideToAnsi(GetDefaultCommunity());

  // 1. The port monitor.
  uint32_t portStatus = kLinkFailed, portState = 2;
  if (auto dll = CommDll::create(modulePath_)) {
    auto port = std::make_unique<PortMonitorDeviceInfo>(std::move(dll));
    portStatus = port->dll()->openPort(WideToAnsi(printerName()), community_, &portState);
    // Opening the port is not enough. If the readiness request fails, the local port object is
    // dropped and its library wrapper closes the port.
    if (portStatus == 0) {
      BIDI_DATA handle = nullptr;
      if (port->dll()->requestData(&handle, kPortReadiness) != kLinkDone) portStatus = 1;
    }
    if (portStatus == 0) portInfo_ = std::move(port);
  }
  if (portInfo_ && (portState == 0 || portState == 1)) return kUpdateDone;

  // 2. SNMP with the communication library's device source.
  uint32_t b = kLinkFailed, s = kLinkFailed, d = kLinkFailed;
  auto source = PortMonitorMediaTypes::create(printerName(), community_, b, modulePath_);
  // This route needs both halves, the device source and the SNMP model questions; neither member
  // is left set when one of them fails.
  if (source && b == kLinkDone) {
    modelQuery_ = SnmpDeviceQuery::create(printerName(), community_, s, modulePath_);
    if (modelQuery_) {
      deviceSource_ = std::move(source);
      return kUpdateDone;
    }
  }
  // Lets go of the printer before the device-link library opens it.
  source.reset();

  // 3. The device-link library.
  auto holder = DeviceQueryHolder::create(printerName(), d, modulePath_);
  if (holder && d == kLinkDone) {
    modelQuery_ = LinkedDeviceQuery::create(printerName(), d, modulePath_);
    if (modelQuery_) {
      deviceSource_ = std::move(holder);
      return kUpdateDone;
    }
  }
  // One busy route outranks plain failures of the others, so the caller learns that the printer
  // may only be occupied.
  for (uint32_t status : {portStatus, b, s, d})
    if (status == kLinkBusy) return kUpdateBusy;
  return kUpdateFailed;
}

// Asks for PCL XL first and reads the name only if the answer is yes. The name comparison is
// exact, including case.
uint32_t DeviceInfoUpdater::compareModel(const Text& modelName) {
  uint32_t status = kLinkDone;
  Text name;
  if (portInfo_) {
    if (!portInfo_->hasPclXl(status)) return failureStatus(status);
    name = portInfo_->deviceName(status);
  } else if (modelQuery_) {
    if (!modelQuery_->hasPclXl(status)) return failureStatus(status);
    name = modelQuery_->deviceName(status);
  } else {
    return kUpdateFailed;
  }
  // A failed or empty read is never another model.
  if (status != kLinkDone || name.empty()) return failureStatus(status == kLinkDone ? kLinkFailed : status);
  deviceModelName_ = name;
  return name == modelName ? kUpdateDone : kUpdateOtherModel;
}

int32_t DeviceInfoUpdater::getDeviceMediaTypes(CustomMediaTypeList* out, const PrinterDataAccessor& data) {
  if (!out) return 0;
  int32_t answer = 0;
  if (portInfo_)
    answer = portInfo_->getMediaTypes(*out);
  else if (deviceSource_)
    answer = deviceSource_->mediaTypes(out) ? 1 : 0;
  // Only an answer of 1 is stored, so a failed read leaves the earlier value alone. The
  // device-link source succeeds without adding types, so an empty list then stores an empty text.
  if (answer == 1) data.writeString(kCustomMediaTypeValue, formatCustomMediaTypes(*out));
  return answer;
}

// kind tells the caller which numbering the ids use, as the port monitor and the libraries number
// options differently. True means a source was there; the list may still be empty.
bool DeviceInfoUpdater::getOptionIds(Text* kind, Int32List* ids) {
  if (!kind || !ids) return false;
  if (portInfo_) {
    *kind = u"localoption";
    *ids = portInfo_->getOptionIds();
    return true;
  }
  if (deviceSource_) {
    *kind = u"option";
    *ids = deviceSource_->optionCodes();
    return true;
  }
  return false;
}

bool DeviceInfoUpdater::getGenericOptionIds(Text* kind, Int32List* ids) {
  if (!kind || !ids) return false;
  // The port monitor has no such codes, so a library source is opened beside it and kept for later
  // calls. portInfo_ stays set and goes on serving the other reads.
  if (portInfo_ && !deviceSource_) {
    uint32_t status = kLinkFailed;
    auto source = PortMonitorMediaTypes::create(printerName(), community_, status, modulePath_);
    if (!source || status != kLinkDone) return false;
    deviceSource_ = std::move(source);
  }
  if (!deviceSource_) return false;
  *kind = u"option";
  *ids = deviceSource_->category128Codes();
  return true;
}

bool DeviceInfoUpdater::getPluginFunctions(TextList& names) {
  if (portInfo_)
    names = portInfo_->getPluginFunctions();
  else if (deviceSource_)
    names = deviceSource_->activeEntryNames();
  else
    return false;
  return true;
}

bool DeviceInfoUpdater::getSecurityPrint(bool& supported) {
  if (portInfo_) return portInfo_->getSecurityPrint(supported);
  if (!deviceSource_) return false;
  bool answered = false;
  bool flag = deviceSource_->functionFlag(&answered);
  // supported is left as it was when the read failed, so a failure cannot pass for "not
  // supported".
  if (answered) supported = flag;
  return answered;
}

bool DeviceInfoUpdater::listTrays(DeviceTrayList* trays) {
  if (!trays) return false;
  if (portInfo_) return portInfo_->listTrays(*trays);
  if (deviceSource_) return deviceSource_->inputTrays(trays);
  return false;
}

bool DeviceInfoUpdater::getModelInfo(Text& colourType, Text& largestMedia) {
  // If this creation fails, modelQuery_ stays null and the next call tries again.
  if (portInfo_ && !modelQuery_) {
    uint32_t status = kLinkFailed;
    modelQuery_ = SnmpDeviceQuery::create(printerName(), community_, status, modulePath_);
  }
  if (!modelQuery_) return false;
  uint32_t status = kLinkDone;
  Text colour = modelQuery_->colourType(status);
  if (status != kLinkDone) return false;
  Text media = modelQuery_->largestMedia(status);
  if (status != kLinkDone) return false;
  // Both outputs are set together, only after both reads succeeded.
  colourType = colour;
  largestMedia = media;
  return true;
}

bool DeviceInfoUpdater::getMemory(Text& memory) {
  if (portInfo_) {
    Text text;
    if (portInfo_->getMemory(text) != kLinkDone) return false;
    memory = text;
    return true;
  }
  return deviceSource_ && deviceSource_->installedMemoryName(&memory);
}

bool DeviceInfoUpdater::printerAddress(Text& address) {
  if (portInfo_) return portInfo_->printerAddress(printerName(), &address);
  if (deviceSource_) return deviceSource_->printerAddress(printerName(), &address);
  return false;
}

std::function<bool(Text&)> makePortNameFetcher(PrinterDataAccessor data, DevicePrinterInfo info,
                                               std::u16string modulePath) {
  // Captures by value, so the function can outlive the arguments. Each call opens a fresh updater.
  return [data, info, modulePath](Text& name) {
    DeviceInfoUpdater updater(modulePath);
    // Once a route is open its answer is final, even when it is false; the fallback below serves
    // only a failed open.
    if (updater.open(data, info) == kUpdateDone) return updater.printerAddress(name);
    // No printer answers: its port still tells the address, as the
    // device-link library reads it from the port without opening the device.
    auto dll = DevLinkApiDll::create(modulePath);
    std::string address;
    if (!dll || dll->getAddress(WideToAnsi(info.printerName ? info.printerName() : Text()), address) != kLinkDone)
      return false;
    name = deviceText(address);
    return !name.empty();
  };
}

}  // namespace capsdb::device
