/*
 * Checks where DriverInfo takes its answers from. With a printer handle it answers from the
 * spooler, where the test registers a printer first; with a module and no printer it reads
 * DriverInfo.json from the folder of that module; with neither it still gives an object, whose
 * answers are empty. The path helper tested first builds the dotted names under which registry
 * values stand in that JSON file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CriticalSection.h"
#include "DriverInfo.h"
#include "ModuleConfig.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

TEST(DriverInfo, RegistoryPathsOfScopes) {
  struct Case {
    const char16_t* name;
    const char16_t* scope;
    const char16_t* path;
  } cases[] = {{u"Disable_Auto_Config", u"ui_scope", u"registory.ui_scope.Disable_Auto_Config"},
               {u"UI_WRITABLE_STATE", u"", u"registory.UI_WRITABLE_STATE"},
               {u"v", u"a\\b", u"registory.a.b.v"},
               {u"v", u"\\a\\\\b\\", u"registory.a.b.v"}};
  for (const auto& c : cases) EXPECT_EQ(DriverInfo::makeRegistoryPath(c.name, c.scope), c.path);
}

TEST(DriverInfo, WithAPrinterTheSpoolerAnswers) {
  tesnav::spool::PrinterConfig config;
  config.name = u"P1";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  CriticalSection lock;
  lock.attach();
  // The second argument decides about write access: the handle made with 1 makes checkUiWritable
  // true below, the one made with 0 makes it false.
  auto admin = PrinterHandle::create(u"P1", 1);
  auto user = PrinterHandle::create(u"P1", 0);
  auto info = DriverInfo::create(&lock, nullptr, admin.get());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->getPrinterName(), u"P1");
  EXPECT_EQ(info->getDriverName(), u"Teska PCL6 Driver");
  EXPECT_TRUE(info->checkUiWritable());
  int32_t state = 0;
  ASSERT_TRUE(info->getPrinterDataInt(u"UI_WRITABLE_STATE", state, u""));
  EXPECT_EQ(state, 1);
  // The preset text shows that the getter leaves its output alone when a printer is the source.
  std::u16string text = u"kept";
  info->getJsonString(u".drivername", text);
  EXPECT_EQ(text, u"kept");

  auto readOnly = DriverInfo::create(&lock, nullptr, user.get());
  ASSERT_TRUE(readOnly);
  EXPECT_FALSE(readOnly->checkUiWritable());  // the printer's data cannot be written through it
  lock.detach();
}

TEST(DriverInfo, WithoutAPrinterTheFileBesideTheModuleAnswers) {
  HMODULE self = GetModuleHandleW(nullptr);
  std::string folder = tesnav::nativePath(GetModuleFolder(self));
  ASSERT_FALSE(folder.empty());
  std::string file = folder + "/DriverInfo.json";
  tesnav::testing::writeFile(file,
                             R"({"drivername": "D", "printername": "P",
                                 "registory": {"ui_scope": {"Disable_Auto_Config": 1},
                                               "common_scope": {"Names": ["a", 2, "b"]}}})");
  // A file in the current folder is not read.
  std::string other = tesnav::testing::tempFolder("cwd");
  tesnav::testing::writeFile(other + "/DriverInfo.json", R"({"drivername": "wrong"})");
  std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(other.c_str()), 0);

  auto info = DriverInfo::create(nullptr, self, nullptr);
  // The file and the working directory are put back before the first ASSERT on info, because a
  // failing ASSERT leaves the test at once. The answers below therefore come from what create
  // already read.
  std::filesystem::remove(file);
  ASSERT_EQ(chdir(before.c_str()), 0);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->getDriverName(), u"D");
  EXPECT_EQ(info->getPrinterName(), u"P");
  EXPECT_TRUE(info->checkUiWritable());
  std::u16string text;
  info->getJsonString(u".drivername", text);
  EXPECT_EQ(text, u"D");
  std::vector<std::u16string> list;
  // The helper gives registory.common_scope.Names; the added dot starts the JSON path at the root.
  // The number 2 in the list is skipped.
  info->getJsonStringList(u"." + DriverInfo::makeRegistoryPath(u"Names", u"common_scope"), list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"a", u"b"}));
  int32_t value = 0;
  // The file does hold this value as 1, yet the printer data getter fails without a printer.
  EXPECT_FALSE(info->getPrinterDataInt(u"Disable_Auto_Config", value, u"ui_scope"));

  // No printer and no file: an object whose answers are all empty.
  auto bare = DriverInfo::create(nullptr, nullptr, nullptr);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->getDriverName(), u"");
  EXPECT_FALSE(bare->checkUiWritable());
  list = {u"x"};
  bare->getJsonStringList(u".registory", list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"x"}));
}

}  // namespace
