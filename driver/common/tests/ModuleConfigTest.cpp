/*
 * Checks how a module's ini file is located and read: its path is derived from the module's own
 * path, and values are then looked up in it by key and section. The first test feeds plain path
 * strings through the naming rule. The others copy a probe module under a driver name into a temp
 * folder, load it and ask through its handle. The copy has to come before the load, while the ini
 * may be put beside it afterwards. The last test runs the same lookups against the ini in the
 * driver folder.
 */
#include "ModuleConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "DllFile.h"
#include "StringUtil.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

namespace fs = std::filesystem;
using tesnav::testing::readFile;
using tesnav::testing::tempFolder;
using tesnav::testing::writeFile;

// The last two characters of the stem give way to "cl": "tesnavgr" becomes "tesnavcl" and "abc"
// becomes "acl". In "x.y.dll" the stem is "x.y", three characters, so "x" stays; a cut at the
// first "." would leave a stem too short for the rule.
TEST(ModuleConfig, IniNameRule) {
  const struct {
    const char16_t* module;
    const char16_t* ini;
  } cases[] = {
      {u"C:\\drv\\tesnavgr.dll", u"C:\\drv\\tesnavcl.ini"}, {u"C:\\drv\\tesnavcd.dll", u"C:\\drv\\tesnavcl.ini"},
      {u"C:\\drv\\ab.dll", u"C:\\drv\\tesnavcl.ini"},    // short stem: the fixed name
      {u"C:\\drv\\abc.dll", u"C:\\drv\\acl.ini"},        // three characters keep the first
      {u"C:\\drv\\tesnavgr", u"C:\\drv\\tesnavcl.ini"},  // no extension: empty base name
      {u"C:\\drv\\x.y.dll", u"C:\\drv\\xcl.ini"},        // cut at the last "."
  };
  for (const auto& c : cases) EXPECT_EQ(IniPathOfModulePath(c.module), c.ini);
  // A bare file name has no folder part, so the answer is empty and not the current directory.
  EXPECT_EQ(ModuleFolderOfPath(u"tesnavgr.dll"), u"");
}

// A module copied under a driver name into its own folder, with an ini beside it.
struct LoadedModule {
  std::string folder = tempFolder("module");
  // Stays null when the load fails, so handle() tests it before use.
  std::unique_ptr<DllFile> file;
  explicit LoadedModule(const std::string& name) {
    fs::copy_file(TESNAV_PROBE_MODULE, folder + "/" + name);
    file = DllFile::create(tesnav::windowsPath(folder + "/" + name));
  }
  // Tests assert on this before going on, because GetModuleFilePath takes a null handle as the
  // test program itself.
  HMODULE handle() const { return file ? file->handle() : nullptr; }
  // Ends in a backslash like the result of GetModuleFolder, so a file name can be appended
  // directly.
  std::u16string windowsFolder() const { return tesnav::windowsPath(folder) + u"\\"; }
};

TEST(ModuleConfig, ReadsTheIniBesideTheModule) {
  LoadedModule module("tesnavgr.dll");
  ASSERT_NE(module.handle(), nullptr);
  const std::string longValue(300, 'v');
  writeFile(module.folder + "/tesnavcl.ini",
            "[gr_scope]\nJobTicket_DllName=tesnavgj.dll\nEmpty=\nLong=" + longValue + "\n");

  EXPECT_EQ(GetModuleFilePath(module.handle()), module.windowsFolder() + u"tesnavgr.dll");
  EXPECT_EQ(GetModuleFolder(module.handle()), module.windowsFolder());
  EXPECT_EQ(GetModuleFileNameOnly(module.handle()), u"tesnavgr.dll");
  EXPECT_EQ(GetModuleBaseName(module.handle()), u"tesnavgr");
  EXPECT_EQ(GetModuleIniPath(module.handle()), module.windowsFolder() + u"tesnavcl.ini");
  // The module finds the same file from its own handle.
  char16_t fromInside[260] = {};
  // Calls code inside the loaded copy, which has to find its own handle; 260 is the size of the
  // buffer in characters.
  module.file->function<void (*)(char16_t*, int)>("ProbeIniPath")(fromInside, 260);
  EXPECT_EQ(std::u16string(fromInside), module.windowsFolder() + u"tesnavcl.ini");

  EXPECT_EQ(GetModuleConfigString(module.handle(), u"JobTicket_DllName", u"gr_scope"), u"tesnavgj.dll");
  EXPECT_EQ(GetModuleConfigPath(module.handle(), u"JobTicket_DllName", u"gr_scope"),
            module.windowsFolder() + u"tesnavgj.dll");
  // A missing key and an empty value look the same to the caller. The path is then the bare
  // folder, so a non-empty path does not mean the key was set.
  for (const char16_t* key : {u"Missing", u"Empty"}) {
    EXPECT_EQ(GetModuleConfigString(module.handle(), key, u"gr_scope"), u"");
    EXPECT_EQ(GetModuleConfigPath(module.handle(), key, u"gr_scope"), module.windowsFolder());
  }
  // The key exists under gr_scope, and a lookup in another section does not fall back to it.
  EXPECT_EQ(GetModuleConfigString(module.handle(), u"JobTicket_DllName", u"ui_scope"), u"");
  // Of the 300 characters 259 come back, as many as a buffer of 260 holds beside its terminating
  // zero.
  EXPECT_EQ(GetModuleConfigString(module.handle(), u"Long", u"gr_scope"), Utf8ToWide(longValue.substr(0, 259)));
}

