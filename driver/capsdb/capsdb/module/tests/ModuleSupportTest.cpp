// The module's small services: log settings, text splitting, companion
// module names and the printer-information adapter.
#include <gtest/gtest.h>

#include "ModuleConfig.h"
#include "ModuleSupport.h"
#include "StringUtil.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace capsdb {
namespace {

// The preset values work as markers: a field that still holds its preset after a read was left
// alone by the reader.
struct LogSettings {
  int32_t target = -1, level = -1, output = -1;
  Text file = u"c:\\kolt_core.log";
};

// An empty ini writes no file at all, so that call exercises the missing-file path rather than an
// empty file.
LogSettings readSettings(const std::string& ini) {
  std::string dir = tesnav::testing::tempFolder("log");
  if (!ini.empty()) tesnav::testing::writeFile(dir + "/kolt_core_log.ini", ini);
  LogSettings s;
  readLogSettingsFile(tesnav::windowsPath(dir + "/kolt_core_log.ini"), s.target, s.level, s.output, s.file);
  return s;
}

TEST(ModuleSupport, LogSettingsFile) {
  LogSettings all = readSettings("[kolt]\r\ntarget=2\r\nlevel=3\r\noutput=-1\r\nfilename=d:\\x.log\r\n");
  EXPECT_EQ(all.target, 2);
  EXPECT_EQ(all.level, 3);
  EXPECT_EQ(all.output, -1);
  EXPECT_EQ(all.file, u"d:\\x.log");

  // A missing file or key reads as "0"; an empty file name keeps the caller's.
  LogSettings none = readSettings("");
  EXPECT_EQ(none.target, 0);
  EXPECT_EQ(none.output, 0);
  EXPECT_EQ(none.file, u"c:\\kolt_core.log");
  EXPECT_EQ(readSettings("[kolt]\r\nfilename=\r\n").file, u"c:\\kolt_core.log");

  // A value that is not a whole integer ends the reading.
  // (Blanks around a value are dropped by the profile reader, as on Windows.)
  for (const char* bad : {"[kolt]\r\ntarget=2\r\nlevel=x\r\nfilename=f.log\r\n",
                          "[kolt]\r\ntarget=2\r\nlevel=3x\r\nfilename=f.log\r\n"}) {
    // Target comes first and is already stored as 2 when level fails. Output and the file name
    // then keep the caller's values, although filename=f.log is present in the text.
    LogSettings s = readSettings(bad);
    EXPECT_EQ(s.target, 2) << bad;
    EXPECT_EQ(s.level, -1) << bad;
    EXPECT_EQ(s.output, -1) << bad;
    EXPECT_EQ(s.file, u"c:\\kolt_core.log") << bad;
  }
}

// Leading and inner empty pieces are kept, but an empty piece at the very end is dropped: "a;"
// gives one piece, "," gives one empty piece, and an empty text gives none.
TEST(ModuleSupport, SplitText) {
  struct Case {
    const char16_t* text;
    const char16_t* separator;
    TextList pieces;
  } cases[] = {
      {u"a;;b", u";", {u"a", u"", u"b"}}, {u"a;", u";", {u"a"}}, {u";a", u";", {u"", u"a"}}, {u"", u";", {}},
      {u"a,b", u",", {u"a", u"b"}},       {u",", u",", {u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitText(c.text, c.separator), c.pieces) << WideToUtf8(c.text);
}

TEST(ModuleSupport, CompanionModulePath) {
  setModuleHandle(nullptr);
  EXPECT_EQ(companionModulePath(u"cb", u"dll"), u"");
  std::u16string path = tesnav::windowsPath(tesnav::testing::driverFolder() + "/tesnavcd.dll");
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
  ASSERT_NE(module, nullptr);
  setModuleHandle(module);
  std::u16string sibling = companionModulePath(u"cb", u"dll");
  EXPECT_TRUE(EndsWith(sibling, u"\\tesnavcb.dll")) << WideToUtf8(sibling);
  // Only the two-letter suffix changes, cd to cb, so an equal length shows that the folder and the
  // base name were kept.
  EXPECT_EQ(sibling.size(), GetModuleFilePath(module).size());
  EXPECT_EQ(companionModulePath(u"", u"dll"), u"");
  EXPECT_EQ(companionModulePath(u"cb", u""), u"");
  // The stored handle is cleared before the library is unloaded, so later tests do not find a
  // handle to an unloaded module.
  setModuleHandle(nullptr);
  FreeLibrary(module);
}

// Stands in for the host's callbacks. Texts come from new[] and go back through release, which
// counts them in a static because it receives no context.
struct HostTexts {
  static int frees;
  static char16_t* empty(void*) { return new char16_t[1]{0}; }
  static char16_t* name(void*) { return new char16_t[4]{u'a', u'b', u'c', 0}; }
  static char16_t* none(void*) { return nullptr; }
  static void release(char16_t* text) {
    ++frees;
    delete[] text;
  }
};
int HostTexts::frees = 0;

TEST(ModuleSupport, PrinterInfoAdapterReleasesEveryHostText) {
  // The counter is static and outlives a test run, so it starts from zero here.
  HostTexts::frees = 0;
  CDB_PrinterInfoAccess_S record{nullptr, &HostTexts::name, &HostTexts::empty, &HostTexts::none, &HostTexts::release};
  PrinterInfoAdapter adapter(&record);
  EXPECT_EQ(adapter.driverName(), u"abc");
  EXPECT_EQ(adapter.printerName(), u"");
  EXPECT_EQ(HostTexts::frees, 2);  // also the empty text
  EXPECT_EQ(adapter.portInfo(), u"");
  EXPECT_EQ(HostTexts::frees, 2);  // never for null
  // Without a record there is no callback to ask, and the adapter answers with an empty text.
  PrinterInfoAdapter none(nullptr);
  EXPECT_EQ(none.driverName(), u"");
}

}  // namespace
}  // namespace capsdb
