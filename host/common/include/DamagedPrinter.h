// A printer whose record is there but cannot be read (cut short, garbled):
// the programs that play the print system tell it by its name, so that the
// user knows to remove it and add it again.
#pragma once

#include <string>

namespace tesnav::host {

// The words for a damaged record: "the record of \"Office\" is damaged ...".
std::string DamagedRecordText(const std::u16string& name);

// The same when the record of `name` is damaged; empty when it is whole or
// there is none.
std::string DamagedPrinterText(const std::u16string& name);

}  // namespace tesnav::host
