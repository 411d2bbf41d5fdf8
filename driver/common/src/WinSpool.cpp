/*
 * Reads printer and driver records from the Windows spooler into byte vectors. The reads ask for
 * the size first and then fetch the data, and the name functions build a short-lived WinSpool to
 * pull one string out of the printer record. Exceptions are caught here and become false, null or
 * an empty string.
 */
#include "WinSpool.h"

#include <new>

#include "MakeShared.h"
#include "PrinterHandle.h"

namespace {
HANDLE spoolerHandle(PrinterHandle* printer) { return printer ? printer->get() : nullptr; }

// Calls once without a buffer to learn the size, then again with one that large. If the size stays
// 0, `out` is left as it was; if the second call fails, it holds a buffer that must not be used.
template <class Call>
bool readBlock(std::vector<uint8_t>& out, Call call) {
  try {
    DWORD needed = 0;
    call(nullptr, 0, &needed);
    if (needed == 0) return false;
    out.assign(needed, 0);
    return call(out.data(), needed, &needed) == TRUE;
  } catch (...) {
    return false;
  }
}

enum class NameField { kPrinter, kDriver };

std::u16string nameFromInfo2(PrinterHandle* printer, NameField field) {
  try {
    std::unique_ptr<WinSpool> spool = WinSpool::create(printer);
    if (!spool) ThrowBadAllocation("Bad Allocation : WinSpoolWrapper.");
    std::vector<uint8_t> block;
    if (!spool->getPrinterInfo2(block) || block.size() < sizeof(PRINTER_INFO_2W)) return std::u16string();
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
    const WCHAR* text = field == NameField::kPrinter ? info->pPrinterName : info->pDriverName;
    // The name pointer leads into `block`, so the text is copied before the block goes away.
    return text ? std::u16string(text) : std::u16string();
  } catch (...) {
    return std::u16string();
  }
}
}  // namespace

std::unique_ptr<WinSpool> WinSpool::create(PrinterHandle* printer, CriticalSection* lock) {
  try {
    std::unique_ptr<WinSpool> spool(new (std::nothrow) WinSpool(printer, lock));
    if (!spool) ThrowBadAllocation("Bad Allocation : WinSpool.");
    return spool;
  } catch (...) {
    return nullptr;
  }
}

bool WinSpool::getPrinterInfo2(std::vector<uint8_t>& out) {
  HANDLE h = spoolerHandle(printer_);
  return readBlock(out, [h](LPBYTE buf, DWORD size, LPDWORD needed) { return GetPrinterW(h, 2, buf, size, needed); });
}

bool WinSpool::getDriverInfo3(std::vector<uint8_t>& out) {
  HANDLE h = spoolerHandle(printer_);
  return readBlock(
      out, [h](LPBYTE buf, DWORD size, LPDWORD needed) { return GetPrinterDriverW(h, nullptr, 3, buf, size, needed); });
}

bool WinSpool::getDriverInfo2(std::vector<uint8_t>& out) {
  HANDLE h = spoolerHandle(printer_);
  return readBlock(
      out, [h](LPBYTE buf, DWORD size, LPDWORD needed) { return GetPrinterDriverW(h, nullptr, 2, buf, size, needed); });
}

bool WinSpool::getPrinterDataEx(const std::u16string& key, const std::u16string& value, DWORD* type,
                                std::vector<uint8_t>& out) {
  if (!type) return false;
  try {
    HANDLE h = spoolerHandle(printer_);
    DWORD needed = 0;
    GetPrinterDataExW(h, key.c_str(), value.c_str(), type, nullptr, 0, &needed);
    if (needed == 0) return false;
    // Registry strings may be stored without a terminator, so REG_SZ gets room for one more UTF-16
    // zero. A size of 10 gives a 12-byte buffer, and `out` keeps all 12 bytes.
    out.assign(needed + (*type == REG_SZ ? 2 : 0), 0);
    return GetPrinterDataExW(h, key.c_str(), value.c_str(), type, out.data(), static_cast<DWORD>(out.size()),
                             &needed) == ERROR_SUCCESS;
  } catch (...) {
    return false;
  }
}

std::u16string WinSpoolWrapper::getPrinterName(PrinterHandle* printer) {
  return nameFromInfo2(printer, NameField::kPrinter);
}

std::u16string WinSpoolWrapper::getDriverName(PrinterHandle* printer) {
  return nameFromInfo2(printer, NameField::kDriver);
}
