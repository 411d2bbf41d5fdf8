/*
 * Gives access to a spooler handle that is either opened here by printer name or supplied from
 * outside. create() just stores the name and get() opens the printer when first needed; wrap() and
 * borrow() take a foreign handle, which the destructor leaves open. Printer and driver name are
 * fetched by one GetPrinterW query and cached.
 */
#include "PrinterHandle.h"

#include <new>
#include <vector>

#include "MakeShared.h"

std::unique_ptr<PrinterHandle> PrinterHandle::create(const std::u16string& printerName, int32_t mode) {
  try {
    std::unique_ptr<PrinterHandle> h(new (std::nothrow) PrinterHandle());
    if (!h) ThrowBadAllocation("Bad Allocation : PrinterHandle.");
    h->mode_ = mode;
    h->openName_ = printerName;
    return h;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<PrinterHandle> PrinterHandle::wrap(HANDLE spoolerHandle) {
  try {
    std::unique_ptr<PrinterHandle> h(new (std::nothrow) PrinterHandle());
    if (!h) ThrowBadAllocation("Bad Allocation : PrinterHandle.");
    h->handle_ = spoolerHandle;
    return h;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<PrinterHandle> CreatePrinterHandle(HANDLE spoolerHandle) { return PrinterHandle::wrap(spoolerHandle); }

PrinterHandle::~PrinterHandle() {
  // Only a handle this object opened is its own; a failed open left it null.
  if (opened_ && handle_) ClosePrinter(handle_);
}

HANDLE PrinterHandle::get() {
  // A failed open leaves handle_ null, so the next get() tries again.
  if (!handle_ && openName_) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(openName_->c_str()), &h, mode_ == 1 ? &defaults : nullptr)) h = nullptr;
    handle_ = h;
    opened_ = true;
  }
  return handle_;
}

void PrinterHandle::borrow(HANDLE spoolerHandle) {
  // An object made by create() ignores the call; otherwise its own open handle would be
  // overwritten and never closed.
  if (!openName_ && !opened_) handle_ = spoolerHandle;
}

bool PrinterHandle::loadPrinterInfo() {
  try {
    HANDLE h = get();
    DWORD needed = 0;
    // Without a buffer the call fails but reports the size it needs. If that stays zero, the
    // printer could not be queried at all.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer;
    try {
      buffer.resize(needed);
    } catch (const std::bad_alloc&) {
      ThrowBadAllocation("Bad Allocation : PRINTER_INFO_2.");
    }
    if (GetPrinterW(h, 2, buffer.data(), needed, &needed) != 1) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // The names point into buffer, so they are copied before it goes. A null name stays unset, and
    // its getter queries again next time.
    if (info->pPrinterName) printerName_ = std::u16string(info->pPrinterName);
    if (info->pDriverName) driverName_ = std::u16string(info->pDriverName);
    return true;
  } catch (...) {
    return false;
  }
}

std::u16string PrinterHandle::getPrinterName() {
  try {
    if (!printerName_) loadPrinterInfo();
    return printerName_ ? *printerName_ : std::u16string();
  } catch (...) {
    return std::u16string();
  }
}

std::u16string PrinterHandle::getDriverName() {
  try {
    if (!driverName_) loadPrinterInfo();
    return driverName_ ? *driverName_ : std::u16string();
  } catch (...) {
    return std::u16string();
  }
}
