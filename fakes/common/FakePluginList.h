// The function list a fake plug-in hands out through PLUGIN_GetFuncList.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PluginIF.h"

namespace fakecontrol {

// Fills the list (version 1) with the entries; 0 without a list, 1 otherwise.
inline int32_t fillFuncList(PluginFuncList* list, uint32_t kind, const PluginFuncEntry* entries, size_t count) {
  if (!list) return 0;
  list->version = 1;
  list->kind = kind;
  list->count = static_cast<uint32_t>(count);
  list->pad = 0;
  list->entries = entries;
  return 1;
}

}  // namespace fakecontrol
