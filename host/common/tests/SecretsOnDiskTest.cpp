// The secrets of the job codes (a locked print's password, the user code and
// user ID) are shown masked and never lie in the clear in a file under the
// root: not after a save, not after the Shortcuts page drew its icons, not
// after a job. Only the job handed to the printer carries the codes, and its
// password only coded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tesnav/Root.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

int run(const std::string& program, const std::string& args, std::string& out) {
  return tesnav::testing::runProgram(program + " " + args, out);
}

// The text as it is written in UTF-8 and in UTF-16LE.
std::vector<std::string> encodings(const std::string& text) {
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  return {text, wide};
}

// The files under the folder that hold the text in either encoding.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = tesnav::testing::readFile(entry.path().string());
    for (const std::string& form : encodings(text))
      if (bytes.find(form) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

TEST(SecretsOnDisk, NoSecretOfTheJobCodesLiesInTheClearUnderTheRoot) {
  const std::string sheet = TESNAV_SHEET_EXE, print = TESNAV_PRINT_EXE;
  std::string out;
  ASSERT_EQ(0, run(TESNAV_SPOOL_EXE, "add Office --host 10.0.0.5", out)) << out;
  ASSERT_EQ(0, run(sheet,
                   "Office --set jobtype=lockedprint --set password=86429713 --set userid=tanaka7q --set usercode=92817364 "
                   "--save",
                   out))
      << out;
  // The page shows what was typed masked, as it shows a saved password.
  EXPECT_NE(std::string::npos, out.find("  Password (4 to 8 digits): ********\n")) << out;
  EXPECT_EQ(std::string::npos, out.find("86429713")) << out;
  ASSERT_EQ(0, run(sheet, "Office --list", out)) << out;
  EXPECT_NE(std::string::npos, out.find("  Password (4 to 8 digits): ********\n")) << out;
  EXPECT_EQ(std::string::npos, out.find("86429713")) << out;
  ASSERT_EQ(0, run(sheet, "Office --page Shortcuts", out)) << out;
  const std::string document = tesnav::testing::tempFolder("doc") + "/page.json";
  tesnav::testing::writeFile(document, R"({ "pages": [ { "items": [] } ] })");
  const std::string job = tesnav::testing::tempFolder("job") + "/job.prn";
  ASSERT_EQ(0, run(print, document + " " + job + " --printer Office", out)) << out;

  for (const char* secret : {"86429713", "tanaka7q", "92817364"})
    EXPECT_EQ(std::vector<std::string>{}, filesHolding(tesnav::rootFolder(), secret)) << secret;
  // The job carries the codes to the printer, its password coded; the
  // password kept stays as it was.
  const std::string printed = tesnav::testing::readFile(job);
  EXPECT_NE(std::string::npos, printed.find("@PJL SET USERCODE=\"92817364\""));
  EXPECT_NE(std::string::npos, printed.find("@PJL SET JOBPASSWORD=\""));
  EXPECT_EQ(std::string::npos, printed.find("86429713"));
  const auto passwordLine = [](const std::string& job) {
    const size_t at = job.find("@PJL SET JOBPASSWORD=");
    return at == std::string::npos ? std::string() : job.substr(at, job.find('\n', at) - at);
  };
  ASSERT_EQ(0, run(sheet, "Office --set usercode=13579 --save", out)) << out;
  ASSERT_EQ(0, run(print, document + " " + job + " --printer Office", out)) << out;
  EXPECT_EQ(passwordLine(printed), passwordLine(tesnav::testing::readFile(job)));
}

// A secret too long for its item is refused without being repeated, by
// the sheet and by a job alike.
TEST(SecretsOnDisk, ASecretTooLongIsRefusedWithoutBeingRepeated) {
  const std::string sheet = TESNAV_SHEET_EXE, print = TESNAV_PRINT_EXE;
  std::string out;
  ASSERT_EQ(0, run(TESNAV_SPOOL_EXE, "add Office --host 10.0.0.5", out)) << out;
  ASSERT_EQ(0, run(sheet, "Office --set jobtype=lockedprint --save", out)) << out;
  const std::string document = tesnav::testing::tempFolder("doc") + "/page.json";
  tesnav::testing::writeFile(document, R"({ "pages": [ { "items": [] } ] })");
  const std::string job = tesnav::testing::tempFolder("job") + "/job.prn";
  const struct {
    std::string command, told;
  } cases[] = {
      {sheet + " Office --set password=864297135 --save",
       "\"Password (4 to 8 digits)\" takes at most 8 characters (9 were given)"},
      {print + " " + document + " " + job + " --printer Office --set password=864297135",
       "\"password\" takes at most 8 characters (9 were given)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(2, tesnav::testing::runProgram(c.command, out)) << out;
    EXPECT_NE(std::string::npos, out.find(c.told)) << out;
    EXPECT_EQ(std::string::npos, out.find("864297135")) << out;
  }
}

}  // namespace
