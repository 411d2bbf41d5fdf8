// The module provider of Tesk.Window: `get` (the window that started the
// running script, as a Native.Memory view of its handle) and `alert` (a
// message box owned by that window).
#pragma once

#include <string>

#include "LuaModuleProvider.h"
#include "NativeMemory.h"

class WindowModuleProvider : public LuaModuleProvider {
 public:
  WindowModuleProvider() { moduleNames_ = {"Tesk.Window"}; }
  void open(lua_State*) override {}
  bool loadModule(lua_State* L, const std::string& name) override;
  void close() override {}
};

namespace WindowScriptModule {
// A view of the calling thread's script window (address null outside a run).
Native::Memory currentWindow();
}  // namespace WindowScriptModule
