/*
 * Carries values between Lua and C++ in a fixed array of typed slots. LuaArgFrame::fetch() copies
 * arguments or upvalues in, and the push methods followed by pushAll() send results back. Strings
 * in slots are heap copies owned by the frame, so they stay valid after the Lua values are popped.
 */
#include "LuaCallFrame.h"

#include <cstring>
#include <new>

#include "LuaProtected.h"
#include "StringUtil.h"

LuaCallFrame::~LuaCallFrame() { clear(); }

void LuaCallFrame::clearSlot(LuaValueSlot& slot) {
  if (slot.kind == LuaValueSlot::String) {
    delete[] slot.value.string;
    slot.value.string = nullptr;
  }
  slot.kind = LuaValueSlot::Nil;
  slot.value.raw = 0;
}

// Hands out the next slot, emptied, or null once kSlots are in use. The push methods then drop the
// value silently.
LuaValueSlot* LuaCallFrame::nextSlot() {
  if (count_ >= kSlots) return nullptr;
  LuaValueSlot* slot = &slots_[count_++];
  clearSlot(*slot);
  return slot;
}

void LuaCallFrame::pushNil() { nextSlot(); }

void LuaCallFrame::pushBoolean(bool value) {
  if (LuaValueSlot* slot = nextSlot()) {
    slot->kind = LuaValueSlot::Boolean;
    slot->value.boolean = value;
  }
}

void LuaCallFrame::pushLightUserdata(void* pointer) {
  if (LuaValueSlot* slot = nextSlot()) {
    slot->kind = LuaValueSlot::LightUserdata;
    slot->value.pointer = pointer;
  }
}

void LuaCallFrame::pushNumber(double value) {
  if (LuaValueSlot* slot = nextSlot()) {
    slot->kind = LuaValueSlot::Number;
    slot->value.number = value;
  }
}

void LuaCallFrame::pushString(const char* text) {
  if (LuaValueSlot* slot = nextSlot()) {
    slot->kind = LuaValueSlot::String;
    // The slot stays a String with a null pointer, for null text as for a failed copy. string()
    // reads it as "" and pushAll() sends nil.
    if (!text) return;
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) std::memcpy(copy, text, length + 1);
    slot->value.string = copy;
  }
}

int LuaCallFrame::pushAll() {
  // The extra room covers the temporary values that luasafe::pushString needs above the results.
  if (!luasafe::reserve(state_, count_ + 5)) return 0;
  for (int i = 0; i < count_; ++i) {
    const LuaValueSlot& slot = slots_[i];
    switch (slot.kind) {
      case LuaValueSlot::Boolean:
        lua_pushboolean(state_, slot.value.boolean ? 1 : 0);
        break;
      case LuaValueSlot::LightUserdata:
        lua_pushlightuserdata(state_, slot.value.pointer);
        break;
      case LuaValueSlot::Number:
        lua_pushnumber(state_, slot.value.number);
        break;
      case LuaValueSlot::String:
        // A copy that Lua cannot make either is pushed as nil, like a failed copy here.
        if (!luasafe::pushString(state_, slot.value.string)) lua_pushnil(state_);
        break;
      default:
        lua_pushnil(state_);
        break;
    }
  }
  return count_;
}

void* LuaCallFrame::firstUserdata() const {
  if (count_ > 0 && slots_[0].kind == LuaValueSlot::LightUserdata) return slots_[0].value.pointer;
  return nullptr;
}

void LuaCallFrame::clear() {
  for (int i = 0; i < count_; ++i) clearSlot(slots_[i]);
  count_ = 0;
}

const char* LuaCallFrame::string(int index) const {
  if (!isString(index)) return nullptr;
  const char* text = slots_[index].value.string;
  return text ? text : "";
}

LuaArgFrame::~LuaArgFrame() { clear(); }

LuaArgFrame& LuaArgFrame::fetch(int count) {
  lua_State* L = state_;
  if (source_ == Stack) {
    int available = lua_gettop(L);
    // Zero, a negative count or one beyond the stack means everything there.
    if (count <= 0 || count > available) count = available;
  }
  for (int i = 0; i < count; ++i) {
    // Stack values keep their order, so slot 0 is the deepest of them. Upvalues come in reverse:
    // with count 2, slot 0 holds upvalue 2.
    int index = source_ == Stack ? i - count : lua_upvalueindex(count - i);
    switch (lua_type(L, index)) {
      case LUA_TBOOLEAN:
        pushBoolean(lua_toboolean(L, index) != 0);
        break;
      case LUA_TLIGHTUSERDATA:
        pushLightUserdata(lua_touserdata(L, index));
        break;
      case LUA_TNUMBER:
        pushNumber(lua_tonumber(L, index));
        break;
      case LUA_TSTRING:
        pushString(lua_tostring(L, index));
        break;
      default:
        pushNil();
        break;
    }
  }
  // Removes the fetched values, including those that found no free slot. This must follow the
  // loop, because lua_tostring's pointer holds only while the string is on the stack.
  if (source_ == Stack && count > 0) lua_settop(L, -count - 1);
  return *this;
}

// A missing argument, one that is no string and an empty string all give empty text.
std::u16string wideArgument(const LuaCallFrame& frame, int index) {
  const char* text = frame.string(index);
  return text ? AnsiToWide(text) : std::u16string();
}
