// What a job needs to know about its printer and driver beyond the devmode:
// the spooler's names, the driver's own printer data and the device settings.
// Values are read on first need and kept for the object's life (a failed
// read is tried again at the next need). Slot order: destructor,
// getPrinterData, appendDriverValues, isPopupEnabled, getPrinterName,
// getDriverName, isKeepSettingsEnabled, getNoDrawObject.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

class CriticalSection;
class JobInfoFormatter;
class Printer;
class SettingsTranslator;
class TlsAccess;
class WinSpool;

class PrinterDriverInfo {
 public:
  PrinterDriverInfo(HMODULE module, CriticalSection* lock, std::shared_ptr<TlsAccess> tls,
                    std::shared_ptr<Printer> printer, std::shared_ptr<SettingsTranslator> encrypt);
  virtual ~PrinterDriverInfo();

  // One printer-data value and its stored type (REG_SZ values get two more zero bytes).
  virtual bool getPrinterData(const std::u16string& key, const std::u16string& value, DWORD* type,
                              std::vector<uint8_t>& out);
  // The eight keyed values, then the device settings text.
  virtual bool appendDriverValues(JobInfoFormatter& formatter);
  // EnablePopup equals 1; cached per thread that has a cache record.
  virtual bool isPopupEnabled();
  virtual bool getPrinterName(std::u16string& out);
  virtual bool getDriverName(std::u16string& out);
  // The device setting "increaseautokeepsettings" is exactly "on".
  virtual bool isKeepSettingsEnabled();
  virtual uint32_t getNoDrawObject();

 private:
  bool ensureSpooler();
  void fillNames();
  void fillDriverFile();
  void fillPrinterData();
  void fillDeviceSettings();
  std::u16string readText(const std::u16string& key, const std::u16string& value);
  bool readNumber(const std::u16string& key, const std::u16string& value, uint32_t& out);

  HMODULE module_;
  CriticalSection* lock_;
  std::u16string driverName_, printerName_, portName_, driverFileName_, productVersion_, directoryName_, loggingMode_,
      loggingFileName_;
  std::vector<uint8_t> deviceSettings_;
  std::shared_ptr<Printer> printer_;
  std::shared_ptr<TlsAccess> tls_;
  std::shared_ptr<SettingsTranslator> encrypt_;
  std::shared_ptr<WinSpool> spooler_;
  bool streamMade_ = false;
  std::string keepSettings_;  // the value read from the device settings stream
};

// Unpacks a length-prefixed zlib blob (4-byte little-endian length, then the
// zlib stream); false for 4 bytes or fewer or a broken stream.
bool UnpackLengthPrefixedBlob(const std::vector<uint8_t>& blob, std::vector<uint8_t>& out);
