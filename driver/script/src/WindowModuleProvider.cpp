/*
 * Provides the script module Tesk.Window, where `get` returns the window of the calling thread and
 * `alert` shows a message box owned by it. Both ask ThreadWindowMap, so the result depends on an
 * Entry being alive on that same thread; without one the box has no owner.
 */
#include "WindowModuleProvider.h"

#include <cmath>
#include <cstdint>

#include <luabind/luabind.hpp>

#include "LuaCallFrame.h"
#include "LuaProtected.h"
#include "LuaTableBuilder.h"
#include "NativeModule.h"
#include "ThreadWindowMap.h"
#include "tesnav/ModuleImage.h"
#include "windows.h"

namespace {

// The box type: a number third argument truncated toward zero, else 0.
UINT boxType(const LuaCallFrame& args) {
  if (args.count() <= 2 || !args.isNumber(2)) return 0;
  const double value = std::trunc(args.slot(2).value.number);
  // The test is written as a negation so that NaN fails it too. Converting a double outside the
  // int32_t range would be undefined; in range, 3.9 has already become 3.
  if (!(value >= INT32_MIN && value <= INT32_MAX)) return 0;
  return static_cast<UINT>(static_cast<int32_t>(value));
}

int alertBody(lua_State* L, ScriptFailure&) {
  LuaArgFrame args(L, LuaArgFrame::Stack);
  args.fetch(0);
  const std::u16string text = wideArgument(args, 0);
  const std::u16string caption = wideArgument(args, 1);
  HWND owner = ThreadWindowMap::find(GetCurrentThreadId());
  const int result = tesnav_import_MessageBoxW(owner, text.c_str(), caption.c_str(), boxType(args));
  LuaArgFrame results(L);
  results.pushNumber(result);
  return results.pushAll();
}

}  // namespace

namespace WindowScriptModule {

Native::Memory currentWindow() { return Native::Memory::view(ThreadWindowMap::find(GetCurrentThreadId())); }

}  // namespace WindowScriptModule

bool WindowModuleProvider::loadModule(lua_State* L, const std::string& name) {
  if (name != "Tesk.Window") return false;
  // The Memory class must be known to the state before `get` can hand one out.
  NativeModule::open(L);
  luabind::module(L, "Tesk")[luabind::namespace_("Window")[luabind::def("get", &WindowScriptModule::currentWindow)]];
  // The builder extends the tables luabind has just made instead of replacing them, so `get` stays
  // next to `alert`.
  LuaTableBuilder root(L);
  root.openTable("Tesk", nullptr)
      .openTable("Window", nullptr)
      .setPlainFunction("alert", luaNativeEntry<alertBody>)
      .closeTable()
      .closeTable();
  return raiseOnFailure(root);
}
