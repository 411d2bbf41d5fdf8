// The holder of one spooler printer handle and the printer's two names.
//
// Made either from a printer name and an access mode (the printer is opened on
// first use) or around a spooler handle someone else opened (GDI's, in the
// graphics module). Other modules (the pop-up library, plug-ins) receive its
// address unchanged, so the field order is fixed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "windows.h"
#include "winspool.h"

class PrinterHandle {
 public:
  // Opens nothing yet; the name is copied. Mode 1 asks for PRINTER_ALL_ACCESS.
  // Null when the object cannot be made ("Bad Allocation : PrinterHandle.").
  static std::unique_ptr<PrinterHandle> create(const std::u16string& printerName, int32_t mode);
  // Wraps a handle that stays its owner's: mode 0, no open name, never closed here.
  static std::unique_ptr<PrinterHandle> wrap(HANDLE spoolerHandle);

  virtual ~PrinterHandle();
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;

  // The spooler handle; opens the printer when none is held and an open name
  // exists. A failed open leaves it null and is tried again at the next call.
  HANDLE get();
  // Wraps another owner's handle in place of the one it wraps; nothing for
  // an object that opens the printer itself.
  void borrow(HANDLE spoolerHandle);

  // pPrinterName / pDriverName of PRINTER_INFO_2, read on first request;
  // empty while they cannot be read (the next call asks again).
  std::u16string getPrinterName();
  std::u16string getDriverName();
  // Reads PRINTER_INFO_2 and keeps copies of both names.
  bool loadPrinterInfo();

  int32_t mode() const { return mode_; }
  bool openedHere() const { return opened_; }
  const std::optional<std::u16string>& openName() const { return openName_; }

 private:
  PrinterHandle() = default;

  HANDLE handle_ = nullptr;
  int32_t mode_ = 0;
  bool opened_ = false;
  std::optional<std::u16string> openName_;
  std::optional<std::u16string> printerName_;
  std::optional<std::u16string> driverName_;
};

// The graphics module's factory over GDI's spooler handle (same as PrinterHandle::wrap).
std::unique_ptr<PrinterHandle> CreatePrinterHandle(HANDLE spoolerHandle);
