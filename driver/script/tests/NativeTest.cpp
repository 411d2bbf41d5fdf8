/*
 * Exercises the layer through which scripts call foreign functions: memory blocks, packed
 * structure layouts and libraries taken from allowed folders. The first tests drive the C++ types
 * directly, the later ones go mostly through the Lua binding into a small test library. A declared
 * layout is packed, laid over a block, filled, and the block's address is handed to a call, after
 * which the script reads the same block again. The folder list is static state, so the script
 * fixture sets it afresh before a test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "NativeDll.h"
#include "NativeMemory.h"
#include "NativeStruct.h"
#include "ScriptTestSupport.h"
#include "StandardModuleProvider.h"

namespace {

using Native::FieldKind;
using Native::Memory;
using Native::Struct;

// A typed read answers 0 unless the block is as wide as the type: four 0xFF bytes read as a dword
// or an int, but give 0 as a word or a byte.
TEST(NativeMemoryTest, TypedReadsNeedTheExactWidth) {
  Memory four(4);
  std::memset(four.address(), 0xFF, 4);
  EXPECT_EQ(four.asDword(), 4294967295u);
  EXPECT_EQ(four.asInt(), -1);
  EXPECT_EQ(four.asWord(), 0u);
  EXPECT_EQ(four.asByte(), 0u);
  // A block of size 0 has a null address; reads give neutral values and copies into it do nothing.
  Memory empty(0);
  EXPECT_EQ(empty.address(), nullptr);
  EXPECT_EQ(empty.asDword(), 0u);
  EXPECT_EQ(empty.asString(), "");
  EXPECT_EQ(empty.ptrValue(), 0);
  empty.copyString("x");
  EXPECT_EQ(empty.asString(), "");
}

TEST(NativeMemoryTest, CopyStringIntoBlocksAndViews) {
  Memory three(3);
  three.copyString("abcdef");
  EXPECT_EQ(three.asString(), "abc");  // cut to the block, no zero byte
  Memory eight(8);
  std::memset(eight.address(), 'z', 8);
  eight.copyString("ab");
  // The copy writes the text and one zero byte and leaves the other five bytes alone. The explicit
  // length 8 is needed because the expected text contains a zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(eight.address()), 8), std::string("ab\0zzzzz", 8));

  char foreign[8] = "xxxxxxx";
  // A view does not own its memory and starts out protected, so the first copy is dropped without
  // an error.
  Memory view = Memory::view(foreign);
  view.copyString("hi");
  EXPECT_STREQ(foreign, "xxxxxxx");  // protected
  view.protect(false);
  view.copyString("hi");
  EXPECT_STREQ(foreign, "hi");
  // Lifting the protection is not inherited: a copy of an unprotected view is protected again.
  Memory again = view;
  EXPECT_TRUE(again.isProtected());
}

// The low 32 bits are kept and read as signed: 1 << 31 becomes -2147483648, and 0x123456789 loses
// its leading 1. An owned block gives 0 and not its address.
TEST(NativeMemoryTest, PointerValueIsTheLowWordSigned) {
  EXPECT_EQ(Memory::view(reinterpret_cast<void*>(uintptr_t{1} << 31)).ptrValue(), -2147483648);
  EXPECT_EQ(Memory::view(reinterpret_cast<void*>(uintptr_t{0x123456789})).ptrValue(), 0x23456789);
  EXPECT_EQ(Memory(16).ptrValue(), 0);
}

TEST(NativeMemoryTest, DeepCopyIsIndependent) {
  Memory source(4);
  source.copyString("abc");
  // One byte is too small for the text, so deepcopy has to replace the block itself and not just
  // fill it.
  Memory copy(1);
  copy.deepcopy(source);
  source.copyString("xyz");
  EXPECT_EQ(copy.asString(), "abc");
  copy.copyString("qq");
  EXPECT_EQ(source.asString(), "xyz");
}

TEST(NativeStructTest, PackingRules) {
  struct Field {
    const char* name;
    FieldKind kind;
    uint16_t count;
  };
  // In these cases a field directly follows the previous one if it fits before the next boundary,
  // otherwise it moves up to it. The boundary is the widest element, or the pack value where one
  // is given, and the size is rounded up to it. Byte then dword gives offset 4 and size 8 by
  // default, offset 2 and size 6 with pack 2, offset 1 and size 5 with pack 1. A word after one
  // byte stays at 1, while after three bytes it moves to 4.
  struct Case {
    std::vector<Field> fields;
    uint16_t pack;  // 0: the default
    std::vector<int32_t> offsets;
    uint16_t size;
  } cases[] = {
      {{{"a", FieldKind::Byte, 1}, {"b", FieldKind::Dword, 1}}, 0, {0, 4}, 8},
      {{{"a", FieldKind::Byte, 1}, {"b", FieldKind::Word, 1}, {"c", FieldKind::Dword, 1}}, 0, {0, 1, 4}, 8},
      {{{"a", FieldKind::Dword, 1}, {"b", FieldKind::Ptr, 1}}, 0, {0, 8}, 16},
      {{{"s", FieldKind::Byte, 3}, {"w", FieldKind::Word, 1}}, 0, {0, 4}, 6},
      {{{"a", FieldKind::Byte, 1}, {"b", FieldKind::Dword, 1}}, 1, {0, 1}, 5},
      {{{"a", FieldKind::Word, 1}, {"b", FieldKind::Dword, 1}}, 2, {0, 2}, 6},
      {{{"a", FieldKind::Byte, 1}, {"b", FieldKind::Dword, 1}}, 2, {0, 2}, 6},
  };
  for (const Case& c : cases) {
    Struct layout;
    for (const Field& f : c.fields) layout.declare(f.name, f.kind, f.count);
    // A 0 in the table means the call without an argument. Passing 0 on would pack tightly
    // instead, as the last case of the next test shows.
    if (c.pack)
      layout.pack(c.pack);
    else
      layout.pack();
    EXPECT_EQ(layout.size(), c.size) << c.fields.size() << " fields, pack " << c.pack;
    for (size_t i = 0; i < c.fields.size(); ++i)
      EXPECT_EQ(layout.layout()->fields.at(c.fields[i].name).offset, c.offsets[i]) << c.fields[i].name;
  }
}

TEST(NativeStructTest, NestedDuplicateAndRepack) {
  Struct inner;
  inner.declare("x", FieldKind::Dword, 1).declare("y", FieldKind::Dword, 1).pack();
  Struct outer;
  outer.declareStruct("in", inner, 1).declare("b", FieldKind::Byte, 1).pack();
  // The inner structure takes 8 bytes, so b lands at 8; the size is rounded from 9 to 12 because
  // the inner 4-byte boundary carries over.
  EXPECT_EQ(outer.layout()->fields.at("b").offset, 8);
  EXPECT_EQ(outer.size(), 12);

  Struct twice;
  twice.declare("a", FieldKind::Int, 1).declare("a", FieldKind::Byte, 1).pack();
  // The first declaration of a name wins, yet the duplicate still takes up room: int at 0, byte at
  // 4, rounded up to 8.
  EXPECT_EQ(twice.size(), 8);
  EXPECT_EQ(twice.layout()->fields.at("a").kind, FieldKind::Int);
  // pack uses up the declarations made so far, so a second call without new ones leaves an empty
  // layout.
  twice.pack();
  EXPECT_EQ(twice.size(), 0);
  Struct zero;
  zero.declare("a", FieldKind::Byte, 1).declare("b", FieldKind::Dword, 1).pack(0);
  EXPECT_EQ(zero.size(), 5);
}

TEST(NativeStructTest, FieldKindDecidesTheWidth) {
  Struct layout;
  layout.declare("d", FieldKind::Dword, 1)
      .declare("b", FieldKind::Byte, 1)
      .declare("w", FieldKind::Word, 2)
      .declare("p", FieldKind::Ptr, 1)
      .declare("s", FieldKind::Byte, 5)
      .pack();
  auto object = layout.instance();
  object.setNumber("d", 1, -1);
  EXPECT_EQ(object.getNumber("d", 1), -1);
  object.setNumber("b", 1, 300);
  // A byte keeps the low eight bits: 300 - 256 = 44.
  EXPECT_EQ(object.getNumber("b", 1), 44);
  object.setNumber("w", 2, 70000);
  EXPECT_EQ(object.getNumber("w", 2), 70000 & 0xFFFF);
  EXPECT_EQ(object.getNumber("w", 3), 0);  // past the count
  EXPECT_EQ(object.getNumber("w", 0), 0);
  object.setNumber("p", 1, 5);  // a number into a ptr field changes nothing
  EXPECT_EQ(object.getPtr("p", 1).address(), nullptr);
  object.setString("s", 1, "hello");
  EXPECT_EQ(object.getString("s", 1), "hello");
  object.setString("s", 1, "hi");
  EXPECT_EQ(object.getString("s", 1), "hi");
  // For text the index is the starting byte, counted from 1. From byte 4 of 5 there is room for
  // two characters, so "xyz" is cut to "xy".
  object.setString("s", 4, "xyz");
  EXPECT_EQ(object.getString("s", 4), "xy");
  object.setString("p", 1, "text");
  EXPECT_EQ(object.getString("p", 1), "text");
  // Asking for a structure in a word field gives an object that answers 0 instead of failing.
  EXPECT_EQ(object.getStruct("w", 1).getNumber("anything", 1), 0);
}

TEST(NativeStructTest, AccessStaysInsideTheBlockAndKeepsItAlive) {
  Struct layout;
  layout.declare("a", FieldKind::Dword, 1).declare("b", FieldKind::Dword, 1).pack();
  Memory small(4);
  auto object = layout.assign(small);
  object.setNumber("a", 1, 7);
  object.setNumber("b", 1, 9);  // would end past the 4-byte block: refused
  EXPECT_EQ(object.getNumber("a", 1), 7);
  EXPECT_EQ(object.getNumber("b", 1), 0);

  Native::StructObject second;
  {
    Memory array(16);
    // The index treats the block as an array of 8-byte elements counted from 1: element 1 covers
    // bytes 0 to 7, element 2 bytes 8 to 15. Index 3 starts at the end of the block, and index 0
    // gives an object without memory.
    auto first = layout.assign(array, 1);
    first.setNumber("b", 1, 5);
    second = layout.assign(array, 2);
    second.setNumber("a", 1, 11);
    EXPECT_EQ(layout.assign(array, 3).getNumber("a", 1), 0);  // beyond the block
    EXPECT_EQ(layout.assign(array, 0).memory().address(), nullptr);
  }
  // the block lives on in the view
  EXPECT_EQ(second.getNumber("a", 1), 11);

  Struct inner;
  inner.declare("x", FieldKind::Dword, 1).pack();
  Struct outer;
  outer.declareStruct("in", inner, 2).pack();
  Native::StructObject nested;
  {
    // whole is gone when nested is read, so the nested object must itself keep the block alive.
    // The write through one getStruct result is seen through another because both lie over the
    // same bytes.
    auto whole = outer.instance();
    whole.getStruct("in", 2).setNumber("x", 1, 3);
    nested = whole.getStruct("in", 2);
  }
  EXPECT_EQ(nested.getNumber("x", 1), 3);

  Native::StructObject source = inner.instance();
  source.setNumber("x", 1, 8);
  auto target = outer.instance();
  target.setStruct("in", 1, source);
  EXPECT_EQ(target.getStruct("in", 1).getNumber("x", 1), 8);
}

class NativeScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set again for each test, since the last test of this class empties the list.
    Native::Dll::setLibraryFolders({tesnav::windowsPath(SCRIPT_NATIVE_TEST_DIR)});
    ASSERT_TRUE(env.open());
    env.addProvider(openStandardModules());
    ASSERT_TRUE(env.loadProviderModule("Native"));
    L = env.state();
  }
  std::string eval(const std::string& expression) { return evalString(L, expression); }
  std::string run(const std::string& code) { return runChunk(L, code); }
  // Expects the statements to raise an error and returns its message. pcall leaves the outcome in
  // the globals ok and message, where the two eval calls pick it up.
  std::string failure(const std::string& code) {
    run("ok, message = pcall(function() " + code + " end)");
    EXPECT_EQ(eval("ok"), "false") << code;
    return eval("message");
  }
  LuaEnv env{false, nullptr};
  lua_State* L = nullptr;
};

TEST_F(NativeScriptTest, ModuleFunctions) {
  EXPECT_EQ(eval("Native.platform()"), "x64");
  // Three sizes side by side: 8 for ptr, 4 for dword and 0 for DWORD, as type names are
  // case-sensitive.
  EXPECT_EQ(eval("Native.sizeof('ptr') .. Native.sizeof('dword') .. Native.sizeof('DWORD')"), "840");
}

TEST_F(NativeScriptTest, BindingRefusesWrongKinds) {
  failure("Native.Memory('x')");
  failure("Native.Memory()");
  failure("Native.Dll(5)");
  failure("Native.Memory(4):protect(1)");
  failure("Native.Object()");
  // with_ptr takes a memory block, so a structure object has to be passed through its memory()
  // method.
  std::string message =
      failure("local s = Native.Struct():dword('a'):pack(); Native.Dll('nativetest'):with_ptr(s:instance())");
  EXPECT_NE(message.find("with_ptr"), std::string::npos) << message;
  message = failure("Native.Struct():assign(nil)");
  EXPECT_NE(message.find("const Native::Memory&"), std::string::npos) << message;
}

TEST_F(NativeScriptTest, StructuresThroughScripts) {
  ASSERT_EQ(run("s = Native.Struct():byte('b'):int('i'):word_array('w', 3):pack()\n"
                "o = s:instance():set_int('i', 4294967295):set_byte_array('w', 65537, 9)\n"
                "m = o:memory()"),
            "");
  // The byte lies at 0, the int at 4 and the three words at 8 to 13, which is rounded up to 16.
  EXPECT_EQ(eval("s:size() .. ',' .. s:byte_boundary()"), "16,4");
  // 4294967295 is beyond the int range and comes back as the smallest int, not as -1.
  EXPECT_EQ(eval("o:get_int('i')"), "-2147483648");
  // The index is cut to 16 bits, so 65537 - 65536 = 1 addresses the first element.
  EXPECT_EQ(eval("o:get_word_array('w', 1)"), "9");
  EXPECT_EQ(eval("o:set_int('i', -1):get_dword('i')"), "-1");
  EXPECT_EQ(eval("m:as_dword()"), "0");  // 12-byte block: the width differs
  EXPECT_EQ(eval("rawequal(s, s:pack())"), "true");
}

TEST_F(NativeScriptTest, CallsIntoALibrary) {
  ASSERT_EQ(run("d = Native.Dll('nativetest')"), "");
  // api picks the function, the with_ calls queue arguments in order, and the call_ method runs it
  // and decides how the result is read.
  EXPECT_EQ(eval("d:api('NtAdd'):with_int(40):with_int(2):call_int()"), "42");
  EXPECT_EQ(eval("d:call_int()"), "0");  // the function is cleared after a call
  EXPECT_EQ(eval("d:api('NtAllOnes'):call_dword()"), "4294967295");
  EXPECT_EQ(eval("d:api('NtAllOnes'):call_int()"), "-1");
  EXPECT_EQ(eval("d:api('NtAllOnes'):call_word() .. ',' .. d:api('NtAllOnes'):call_byte()"), "65535,255");
  EXPECT_EQ(eval("d:api('NtStrLenW'):with_string('abcd'):call_int()"), "4");  // W looked up as A
  EXPECT_EQ(eval("d:api('NtBoxW'):call_int()"), "42");                        // then as AA
  EXPECT_EQ(eval("d:api('NtCount'):call_int()"), "7");
  EXPECT_EQ(eval("d:with_int(1):call_dword()"), "0");  // no api chosen
  EXPECT_EQ(eval("d:api('NtStrLenA'):with_ptr(Native.Memory(0)):call_int()"), "-1");

  std::string args;
  for (int i = 1; i <= 20; ++i) args += ":with_int(" + std::to_string(i) + ")";
  // 2870 is the sum of the squares from 1 to 20; the plain sum would be 210. Twenty arguments are
  // the limit, and with a 21st the answer is a null pointer.
  EXPECT_EQ(eval("d:api('NtSum20')" + args + ":call_int()"), "2870");
  EXPECT_EQ(eval("d:api('NtSum20')" + args + ":with_int(21):call_ptr():ptr_value()"), "0");

  EXPECT_EQ(eval("d:api('NtGreeting'):call_ptr():as_string()"), "hello");
  // A function that throws: the neutral result, and neither the function nor
  // its arguments are left for the next call (20 more still fit).
  EXPECT_EQ(eval("d:api('NtThrow'):with_int(1):with_int(2):call_int()"), "0");
  EXPECT_EQ(eval("d:call_int()"), "0");
  EXPECT_EQ(eval("d:api('NtThrow'):with_int(1):call_ptr():ptr_value()"), "0");
  EXPECT_EQ(eval("d:api('NtSum20')" + args + ":call_int()"), "2870");
  // a text stays in its slot for the call that takes it
  EXPECT_EQ(eval("d:api('NtStrLenA'):with_string('abc'):call_int()"), "3");
  // 300 is passed on whole: 300 - 1 = 299. Cut to a byte it would be 44 and the sum 43.
  EXPECT_EQ(eval("d:api('NtAdd'):with_byte(300):with_dword(-1):call_int()"), "299");
  ASSERT_EQ(run("d:api('NtSetError'):with_dword(1234):call()"), "");
  // The error code was set in an earlier chunk, so it has to survive the return from the foreign
  // call.
  EXPECT_EQ(eval("Native.get_last_error()"), "1234");
}

TEST_F(NativeScriptTest, StructureHandedToAForeignFunction) {
  ASSERT_EQ(run("s = Native.Struct():dword('first'):dword('second'):ptr('name'):byte('flag'):pack()\n"
                "o = s:instance():set_dword('first', 3):set_dword('second', 4):set_string('name', 'abc')\n"
                "r = Native.Dll('nativetest'):api('NtRecord'):with_ptr(o:memory()):call_int()"),
            "");
  // 10 equals 3 + 4 plus the three letters of "abc".
  EXPECT_EQ(eval("r"), "10");
  // The script did not set flag, so 171 shows that the function wrote into the object's own block
  // and not into a copy.
  EXPECT_EQ(eval("o:get_byte('flag')"), "171");
  // Two dwords fill 0 to 7, the pointer 8 to 15, and the flag at 16 brings the size to 24 at the
  // 8-byte boundary.
  EXPECT_EQ(eval("s:size()"), "24");
  ASSERT_EQ(run("buffer = Native.Memory(8); "
                "Native.Dll('nativetest'):api('NtFill'):with_ptr(buffer):with_int(3):with_int(65):call()"),
            "");
  EXPECT_EQ(eval("buffer:as_string()"), "AAA");
}

TEST_F(NativeScriptTest, LibrariesOnlyFromTheAllowedFolders) {
  std::string full = narrow(tesnav::windowsPath(SCRIPT_NATIVE_TEST_DIR)) + "\\nativetest.dll";
  EXPECT_FALSE(Native::Dll::resolveLibrary("nativetest.dll").empty());
  EXPECT_FALSE(Native::Dll::resolveLibrary(full).empty());
  EXPECT_TRUE(Native::Dll::resolveLibrary("..\\nativelib\\nativetest.dll").empty());
  EXPECT_TRUE(Native::Dll::resolveLibrary("nativelib\\nativetest.dll").empty());

  // a copy in another folder is never loaded, neither by path nor by name
  std::string other = tesnav::testing::tempFolder("planted");
  // A copy of the working library, so that a refusal is due to its folder and not to its contents.
  tesnav::testing::writeFile(other + "/planted.dll",
                             tesnav::testing::readFile(std::string(SCRIPT_NATIVE_TEST_DIR) + "/nativetest.dll"));
  std::string planted = narrow(tesnav::windowsPath(other)) + "\\planted.dll";
  EXPECT_TRUE(Native::Dll::resolveLibrary(planted).empty());
  EXPECT_TRUE(Native::Dll::resolveLibrary("planted").empty());
  // Refusal raises no error: the object exists, reports that it is not loaded, and its calls give
  // the neutral 0 where the real NtCount gives 7.
  Native::Dll refused(planted);
  EXPECT_FALSE(refused.loaded());
  EXPECT_EQ(refused.api("NtCount").callInt(), 0);

  Native::Dll byName("nativetest");  // ".dll" added on the second try
  EXPECT_TRUE(byName.loaded());
}

TEST_F(NativeScriptTest, SystemLibrariesComeFromThePlatform) {
  Native::Dll::setLibraryFolders({});  // the defaults: the system folder first
  ASSERT_EQ(run("k = Native.Dll('kernel32')"), "");
  ASSERT_EQ(run("k:api('SetLastError'):with_dword(77):call()"), "");
  EXPECT_EQ(eval("Native.get_last_error()"), "77");
  EXPECT_EQ(eval("Native.Dll('nativetest'):api('NtCount'):call_int()"), "0");  // not in an allowed folder
}

}  // namespace
