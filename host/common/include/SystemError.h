// A system error code as a person reads it: "error 1801: The printer name
// is invalid." (the code alone when the system has no text for it).
#pragma once

#include <string>

#include "windows.h"

namespace tesnav::cli {

std::string errorText(DWORD code);

}  // namespace tesnav::cli
