#pragma once
// DrvConvertDevMode: the driver's default devmode, and conversion of a
// devmode into one this driver accepts.
#include <functional>

#include "DrvDevmode.h"
#include "compstui.h"
#include "windows.h"

class PrinterHandle;

// Builds a devmode into the 4840 bytes of output through the driver core's
// settings components: from input (loaded into the capabilities database,
// with fresh checksums) or, for a null input, the driver default. False
// when it cannot be built. Unset while those components are not linked in.
using DevmodeBuilder = std::function<bool(PrinterHandle*, const DrvDevmode_S* input, DrvDevmode_S* output)>;

// The export: TRUE, or FALSE with a last-error code (87, 122, or the code of
// a devmode that could not be built or converted; none for a missing name).
BOOL HandleConvertDevMode(LPCWSTR printerName, const DEVMODEW* input, DEVMODEW* output, LONG* needed, DWORD mode,
                          const DevmodeBuilder& builder);
