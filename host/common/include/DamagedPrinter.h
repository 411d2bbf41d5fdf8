// A printer whose record is there but cannot be read (cut short, garbled):
// the programs that play the print system tell it by its name, so that the
// user knows to remove it and add it again. Device options kept in the
// printer that do not read back are told the same way.
#pragma once

#include <string>

#include "windows.h"

namespace tesnav::host {

// The words for a damaged record: "the record of \"Office\" is damaged ...".
std::string DamagedRecordText(const std::u16string& name);

// The same when the record of `name` is damaged; empty when it is whole or
// there is none.
std::string DamagedPrinterText(const std::u16string& name);

class PrinterInterface;

// The words for device options the printer keeps that do not read back
// ("the device options of \"Office\" are damaged ..."); empty when they
// read whole or none are kept.
std::string DamagedDeviceOptionsText(const PrinterInterface& driver, HANDLE printer, const std::u16string& name);

}  // namespace tesnav::host
