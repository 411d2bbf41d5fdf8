// Printer data in memory for the model loads of the benchmarks: the cached
// model is written there and read back.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "PsdLoader.h"

struct MemoryPrinterData {
  std::map<std::u16string, capsdb::Bytes> values;
  static int32_t read(void* ctx, const char16_t* name, void* buffer, uint32_t size, uint32_t* needed) {
    auto* self = static_cast<MemoryPrinterData*>(ctx);
    auto it = self->values.find(name);
    if (it == self->values.end()) return *needed = 0, 0;
    *needed = uint32_t(it->second.size());
    if (!buffer || size < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(buffer));
    return 1;
  }
  static int32_t write(void* ctx, const char16_t* name, const void* data, uint32_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    static_cast<MemoryPrinterData*>(ctx)->values[name] = capsdb::Bytes(p, p + size);
    return 1;
  }
  CDB_DataAccess_S record() { return {this, &read, &write}; }
};
