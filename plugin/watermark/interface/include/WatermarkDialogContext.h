// What one run of the watermark dialog is made from: the plug-in's lock,
// printer, driver information, local storage and store, the property page
// that opened it and the host's metadata interface, and the layout
// repository the run makes. Released when the dialog has closed.
#pragma once

#include <memory>

#include "windows.h"

class CriticalSection;
class DriverInfo;
class LayoutRepository;
class LocalStorage;
class MetaDataIF;
class PrinterHandle;
class WatermarkStore;

class WatermarkDialogContext {
 public:
  // Raises std::bad_alloc when out of memory.
  static std::shared_ptr<WatermarkDialogContext> create(CriticalSection* lock, PrinterHandle* printer,
                                                        std::shared_ptr<DriverInfo> driverInfo,
                                                        std::shared_ptr<LocalStorage> localStorage, HWND parent,
                                                        MetaDataIF* metaData, std::shared_ptr<WatermarkStore> store);

  CriticalSection* lock = nullptr;
  PrinterHandle* printer = nullptr;
  HWND parentWindow = nullptr;
  MetaDataIF* metaData = nullptr;
  std::shared_ptr<WatermarkStore> store;
  std::shared_ptr<LayoutRepository> layouts;
  std::shared_ptr<LocalStorage> localStorage;
  std::shared_ptr<DriverInfo> driverInfo;
};
