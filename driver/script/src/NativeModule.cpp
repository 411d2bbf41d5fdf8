/*
 * Publishes the native-call classes to Lua as the module Native, with Memory, Object, Struct and
 * Dll. Small free functions stand between luabind and the C++ classes: they unwrap the Script
 * types that luabind converts from Lua values, call the method, and wrap the result again. Methods
 * that change or configure an object hand the same object back, so scripts can chain them. A
 * typical script describes a layout with Struct, gets an Object from it, and passes that object's
 * memory to a Dll call.
 */
#include "NativeModule.h"

#include <boost/bind/placeholders.hpp>

#include "LuabindType.h"
#include <luabind/return_reference_to_policy.hpp>
#include "NativeDll.h"
#include "NativeMemory.h"
#include "NativeStruct.h"

namespace Native {
// These two forward to the plain constructors; the class registrations below name exactly these
// parameter types.
Memory::Memory(const ScriptDword& size) : Memory(size.value) {}
Dll::Dll(const ScriptText& name) : Dll(name.value) {}
}  // namespace Native

namespace {

using boost::placeholders::_1;
using Native::Dll;
using Native::FieldKind;
using Native::Memory;
using Native::Struct;
using Native::StructObject;

// Module functions.
ScriptDword getLastError() { return {Native::lastError()}; }
ScriptDword sizeOf(const ScriptText& kind) { return {Native::sizeOfKind(kind.value)}; }
ScriptText platformName() { return {NativeModule::platform()}; }

// Memory.
Memory& deepcopy(Memory& self, const Memory& other) { return self.deepcopy(other); }
// The text is cut to the space that is known, and on a protected external address nothing is
// written; the script gets no sign of either.
Memory& copyString(Memory& self, const ScriptText& text) { return self.copyString(text.value); }
// Gives the low 32 bits of an external address, so on a 64-bit system the value may not be the
// whole address.
ScriptLong ptrValue(const Memory& self) { return {self.ptrValue()}; }
// These readers give 0 when the memory is missing or too short, which a script cannot tell from a
// stored 0.
ScriptDword asByte(const Memory& self) { return {self.asByte()}; }
ScriptDword asWord(const Memory& self) { return {self.asWord()}; }
ScriptDword asDword(const Memory& self) { return {self.asDword()}; }
ScriptLong asInt(const Memory& self) { return {self.asInt()}; }
ScriptText asString(const Memory& self) { return {self.asString()}; }
// Copying a Memory turns protection on, so a script has to switch it off before copy_string can
// write through a copied external address.
void protect(Memory& self, ScriptBool on) { self.protect(on.value); }

// Object.
Memory objectMemory(const StructObject& self) { return self.memory(); }
// The form without an index means element 1, the same one that the array form reaches with index
// 1. No width is passed either, so get_byte and get_dword on the same field do the same thing.
ScriptLong getNumber(const StructObject& self, const ScriptText& name) { return {self.getNumber(name.value, 1)}; }
ScriptLong getNumberAt(const StructObject& self, const ScriptText& name, ScriptWord index) {
  // The index is handed on as the script gave it, without a shift to zero-based counting.
  return {self.getNumber(name.value, index.value)};
}
ScriptText getString(const StructObject& self, const ScriptText& name) { return {self.getString(name.value, 1)}; }
ScriptText getStringAt(const StructObject& self, const ScriptText& name, ScriptWord index) {
  return {self.getString(name.value, index.value)};
}
Memory getPtr(const StructObject& self, const ScriptText& name) { return self.getPtr(name.value, 1); }
Memory getPtrAt(const StructObject& self, const ScriptText& name, ScriptWord index) {
  return self.getPtr(name.value, index.value);
}
StructObject getStruct(const StructObject& self, const ScriptText& name) { return self.getStruct(name.value, 1); }
StructObject getStructAt(const StructObject& self, const ScriptText& name, ScriptWord index) {
  return self.getStruct(name.value, index.value);
}
// The setters take a StructObject by reference and return one, which lets a script fill several
// fields in one chain.
StructObject& setNumber(StructObject& self, const ScriptText& name, ScriptLong value) {
  return self.setNumber(name.value, 1, value.value);
}
StructObject& setNumberAt(StructObject& self, const ScriptText& name, ScriptWord index, ScriptLong value) {
  return self.setNumber(name.value, index.value, value.value);
}
StructObject& setString(StructObject& self, const ScriptText& name, const ScriptText& text) {
  return self.setString(name.value, 1, text.value);
}
StructObject& setStringAt(StructObject& self, const ScriptText& name, ScriptWord index, const ScriptText& text) {
  return self.setString(name.value, index.value, text.value);
}
// Takes a Memory and not a number, since a script number read through ptr_value holds only 32 bits
// of an address.
StructObject& setPtr(StructObject& self, const ScriptText& name, const Memory& target) {
  return self.setPtr(name.value, 1, target);
}
StructObject& setPtrAt(StructObject& self, const ScriptText& name, ScriptWord index, const Memory& target) {
  return self.setPtr(name.value, index.value, target);
}
StructObject& setStruct(StructObject& self, const ScriptText& name, const StructObject& source) {
  return self.setStruct(name.value, 1, source);
}
StructObject& setStructAt(StructObject& self, const ScriptText& name, ScriptWord index, const StructObject& source) {
  return self.setStruct(name.value, index.value, source);
}

// Struct.
template <FieldKind Kind>
Struct& declareOne(Struct& self, const ScriptText& name) {
  // The kind is a template argument, so each kind has its own function address and can be
  // registered under its own name, such as "byte" or "dword".
  return self.declare(name.value, Kind, 1);
}
// Differs from declareOne only in the count, which comes from the script.
template <FieldKind Kind>
Struct& declareArray(Struct& self, const ScriptText& name, ScriptWord count) {
  return self.declare(name.value, Kind, count.value);
}
// A single nested structure is declared as an array of one.
Struct& declareStruct(Struct& self, const ScriptText& name, const Struct& nested) {
  return self.declareStruct(name.value, nested, 1);
}
Struct& declareStructArray(Struct& self, const ScriptText& name, const Struct& nested, ScriptWord count) {
  return self.declareStruct(name.value, nested, count.value);
}
// Both pack functions are registered as "pack", and luabind chooses by the arguments given.
// Separate C++ names spare the casts that taking the address of an overloaded function would need.
Struct& packDefault(Struct& self) { return self.pack(); }
Struct& packTo(Struct& self, ScriptWord boundary) { return self.pack(boundary.value); }
ScriptWord structSize(const Struct& self) { return {self.size()}; }
ScriptWord structBoundary(const Struct& self) { return {self.byteBoundary()}; }
StructObject instance(const Struct& self) { return self.instance(); }
StructObject assign(const Struct& self, const Memory& memory) { return self.assign(memory); }
// Registered as "assign" like the function above; the extra index selects this one.
StructObject assignAt(const Struct& self, const Memory& memory, ScriptWord index) {
  return self.assign(memory, index.value);
}

// Dll.
Dll& api(Dll& self, const ScriptText& name) { return self.api(name.value); }
// Serves with_byte, with_word, with_dword and with_int alike. The value is not cut to the named
// width, so with_byte(300) passes 300.
Dll& withNumber(Dll& self, ScriptLong value) { return self.withNumber(value.value); }
// The text is copied into the Dll object, so the Lua string may be collected before the call runs.
Dll& withString(Dll& self, const ScriptText& text) { return self.withString(text.value); }
// Keeps only the address. The script must hold on to the Memory until the call is made, or the
// collector may free the block.
Dll& withPtr(Dll& self, const Memory& memory) { return self.withPtr(memory); }
// Gives a script no hint whether the function was found and run.
void callVoid(Dll& self) { self.call(); }
// Keeps the low 8 bits of the result, callWord the low 16 and callDword the low 32. All of them
// give 0 if the call could not be made.
ScriptDword callByte(Dll& self) { return {self.callByte()}; }
ScriptDword callWord(Dll& self) { return {self.callWord()}; }
ScriptDword callDword(Dll& self) { return {self.callDword()}; }
ScriptLong callInt(Dll& self) { return {self.callInt()}; }
// Keeps the full width of the address, which the number results do not.
Memory callPtr(Dll& self) { return self.callPtr(); }

}  // namespace

