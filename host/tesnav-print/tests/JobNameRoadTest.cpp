// The document's name in the job commands: written in the code page of the
// character set the commands name (JOBCHARSET), Shift JIS under a Japanese
// locale; only the characters that code page lacks are replaced.
#include <gtest/gtest.h>

#include <string>

#include "PrintRoadFixture.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

TEST(JobNameRoad, TheNameGoesInTheCodePageOfTheJobsCharacterSet) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  const struct {
    const char* locale;    // the user's, as the environment names it
    const char* name;      // UTF-8
    std::string expected;  // the bytes of the JOB NAME line and the character set after it
  } cases[] = {
      {"TESNAV_LCID=0x0411", "月次報告 é",
       "@PJL JOB NAME=\"\x8C\x8E\x8E\x9F\x95\xF1\x8D\x90 ?\"\r\n@PJL SET JOBCHARSET=1\r\n"},
      {"LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8", "月次報告",
       "@PJL JOB NAME=\"\x8C\x8E\x8E\x9F\x95\xF1\x8D\x90\"\r\n@PJL SET JOBCHARSET=1\r\n"},
      {"TESNAV_LCID=0x0409", "Café 報告", "@PJL JOB NAME=\"Caf\xE9 ??\"\r\n@PJL SET JOBCHARSET=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const std::string folder = tesnav::testing::tempFolder("jobname") + "/";
    tesnav::testing::writeFile(folder + "doc.json", std::string("{ \"name\": \"") + c.name +
                                                        "\", \"pages\": [ { \"items\": [ { \"type\": \"text\", "
                                                        "\"x\": 72, \"y\": 96, \"text\": \"x\" } ] } ] }");
    std::string log;
    ASSERT_EQ(0, tesnav::testing::runProgram(std::string("env -u TESNAV_LCID ") + c.locale + " " + TESNAV_PRINT_EXE + " '" +
                                                 folder + "doc.json' '" + folder + "job.prn'",
                                             log))
        << log;
    const std::string bytes = tesnav::testing::readFile(folder + "job.prn");
    EXPECT_NE(bytes.find(c.expected), std::string::npos) << bytes.substr(0, 120);
  }
}

}  // namespace
