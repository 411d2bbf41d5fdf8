#include "JobScriptHost.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "LuaProtected.h"
#include "ScriptStorage.h"

namespace {

// No file, process or debug access and no loading of libraries or binary
// chunks. os keeps its clock.
int restrictBody(lua_State* L) {
  static const char* const kRemoved[] = {"io", "debug", "package", "require", "dofile", "loadfile", "load", nullptr};
  for (const char* const* name = kRemoved; *name; ++name) {
    lua_pushnil(L);
    lua_setglobal(L, *name);
  }
  lua_getglobal(L, "os");
  lua_newtable(L);
  if (lua_istable(L, -2)) {
    static const char* const kKept[] = {"time", "date", "clock", "difftime", nullptr};
    for (const char* const* name = kKept; *name; ++name) {
      lua_getfield(L, -2, *name);
      lua_setfield(L, -2, *name);
    }
  }
  lua_setglobal(L, "os");
  lua_pop(L, 1);
  return 0;
}

// Argument: the function's name. Leaves its one result; raises when the
// global is no function or fails.
int callNamedBody(lua_State* L) {
  lua_getglobal(L, lua_tostring(L, 1));
  if (!lua_isfunction(L, -1)) return luaL_error(L, "%s is not a function", lua_tostring(L, 1));
  lua_call(L, 0, 1);
  return 1;
}

}  // namespace

std::shared_ptr<JobScriptHost> JobScriptHost::create(std::shared_ptr<LocalStorage> storage) {
  if (!storage) return nullptr;
  return std::make_shared<JobScriptHost>(std::move(storage));
}

// Sources come from the archive behind the storage only; no compiled chunk
// is written or read: a chunk is never verified before it runs.
JobScriptHost::JobScriptHost(std::shared_ptr<LocalStorage> storage)
    : LuaEnv(false, std::make_shared<LocalScriptStorage>(std::move(storage))) {}

bool JobScriptHost::openLibraries() {
  if (state()) return true;
  if (!open()) return false;
  if (luasafe::call(state(), restrictBody, 0, 0)) return true;
  close();
  return false;
}

bool JobScriptHost::callForText(const char* function, std::string& result) {
  lua_State* L = state();
  if (!L || !function) return false;
  const int top = lua_gettop(L);
  bool ok = luasafe::pushString(L, function) && luasafe::call(L, callNamedBody, 1, 1) && lua_type(L, -1) == LUA_TSTRING;
  if (ok) {
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    result.assign(bytes, size);
  }
  lua_settop(L, top);
  return ok;
}
