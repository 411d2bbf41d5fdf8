// Lua stack operations that can raise a Lua error (out of memory, a metamethod
// that fails, indexing a value that is not a table), run inside a protected
// call. Lua is a C library here: a raised error is a longjmp, which must never
// pass over a live C++ object. Native code therefore changes the Lua state only
// through these calls while it holds C++ objects, and raises a script error
// only from `luaNativeEntry` after everything of its own is gone.
#pragma once

#include <cstddef>
#include <cstring>
#include <exception>

extern "C" {
#include <lua.h>
}

// The error text a native function hands back to its entry point. Trivially
// destructible on purpose: it is the one thing alive when the error is raised.
struct ScriptFailure {
  bool failed = false;
  size_t length = 0;
  char text[1024];

  void set(const char* message, size_t size) {
    if (!message) message = "";
    length = size < sizeof(text) ? size : sizeof(text) - 1;
    std::memcpy(text, message, length);
    text[length] = 0;
    failed = true;
  }
  void set(const char* message) { set(message, message ? std::strlen(message) : 0); }
};

// Each operation answers true on success. On failure nothing is left on the
// stack by the operation itself, and the Lua error text (when the error value
// was a string) is copied into `failure` when one is given.
namespace luasafe {

// Room for n more values; false when the stack cannot grow.
bool reserve(lua_State* L, int n);
// Pushes a copy of a zero-terminated text (null pushes nil).
bool pushString(lua_State* L, const char* text, ScriptFailure* failure = nullptr);
// Pushes bytes with their length.
bool pushBytes(lua_State* L, const char* bytes, size_t length, ScriptFailure* failure = nullptr);
// Pushes a new empty table.
bool newTable(lua_State* L, ScriptFailure* failure = nullptr);
// Pushes a closure of fn with one light-userdata upvalue, or fn alone when
// `withUpvalue` is false.
bool pushFunction(lua_State* L, lua_CFunction fn, bool withUpvalue, void* upvalue, ScriptFailure* failure = nullptr);
// t[name] = top value, as lua_setfield; the value is popped in every case.
bool setField(lua_State* L, int tableIndex, const char* name, ScriptFailure* failure = nullptr);
// t[key] = value with key and value on top (key below), as lua_settable; both popped.
bool setTable(lua_State* L, int tableIndex, ScriptFailure* failure = nullptr);
// Pushes t[name], as lua_getfield; nothing is pushed on failure.
bool getField(lua_State* L, int tableIndex, const char* name, ScriptFailure* failure = nullptr);
// Pushes the table of globals (the 5.1 LUA_GLOBALSINDEX).
void pushGlobals(lua_State* L);
// Runs fn(L) in protected mode with the top `nargs` values as arguments,
// leaving `nresults` results. fn may only hold trivially destructible locals.
bool call(lua_State* L, lua_CFunction fn, int nargs, int nresults, ScriptFailure* failure = nullptr);

}  // namespace luasafe

// Value a native body returns to make its entry point raise the error text it
// stored in its ScriptFailure.
constexpr int kRaiseScriptError = -1;

using LuaNativeBody = int (*)(lua_State*, ScriptFailure&);

// The lua_CFunction for a native body: runs it, turns C++ exceptions into the
// failure text, and raises the script error only after the body has returned
// (all its C++ objects destroyed). Only trivially destructible objects live in
// this frame when lua_error runs.
template <LuaNativeBody Body>
int luaNativeEntry(lua_State* L) {
  ScriptFailure failure;
  int results = 0;
  try {
    results = Body(L, failure);
  } catch (const std::exception& e) {
    failure.set(e.what());
  } catch (...) {
    failure.set("native function failed");
  }
  if (results < 0 && !failure.failed) failure.set("script error");
  if (failure.failed) {
    lua_pushlstring(L, failure.text, failure.length);
    return lua_error(L);
  }
  return results;
}
