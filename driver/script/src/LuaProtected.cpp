/*
 * Wraps Lua API calls that may raise so that failures come back as false and no error jumps across
 * C++ frames. Each wrapper reserves stack room, pushes plain values and runs a small step function
 * through call(), which uses lua_pcall. Whatever the outcome, the inputs are consumed, and an
 * error value is moved into the optional ScriptFailure.
 */
#include "LuaProtected.h"

namespace luasafe {
namespace {

// Every trampoline below runs inside lua_pcall and holds only plain values.

int pushStringStep(lua_State* L) {
  const char* bytes = static_cast<const char*>(lua_touserdata(L, 1));
  size_t length = static_cast<size_t>(lua_tointeger(L, 2));
  lua_pushlstring(L, bytes, length);
  return 1;
}

int newTableStep(lua_State* L) {
  lua_newtable(L);
  return 1;
}

int closureStep(lua_State* L) {
  // 1: the function as light userdata of a holder, 2: the upvalue
  lua_CFunction fn = *static_cast<lua_CFunction*>(lua_touserdata(L, 1));
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, fn, 1);
  return 1;
}

int setFieldStep(lua_State* L) {
  // 1: table, 2: value, 3: name
  const char* name = static_cast<const char*>(lua_touserdata(L, 3));
  lua_pushvalue(L, 2);
  // Making the key string may allocate, and a metamethod may run, so this belongs inside the
  // protected call.
  lua_setfield(L, 1, name);
  return 0;
}

int setTableStep(lua_State* L) {
  // 1: table, 2: key, 3: value
  lua_settable(L, 1);
  return 0;
}

int getFieldStep(lua_State* L) {
  // 1: table, 2: name
  const char* name = static_cast<const char*>(lua_touserdata(L, 2));
  lua_getfield(L, 1, name);
  return 1;
}

void takeError(lua_State* L, ScriptFailure* failure) {
  if (failure) {
    // Tests the exact type, because lua_tolstring would convert a number in place, which can raise
    // outside any protection. Other error values give an empty text.
    if (lua_type(L, -1) == LUA_TSTRING) {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      failure->set(text, length);
    } else {
      failure->set("");
    }
  }
  lua_pop(L, 1);
}

}  // namespace

bool reserve(lua_State* L, int n) { return lua_checkstack(L, n) != 0; }

// Expects nargs values on top of the stack and removes them in every case. Success leaves nresults
// values, failure none.
bool call(lua_State* L, lua_CFunction fn, int nargs, int nresults, ScriptFailure* failure) {
  if (!reserve(L, 2)) {
    lua_pop(L, nargs);
    if (failure) failure->set("stack overflow");
    return false;
  }
  lua_pushcfunction(L, fn);  // a light C function: no allocation
  // Moves the function below its arguments, where lua_pcall expects it.
  lua_insert(L, -(nargs + 1));
  if (lua_pcall(L, nargs, nresults, 0) != LUA_OK) {
    takeError(L, failure);
    return false;
  }
  return true;
}

bool pushBytes(lua_State* L, const char* bytes, size_t length, ScriptFailure* failure) {
  // Two arguments here, plus the two places that call() reserves.
  if (!reserve(L, 4)) {
    if (failure) failure->set("stack overflow");
    return false;
  }
  if (!bytes) {
    lua_pushnil(L);
    return true;
  }
  lua_pushlightuserdata(L, const_cast<char*>(bytes));
  lua_pushinteger(L, static_cast<lua_Integer>(length));
  return call(L, pushStringStep, 2, 1, failure);
}

bool pushString(lua_State* L, const char* text, ScriptFailure* failure) {
  if (!text) {
    if (!reserve(L, 1)) return false;
    lua_pushnil(L);
    return true;
  }
  return pushBytes(L, text, std::strlen(text), failure);
}

bool newTable(lua_State* L, ScriptFailure* failure) {
  if (!reserve(L, 3)) {
    if (failure) failure->set("stack overflow");
    return false;
  }
  return call(L, newTableStep, 0, 1, failure);
}

bool pushFunction(lua_State* L, lua_CFunction fn, bool withUpvalue, void* upvalue, ScriptFailure* failure) {
  if (!reserve(L, 5)) {
    if (failure) failure->set("stack overflow");
    return false;
  }
  if (!withUpvalue) {
    // Without an upvalue nothing is allocated, so no protected call is needed.
    lua_pushcfunction(L, fn);
    return true;
  }
  lua_CFunction holder = fn;
  lua_pushlightuserdata(L, &holder);
  lua_pushlightuserdata(L, upvalue);
  return call(L, closureStep, 2, 1, failure);
}

bool setField(lua_State* L, int tableIndex, const char* name, ScriptFailure* failure) {
  // Made absolute first, as a relative index would point elsewhere after the pushes below.
  int table = lua_absindex(L, tableIndex);
  if (!reserve(L, 6)) {
    lua_pop(L, 1);
    if (failure) failure->set("stack overflow");
    return false;
  }
  lua_pushvalue(L, table);
  // The value is copied, so the stack reads value, table, value, name. The call takes the upper
  // three and the pop removes the original, on failure too.
  lua_pushvalue(L, -2);
  lua_pushlightuserdata(L, const_cast<char*>(name));
  bool ok = call(L, setFieldStep, 3, 0, failure);
  lua_pop(L, 1);
  return ok;
}

bool setTable(lua_State* L, int tableIndex, ScriptFailure* failure) {
  int table = lua_absindex(L, tableIndex);
  if (!reserve(L, 6)) {
    lua_pop(L, 2);
    if (failure) failure->set("stack overflow");
    return false;
  }
  lua_pushvalue(L, table);
  // Turns key, value, table into table, key, value, the order setTableStep expects. The call
  // consumes all three, so no pop follows.
  lua_insert(L, -3);
  return call(L, setTableStep, 3, 0, failure);
}

bool getField(lua_State* L, int tableIndex, const char* name, ScriptFailure* failure) {
  int table = lua_absindex(L, tableIndex);
  if (!reserve(L, 5)) {
    if (failure) failure->set("stack overflow");
    return false;
  }
  lua_pushvalue(L, table);
  lua_pushlightuserdata(L, const_cast<char*>(name));
  // Leaves the field's value on success and nothing on failure; the table itself stays in place.
  return call(L, getFieldStep, 2, 1, failure);
}

void pushGlobals(lua_State* L) {
  lua_checkstack(L, 1);
  // A raw read of the registry runs no metamethod and allocates nothing, so it needs no protected
  // call.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
}

}  // namespace luasafe
