// The modules every script environment of the property sheets gets without a
// printer or storage: Bit, UTF8, Base64 and Native.
#pragma once

#include <memory>

#include "LuaModuleProvider.h"

class StandardModuleProvider : public LuaModuleProvider {
 public:
  StandardModuleProvider();
  void open(lua_State* L) override;
  bool loadModule(lua_State* L, const std::string& name) override;
  void close() override;
};

std::shared_ptr<StandardModuleProvider> openStandardModules();

// The functions behind the modules, for the binding and its tests.
namespace StandardModules {
uint32_t bitXor(uint32_t a, uint32_t b);
uint32_t bitNot(uint32_t a);
uint32_t leftShift(uint32_t value, uint16_t count);
uint32_t rightShift(uint32_t value, uint16_t count);
std::string utf8Encode(const std::string& ansi);
std::string utf8Decode(const std::string& utf8);
}  // namespace StandardModules
