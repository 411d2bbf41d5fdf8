// The script module Tesk.CapsDB: the printer's feature and option names, the
// description of one item, its current value, setting a value and the model
// name. Two sources stand behind it: a screen's value model, which hides the
// features the printer keeps from scripts (ScreenDatabaseModuleProvider), and
// the capabilities-database client itself (MetadataModuleProvider).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CdbRecords.h"

extern "C" {
#include <lua.h>
}

class CapsDBScriptSource {
 public:
  virtual ~CapsDBScriptSource() = default;
  // False while the source cannot answer name lists (features and options
  // then return nothing instead of a table).
  virtual bool available() const = 0;
  // Names as the script sees them (hidden ones left out).
  virtual std::vector<std::u16string> featureNames() = 0;
  virtual std::vector<std::u16string> optionNames() = 0;
  // The record of a visible item; null for a missing or hidden one.
  virtual std::shared_ptr<const CdbItemRecord> item(const std::u16string& name) = 0;
  // The current value of a visible item ("" when none, missing or hidden).
  virtual std::u16string currentValue(const std::u16string& name) = 0;
  // False for a hidden item or a refused value.
  virtual bool setValue(const std::u16string& name, const std::u16string& value) = 0;
  virtual std::u16string modelName() = 0;
};

namespace CapsDBScriptModule {
// Publishes Tesk.CapsDB with the source as the functions' upvalue (extending
// an existing global Tesk); throws the table builder's failure.
void publish(lua_State* L, CapsDBScriptSource* source);
// Decimal places of a range item: the digits of its magnification
// (1 gives 0, 10 gives 1, 100 gives 2).
uint32_t decimalPlaces(int32_t magnification);
}  // namespace CapsDBScriptModule
