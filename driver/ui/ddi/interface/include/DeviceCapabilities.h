#pragma once
// DrvDeviceCapabilities: the answers of the 35 device-capability codes, from
// fixed values and the capabilities database of the printer's model.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compstui.h"
#include "windows.h"

class CapsDBIF;
class MetaDataIF;
class PrinterHandle;

// The capabilities database of the printer, with the caller's devmode and
// the printer's device settings loaded when asked. Null when it cannot be
// made; unset while the database components are not linked in (the codes
// that need the database then answer -1).
using CapsDBSource = std::function<std::shared_ptr<CapsDBIF>(PrinterHandle*, const DEVMODEW*, bool loadDevmode)>;

// A fresh metadata object of the printer, for the paper, language and device
// databases; null when it cannot be made. Unset: the codes that need those
// databases answer -1.
using MetaDataSource = std::function<std::shared_ptr<MetaDataIF>(PrinterHandle*)>;

// The export's answer for one code; -1 (GDI_ERROR) on failure.
LONG HandleDeviceCapabilities(HANDLE printer, WORD code, void* output, const DEVMODEW* devmode,
                              const CapsDBSource& source, const MetaDataSource& metaData = MetaDataSource());

// The papers of the trays' current value ("tray:paper;tray:paper;..."), each
// once in the order of first appearance, "unspecified" left out.
std::vector<std::u16string> MediaReadyPapers(const std::u16string& value);