namespace NativeModule {

// A fixed text: it does not depend on the machine the code runs on.
const char* platform() { return "x64"; }

void open(lua_State* L) {
  // luabind registers a class once per state; a second load (Tesk.Window
  // makes Memory known before a script requires Native) keeps the first.
  static const char kRegistered[] = "Native.registered";
  // The mark lives in the registry, so it belongs to one Lua state and scripts cannot see it by
  // ordinary means. A missing entry reads as nil and therefore as false.
  lua_getfield(L, LUA_REGISTRYINDEX, kRegistered);
  const bool registered = lua_toboolean(L, -1);
  // Takes the fetched mark off again, so that the stack is unchanged on both ways out.
  lua_pop(L, 1);
  if (registered) return;
  // Set before the registration below, so the mark is already there when the classes are added.
  lua_pushboolean(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kRegistered);
  using luabind::class_;
  using luabind::constructor;
  using luabind::def;
  // Makes luabind return the Lua object passed as the first argument in place of a new wrapper.
  // The script goes on with the same object and no second owner arises. Functions that return a
  // new value, such as instance or get_ptr, go without it.
  const auto self = luabind::return_reference_to(_1);

  // Several script names may lead to one function, as all the get_byte to get_int names do. A
  // chain such as lib:api("Beep"):with_dword(750):with_dword(300):call() looks up the symbol,
  // collects two arguments, and runs the table entry for two. A new method that returns its own
  // object needs the self policy, as the others have.
  luabind::module(
      L, "Native")[def("get_last_error", &getLastError), def("sizeof", &sizeOf), def("platform", &platformName),

                   class_<Memory>("Memory")
                       .def(constructor<const ScriptDword&>())
                       .def("deepcopy", &deepcopy, self)
                       .def("copy_string", &copyString, self)
                       .def("ptr_value", &ptrValue)
                       .def("as_byte", &asByte)
                       .def("as_word", &asWord)
                       .def("as_dword", &asDword)
                       .def("as_int", &asInt)
                       .def("as_string", &asString)
                       .def("protect", &protect),

                   class_<StructObject>("Object")
                       .def("memory", &objectMemory)
                       .def("get_byte", &getNumber)
                       .def("get_word", &getNumber)
                       .def("get_dword", &getNumber)
                       .def("get_int", &getNumber)
                       .def("get_byte_array", &getNumberAt)
                       .def("get_word_array", &getNumberAt)
                       .def("get_dword_array", &getNumberAt)
                       .def("get_int_array", &getNumberAt)
                       .def("get_string", &getString)
                       .def("get_string_array", &getStringAt)
                       .def("get_ptr", &getPtr)
                       .def("get_ptr_array", &getPtrAt)
                       .def("get_struct", &getStruct)
                       .def("get_struct_array", &getStructAt)
                       .def("set_byte", &setNumber, self)
                       .def("set_word", &setNumber, self)
                       .def("set_dword", &setNumber, self)
                       .def("set_int", &setNumber, self)
                       .def("set_byte_array", &setNumberAt, self)
                       .def("set_word_array", &setNumberAt, self)
                       .def("set_dword_array", &setNumberAt, self)
                       .def("set_int_array", &setNumberAt, self)
                       .def("set_string", &setString, self)
                       .def("set_string_array", &setStringAt, self)
                       .def("set_ptr", &setPtr, self)
                       .def("set_ptr_array", &setPtrAt, self)
                       .def("set_struct", &setStruct, self)
                       .def("set_struct_array", &setStructAt, self),

                   class_<Struct>("Struct")
                       .def(constructor<>())
                       .def("byte", &declareOne<FieldKind::Byte>, self)
                       .def("word", &declareOne<FieldKind::Word>, self)
                       .def("dword", &declareOne<FieldKind::Dword>, self)
                       .def("int", &declareOne<FieldKind::Int>, self)
                       .def("ptr", &declareOne<FieldKind::Ptr>, self)
                       .def("struct", &declareStruct, self)
                       .def("byte_array", &declareArray<FieldKind::Byte>, self)
                       .def("word_array", &declareArray<FieldKind::Word>, self)
                       .def("dword_array", &declareArray<FieldKind::Dword>, self)
                       .def("int_array", &declareArray<FieldKind::Int>, self)
                       .def("ptr_array", &declareArray<FieldKind::Ptr>, self)
                       .def("struct_array", &declareStructArray, self)
                       .def("pack", &packDefault, self)
                       .def("pack", &packTo, self)
                       .def("size", &structSize)
                       .def("byte_boundary", &structBoundary)
                       .def("instance", &instance)
                       .def("assign", &assign)
                       .def("assign", &assignAt),

                   class_<Dll>("Dll")
                       .def(constructor<const ScriptText&>())
                       .def("api", &api, self)
                       .def("with_byte", &withNumber, self)
                       .def("with_word", &withNumber, self)
                       .def("with_dword", &withNumber, self)
                       .def("with_int", &withNumber, self)
                       .def("with_string", &withString, self)
                       .def("with_ptr", &withPtr, self)
                       .def("call", &callVoid)
                       .def("call_byte", &callByte)
                       .def("call_word", &callWord)
                       .def("call_dword", &callDword)
                       .def("call_int", &callInt)
                       .def("call_ptr", &callPtr)];
}

}  // namespace NativeModule
