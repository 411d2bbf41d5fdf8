// Bindings of the two outside device-communication libraries:
// DevLinkApiDll over DevLinkApi64.dll (the device-link calls) and CommDll
// over tesnavcb.dll (the device-link calls with the media-type list, the SNMP
// calls and the maker's bidirectional port API). Every library result becomes
// a LinkStatus, a bool or a count; nothing is thrown for a device failure.
//
// Both libraries are loaded by full path from the folder of the database
// module (modulePath is its full path, ownModulePath() by default), never
// through the search order, and stay loaded for the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceLinkRecords.h"
#include "windows.h"

namespace capsdb::device {

class KeptDeviceLibrary;

enum LinkStatus : uint32_t {
  kLinkDone = 0,
  kLinkBusy = 1,
  kLinkFailed = 2,
  kLinkNoAddress = 3,
};

// Returns of the device-link calls.
LinkStatus connectStatus(uint32_t result);  // 1053, 1223 busy
LinkStatus infoStatus(uint32_t result);     // also 12, 1237 busy

// The device calls both libraries share, over the device handle.
class DeviceLinkBinding {
 public:
  virtual ~DeviceLinkBinding();
  DeviceLinkBinding(const DeviceLinkBinding&) = delete;
  DeviceLinkBinding& operator=(const DeviceLinkBinding&) = delete;

  // The caller presets the category word.
  virtual LinkStatus getCategory(uint32_t a, uint32_t* category);
  virtual LinkStatus getInfo(uint32_t category, uint32_t b, uint32_t level, uint32_t d, void** info);
  virtual void freeInfo(void* info, uint32_t level);
  virtual LinkStatus getFuncCategory(uint32_t a, uint32_t* category);
  virtual LinkStatus getFuncInfo(uint32_t category, uint32_t b, uint32_t level, uint32_t d, void** info);
  virtual void freeFuncInfo(void* info, uint32_t level);
  virtual void close();
  // 0 with the zero-terminated address (1025 bytes), 3 when unknown, 2
  // without a library.
  virtual LinkStatus getAddress(const std::string& printer, std::string& address);

  bool hasDevice() const { return device_ != nullptr; }

 protected:
  DeviceLinkBinding() = default;
  // Loads the library and binds the shared calls; false when any is missing.
  bool bind(const std::u16string& path);
  void unload();
  void* symbol(const char* name) const;
  // Address, open, connect check; the handle stays held after a busy check.
  LinkStatus openWith(const std::string& printer, const std::string* community);

  // The shared calls bound from the library.
  struct Bound {
    DLGetWinPrnAddr_t getWinPrnAddr = nullptr;
    DLDevOpen_t devOpen = nullptr;
    DLDevOpenEx_t devOpenEx = nullptr;
    DLDevClose_t devClose = nullptr;
    DLDevConnectInfo_t connectInfo = nullptr;
    DLDevGetCategory_t getCategory = nullptr;
    DLDevGetInfo_t getInfo = nullptr;
    DLDevFreeInfo_t freeInfo = nullptr;
    DLDevGetFuncCategory_t getFuncCategory = nullptr;
    DLDevGetFuncInfo_t getFuncInfo = nullptr;
    DLDevFreeFuncInfo_t freeFuncInfo = nullptr;
  };
  const KeptDeviceLibrary* library_ = nullptr;  // kept for the process
  void* device_ = nullptr;
  Bound bound_;
};

class DevLinkApiDll : public DeviceLinkBinding {
 public:
  // Null when the library or one of its ten entry points is missing.
  static std::unique_ptr<DevLinkApiDll> create(const std::u16string& modulePath = {});
  ~DevLinkApiDll() override;
  LinkStatus open(const std::string& printer);

 private:
  DevLinkApiDll() = default;
};

class CommDll : public DeviceLinkBinding {
 public:
  // Null when the library or one of its 24 entry points is missing.
  static std::unique_ptr<CommDll> create(const std::u16string& modulePath = {});
  ~CommDll() override;

  LinkStatus getMediaTypeList(DL_MediaTypeList** list);
  void freeMediaTypeList(DL_MediaTypeList* list);

  bool mibEnd();
  bool mibSetup(const std::string& oid, const std::string& community);
  bool mibRequestValue(char* buffer, uint32_t size);
  bool mibRequestDwordValue(uint32_t* value);
  uint32_t mibValueCount(uint32_t a, uint32_t b);
  bool mibRequestValueEx(char** buffers, uint32_t size, uint32_t count);
  bool mibRequestDwordValueEx(uint32_t* values, uint32_t a, uint32_t count);

  LinkStatus openEx(const std::string& printer, const std::string& community);
  LinkStatus openMib(const std::string& printer);
  void closeMib();

  // 0 with portState 1 (states 2, 5) or 0 (state 3); 1 for another state; 2
  // when the port does not open.
  uint32_t openPort(const std::string& printer, const std::string& community, uint32_t* portState);
  void closePort();
  LinkStatus requestData(BIDI_DATA* data, uint32_t mask);
  LinkStatus readBytes(BIDI_DATA data, uint32_t id, std::vector<uint8_t>& out);
  LinkStatus readInts(BIDI_DATA data, uint32_t id, std::vector<int32_t>& out);
  LinkStatus readStrings(BIDI_DATA data, uint32_t id, std::vector<std::string>& out);
  LinkStatus readString(BIDI_DATA data, uint32_t id, std::string& out);
  LinkStatus readDeviceText(std::string& out);

  bool hasPort() const { return port_ != nullptr; }

 private:
  CommDll() = default;
  // Two-call read; false with status 2 when the data read fails, true with
  // an empty buffer when there is nothing.
  LinkStatus readRaw(BIDI_DATA data, uint32_t id, std::vector<uint8_t>& raw, int32_t& count);

  void* mib_ = nullptr;
  std::string address_;
  BidiApiTable bidi_{};
  BIDI_PORT port_ = nullptr;

  DLDevGetMediaTypeList_t getMediaTypeList_ = nullptr;
  DLDevFreeMediaTypeList_t freeMediaTypeList_ = nullptr;
  MIBEndCommunication_t mibEnd_ = nullptr;
  MIBSetupCommunication_t mibSetup_ = nullptr;
  MIBRequestValue_t mibRequestValue_ = nullptr;
  MIBRequestdwValue_t mibRequestDword_ = nullptr;
  MIBLoadModule_t mibLoad_ = nullptr;
  MIBUnloadModule_t mibUnload_ = nullptr;
  GetValueNum_t valueNum_ = nullptr;
  MIBRequestValueEX_t mibRequestValueEx_ = nullptr;
  MIBRequestdwValueEX_t mibRequestDwordEx_ = nullptr;
  TeskaInitializeBidiApiV2W_t initBidi_ = nullptr;
  TeskaOpenPort2ExW_t openPort_ = nullptr;
};

// A sibling of a driver module: the module path without its last six
// characters (its two code letters, the point and a three-letter extension),
// then code + "." + extension; "" for an empty code or extension or a path
// shorter than six characters. The communication library is the sibling
// "cb", "dll" of the database module.
std::u16string companionModulePath(const std::u16string& modulePath, const std::u16string& code,
                                   const std::u16string& extension);
// The device-link library in the database module's folder.
std::u16string deviceLinkLibraryPath(const std::u16string& modulePath);

}  // namespace capsdb::device
