// A system error code as a person reads it: "error 1801: The printer name
// is invalid." (the code alone when the system has no text for it).
#pragma once

#include <string>

#include "windows.h"

namespace tesnav::cli {

std::string errorText(DWORD code);

// What every program says of a printer the root does not have:
// no printer "Nope" (error 1801: ...); `tesnav-spool list` lists the printers.
std::string noPrinter(const std::string& name);

}  // namespace tesnav::cli
