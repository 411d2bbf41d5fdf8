// The device-information updater: opens one of three device routes (the
// port monitor, SNMP with the communication library's device source, the
// device-link library) and answers the database's questions from it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DeviceQuery.h"
#include "PrinterDataAccessor.h"

namespace capsdb::device {

// What the updater needs of the printer: its name and the SNMP community of
// its port (empty: the configured default community).
struct DevicePrinterInfo {
  std::function<Text()> printerName;
  std::function<Text()> portCommunity;
};

// Answers of open and compareModel.
enum UpdateStatus : uint32_t {
  kUpdateDone = 0,
  kUpdateOtherModel = 1,
  kUpdateNoAnswer = 4,
  kUpdateBusy = 5,
  kUpdateFailed = 6,
};

// The printer-data value of the device's custom media types: records of four
// lines (base name, option name, display name, number). The stored value is
// kept under kMaxCustomMediaValue characters, dropping whole records.
extern const char16_t* const kCustomMediaTypeValue;
constexpr size_t kMaxCustomMediaValue = 511;
constexpr size_t kMaxCustomMediaName = 64;
Text formatCustomMediaTypes(const CustomMediaTypeList& types);
CustomMediaTypeList parseCustomMediaTypes(const Text& value);
// Reads the stored value back (any size the printer data holds).
CustomMediaTypeList readCustomMediaTypes(const PrinterDataAccessor& data);

class DeviceInfoUpdater {
 public:
  // modulePath: full path of the database module; the communication
  // libraries are loaded beside it (ownModulePath() when empty).
  explicit DeviceInfoUpdater(std::u16string modulePath = {}) : modulePath_(std::move(modulePath)) {}
  virtual ~DeviceInfoUpdater();

  virtual uint32_t open(const PrinterDataAccessor& data, const DevicePrinterInfo& info);
  virtual uint32_t compareModel(const Text& modelName);
  virtual Text getDeviceModelName() const { return deviceModelName_; }
  virtual int32_t getDeviceMediaTypes(CustomMediaTypeList* out, const PrinterDataAccessor& data);
  virtual bool getOptionIds(Text* kind, Int32List* ids);
  virtual bool getGenericOptionIds(Text* kind, Int32List* ids);
  virtual bool getPluginFunctions(TextList& names);
  // True when the device answered; supported is then its answer.
  virtual bool getSecurityPrint(bool& supported);
  virtual bool listTrays(DeviceTrayList* trays);
  virtual bool getModelInfo(Text& colourType, Text& largestMedia);
  virtual bool getMemory(Text& memory);

  // The printer's address from the opened route ("dptportname").
  bool printerAddress(Text& address);
  const std::string& community() const { return community_; }
  bool hasPortInfo() const { return portInfo_ != nullptr; }
  bool hasDeviceSource() const { return deviceSource_ != nullptr; }
  bool hasModelQuery() const { return modelQuery_ != nullptr; }

 private:
  Text printerName() const { return info_.printerName ? info_.printerName() : Text(); }

  std::u16string modulePath_;
  std::unique_ptr<ModelQuery> modelQuery_;
  std::unique_ptr<DeviceQuery> deviceSource_;
  std::unique_ptr<PortMonitorDeviceInfo> portInfo_;
  Text deviceModelName_;
  DevicePrinterInfo info_;
  PrinterDataAccessor data_;
  std::string community_;
};

// An ImportNameFetcher for "dptportname"/"wimportname": opens an updater and
// asks the opened route for the printer's address, once per call.
std::function<bool(Text&)> makePortNameFetcher(PrinterDataAccessor data, DevicePrinterInfo info,
                                               std::u16string modulePath = {});

}  // namespace capsdb::device
