// The provider of the global table Tesk (require, set_root) and of the
// program modules Tesk.PrinterDriver and Tesk.LocalStorage.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LuaModuleProvider.h"
#include "ScriptDriverInfo.h"
#include "windows.h"

class LuaEnv;
class PrinterHandle;
class CriticalSection;

class ScriptModuleProvider : public LuaModuleProvider {
 public:
  // How the provider gets its driver information when Tesk.PrinterDriver is
  // first installed (lock, module instance, printer).
  using DriverInfoFactory = std::function<std::shared_ptr<ScriptDriverInfo>(CriticalSection*, HMODULE, PrinterHandle*)>;

  static std::shared_ptr<ScriptModuleProvider> create(LuaEnv* environment, HMODULE moduleInstance,
                                                      PrinterHandle* printer, CriticalSection* lock);
  ~ScriptModuleProvider() override;

  void open(lua_State* L) override;
  bool loadModule(lua_State* L, const std::string& name) override;
  void close() override;
  virtual void setRoot(const std::u16string& path);
  virtual void addSearchFolder(const std::u16string& folder);

  // Tesk.require of a dotted name: true when the module is there now.
  bool require(const std::string& name);

  void setDriverInfoFactory(DriverInfoFactory factory) { driverInfoFactory_ = std::move(factory); }

  LuaEnv* environment() const { return environment_; }
  HMODULE moduleInstance() const { return moduleInstance_; }
  const std::shared_ptr<ScriptDriverInfo>& driverInfo() const { return driverInfo_; }
  const std::vector<std::u16string>& searchFolders() const { return searchFolders_; }
  const std::u16string& root() const { return root_; }
  const std::vector<std::string>& loaded() const { return loaded_; }

 protected:
  ScriptModuleProvider(LuaEnv* environment, HMODULE moduleInstance, PrinterHandle* printer, CriticalSection* lock);

 private:
  LuaEnv* environment_;
  HMODULE moduleInstance_;
  PrinterHandle* printer_;
  CriticalSection* lock_;
  std::vector<std::string> loaded_;
  std::shared_ptr<ScriptDriverInfo> driverInfo_;
  std::vector<std::u16string> searchFolders_;
  std::u16string root_;
  DriverInfoFactory driverInfoFactory_;
};
