// The user's locale as a Linux user sets it: the POSIX locale variables
// choose the paper of a printer's defaults (A4 on a metric locale, Letter
// on a U.S. one) and the language, TESNAV_LCID over them. The tests
// themselves run in the C locale, whatever the machine's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

const std::string kSpool = TESNAV_SPOOL_EXE, kPrint = TESNAV_PRINT_EXE;

TEST(UserLocale, TheTestsRunInTheCLocale) {
  EXPECT_EQ(nullptr, std::getenv("LC_ALL"));
  EXPECT_EQ(nullptr, std::getenv("LC_MESSAGES"));
  EXPECT_STREQ("C.UTF-8", std::getenv("LANG"));
}

TEST(UserLocale, TheLocaleVariablesChooseThePaperOfANewPrinter) {
  const std::string document = tesnav::testing::tempFolder("doc") + "/page.json";
  tesnav::testing::writeFile(document, R"({ "pages": [ { "items": [] } ] })");
  const struct {
    const char* environment;
    const char* media;
  } cases[] = {
      {"", "letter"},
      {"LANG=en_GB.UTF-8", "a4"},
      {"LANG=de_DE.UTF-8", "a4"},
      {"LANG=ja_JP.UTF-8", "a4"},
      {"LANG=en_US.UTF-8", "letter"},
      {"LANG=en_US.UTF-8 LC_MESSAGES=de_DE.UTF-8", "a4"},
      {"LANG=de_DE.UTF-8 LC_ALL=C", "letter"},
      {"LANG=de_DE.UTF-8 TESNAV_LCID=0x0409", "letter"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    const std::string printer = "Office" + std::to_string(index++);
    std::string out;
    ASSERT_EQ(0, tesnav::testing::runProgram(std::string("env ") + c.environment + " " + kSpool + " add " + printer +
                                                 " --host 10.0.0.5",
                                             out))
        << out;
    ASSERT_EQ(0, tesnav::testing::runProgram(std::string("env ") + c.environment + " " + kPrint + " " + document + " " +
                                                 tesnav::testing::tempFolder("job") + "/job.prn --account --printer " +
                                                 printer,
                                             out))
        << out;
    EXPECT_NE(std::string::npos, out.find(std::string("media:    ") + c.media + " portrait")) << out;
  }
}

}  // namespace
