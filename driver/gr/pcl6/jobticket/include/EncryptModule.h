// The script module Tesk.Encrypt: one function, encode(mode, text), over a
// job-code client made for each call. The login user name and the driver
// encryption key of the job's first command live here only.
#pragma once

#include <memory>
#include <string>

#include "LuaModuleProvider.h"
#include "windows.h"

class EncryptModule : public LuaModuleProvider {
 public:
  static std::shared_ptr<EncryptModule> create(HMODULE hostModule, const std::u16string& loginUserName,
                                               const std::u16string& driverKey);
  void open(lua_State* L) override;
  bool loadModule(lua_State* L, const std::string& name) override;
  void close() override;

  // Modes "A"/"a", "B"/"b", "C"/"c"; false for any other mode or a failed
  // translation. A's text ends at its terminator; B and C give every byte.
  bool encode(const std::string& mode, const std::string& text, std::string& output) const;

  HMODULE hostModule() const { return hostModule_; }
  const std::u16string& loginUserName() const { return loginUserName_; }

 private:
  EncryptModule(HMODULE hostModule, const std::u16string& loginUserName, const std::u16string& driverKey);

  HMODULE hostModule_;
  std::u16string loginUserName_;
  std::u16string driverKey_;
};
