// Argument and result frames of the program's native Lua functions: a fixed
// array of typed values read from the Lua stack (or the function's upvalues)
// in one step, or filled by the function and pushed as its results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <lua.h>
}

// One value of a frame; the kind is the Lua type tag of the value.
struct LuaValueSlot {
  enum Kind : int32_t { Nil = 0, Boolean = 1, LightUserdata = 2, Number = 3, String = 4 };
  int32_t kind = Nil;
  union {
    uint64_t raw;  // first, so that a fresh cell is all zero
    bool boolean;
    void* pointer;
    double number;
    char* string;  // owned heap copy, or null when the copy failed
  } value{};
};
static_assert(sizeof(LuaValueSlot) == 16, "32-bit kind and a 64-bit cell");
static_assert(offsetof(LuaValueSlot, value) == 8, "cell at offset 8");

class LuaCallFrame {
 public:
  static constexpr int kSlots = 20;

  explicit LuaCallFrame(lua_State* L) : state_(L) {}
  virtual ~LuaCallFrame();
  LuaCallFrame(const LuaCallFrame&) = delete;
  LuaCallFrame& operator=(const LuaCallFrame&) = delete;

  // Each fills the slot at position count and counts it; a frame that is
  // full ignores further values.
  void pushNil();
  void pushBoolean(bool value);
  void pushLightUserdata(void* pointer);
  void pushNumber(double value);
  void pushString(const char* text);

  // Pushes every used slot in order (a null string as nil); returns count.
  int pushAll();
  // Slot 0's pointer when it is a light userdata, else null.
  void* firstUserdata() const;
  void clear();

  int count() const { return count_; }
  const LuaValueSlot& slot(int index) const { return slots_[index]; }
  int32_t kind(int index) const { return index < count_ ? slots_[index].kind : LuaValueSlot::Nil; }
  bool isString(int index) const { return kind(index) == LuaValueSlot::String; }
  bool isNumber(int index) const { return kind(index) == LuaValueSlot::Number; }
  // The string of a string slot ("" for a null copy), else null.
  const char* string(int index) const;
  lua_State* state() const { return state_; }

 protected:
  static void clearSlot(LuaValueSlot& slot);
  LuaValueSlot* nextSlot();

  LuaValueSlot slots_[kSlots];
  int32_t count_ = 0;
  lua_State* state_;
};

class LuaArgFrame : public LuaCallFrame {
 public:
  enum Source : int32_t { Stack = 0, Upvalues = 1 };

  LuaArgFrame(lua_State* L, int32_t source) : LuaCallFrame(L), source_(source) {}
  // A frame only filled and pushed as results.
  explicit LuaArgFrame(lua_State* L) : LuaCallFrame(L), source_(Stack) {}
  ~LuaArgFrame() override;

  // Appends the last `count` values (0: all) of the stack, which are then
  // popped, or upvalues count .. 1. At most kSlots values are kept; the
  // rest of a longer call is ignored (and popped).
  LuaArgFrame& fetch(int count);

 private:
  int32_t source_;
};

// The text of a string slot converted from the thread's ANSI code page; ""
// for any other kind.
std::u16string wideArgument(const LuaCallFrame& frame, int index);
