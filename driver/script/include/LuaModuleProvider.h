// Base of every module provider: an object that can install named modules
// into a Lua state when a script asks for them.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

class LuaModuleProvider {
 public:
  virtual ~LuaModuleProvider() = default;
  // Called once when the provider is added to an environment.
  virtual void open(lua_State* L) = 0;
  // Installs the module of that name; true when it did.
  virtual bool loadModule(lua_State* L, const std::string& name) = 0;
  // Called after the environment's state has been closed.
  virtual void close() = 0;

  std::vector<std::string> moduleNames() const { return moduleNames_; }

 protected:
  std::vector<std::string> moduleNames_;
};
