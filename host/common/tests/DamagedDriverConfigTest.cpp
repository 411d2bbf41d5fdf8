// A damaged driver configuration (tesnavcl.ini in the printer's driver
// folder) is told by the programs that load the driver, naming the file and
// what is wrong with it, before any module fails far from the cause.
#include <gtest/gtest.h>

#include <string>

#include "LinkedDriverFolder.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// Exercises the printing, settings-sheet and spooler programs as separate processes against one
// driver folder whose configuration file is rewritten between runs. The intact text is read once,
// and every variant is derived from that copy, so damage never accumulates from one case to the
// next. Printer Office has to be added while the file is still whole, because adding a printer
// fails on a damaged one. The later runs all depend on that printer.
const std::string kSample = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";

int run(const std::string& command, std::string& out) { return tesnav::testing::runProgram(command, out); }

// Matches the line together with its newline, so no blank line stays behind. If the text is not
// found, it comes back unchanged, and a case built on it would then run against an intact file and
// miss its expected exit status of 1.
std::string without(std::string text, const std::string& line) {
  const size_t at = text.find(line + "\n");
  if (at != std::string::npos) text.erase(at, line.size() + 1);
  return text;
}

// Changes the first occurrence only; a text without `from` comes back as it was.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DamagedDriverConfig, EachProgramNamesTheFileAndWhatIsWrongWithIt) {
  LinkedDriverFolder driver("damaged-config");
  const std::string whole = tesnav::testing::readFile(driver.iniPath());
  std::string added;
  ASSERT_EQ(0, run(std::string(TESNAV_SPOOL_EXE) + " add Office --driver-folder " + driver.folder(), added)) << added;
  struct Case {
    const char* damage;
    std::string ini;
    std::string says;
  } cases[] = {
      {"garbage", std::string("\x7f\x45\x4c\x46\x02\x01\x01\0\0\0garbage", 17), "is damaged: it is not text"},
      {"a stray line", replaced(whole, "[gr_scope]", "[gr_scope\nJobTicket"),
       "is damaged: line 21 is neither a [section] nor a key=value line: \"[gr_scope\""},
      {"empty", "", "is damaged: it has no [common_scope] section"},
      {"no section", replaced(whole, "[gr_scope]", "; gone"), "is damaged: it has no [gr_scope] section"},
      {"no key", without(whole, "CapsDB_DllName=tesnavcd.dll"), "is damaged: [common_scope] has no CapsDB_DllName"},
      {"the job commands' key", without(whole, "JobTicket_DllName=tesnavgj.dll"),
       "is damaged: [gr_scope] has no JobTicket_DllName"},
      {"an empty value", replaced(whole, "Archive_FileName=tesnav.cfz", "Archive_FileName="),
       "is damaged: Archive_FileName in [common_scope] is empty"},
      {"a module not there", replaced(whole, "tesnavcd.dll", "tesnavxx.dll"),
       "is damaged: CapsDB_DllName in [common_scope] names tesnavxx.dll, which is not in the driver folder"},
      {"a plug-in not there", replaced(whole, "Plugin\\tesnavpb.dll", "Plugin\\gone.dll"),
       "is damaged: borderline in [plugin_scope] names Plugin\\gone.dll, which is not in the driver folder"},
  };
  const std::string named = "the driver's configuration " + driver.iniPath() + " ";
  for (const Case& c : cases) {
    tesnav::testing::writeFile(driver.iniPath(), c.ini);
    // The sheet is run both with and without --list, so both ways of starting it must stop at the
    // damage with status 1.
    for (const std::string& command :
         {std::string(TESNAV_PRINT_EXE) + " " + kSample + " " + tesnav::testing::tempFolder() + "/job.prn --printer Office",
          std::string(TESNAV_SHEET_EXE) + " Office", std::string(TESNAV_SHEET_EXE) + " Office --list"}) {
      std::string out;
      EXPECT_EQ(1, run(command, out)) << c.damage << ": " << command << ": " << out;
      EXPECT_NE(std::string::npos, out.find(named + c.says)) << c.damage << ": " << command << ": " << out;
    }
  }
  // The spooler's set-up tells it when the driver's printer event fails on it.
  tesnav::testing::writeFile(driver.iniPath(), without(whole, "CapsDB_DllName=tesnavcd.dll"));
  EXPECT_EQ(1, run(std::string(TESNAV_SPOOL_EXE) + " add Other --driver-folder " + driver.folder(), added)) << added;
  // The parentheses require the driver's whole message to be carried inside the spooler's own,
  // with nothing after the key name.
  EXPECT_NE(std::string::npos, added.find("(" + named + "is damaged: [common_scope] has no CapsDB_DllName)")) << added;
  // Left as shipped, or without the user-interface library (the sheet is
  // then the built-in item page), it is whole.
  for (const std::string& ini : {whole, without(whole, "GUI_DllName=tesnavug.dll")}) {
    // Office is still installed here, since only the adding of Other failed.
    tesnav::testing::writeFile(driver.iniPath(), ini);
    std::string out;
    EXPECT_EQ(0, run(std::string(TESNAV_SHEET_EXE) + " Office --list", out)) << out;
  }
}

}  // namespace
