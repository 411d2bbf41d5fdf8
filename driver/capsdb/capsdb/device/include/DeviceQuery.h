// The device queries the device-information updater asks: the model
// questions (SNMP or the device-link library), the device sources over the
// two communication libraries, and the port-monitor source. Texts from the
// device are data: they are converted, bounded to kMaxDeviceText characters
// and never interpreted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CapsDbBase.h"
#include "DeviceLinkDll.h"

namespace capsdb::device {

// Longest device text kept (names, addresses, display names).
constexpr size_t kMaxDeviceText = 255;

struct DeviceTray {
  Text tray;
  Text paper;
  Text media;
};
using DeviceTrayList = std::vector<DeviceTray>;

// A media type the operator defined on the device.
struct CustomMediaType {
  Text baseName;     // the media type it is based on
  Text optionName;   // "+custom1" ...
  Text displayName;  // decoded from the device's character set
  int32_t number = 0;
};
using CustomMediaTypeList = std::vector<CustomMediaType>;

// A narrow device text as UTF-16 in the thread's ANSI code page, bounded.
Text deviceText(const std::string& narrow);
Text boundedText(Text text);

// The model questions.
class ModelQuery {
 public:
  virtual ~ModelQuery() = default;
  virtual Text deviceName(uint32_t& status) = 0;
  virtual bool hasPclXl(uint32_t& status) = 0;
  virtual bool isMakersDevice(uint32_t& status) = 0;
  virtual Text colourType(uint32_t& status) = 0;
  virtual Text largestMedia(uint32_t& status) = 0;
};

// The SNMP session over the communication library's MIB calls.
class SnmpSession {
 public:
  // Null when the library is missing, the MIB cannot be opened (status = its
  // LinkStatus) or the community is refused (status 0).
  static std::unique_ptr<SnmpSession> create(const std::string& printer, const std::string& community, uint32_t& status,
                                             const std::u16string& modulePath = {});
  virtual ~SnmpSession();
  bool requestString(const std::string& oid, std::string& out);
  bool requestDword(const std::string& oid, uint32_t& out);
  bool requestList(const std::string& oid, std::vector<std::string>& out);

 private:
  SnmpSession() = default;
  std::unique_ptr<CommDll> dll_;
  std::string community_;
};

class SnmpDeviceQuery : public ModelQuery {
 public:
  static std::unique_ptr<SnmpDeviceQuery> create(const Text& printer, const std::string& community, uint32_t& status,
                                                 const std::u16string& modulePath = {});
  Text deviceName(uint32_t& status) override;
  bool hasPclXl(uint32_t& status) override;
  bool isMakersDevice(uint32_t& status) override;
  Text colourType(uint32_t& status) override;
  Text largestMedia(uint32_t& status) override;

 private:
  explicit SnmpDeviceQuery(std::unique_ptr<SnmpSession> session) : session_(std::move(session)) {}
  std::unique_ptr<SnmpSession> session_;
};

// The nine-operation device source (both communication libraries).
class DeviceQuery {
 public:
  virtual ~DeviceQuery() = default;
  virtual bool printerAddress(const Text& printer, Text* out) = 0;
  virtual bool mediaTypes(CustomMediaTypeList* out) = 0;
  virtual bool inputTrays(DeviceTrayList* out) = 0;
  virtual Int32List optionCodes() = 0;
  virtual Int32List category128Codes() = 0;
  virtual TextList activeEntryNames() = 0;
  virtual bool functionFlag(bool* answered = nullptr) = 0;
  virtual bool installedMemoryName(Text* out) = 0;
};

// The device-link reads over either binding.
class CommDeviceQuery {
 public:
  // Over DevLinkApi64; null when it cannot be loaded (status 2) or opened
  // (status = the open's LinkStatus).
  static std::unique_ptr<CommDeviceQuery> create(const std::string& printer, uint32_t& status,
                                                 const std::u16string& modulePath = {});
  explicit CommDeviceQuery(std::unique_ptr<DeviceLinkBinding> binding) : binding_(std::move(binding)) {}
  virtual ~CommDeviceQuery();

  bool printerAddress(const std::string& printer, std::string& out);
  bool listTrays(DeviceTrayList& out, bool withCustom = false);
  Int32List listCategory64();
  Int32List listCategory128();
  TextList listCategory2048();
  bool memorySizeName(Text& out);
  Text deviceName(uint32_t& status);
  Text colourType(uint32_t& status);
  bool hasPclXl(uint32_t& status);
  // answered (when given) tells a failed read from a false flag.
  bool functionFlag(bool* answered = nullptr);

