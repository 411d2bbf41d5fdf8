/*
 * Tests how native functions receive arguments and return results through LuaArgFrame, and how
 * LuaTableBuilder makes them visible to scripts. Small native functions are wrapped by
 * luaNativeEntry, placed under the Tesk table by publish and called from Lua chunks; the globals
 * set by those chunks are then compared. Errors and C++ exceptions raised inside a native function
 * are expected to arrive as Lua errors that pcall can catch.
 */
#include <gtest/gtest.h>

#include "LuaCallFrame.h"
#include "LuaProtected.h"
#include "LuaTableBuilder.h"
#include "ScriptTestSupport.h"

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env.open());
    L = env.state();
  }
  LuaEnv env{false, nullptr};
  lua_State* L = nullptr;
};

// Returns its last two arguments in reverse order, and how many it saw.
int lastTwo(lua_State* L, ScriptFailure&) {
  LuaArgFrame args(L, LuaArgFrame::Stack);
  // Only the last two arguments are kept: a call with 'x', 'y', 'z' leaves 'y' in slot 0 and 'z'
  // in slot 1.
  args.fetch(2);
  LuaArgFrame results(L);
  results.pushNumber(args.count());
  // Running backwards pushes 'z' before 'y', so after the count the script receives 2, 'z', 'y'.
  for (int i = args.count() - 1; i >= 0; --i) {
    if (args.isString(i))
      results.pushString(args.string(i));
    else if (args.isNumber(i))
      results.pushNumber(args.slot(i).value.number);
    else
      results.pushNil();
  }
  return results.pushAll();
}

int countAll(lua_State* L, ScriptFailure&) {
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(0);
  LuaArgFrame results(L);
  results.pushNumber(args.count());
  // Read after the fetch and before pushAll, so it shows whether fetching removed the arguments
  // from the stack.
  results.pushNumber(lua_gettop(L));
  return results.pushAll();
}

// Checks that the object given to openTable reaches the function as its first upvalue. The address
// 0x1234 is only a marker to compare with and is never dereferenced.
int upvalueIsFirst(lua_State* L, ScriptFailure&) {
  LuaArgFrame up(L, LuaArgFrame::Upvalues);
  up.fetch(1);
  LuaArgFrame results(L);
  results.pushBoolean(up.firstUserdata() == reinterpret_cast<void*>(0x1234));
  return results.pushAll();
}

// Null names make array entries, and the unnamed root table stays on the stack as the one return
// value. The failure is checked first, because after an error there would be no finished table to
// return.
int listOfThree(lua_State* L, ScriptFailure& failure) {
  LuaTableBuilder root(L);
  root.openTable(nullptr, nullptr).setString(nullptr, "a").setNumber(nullptr, 2).setBoolean(nullptr, true).closeTable();
  if (root.takeFailure(failure)) return kRaiseScriptError;
  return 1;
}

void publish(lua_State* L, const char* module, void* object) {
  LuaTableBuilder root(L);
  root.openTable("Tesk", nullptr)
      .openTable(module, object)
      .setFunction("last_two", luaNativeEntry<lastTwo>)
      .setFunction("count_all", luaNativeEntry<countAll>)
      .setFunction("upvalue", luaNativeEntry<upvalueIsFirst>)
      .setPlainFunction("list", luaNativeEntry<listOfThree>)
      .closeTable()
      .closeTable();
  // A failed assertion leaves only this helper; the test that called it goes on running.
  ASSERT_FALSE(root.failed());
}

TEST_F(FrameTest, FunctionsSeeTheirLastArguments) {
  publish(L, "T", reinterpret_cast<void*>(0x1234));
  ASSERT_EQ(runChunk(L, "n, a, b = Tesk.T.last_two('x', 'y', 'z')"), "");
  EXPECT_EQ(evalString(L, "n .. a .. b"), "2zy");
  // a method-style call adds a leading argument that the function never sees
  ASSERT_EQ(runChunk(L, "n, a, b = Tesk.T:last_two('y')"), "");
  // The count is 2 although the script wrote one argument, because the colon call also passes the
  // table.
  EXPECT_EQ(evalString(L, "n .. a"), "2y");
  ASSERT_EQ(runChunk(L, "n, a = Tesk.T.last_two('only')"), "");
  EXPECT_EQ(evalString(L, "n .. a"), "1only");
  // an embedded zero byte ends the string
  ASSERT_EQ(runChunk(L, "n, a = Tesk.T.last_two('ab\\0cd')"), "");
  EXPECT_EQ(evalString(L, "a"), "ab");
  // tables and functions arrive as nil
  ASSERT_EQ(runChunk(L, "n, a, b = Tesk.T.last_two({}, print)"), "");
  EXPECT_EQ(evalString(L, "tostring(a) .. tostring(b)"), "nilnil");
}