TEST(ModuleConfig, NullModuleOrKeyAndMissingFile) {
  EXPECT_EQ(GetModuleIniPath(nullptr), u"");
  // Linked into the test program itself here.
  EXPECT_EQ(GetModuleFilePath(GetThisModuleHandle()), GetModuleFilePath(nullptr));
  EXPECT_EQ(GetModuleConfigString(nullptr, u"CapsDB_DllName", u"common_scope"), u"");
  EXPECT_EQ(GetModuleConfigPath(nullptr, u"CapsDB_DllName", u"common_scope"), u"");

  LoadedModule module("ab.dll");  // no ini beside it
  ASSERT_NE(module.handle(), nullptr);
  // The ini path is worked out from the name without asking whether the file exists.
  EXPECT_EQ(GetModuleIniPath(module.handle()), module.windowsFolder() + u"tesnavcl.ini");
  EXPECT_EQ(GetModuleConfigString(module.handle(), nullptr, u"common_scope"), u"");
  // Unlike a missing key, which yields the folder, a null key yields no path at all.
  EXPECT_EQ(GetModuleConfigPath(module.handle(), nullptr, u"common_scope"), u"");
  EXPECT_EQ(GetModuleConfigString(module.handle(), u"CapsDB_DllName", u"common_scope"), u"");
}

TEST(ModuleConfig, DriverFolderIniNamesEveryKey) {
  const std::string ini = std::string(TESNAV_DRIVER_DIR) + "/tesnavcl.ini";
  ASSERT_FALSE(readFile(ini).empty());
  LoadedModule module("tesnavui.dll");
  fs::copy_file(ini, module.folder + "/tesnavcl.ini");
  const struct {
    const char16_t* section;
    const char16_t* key;
  } keys[] = {
      {u"common_scope", u"CapsDB_DllName"},   {u"common_scope", u"Ponda_DllName"},
      {u"common_scope", u"JobCode_DllName"},  {u"common_scope", u"IPP_DllName"},
      {u"common_scope", u"Archive_FileName"}, {u"ui_scope", u"GUI_DllName"},
      {u"ui_scope", u"Resource_DllName"},     {u"ui_scope", u"OutputImage_DllName"},
      {u"ui_scope", u"UICore_DllName"},       {u"ui_scope", u"MachineImage_FileName"},
      {u"ui_scope", u"BidiAssist_DllName"},   {u"ui_scope", u"IOAssist_DllName"},
      {u"gr_scope", u"JobTicket_DllName"},    {u"gr_scope", u"TrackID_DllName"},
      {u"gr_scope", u"GraphicsCore_DllName"},
  };
  // A key that is absent, empty or in the wrong section fails here, and the message names it.
  for (const auto& k : keys)
    EXPECT_FALSE(GetModuleConfigString(module.handle(), k.key, k.section).empty()) << WideToUtf8(k.key);
  EXPECT_EQ(GetModuleConfigString(module.handle(), u"CapsDB_DllName", u"common_scope"), u"tesnavcd.dll");
}

}  // namespace
