// Type names of the script bindings: the name each bound type carries, and the
// texts that luabind's "no matching overload" message shows for parameters.
//
// Parameters of bound functions use the small value types below instead of
// plain C++ numbers and strings: they carry the script's conversion rules
// (truncation toward zero, Windows integer widths, strings only where a text
// is asked for) and their signature texts ("number", "string", "boolean",
// "const string&"), both supplied through luabind's own customisation points
// (default_converter and type_to_string).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <luabind/luabind.hpp>

namespace Native {
class Memory;
class Struct;
class StructObject;
class Dll;
}  // namespace Native

namespace luabind {
namespace detail {
struct you_need_to_define_a_get_const_holder_function_for_your_smart_ptr;
}
}  // namespace luabind

// The name of a bound type. Windows widths: long is 32 bits.
template <class T>
struct LuabindType {
  static constexpr bool known = false;
  static std::string name() { return "LuabindType::invalid_type"; }
};

#define TESNAV_LUABIND_TYPE(type, text)        \
  template <>                                  \
  struct LuabindType<type> {                   \
    static constexpr bool known = true;        \
    static std::string name() { return text; } \
  };

TESNAV_LUABIND_TYPE(bool, "bool")
TESNAV_LUABIND_TYPE(uint16_t, "unsigned short")
TESNAV_LUABIND_TYPE(int32_t, "long")
TESNAV_LUABIND_TYPE(uint32_t, "unsigned long")
TESNAV_LUABIND_TYPE(std::string, "std::string")
TESNAV_LUABIND_TYPE(luabind::detail::you_need_to_define_a_get_const_holder_function_for_your_smart_ptr,
                    "luabind::detail::you_need_to_define_a_get_const_holder_function_for_your_smart_ptr")
TESNAV_LUABIND_TYPE(Native::Memory, "Native::Memory")
TESNAV_LUABIND_TYPE(Native::Struct, "Native::Struct")
TESNAV_LUABIND_TYPE(Native::StructObject, "Native::StructObject")
TESNAV_LUABIND_TYPE(Native::Dll, "Native::Dll")
#undef TESNAV_LUABIND_TYPE

// A reference appends "&", a constant reference puts "const " in front of that.
template <class T>
struct LuabindType<T&> {
  static constexpr bool known = LuabindType<T>::known;
  static std::string name() { return known ? LuabindType<T>::name() + "&" : LuabindType<void>::name(); }
};
template <class T>
struct LuabindType<const T&> {
  static constexpr bool known = LuabindType<T>::known;
  static std::string name() { return known ? "const " + LuabindType<T>::name() + "&" : LuabindType<void>::name(); }
};

// Script values of the bound functions.

// An unsigned 32-bit operand: the number truncated toward zero to 64 bits
// (0 outside that range), its low 32 bits.
struct ScriptDword {
  uint32_t value = 0;
};
// An unsigned 16-bit count or index: the low 16 bits of the same truncation
// (65537 becomes 1, -1 becomes 65535).
struct ScriptWord {
  uint16_t value = 0;
};
// A signed 32-bit value: the number truncated toward zero; outside the 32-bit
// range -2147483648.
struct ScriptLong {
  int32_t value = 0;
};
// A string (numbers are not taken for texts), with its length.
struct ScriptText {
  std::string value;
};
// A boolean (numbers are not taken for it).
struct ScriptBool {
  bool value = false;
};

int64_t ScriptTruncate64(double number);
int32_t ScriptTruncate32(double number);

// Pushes a parameter's signature text; luabind puts "," between parameters,
// the message shows ", ".
void PushSignatureText(lua_State* L, const char* text);