TEST_F(FrameTest, FetchOfAllKeepsTwentyAndPopsEverything) {
  publish(L, "T", nullptr);
  ASSERT_EQ(runChunk(L, "n, top = Tesk.T.count_all(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25)"),
            "");
  // Of 25 arguments 20 fit into the frame, yet the stack is empty afterwards, so the extra five
  // were removed as well.
  EXPECT_EQ(evalString(L, "n .. '/' .. top"), "20/0");
}

TEST_F(FrameTest, UpvalueOneLandsInSlotZero) {
  publish(L, "T", reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(evalString(L, "Tesk.T.upvalue()"), "true");
}

TEST_F(FrameTest, UnnamedRootIsAnArrayInOrder) {
  publish(L, "T", nullptr);
  ASSERT_EQ(runChunk(L, "t = Tesk.T.list()"), "");
  // The expected text is the length 3 followed by the elements "a", 2 and true in the order they
  // were added.
  EXPECT_EQ(evalString(L, "#t .. t[1] .. t[2] .. tostring(t[3])"), "3a2true");
}

TEST_F(FrameTest, ExistingTeskTableIsExtended) {
  ASSERT_EQ(runChunk(L, "Tesk = { keep = 7 }"), "");
  publish(L, "A", nullptr);
  publish(L, "B", nullptr);
  // The value 7 set by the script survives, and the second publish keeps the module added by the
  // first.
  EXPECT_EQ(evalString(L, "Tesk.keep .. type(Tesk.A.list) .. type(Tesk.B.list)"), "7functionfunction");
  EXPECT_EQ(lua_gettop(L), 0);
}

// Run while the global Broken is a number, so storing a field in it fails. The builder holds the
// error until takeFailure moves it into the failure, and the return value then makes
// luaNativeEntry raise it.
int publishIntoBadValue(lua_State* L, ScriptFailure& failure) {
  LuaTableBuilder root(L);
  root.openTable("Broken", nullptr).setString("x", "y").closeTable();
  if (root.takeFailure(failure)) return kRaiseScriptError;
  return 0;
}

TEST_F(FrameTest, StoreIntoReusedNonTableRaisesScriptError) {
  lua_pushcfunction(L, luaNativeEntry<publishIntoBadValue>);
  lua_setglobal(L, "publish_broken");
  ASSERT_EQ(runChunk(L, "Broken = 5; ok, message = pcall(publish_broken)"), "");
  // The false from pcall shows that the error was raised inside the protected call and did not get
  // lost in the builder.
  EXPECT_EQ(evalString(L, "ok"), "false");
  EXPECT_NE(evalString(L, "message").find("attempt to index"), std::string::npos);
}

// A C++ exception must not pass through Lua's own C frames. The wrapper catches it and raises a
// Lua error with the text of what().
int throwsInside(lua_State*, ScriptFailure&) { throw std::runtime_error("Bad Allocation : Test"); }

TEST_F(FrameTest, ExceptionsBecomeScriptErrors) {
  lua_pushcfunction(L, luaNativeEntry<throwsInside>);
  lua_setglobal(L, "thrower");
  ASSERT_EQ(runChunk(L, "ok, message = pcall(thrower)"), "");
  EXPECT_EQ(evalString(L, "message"), "Bad Allocation : Test");
}

TEST(LuaValueSlotTest, FreshSlotIsNilAndZero) {
  LuaValueSlot slot;
  EXPECT_EQ(slot.kind, 0);
  EXPECT_EQ(slot.value.raw, 0u);
}

}  // namespace
