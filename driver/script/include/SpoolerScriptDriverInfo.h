// The script modules' driver information over the foundation's DriverInfo:
// the spooler and the printer's data, or DriverInfo.json without a printer.
#pragma once

#include <memory>

#include "ScriptDriverInfo.h"
#include "windows.h"

class CriticalSection;
class PrinterHandle;

// Null when the foundation's driver information cannot be made.
std::shared_ptr<ScriptDriverInfo> CreateSpoolerScriptDriverInfo(CriticalSection* lock, HMODULE module,
                                                                PrinterHandle* printer);
