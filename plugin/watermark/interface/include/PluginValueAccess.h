// The host's value lookup that function 43 hands the watermark plug-in: the
// plug-in keeps its own copy of the 24 bytes and asks the host for settings
// that are not watermark features (documentsize, the custom paper size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CdbRecords.h"

extern "C" {
struct PluginValueAccess {
  uint64_t context;                                            // the host's value, handed back; 0 switches lookups off
  char16_t* (*getValue)(void* context, const char16_t* name);  // null when unknown
  void (*release)(char16_t* text);
};
}
static_assert(sizeof(PluginValueAccess) == 24 && offsetof(PluginValueAccess, getValue) == 8 &&
                  offsetof(PluginValueAccess, release) == 16,
              "PluginValueAccess");
// The capabilities database hands its attach record with the same layout.
static_assert(sizeof(PluginValueAccess) == sizeof(CdbPluginAttachRecord) &&
                  offsetof(CdbPluginAttachRecord, itemValue) == offsetof(PluginValueAccess, getValue) &&
                  offsetof(CdbPluginAttachRecord, releaseStream) == offsetof(PluginValueAccess, release),
              "attach record layout");

using PluginValueAccessRef = std::shared_ptr<PluginValueAccess>;

// A copy of the host's block (all zero for null).
PluginValueAccessRef CopyPluginValueAccess(const PluginValueAccess* access);

// The host's text for the name, copied and handed back at once. False when
// the access, its context word or a function is missing, or the host does
// not know the name.
bool QueryPluginValue(const PluginValueAccess* access, const std::u16string& name, std::u16string& out);
