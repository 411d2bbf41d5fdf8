// The customization a printer holds: its printer data UI_Customize (under
// PrinterDriverData\capsdb_scope), a UTF-8 document that switches on, among
// others, the dialogs the printer asks before each job prints.
#pragma once

#include <string>

#include "windows.h"

namespace tesnav::host {

// The customization of `printer` (a spooler handle) as it is stored; empty
// when it holds none or it cannot be read.
std::string PrinterCustomization(HANDLE printer);

}  // namespace tesnav::host
