/*
 * Builds nested Lua tables through chained calls, keeping the table being filled on top of the Lua
 * stack. A level is a builder object owned by its parent: opening pushes a table, the setters
 * store into it, and closing moves it into the parent or a global, or leaves it on the stack when
 * the root has no name. The first error is kept at the root, and after it nothing more is stored.
 * The caller has to ask for that error at the end.
 */
#include "LuaTableBuilder.h"

#include <stdexcept>

#include "LuaProtected.h"

void LuaFunctionSlot::flush(const char* name, lua_CFunction fn) {
  delete pendingName;
  pendingName = name ? new std::string(name) : nullptr;
  pendingFunction = fn;
  if (pendingFunction && owner) {
    ScriptFailure failure;
    // The count decides, not the pointer: setPlainFunction leaves the list empty and gets a
    // function without an upvalue.
    bool withUpvalue = upvalues.count() > 0;
    void* upvalue = upvalues.firstUserdata();
    if (luasafe::pushFunction(state, pendingFunction, withUpvalue, upvalue, &failure)) {
      owner->storeValue(pendingName ? pendingName->c_str() : nullptr);
    } else {
      owner->fail(failure);
    }
  }
  delete pendingName;
  pendingName = nullptr;
  pendingFunction = nullptr;
  upvalues.clear();
}

LuaTableBuilder::LuaTableBuilder(lua_State* L) : state_(L), function_(L, this) {}

LuaTableBuilder::LuaTableBuilder(lua_State* L, LuaTableBuilder* parent)
    : state_(L), function_(L, this), parent_(parent) {}

LuaTableBuilder::~LuaTableBuilder() {
  child_.reset();
  // flush clears this on its normal way out, so something is left here only if flush was cut
  // short.
  delete function_.pendingName;
}

const LuaTableBuilder* LuaTableBuilder::root() const {
  const LuaTableBuilder* level = this;
  while (level->parent_) level = level->parent_;
  return level;
}

LuaTableBuilder* LuaTableBuilder::root() {
  LuaTableBuilder* level = this;
  while (level->parent_) level = level->parent_;
  return level;
}

void LuaTableBuilder::fail(const ScriptFailure& failure) {
  LuaTableBuilder* top = root();
  // Later errors are usually consequences of the first, so only the first text is kept.
  if (top->failed_) return;
  top->failed_ = true;
  top->error_.assign(failure.text, failure.length);
}

bool LuaTableBuilder::takeFailure(ScriptFailure& failure) const {
  if (!failed()) return false;
  failure.set(errorText().c_str(), errorText().size());
  return true;
}

void LuaTableBuilder::releaseChild() {
  if (!child_) return;
  // A level left open keeps its table above ours; take it off so that this
  // level's table is on top again.
  if (child_->open_ && !failed()) {
    // Deepest level first, because its table lies highest on the stack. A table dropped this way
    // is not stored in its parent.
    child_->releaseChild();
    lua_pop(state_, 1);
  }
  child_.reset();
}

LuaTableBuilder& LuaTableBuilder::openTable(const char* name, void* object) {
  LuaTableBuilder* level = this;
  // Runs at most twice: an open level gets a fresh child, and that child is not open yet. Any
  // later call on the parent destroys the child, so a reference to it must not be kept.
  for (;;) {
    level->releaseChild();
    if (failed()) return *level;
    if (!level->open_) break;
    level->child_.reset(new LuaTableBuilder(state_, level));
    level = level->child_.get();
  }
  ScriptFailure failure;
  bool ok;
  if (name) {
    if (level->parent_) {
      ok = luasafe::getField(state_, -1, name, &failure);
    } else {
      luasafe::pushGlobals(state_);
      ok = luasafe::getField(state_, -1, name, &failure);
      // The globals table lies under the fetched field and is taken out from there; after a failed
      // fetch it is on top and is simply popped.
      if (ok)
        lua_remove(state_, -2);
      else
        lua_pop(state_, 1);
    }
    // An existing value is kept and extended, so two builders that open the same global name add
    // to one table.
    if (ok && lua_isnil(state_, -1)) {
      lua_pop(state_, 1);
      ok = luasafe::newTable(state_, &failure);
    }
  } else {
    ok = luasafe::newTable(state_, &failure);
  }
  if (!ok) {
    fail(failure);
    return *level;
  }
  level->name_.reset(name ? new std::string(name) : nullptr);
  level->object_ = object;
  level->open_ = true;
  level->counter_ = 0;
  return *level;
}

void LuaTableBuilder::storeValue(const char* name) {
  if (failed()) return;
  // Named values count too: after two named values, an unnamed one gets key 3.
  ++counter_;
  ScriptFailure failure;
  bool ok;
  if (name) {
    ok = luasafe::setField(state_, -2, name, &failure);
  } else {
    lua_pushnumber(state_, counter_);
    // The key has to lie below the value, giving table, key, value from the bottom up.
    lua_insert(state_, -2);
    ok = luasafe::setTable(state_, -3, &failure);
  }
  if (!ok) fail(failure);
}

LuaTableBuilder& LuaTableBuilder::setFunction(const char* name, lua_CFunction fn) {
  releaseChild();
  if (failed() || !open_) return *this;
  function_.upvalues.clear();
  function_.upvalues.pushLightUserdata(object_);
  function_.flush(name, fn);
  return *this;
}

LuaTableBuilder& LuaTableBuilder::setPlainFunction(const char* name, lua_CFunction fn) {
  releaseChild();
  if (failed() || !open_) return *this;
  function_.upvalues.clear();
  function_.flush(name, fn);
  return *this;
}

LuaTableBuilder& LuaTableBuilder::setString(const char* name, const char* text) {
  releaseChild();
  if (failed() || !open_) return *this;
  ScriptFailure failure;
  if (luasafe::pushString(state_, text, &failure))
    storeValue(name);
  else
    fail(failure);
  return *this;
}

LuaTableBuilder& LuaTableBuilder::setBoolean(const char* name, bool value) {
  if (prepareScalar()) {
    lua_pushboolean(state_, value ? 1 : 0);
    storeValue(name);
  }
  return *this;
}

LuaTableBuilder& LuaTableBuilder::setNumber(const char* name, double value) {
  if (prepareScalar()) {
    lua_pushnumber(state_, value);
    storeValue(name);
  }
  return *this;
}

bool LuaTableBuilder::prepareScalar() {
  releaseChild();
  if (failed() || !open_) return false;
  // Room for the value and for the key that storeValue may push; the plain push calls do not check
  // the stack themselves.
  if (luasafe::reserve(state_, 3)) return true;
  ScriptFailure failure;
  failure.set("stack overflow");
  fail(failure);
  return false;
}

LuaTableBuilder& LuaTableBuilder::closeTable() {
  releaseChild();
  if (!failed() && open_) {
    if (parent_) {
      // The parent's table is directly below this one, so storing takes this table off the stack
      // and leaves the parent's on top.
      parent_->storeValue(name_ ? name_->c_str() : nullptr);
    } else if (name_) {
      ScriptFailure failure;
      luasafe::pushGlobals(state_);
      // Puts the globals table below the finished one, which is then the value for setField.
      lua_insert(state_, -2);
      bool ok = luasafe::setField(state_, -2, name_->c_str(), &failure);
      lua_pop(state_, 1);
      if (!ok) fail(failure);
    }
  }
  name_.reset();
  releaseChild();
  counter_ = 0;
  open_ = false;
  return parent_ ? *parent_ : *this;
}

bool raiseOnFailure(const LuaTableBuilder& root) {
  if (root.failed()) throw std::runtime_error(root.errorText());
  return true;
}
