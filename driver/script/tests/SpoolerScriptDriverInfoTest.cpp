// The script modules over a printer of the spooler stand-in.
#include <gtest/gtest.h>

#include "CriticalSection.h"
#include "PrinterHandle.h"
#include "ScriptModuleProvider.h"
#include "ScriptTestSupport.h"
#include "SpoolerScriptDriverInfo.h"
#include "tesnav/Spooler.h"
#include "tesnav/VersionInfo.h"
#include "windows.h"
#include "winspool.h"

namespace {

// The size is in bytes. A failed ASSERT returns from this helper alone, so the calling test is
// marked as failed but carries on.
void setData(HANDLE printer, const char16_t* key, const char16_t* name, DWORD type, const void* data, DWORD size) {
  ASSERT_EQ(SetPrinterDataExW(printer, key, name, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
}

TEST(SpoolerScriptDriverInfoTest, ValuesComeBackByTheirStoredType) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Script printer";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  CriticalSection lock;
  // The lock is attached before anything receives its address and detached after the Lua state is
  // closed; both tests keep this order.
  lock.attach();
  auto printer = PrinterHandle::create(u"Script printer", 1);
  HANDLE h = printer->get();
  ASSERT_NE(h, nullptr);
  const char16_t model[] = u"Model 9";
  const char16_t one[] = u"1";
  // REG_MULTI_SZ ends with an empty string. The written \0 ends "c" and the literal's own
  // terminator closes the list, so sizeof covers seven characters.
  const char16_t list[] = u"a\0b\0c\0";
  DWORD all = 0xFFFFFFFFu;
  setData(h, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ, model, sizeof model);
  // "1" with its terminator takes four bytes, the same as a REG_DWORD. The script must still get a
  // string, so the stored type has to decide and not the size.
  setData(h, u"PrinterDriverData\\common_scope", u"Short", REG_SZ, one, sizeof one);
  setData(h, u"PrinterDriverData\\common_scope", u"List", REG_MULTI_SZ, list, sizeof list);
  // Stored directly under PrinterDriverData, which is where a lookup without a scope is expected
  // to read.
  setData(h, u"PrinterDriverData", u"Counter", REG_DWORD, &all, sizeof all);

  // This environment has no script storage, so the module is installed through loadProviderModule
  // and not by a script's require.
  LuaEnv env(false, nullptr);
  ASSERT_TRUE(env.open());
  // No driver info factory is set, so the answers come from the provider's own driver info over
  // this printer. The provider gets raw pointers to the environment, the printer and the lock,
  // which must stay alive while it is in use.
  auto provider = ScriptModuleProvider::create(&env, reinterpret_cast<HMODULE>(0x10), printer.get(), &lock);
  env.addProvider(provider);
  ASSERT_TRUE(env.loadProviderModule("Tesk.PrinterDriver"));
  lua_State* L = env.state();
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.get_printer_data('common_scope', 'PrinterModelName')"), "Model 9");
  EXPECT_EQ(evalString(L, "type(Tesk.PrinterDriver.get_printer_data('common_scope', 'Short'))"), "string");
  // The full unsigned value must survive the trip into Lua and not turn into -1.
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.get_printer_data('Counter')"), "4294967295");
  EXPECT_EQ(evalString(L, "table.concat(Tesk.PrinterDriver.get_printer_data('common_scope', 'List'), ',')"), "a,b,c");
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.get_printer_data('common_scope', 'Missing')"), "nil");
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.printer_name()"), "Script printer");
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.driver_name()"), "Teska PCL6 Driver");
  EXPECT_EQ(evalString(L, "type(Tesk.PrinterDriver.configuration())"), "table");
  // Closed while the printer and the lock handed to the provider still exist.
  env.close();
  lock.detach();
}

TEST(SpoolerScriptDriverInfoTest, ConfigurationReadsTheDriverFilesVersionStrings) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Versioned printer";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  CriticalSection lock;
  lock.attach();
  auto printer = PrinterHandle::create(u"Versioned printer", 0);
  ASSERT_NE(printer->get(), nullptr);

  // Every driver file the spooler names gets the same version entry.
  LuaEnv env(false, nullptr);
  ASSERT_TRUE(env.open());
  auto provider = ScriptModuleProvider::create(&env, reinterpret_cast<HMODULE>(0x10), printer.get(), &lock);
  env.addProvider(provider);
  ASSERT_TRUE(env.loadProviderModule("Tesk.PrinterDriver"));
  lua_State* L = env.state();
  // The first driver file, as the script sees it.
  ASSERT_EQ(luaL_dostring(L, "first = next(Tesk.PrinterDriver.configuration())"), LUA_OK);
  // The path is needed in C++ as the key for the version entry, which is why the chunk keeps it in
  // a global. An empty table would give "nil" here.
  std::string first = evalString(L, "first");
  ASSERT_NE(first, "nil");
  tesnav::version::FileVersion version;
  // The language and code page pair forms the prefix of the string names: 0x0411 and 0x04B0 become
  // "041104b0". The names below must use the same prefix to be found.
  version.translations = {{0x0411, 0x04B0}};
  version.strings = {{u"041104b0\\FileVersion", u"3.2.1.0"}, {u"041104b0\\ProductName", u"Teska PCL6"}};
  tesnav::version::setFileVersion(tesnav::utf16FromUtf8(first), version);
  // An expression, not a stored result: each evaluation calls configuration() again and so sees
  // the version set just before.
  const std::string entry = "Tesk.PrinterDriver.configuration()[first]";
  EXPECT_EQ(evalString(L, entry + ".file_version"), "3.2.1.0");
  EXPECT_EQ(evalString(L, entry + ".product_version"), "");  // present, empty: the resource lacks it
  EXPECT_EQ(evalString(L, "type(" + entry + ".date)"), "string");
  tesnav::version::clearFileVersions();
  // Without the table every file answers with the record it carries itself:
  // the driver's modules with the product version, other files with none
  // (the files the spooler names with their folder).
  ASSERT_EQ(luaL_dostring(L, R"(
    local names = {}
    for path, entry in pairs(Tesk.PrinterDriver.configuration()) do
      local name = path:match('[\\/]([^\\/]+)$')
      if name then names[#names + 1] = name .. '=' .. tostring(entry.file_version) end
    end
    table.sort(names)
    versions = table.concat(names, ' '))"),
            LUA_OK);
  // The names were sorted because pairs() has no fixed order, so psz comes first. A file without
  // version data shows as nil, and paths without a separator were left out by the pattern.
  EXPECT_EQ(evalString(L, "versions"),
            "tesnavcd.psz=nil tesnavgr.dll=" TESNAV_PRODUCT_VERSION " tesnavui.dll=" TESNAV_PRODUCT_VERSION);
  env.close();
  lock.detach();
}

}  // namespace
