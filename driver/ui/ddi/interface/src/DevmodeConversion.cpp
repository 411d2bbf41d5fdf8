/*
 * Fills the caller's buffer with a complete driver devmode, either the default or one made from
 * the input. HandleConvertDevMode checks the sizes, then copies an intact input or leaves the work
 * to the supplied builder.
 */
#include "DevmodeConversion.h"

#include <cstring>
#include <memory>

#include "PrinterHandle.h"
#include "compstui.h"

namespace {

constexpr LONG kSize = static_cast<LONG>(kDrvDevmodeSize);

// Checks the size arguments; 0 when the call may go on.
DWORD CheckSizes(LONG* needed, const void* input, bool needInput, const void* output) {
  if (!needed) return ERROR_INVALID_PARAMETER;
  // The required size goes back through needed, so the caller can allocate that much and call
  // again.
  if ((needInput && !input) || !output || *needed < kSize) {
    *needed = kSize;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  return 0;
}

DWORD Build(const DevmodeBuilder& builder, PrinterHandle* printer, const DrvDevmode_S* input, DrvDevmode_S* output) {
  if (!builder) return ERROR_NOT_SUPPORTED;
  return builder(printer, input, output) ? 0 : ERROR_INVALID_DATA;
}

}  // namespace

BOOL HandleConvertDevMode(LPCWSTR printerName, const DEVMODEW* input, DEVMODEW* output, LONG* needed, DWORD mode,
                          const DevmodeBuilder& builder) {
  // Answers a pure size request before the printer is opened.
  if (!output && mode == CDM_DRIVER_DEFAULT && needed) {
    *needed = kSize;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  try {
    if (!printerName || !printerName[0]) return FALSE;
    std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(printerName, 0);
    if (!printer) return FALSE;
    DWORD error = 0;
    if (mode == CDM_DRIVER_DEFAULT) {
      error = CheckSizes(needed, nullptr, false, output);
      if (error == 0) {
        // Only a devmode that was built is reported as one.
        error = Build(builder, printer.get(), nullptr, reinterpret_cast<DrvDevmode_S*>(output));
        *needed = kSize;
      }
    } else if (mode == CDM_CONVERT) {
      error = CheckSizes(needed, input, true, output);
      if (error == 0) {
        const auto* source = reinterpret_cast<const PublicDevmode_S*>(input);
        auto* target = reinterpret_cast<DrvDevmode_S*>(output);
        // A devmode that is not the driver's own contributes nothing; the default is built
        // instead.
        if (!IsDriverDevmode(source)) {
          error = Build(builder, printer.get(), nullptr, target);
        } else if (IsPublicDevmodeChecksumValid(source) && IsPrivateDevmodeChecksumValid(source)) {
          // Both checksums hold, so the bytes are taken over unchanged; memmove allows input and
          // output to overlap.
          std::memmove(target, source, kDrvDevmodeSize);
        } else {
          // With a checksum that fails, the builder receives the input and produces the result
          // from it.
          error = Build(builder, printer.get(), reinterpret_cast<const DrvDevmode_S*>(source), target);
        }
        *needed = kSize;
      }
    } else {
      // Other modes succeed without touching the output.
      return TRUE;
    }
    if (error != 0) {
      SetLastError(error);
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
