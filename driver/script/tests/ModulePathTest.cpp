// Tesk.PrinterDriver.module_path over the module's configuration ini.
#include <gtest/gtest.h>

#include <filesystem>

#include "ModuleConfig.h"
#include "ScriptModuleProvider.h"
#include "ScriptTestSupport.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

// Answers with fixed names and no stored data, so the paths tested below depend on the module
// handle and its ini alone.
class NamesOnly : public ScriptDriverInfo {
 public:
  std::u16string driverName() override { return u"D"; }
  std::u16string printerName() override { return u"P"; }
  PrinterDataValue readValue(const std::u16string&, const std::u16string&) override { return {}; }
  bool driverFiles(std::vector<std::u16string>&) override { return false; }
  std::unique_ptr<FileVersionInfo> fileVersion(const std::u16string&) override { return nullptr; }
};

// The Tesk.PrinterDriver module of a provider for the given module.
struct DriverModule {
  explicit DriverModule(HMODULE module) {
    EXPECT_TRUE(env.open());
    // 0x20 and 0x30 are mere non-null markers with no object behind them, which is why the factory
    // below ignores its arguments.
    auto provider = ScriptModuleProvider::create(&env, module, reinterpret_cast<PrinterHandle*>(0x20),
                                                 reinterpret_cast<CriticalSection*>(0x30));
    // Set before the module is loaded, so that the replacement is in place by then.
    provider->setDriverInfoFactory(
        [](CriticalSection*, HMODULE, PrinterHandle*) { return std::make_shared<NamesOnly>(); });
    env.addProvider(provider);
    EXPECT_TRUE(env.loadProviderModule("Tesk.PrinterDriver"));
  }
  std::string eval(const std::string& expression) { return evalString(env.state(), expression); }
  LuaEnv env{false, nullptr};
};

TEST(ModulePathTest, MissingKeyGivesTheModuleFolder) {
  HMODULE self = GetModuleHandleW(nullptr);
  std::u16string folder = GetModuleFolder(self);
  // Without this check an empty answer could match an empty folder.
  ASSERT_FALSE(folder.empty());
  DriverModule driver(self);
  EXPECT_EQ(driver.eval("Tesk.PrinterDriver.module_path('nosection', 'nokey')"), narrow(folder));
}

// A module whose configuration ini holds the key in the section: the
// module's folder followed by the configured name; with more arguments the
// last two count.
TEST(ModulePathTest, SectionAndKeyGiveTheConfiguredPathInTheModuleFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = tesnav::testing::tempFolder("modulepath");
  // Linking the library into a fresh folder lets the ini lie beside it without touching the shared
  // test directory.
  fs::create_symlink(fs::path(SCRIPT_NATIVE_TEST_DIR) / "nativetest.dll", folder / "nativetest.dll");
  // The ini name keeps the library's first eight letters and ends in cl instead of st; the lookup
  // below finds it under this name.
  tesnav::testing::writeFile((folder / "nativetecl.ini").string(), "[ui_scope]\nHelp_FileName=help\\guide.chm\n");
  HMODULE module = LoadLibraryExW(tesnav::windowsPath((folder / "nativetest.dll").string()).c_str(), nullptr, 0);
  ASSERT_NE(module, nullptr);
  const std::string home = narrow(GetModuleFolder(module));
  ASSERT_FALSE(home.empty());
  {
    // The scope ends the Lua environment before FreeLibrary gives up the module it was made for.
    DriverModule driver(module);
    EXPECT_EQ(driver.eval("Tesk.PrinterDriver.module_path('ui_scope', 'Help_FileName')"), home + "help\\guide.chm");
    EXPECT_EQ(driver.eval("Tesk.PrinterDriver.module_path('x', 'ui_scope', 'Help_FileName')"),
              home + "help\\guide.chm");
    // A missing key and a section without the key both fall back to the bare folder.
    EXPECT_EQ(driver.eval("Tesk.PrinterDriver.module_path('ui_scope', 'Other')"), home);
    EXPECT_EQ(driver.eval("Tesk.PrinterDriver.module_path('common_scope', 'Help_FileName')"), home);
  }
  FreeLibrary(module);
}

}  // namespace
