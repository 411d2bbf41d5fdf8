/*
 * Reads one binary value from a printer's spooler data, asking first for its size and then for the
 * bytes; a failed read and an empty value both give an empty string.
 */
#include "PrinterCustomization.h"

#include <vector>

#include "winspool.h"

namespace tesnav::host {

std::string PrinterCustomization(HANDLE printer) {
  const WCHAR* const key = u"PrinterDriverData\\capsdb_scope";
  const WCHAR* const value = u"UI_Customize";
  DWORD type = 0, size = 0;
  GetPrinterDataExW(printer, key, value, &type, nullptr, 0, &size);
  std::vector<BYTE> bytes(size);
  if (!size || GetPrinterDataExW(printer, key, value, &type, bytes.data(), size, &size) != ERROR_SUCCESS)
    return std::string();
  return std::string(bytes.begin(), bytes.begin() + size);
}

}  // namespace tesnav::host
