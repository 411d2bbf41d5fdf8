// The standard modules a print-time script gets: Bit, UTF8 and Base64. No
// Native (raw memory and calls into any library) inside the printing process.
#pragma once

#include <memory>

#include "LuaModuleProvider.h"

std::shared_ptr<LuaModuleProvider> openJobStandardModules();
