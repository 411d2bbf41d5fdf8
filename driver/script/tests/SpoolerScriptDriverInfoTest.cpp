// The script modules over a printer of the spooler stand-in.
#if __has_include("DriverInfo.h") && __has_include("tesnav/Spooler.h") && __has_include("CriticalSection.h")
#include <gtest/gtest.h>

#include "CriticalSection.h"
#include "PrinterHandle.h"
#include "ScriptModuleProvider.h"
#include "ScriptTestSupport.h"
#include "SpoolerScriptDriverInfo.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winspool.h"

namespace {

void setData(HANDLE printer, const char16_t* key, const char16_t* name, DWORD type, const void* data, DWORD size) {
  ASSERT_EQ(SetPrinterDataExW(printer, key, name, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
}

TEST(SpoolerScriptDriverInfoTest, ValuesComeBackByTheirStoredType) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Script printer";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  CriticalSection lock;
  lock.attach();
  auto printer = PrinterHandle::create(u"Script printer", 1);
  HANDLE h = printer->get();
  ASSERT_NE(h, nullptr);
  const char16_t model[] = u"Model 9";
  const char16_t one[] = u"1";
  const char16_t list[] = u"a\0b\0c\0";
  DWORD all = 0xFFFFFFFFu;
  setData(h, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ, model, sizeof model);
  setData(h, u"PrinterDriverData\\common_scope", u"Short", REG_SZ, one, sizeof one);
  setData(h, u"PrinterDriverData\\common_scope", u"List", REG_MULTI_SZ, list, sizeof list);
  setData(h, u"PrinterDriverData", u"Counter", REG_DWORD, &all, sizeof all);

  LuaEnv env(false, nullptr);
  ASSERT_TRUE(env.open());
  auto provider = ScriptModuleProvider::create(&env, reinterpret_cast<HMODULE>(0x10), printer.get(), &lock);
  env.addProvider(provider);
  ASSERT_TRUE(env.loadProviderModule("Tesk.PrinterDriver"));
  lua_State* L = env.state();
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.get_printer_data('common_scope', 'PrinterModelName')"), "Model 9");
  EXPECT_EQ(evalString(L, "type(Tesk.PrinterDriver.get_printer_data('common_scope', 'Short'))"), "string");
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.get_printer_data('Counter')"), "4294967295");
  EXPECT_EQ(evalString(L, "table.concat(Tesk.PrinterDriver.get_printer_data('common_scope', 'List'), ',')"), "a,b,c");
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.get_printer_data('common_scope', 'Missing')"), "nil");
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.printer_name()"), "Script printer");
  EXPECT_EQ(evalString(L, "Tesk.PrinterDriver.driver_name()"), "Teska PCL6 Driver");
  EXPECT_EQ(evalString(L, "type(Tesk.PrinterDriver.configuration())"), "table");
  env.close();
  lock.detach();
}

}  // namespace
#endif