namespace luabind {

template <>
struct default_converter<ScriptDword> : native_converter_base<ScriptDword> {
  static int compute_score(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER ? 0 : -1; }
  ScriptDword from(lua_State* L, int index) {
    return ScriptDword{static_cast<uint32_t>(ScriptTruncate64(lua_tonumber(L, index)))};
  }
  void to(lua_State* L, ScriptDword value) { lua_pushnumber(L, value.value); }
};
template <>
struct default_converter<ScriptWord> : native_converter_base<ScriptWord> {
  static int compute_score(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER ? 0 : -1; }
  ScriptWord from(lua_State* L, int index) {
    return ScriptWord{static_cast<uint16_t>(ScriptTruncate64(lua_tonumber(L, index)))};
  }
  void to(lua_State* L, ScriptWord value) { lua_pushnumber(L, value.value); }
};
template <>
struct default_converter<ScriptLong> : native_converter_base<ScriptLong> {
  static int compute_score(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER ? 0 : -1; }
  ScriptLong from(lua_State* L, int index) { return ScriptLong{ScriptTruncate32(lua_tonumber(L, index))}; }
  void to(lua_State* L, ScriptLong value) { lua_pushnumber(L, value.value); }
};
template <>
struct default_converter<ScriptText> : native_converter_base<ScriptText> {
  static int compute_score(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? 0 : -1; }
  ScriptText from(lua_State* L, int index) {
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    return ScriptText{std::string(bytes, length)};
  }
  void to(lua_State* L, const ScriptText& value) { lua_pushlstring(L, value.value.data(), value.value.size()); }
};
template <>
struct default_converter<ScriptText const&> : default_converter<ScriptText> {};
template <>
struct default_converter<ScriptBool> : native_converter_base<ScriptBool> {
  static int compute_score(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN ? 0 : -1; }
  ScriptBool from(lua_State* L, int index) { return ScriptBool{lua_toboolean(L, index) != 0}; }
  void to(lua_State* L, ScriptBool value) { lua_pushboolean(L, value.value ? 1 : 0); }
};

template <>
struct default_converter<ScriptDword const&> : default_converter<ScriptDword> {};
template <>
struct default_converter<ScriptWord const&> : default_converter<ScriptWord> {};
template <>
struct default_converter<ScriptLong const&> : default_converter<ScriptLong> {};
template <>
struct default_converter<ScriptBool const&> : default_converter<ScriptBool> {};

namespace detail {

#define TESNAV_SIGNATURE_TEXT(type, text)                         \
  template <>                                                     \
  struct type_to_string<type> {                                   \
    static void get(lua_State* L) { PushSignatureText(L, text); } \
  };

TESNAV_SIGNATURE_TEXT(ScriptDword, "number")
TESNAV_SIGNATURE_TEXT(ScriptDword const&, "number")
TESNAV_SIGNATURE_TEXT(ScriptWord const&, "number")
TESNAV_SIGNATURE_TEXT(ScriptLong const&, "number")
TESNAV_SIGNATURE_TEXT(ScriptBool const&, "boolean")
TESNAV_SIGNATURE_TEXT(ScriptWord, "number")
TESNAV_SIGNATURE_TEXT(ScriptLong, "number")
TESNAV_SIGNATURE_TEXT(ScriptBool, "boolean")
TESNAV_SIGNATURE_TEXT(ScriptText, "string")
TESNAV_SIGNATURE_TEXT(ScriptText const&, "const string&")
#undef TESNAV_SIGNATURE_TEXT

// The bound classes show their type names.
#define TESNAV_CLASS_TEXT(type)                                                                \
  template <>                                                                                  \
  struct type_to_string<type> {                                                                \
    static void get(lua_State* L) { PushSignatureText(L, LuabindType<type>::name().c_str()); } \
  };
TESNAV_CLASS_TEXT(Native::Memory)
TESNAV_CLASS_TEXT(Native::Memory&)
TESNAV_CLASS_TEXT(const Native::Memory&)
TESNAV_CLASS_TEXT(Native::Struct)
TESNAV_CLASS_TEXT(Native::Struct&)
TESNAV_CLASS_TEXT(const Native::Struct&)
TESNAV_CLASS_TEXT(Native::StructObject)
TESNAV_CLASS_TEXT(Native::StructObject&)
TESNAV_CLASS_TEXT(const Native::StructObject&)
TESNAV_CLASS_TEXT(Native::Dll)
TESNAV_CLASS_TEXT(Native::Dll&)
#undef TESNAV_CLASS_TEXT

}  // namespace detail
}  // namespace luabind
