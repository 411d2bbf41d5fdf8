// Builds nested Lua tables in one chain of calls: module tables published at
// load time and result tables returned by native functions.
//
//   LuaTableBuilder root(L);
//   root.openTable("Tesk", nullptr).openTable("CapsDB", module)
//       .setFunction("get", fn).closeTable().closeTable();
//
// Every store goes through a protected call; when one fails (a reused value
// that is no table, a failing metamethod, no memory) the whole chain stops and
// `failed()` tells the native function to raise `errorText()` as its error.
#pragma once

#include <memory>
#include <string>

#include "LuaCallFrame.h"
#include "LuaProtected.h"

class LuaTableBuilder;

// The native function being added to a level, with its upvalues.
struct LuaFunctionSlot {
  explicit LuaFunctionSlot(lua_State* L, LuaTableBuilder* owner) : state(L), upvalues(L), owner(owner) {}
  lua_State* state;
  LuaArgFrame upvalues;
  LuaTableBuilder* owner;
  std::string* pendingName = nullptr;
  lua_CFunction pendingFunction = nullptr;

  void flush(const char* name, lua_CFunction fn);
};

class LuaTableBuilder {
 public:
  explicit LuaTableBuilder(lua_State* L);
  ~LuaTableBuilder();
  LuaTableBuilder(const LuaTableBuilder&) = delete;
  LuaTableBuilder& operator=(const LuaTableBuilder&) = delete;

  // Opens a table one level below the deepest open level: with a name it is
  // fetched from the enclosing table (the globals at the root) and reused
  // unless nil; without a name a new table is made.
  LuaTableBuilder& openTable(const char* name, void* object);
  // A closure with the level's object as its one light-userdata upvalue.
  LuaTableBuilder& setFunction(const char* name, lua_CFunction fn);
  LuaTableBuilder& setPlainFunction(const char* name, lua_CFunction fn);
  LuaTableBuilder& setString(const char* name, const char* text);
  LuaTableBuilder& setBoolean(const char* name, bool value);
  LuaTableBuilder& setNumber(const char* name, double value);
  // Stores this level into its parent (or as a global by its name; an unnamed
  // root stays on the stack) and returns the parent, or this root.
  LuaTableBuilder& closeTable();

  // A null name stores at the next array position of the level's counter.
  void storeValue(const char* name);

  bool failed() const { return root()->failed_; }
  const std::string& errorText() const { return root()->error_; }
  // Copies a failure of the chain into a native function's failure text.
  bool takeFailure(ScriptFailure& failure) const;
  int32_t counter() const { return counter_; }

 private:
  LuaTableBuilder(lua_State* L, LuaTableBuilder* parent);
  const LuaTableBuilder* root() const;
  LuaTableBuilder* root();
  void fail(const ScriptFailure& failure);
  void releaseChild();
  // Releases the child and makes room for one plain value; false when the
  // level cannot take it.
  bool prepareScalar();

  friend struct LuaFunctionSlot;

  lua_State* state_;
  std::unique_ptr<std::string> name_;
  void* object_ = nullptr;
  bool open_ = false;
  LuaFunctionSlot function_;
  std::unique_ptr<LuaTableBuilder> child_;
  LuaTableBuilder* parent_ = nullptr;
  int32_t counter_ = 0;
  bool failed_ = false;
  std::string error_;
};

// For module loads: throws the chain's failure text; true otherwise.
bool raiseOnFailure(const LuaTableBuilder& root);
