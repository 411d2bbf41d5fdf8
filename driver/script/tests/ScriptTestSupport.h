// Shared helpers of the scripting-host tests: a storage held in memory and a
// way to run a chunk and read back globals.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "LuaEnv.h"
#include "StorageBridge.h"
#include "StorageFileAccess.h"
#include "ScriptStorage.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

// Base files live in a map, while the cache folder is a real path below a test folder, so compiled
// chunks can be written to disk.
class MemoryScriptStorage : public ScriptStorage {
 public:
  // The folder ends with a separator, so file names can be appended to it directly.
  MemoryScriptStorage() : common_(tesnav::windowsPath(tesnav::testing::tempFolder("cache")) + u"\\compiled\\") {
    time_.year = 2024;
    time_.month = 5;
    time_.day = 6;
    time_.hour = 7;
    time_.minute = 8;
    time_.second = 9;
  }
  bool readBaseFile(const std::u16string& section, const std::u16string& name, std::vector<uint8_t>& bytes) override {
    // Counted before the lookup, so misses count as reads too.
    ++reads;
    // Section and name are joined with a bar and must match put exactly, in case and separators.
    auto found = files.find(section + u"|" + name);
    if (found == files.end()) return false;
    bytes.assign(found->second.begin(), found->second.end());
    return true;
  }
  std::u16string cacheFolder() override { return common_; }
  FileDateTime archiveTime() override { return time_; }

  void put(const std::u16string& section, const std::u16string& name, const std::string& text) {
    files[section + u"|" + name] = text;
  }
  // Lets a test move the archive time away from the fixed one set in the constructor.
  void setTime(const FileDateTime& time) { time_ = time; }

  std::map<std::u16string, std::string> files;
  int reads = 0;

 private:
  std::u16string common_;
  FileDateTime time_;
};

// Runs a chunk in the state; returns the error text or "".
inline std::string runChunk(lua_State* L, const std::string& code) {
  // The chunk runs just when it compiles. A failure of either step leaves one error value on the
  // stack, which is popped below, so the stack ends as it began.
  if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
    // lua_tostring gives null for values such as tables, and a std::string must not be built from
    // null.
    std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
    lua_pop(L, 1);
    return error;
  }
  return "";
}

// The value of a Lua expression, converted with tostring().
inline std::string evalString(lua_State* L, const std::string& expression) {
  // Turns nil and booleans into text as well. A call that returns nothing makes tostring itself
  // fail, so the result then starts with "error: ".
  std::string code = "return tostring(" + expression + ")";
  if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
    std::string error = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_pop(L, 1);
    return error;
  }
  // Copied before the pop, since Lua may free the string once it is off the stack.
  std::string value = lua_tostring(L, -1);
  lua_pop(L, 1);
  return value;
}

inline std::string narrow(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }

// The driver's data as a folder below a test folder, reporting a fixed
// archive time.
class TestDataStorage : public StorageFileAccess {
 public:
  explicit TestDataStorage(std::string folder) : folder_(std::move(folder)) {}
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    return storage_bridge::read(tesnav::windowsPath(native(path)), bytes);
  }
  // Refuses writes, so the data stays read-only through this interface; tests add files with put.
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string& path) const override {
    FileDateTime time;
    // An empty path asks for the archive itself; other paths get a time as constructed.
    if (path.empty()) {
      time.year = 2023;
      time.month = 3;
      time.day = 4;
    }
    return time;
  }
  void put(const std::string& relative, const std::string& text) const {
    tesnav::testing::writeFile(folder_ + "/" + relative, text);
  }

 private:
  std::string native(const std::u16string& path) const {
    std::string relative = narrow(path);
    // Maps a storage path to the disk: ".\gui\main.json" loses its leading ".\" and becomes
    // gui/main.json below the folder.
    if (relative.rfind(".\\", 0) == 0) relative = relative.substr(2);
    for (char& c : relative)
      if (c == '\\') c = '/';
    return folder_ + "/" + relative;
  }
  std::string folder_;
};
