// The job's devmode: the user's devmode of the printer as the print system
// hands it to an application (DocumentPropertiesW, answered by the driver,
// whole: the settings chosen in the printing preferences travel in its
// private part), with the description's settings on top.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "windows.h"

namespace tesnav::host {
class PrinterInterface;
}

// The user's devmode of `printer` (named `name`) through the spooler; empty
// when the driver, whose printer interface is `driver`, gives none.
std::vector<BYTE> UserDevmode(const tesnav::host::PrinterInterface& driver, HANDLE printer, const std::u16string& name);

// `user` (or, empty, a default public part) with `settings` (name to text)
// written into its public fields and, through the printer interface
// `driver` of `printer` (named `printerName`), its settings; empty when
// they do not fit. A watermark the settings choose brings its stored
// settings, the items the settings give themselves excepted.
std::vector<BYTE> JobDevmode(const tesnav::host::PrinterInterface& driver, HANDLE printer,
                             const std::u16string& printerName, const std::vector<BYTE>& user,
                             const Json::Value& settings);
