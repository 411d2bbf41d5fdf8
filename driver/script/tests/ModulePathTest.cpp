// Tesk.PrinterDriver.module_path over the module's configuration ini.
#if __has_include("ModuleConfig.h") && __has_include("win/module.h")
#include <gtest/gtest.h>

#include "ModuleConfig.h"
#include "ScriptModuleProvider.h"
#include "ScriptTestSupport.h"
#include "windows.h"

namespace {

class NamesOnly : public ScriptDriverInfo {
 public:
  std::u16string driverName() override { return u"D"; }
  std::u16string printerName() override { return u"P"; }
  PrinterDataValue readValue(const std::u16string&, const std::u16string&) override { return {}; }
  bool driverFiles(std::vector<std::u16string>&) override { return false; }
  std::unique_ptr<FileVersionInfo> fileVersion(const std::u16string&) override { return nullptr; }
};

TEST(ModulePathTest, MissingKeyGivesTheModuleFolder) {
  HMODULE self = GetModuleHandleW(nullptr);
  std::u16string folder = GetModuleFolder(self);
  ASSERT_FALSE(folder.empty());
  LuaEnv env(false, nullptr);
  ASSERT_TRUE(env.open());
  auto provider = ScriptModuleProvider::create(&env, self, reinterpret_cast<PrinterHandle*>(0x20),
                                               reinterpret_cast<CriticalSection*>(0x30));
  provider->setDriverInfoFactory(
      [](CriticalSection*, HMODULE, PrinterHandle*) { return std::make_shared<NamesOnly>(); });
  env.addProvider(provider);
  ASSERT_TRUE(env.loadProviderModule("Tesk.PrinterDriver"));
  EXPECT_EQ(evalString(env.state(), "Tesk.PrinterDriver.module_path('nosection', 'nokey')"), narrow(folder));
}

}  // namespace
#endif
