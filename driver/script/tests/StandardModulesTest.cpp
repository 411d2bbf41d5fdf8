/*
 * Exercises the Lua modules Bit, UTF8 and Base64 from the script side, and the C++ type names used
 * for bindings. The fixture opens an environment, registers the provider, loads four modules by
 * name and hands the Lua state to the tests. Expectations are mostly Lua expressions evaluated to
 * text, so results are compared as strings; calls expected to fail go through pcall.
 */
#include <gtest/gtest.h>

#include "LuabindType.h"
#include "ScriptTestSupport.h"
#include "StandardModuleProvider.h"

namespace {

class StandardModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends SetUp and gtest skips the test body, so no test runs with a null
    // L.
    ASSERT_TRUE(env.open());
    env.addProvider(openStandardModules());
    for (const char* name : {"Bit", "UTF8", "Base64", "Native"}) ASSERT_TRUE(env.loadProviderModule(name));
    L = env.state();
  }
  std::string eval(const std::string& expression) { return evalString(L, expression); }
  // The error text of a call that must fail.
  std::string failure(const std::string& call) {
    // ok and message are Lua globals on purpose: locals would be gone when the later eval calls
    // run their own chunks.
    runChunk(L, "ok, message = pcall(function() return " + call + " end)");
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_EQ(eval("ok"), "false") << call;
    return eval("message");
  }
  LuaEnv env{false, nullptr};
  lua_State* L = nullptr;
};

// Values wrap to unsigned 32 bits after truncation toward zero: -2.9 becomes -2, then 4294967294.
// Text counts as 0 in AND and OR, and shift counts go modulo 32, so 65537 shifts by 1.
TEST_F(StandardModulesTest, BitOperations) {
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"Bit.AND()", "0"},
      {"Bit.AND(12)", "12"},
      {"Bit.AND(12, 10)", "8"},
      {"Bit.AND(12, 'a')", "0"},
      {"Bit.OR(12, 'a', 1)", "13"},
      {"Bit.NOT(0)", "4294967295"},
      {"Bit.XOR(-1, 0)", "4294967295"},
      {"Bit.AND(2.9)", "2"},
      {"Bit.AND(-2.9)", "4294967294"},
      {"Bit.LSHIFT(1, 31)", "2147483648"},
      {"Bit.LSHIFT(1, 32)", "1"},
      {"Bit.RSHIFT(4294967295, 28)", "15"},
      {"Bit.LSHIFT(4294967295, 4)", "4294967280"},
      {"Bit.XOR(1, 2)", "3"},
      {"Bit.AND(4294967296)", "0"},
      {"Bit.OR(1e300)", "0"},
      {"Bit.LSHIFT(1, 65537)", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(StandardModulesTest, AndOrTakeAtMostTwentyArguments) {
  std::string twenty = "3";
  // Starts at 1 because the string already holds one value.
  for (int i = 1; i < 20; ++i) twenty += ", 3";
  EXPECT_EQ(eval("Bit.AND(" + twenty + ")"), "3");
  EXPECT_EQ(eval("Bit.OR(" + twenty + ")"), "3");
  // A 21st value is refused, not ignored.
  EXPECT_EQ(failure("Bit.AND(" + twenty + ", 0)"), "Bit.AND takes at most 20 values");
  EXPECT_EQ(failure("Bit.OR(" + twenty + ", 4)"), "Bit.OR takes at most 20 values");
}

TEST_F(StandardModulesTest, WrongArgumentsShowTheSignatureTexts) {
  // XOR has a fixed signature, so even the numeric string '1' is refused, unlike text given to AND
  // or OR.
  std::string message = failure("Bit.XOR('1', 2)");
  EXPECT_EQ(message, "No matching overload found, candidates:\nnumber XOR(number, number)");
  EXPECT_NE(message.find("XOR(number, number)"), std::string::npos) << message;
  message = failure("UTF8.encode(5)");
  EXPECT_NE(message.find("encode(const string&)"), std::string::npos) << message;
  message = failure("Bit.NOT()");
  EXPECT_NE(message.find("NOT(number)"), std::string::npos) << message;
}

TEST_F(StandardModulesTest, Utf8ConversionsUnderCodePage1252) {
  // The doubled backslash leaves the escape to Lua, where \233 is decimal: byte 0xE9 becomes 0xC3
  // 0xA9, that is 195,169.
  EXPECT_EQ(eval("UTF8.encode('\\233'):byte(1) .. ',' .. UTF8.encode('\\233'):byte(2)"), "195,169");
  EXPECT_EQ(eval("UTF8.decode('\\195\\169'):byte(1)"), "233");
  // Conversion stops at the first zero byte.
  EXPECT_EQ(eval("UTF8.encode('ab\\0cd')"), "ab");
  EXPECT_EQ(eval("UTF8.decode('\\227\\129\\130')"), "?");  // U+3042 has no 1252 form
}

TEST_F(StandardModulesTest, Base64) {
  EXPECT_EQ(eval("Base64.encode('abc')"), "YWJj");
  EXPECT_EQ(eval("Base64.encode('A')"), "QQ==");
  EXPECT_EQ(eval("Base64.decode('QQ==')"), "A");
  // One invalid character empties the whole result; no decoded prefix is returned.
  EXPECT_EQ(eval("#Base64.decode('QQ*=')"), "0");
  EXPECT_EQ(eval("#Base64.decode('QU\\nJD')"), "0");
  EXPECT_EQ(eval("#Base64.encode('a\\0b')"), "4");
}

TEST_F(StandardModulesTest, BitTableKeepsWhatWasThere) {
  ASSERT_EQ(runChunk(L, "Bit.extra = 5"), "");
  // Loading again must fill the existing table, not replace it, or extra would be lost.
  ASSERT_TRUE(env.loadProviderModule("Bit"));
  EXPECT_EQ(eval("Bit.extra .. type(Bit.AND) .. type(Bit.XOR)"), "5functionfunction");
  EXPECT_FALSE(env.loadProviderModule("Other"));
}

TEST(LuabindTypeTest, NamesOfBoundTypes) {
  EXPECT_EQ(LuabindType<const Native::Struct&>::name(), "const Native::Struct&");
  EXPECT_EQ(LuabindType<Native::Memory&>::name(), "Native::Memory&");
  EXPECT_EQ(LuabindType<const std::string&>::name(), "const std::string&");
  EXPECT_EQ(LuabindType<uint32_t>::name(), "unsigned long");
  EXPECT_EQ(LuabindType<int32_t>::name(), "long");
  EXPECT_EQ(LuabindType<uint16_t>::name(), "unsigned short");
  // Types without a name of their own share this placeholder.
  EXPECT_EQ(LuabindType<double>::name(), "LuabindType::invalid_type");
  EXPECT_EQ(LuabindType<double&>::name(), "LuabindType::invalid_type");
}

}  // namespace
