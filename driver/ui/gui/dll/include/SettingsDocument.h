// Uniform access to values of the per-user JSON documents and to integer
// settings of the printer's data (or of "DriverInfo.json" without a printer).
#pragma once
#include <cstdint>
#include <string>

#include "JsonHelper.h"

class DriverInfo;
class LocalStorage;

// The string at the path of the document; "" when the document or the string is missing.
std::u16string readStorageText(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                               const std::u16string& pathTemplate, const JsonPathArgs& args = {});
// The REG_DWORD under "PrinterDriverData\<scope>"; out is 0 first. Without
// printer data, "DriverInfo.json" answers found with 0 for an absent key.
bool readDriverInt(DriverInfo& driverInfo, const std::u16string& key, int32_t& out, const std::u16string& scope);
