/*
 * Supplies the script modules Bit, UTF8, Base64 and Native, which loadModule sets up one at a time
 * by name. Most functions are bound through luabind: a small wrapper takes the plain value out of
 * its script type, calls the C++ function and wraps the result again. AND and OR accept a varying
 * number of arguments, so they read the Lua stack themselves and are entered in the Bit table as
 * plain functions before luabind adds the others.
 */
#include "StandardModuleProvider.h"

#include "Base64.h"
#include "LuaCallFrame.h"
#include "LuaProtected.h"
#include "LuaTableBuilder.h"
#include "LuabindType.h"
#include "MakeShared.h"
#include "NativeModule.h"
#include "StringUtil.h"

namespace StandardModules {

uint32_t bitXor(uint32_t a, uint32_t b) { return a ^ b; }
uint32_t bitNot(uint32_t a) { return ~a; }
// Shifting a 32-bit value by 32 or more is undefined in C++, so the count is reduced to 0 to 31. A
// count of 33 shifts by 1, and 32 leaves the value as it was.
uint32_t leftShift(uint32_t value, uint16_t count) { return value << (count & 31); }
uint32_t rightShift(uint32_t value, uint16_t count) { return value >> (count & 31); }

std::string utf8Encode(const std::string& ansi) { return WideToUtf8(AnsiToWide(ansi)); }

std::string utf8Decode(const std::string& utf8) {
  std::u16string wide = Utf8ToWide(utf8);
  // The text ends at the first zero character. Without one, find gives npos and substr keeps the
  // whole string.
  return WideToAnsi(wide.substr(0, wide.find(u'\0')));
}

}  // namespace StandardModules

namespace {

// A value that is not a number counts as 0, which turns an AND into 0 but leaves an OR unchanged.
// Of a large number the low 32 bits remain, so 4294967297 acts as 1.
uint32_t operandOf(const LuaArgFrame& frame, int index) {
  if (!frame.isNumber(index)) return 0;
  return static_cast<uint32_t>(ScriptTruncate64(frame.slot(index).value.number));
}

// Folds the arguments from left to right, starting with the first one, because starting at 0 would
// make every AND 0. For 12 and 10 this gives 8 with AND and 14 with OR; a call without arguments
// gives 0.
template <bool IsAnd>
int combine(lua_State* L, ScriptFailure& failure) {
  // The frame holds kSlots values: a longer call would answer for only some
  // of its values, so it is refused.
  if (lua_gettop(L) > LuaCallFrame::kSlots) {
    failure.set(IsAnd ? "Bit.AND takes at most 20 values" : "Bit.OR takes at most 20 values");
    return -1;
  }
  LuaArgFrame args(L, LuaArgFrame::Stack);
  // Fetching empties the stack, so the number of arguments has to be checked before this.
  args.fetch(0);
  uint32_t result = args.count() > 0 ? operandOf(args, 0) : 0;
  for (int i = 1; i < args.count(); ++i) result = IsAnd ? (result & operandOf(args, i)) : (result | operandOf(args, i));
  LuaArgFrame results(L);
  results.pushNumber(result);
  return results.pushAll();
}

ScriptDword xorOp(ScriptDword a, ScriptDword b) { return {StandardModules::bitXor(a.value, b.value)}; }
ScriptDword notOp(ScriptDword a) { return {StandardModules::bitNot(a.value)}; }
ScriptDword lshiftOp(ScriptDword a, ScriptWord n) { return {StandardModules::leftShift(a.value, n.value)}; }
ScriptDword rshiftOp(ScriptDword a, ScriptWord n) { return {StandardModules::rightShift(a.value, n.value)}; }
ScriptText utf8EncodeOp(const ScriptText& text) { return {StandardModules::utf8Encode(text.value)}; }
ScriptText utf8DecodeOp(const ScriptText& text) { return {StandardModules::utf8Decode(text.value)}; }
ScriptText base64EncodeOp(const ScriptText& text) { return {Base64EncodeText(text.value)}; }
ScriptText base64DecodeOp(const ScriptText& text) { return {Base64DecodeText(text.value)}; }

void openBit(lua_State* L) {
  LuaTableBuilder root(L);
  root.openTable("Bit", nullptr)
      .setPlainFunction("AND", luaNativeEntry<combine<true>>)
      .setPlainFunction("OR", luaNativeEntry<combine<false>>)
      .closeTable();
  raiseOnFailure(root);
  luabind::module(L, "Bit")[luabind::def("XOR", &xorOp), luabind::def("NOT", &notOp), luabind::def("LSHIFT", &lshiftOp),
                            luabind::def("RSHIFT", &rshiftOp)];
}

}  // namespace

// These names must match the ones loadModule compares, including case; a new module needs an entry
// in both places.
StandardModuleProvider::StandardModuleProvider() { moduleNames_ = {"Bit", "UTF8", "Base64", "Native"}; }

void StandardModuleProvider::open(lua_State*) {}

bool StandardModuleProvider::loadModule(lua_State* L, const std::string& name) {
  if (name == "Bit") {
    openBit(L);
  } else if (name == "UTF8") {
    luabind::module(L, "UTF8")[luabind::def("encode", &utf8EncodeOp), luabind::def("decode", &utf8DecodeOp)];
  } else if (name == "Base64") {
    luabind::module(L, "Base64")[luabind::def("encode", &base64EncodeOp), luabind::def("decode", &base64DecodeOp)];
  } else if (name == "Native") {
    NativeModule::open(L);
  } else {
    return false;
  }
  return true;
}

void StandardModuleProvider::close() {}

std::shared_ptr<StandardModuleProvider> openStandardModules() { return makeShared(new StandardModuleProvider()); }
