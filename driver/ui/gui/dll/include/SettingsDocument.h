// Integer settings of the printer's data (or of "DriverInfo.json" without a
// printer); the text readers of the per-user documents are those of
// StoragePathHelpers.h.
#pragma once
#include <cstdint>
#include <string>

#include "StoragePathHelpers.h"

class DriverInfo;

// The REG_DWORD under "PrinterDriverData\<scope>"; out is 0 first. Without
// printer data, "DriverInfo.json" answers found with 0 for an absent key.
bool readDriverInt(DriverInfo& driverInfo, const std::u16string& key, int32_t& out, const std::u16string& scope);