 private:
  template <typename Reader>
  bool readInfo(uint32_t category, Reader reader, LinkStatus* categoryStatus = nullptr);
  Int32List codes(uint32_t category, size_t which);

  std::unique_ptr<DeviceLinkBinding> binding_;
};

// The device-link source's model questions.
class LinkedDeviceQuery : public ModelQuery {
 public:
  static std::unique_ptr<LinkedDeviceQuery> create(const Text& printer, uint32_t& status,
                                                   const std::u16string& modulePath = {});
  Text deviceName(uint32_t& status) override { return query_->deviceName(status); }
  bool hasPclXl(uint32_t& status) override { return query_->hasPclXl(status); }
  bool isMakersDevice(uint32_t& status) override {
    status = 0;
    return true;
  }
  Text colourType(uint32_t& status) override { return query_->colourType(status); }
  Text largestMedia(uint32_t& status) override {
    status = 0;
    return u"nota4";
  }

 private:
  explicit LinkedDeviceQuery(std::unique_ptr<CommDeviceQuery> query) : query_(std::move(query)) {}
  std::unique_ptr<CommDeviceQuery> query_;
};

// The device source over tesnavcb, the only one with the custom media types.
class PortMonitorMediaTypes : public DeviceQuery {
 public:
  static std::unique_ptr<PortMonitorMediaTypes> create(const Text& printer, const std::string& community,
                                                       uint32_t& status, const std::u16string& modulePath = {});
  bool printerAddress(const Text& printer, Text* out) override;
  bool mediaTypes(CustomMediaTypeList* out) override;
  bool inputTrays(DeviceTrayList* out) override;
  Int32List optionCodes() override { return reads_->listCategory64(); }
  Int32List category128Codes() override { return reads_->listCategory128(); }
  TextList activeEntryNames() override { return reads_->listCategory2048(); }
  bool functionFlag(bool* answered = nullptr) override { return reads_->functionFlag(answered); }
  bool installedMemoryName(Text* out) override;

 private:
  PortMonitorMediaTypes() = default;
  CommDll* dll_ = nullptr;  // owned through reads_
  std::unique_ptr<CommDeviceQuery> reads_;
};

// The device source over DevLinkApi64: no custom media types.
class DeviceQueryHolder : public DeviceQuery {
 public:
  static std::unique_ptr<DeviceQueryHolder> create(const Text& printer, uint32_t& status,
                                                   const std::u16string& modulePath = {});
  bool printerAddress(const Text& printer, Text* out) override;
  bool mediaTypes(CustomMediaTypeList*) override { return true; }
  bool inputTrays(DeviceTrayList* out) override { return out && query_->listTrays(*out); }
  Int32List optionCodes() override { return query_->listCategory64(); }
  Int32List category128Codes() override { return query_->listCategory128(); }
  TextList activeEntryNames() override { return query_->listCategory2048(); }
  bool functionFlag(bool* answered = nullptr) override { return query_->functionFlag(answered); }
  bool installedMemoryName(Text* out) override { return out && query_->memorySizeName(*out); }

 private:
  DeviceQueryHolder() = default;
  std::unique_ptr<CommDeviceQuery> query_;
};

// The port-monitor source: the maker's bidirectional port API.
class PortMonitorDeviceInfo {
 public:
  explicit PortMonitorDeviceInfo(std::unique_ptr<CommDll> dll) : dll_(std::move(dll)) {}
  virtual ~PortMonitorDeviceInfo();
  CommDll* dll() { return dll_.get(); }

  bool printerAddress(const Text& printer, Text* out);
  Int32List getOptionIds();
  Text deviceName(uint32_t& status);
  int32_t getMediaTypes(CustomMediaTypeList& out);
  bool hasPclXl(uint32_t& status);
  uint32_t getMemory(Text& out);
  // False when the device could not be asked.
  bool listTrays(DeviceTrayList& out);
  TextList getPluginFunctions();
  // True when the device answered; supported is then its answer.
  bool getSecurityPrint(bool& supported);

 private:
  std::unique_ptr<CommDll> dll_;
};

}  // namespace capsdb::device
