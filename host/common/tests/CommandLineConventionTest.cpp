// The command-line convention of the four programs a user meets: --help
// prints the usage on standard output and ends with 0; a usage mistake
// names the word at fault, prints the usage and ends with 2; an error of
// the system tells its text and ends with 1 (2 for a file that cannot be read).
#include <gtest/gtest.h>

#include <string>

#include "tesnav/testing/RunProgram.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

Outcome run(const std::string& program, const std::string& args, bool withErrors = true) {
  const std::string command = program + " " + args;
  Outcome r;
  // Without its errors the program runs in a subshell whose error output is dropped.
  r.status = tesnav::testing::runProgram(withErrors ? command : "(" + command + " 2>/dev/null)", r.out);
  return r;
}

const std::string kSpool = TESNAV_SPOOL_EXE, kPrint = TESNAV_PRINT_EXE, kSheet = TESNAV_SHEET_EXE,
                  kReader = PCLXL_READER_EXE;
const std::string kSample = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";

TEST(CommandLineConvention, HelpPrintsTheUsageAndSucceeds) {
  for (const std::string& program : {kSpool, kPrint, kSheet, kReader}) {
    for (const char* word : {"--help", "-h"}) {
      const Outcome r = run(program, word, false);
      EXPECT_EQ(0, r.status) << program << " " << word;
      EXPECT_EQ(0u, r.out.find("usage: ")) << program << " " << word << ": " << r.out;
    }
  }
  // After other words too: "--help" is never taken for a printer or a file.
  EXPECT_EQ(0, run(kSheet, "Office --help", false).status);
  EXPECT_EQ(0, run(kSpool, "add Office --help", false).status);
}

TEST(CommandLineConvention, AMistakeNamesTheWordAndEndsWithTwo) {
  struct Case {
    const std::string& program;
    std::string args;
    const char* says;
  } cases[] = {
      {kSpool, "lsit", "unknown command lsit"},
      {kSpool, "list --frag", "unknown option --frag"},
      {kSpool, "list extra", "unexpected word extra"},
      {kSpool, "add", "add needs a printer name"},
      {kSpool, "add Office --host", "--host needs a value"},
      {kSpool, "", "no command"},
      {kSpool, "set-data Office key", "set-data needs <printer> <key> <value>"},
      {kPrint, "", "no page description"},
      {kPrint, kSample, "no output file"},
      {kPrint, kSample + " out.prn --frag", "unknown option --frag"},
      {kPrint, kSample + " out.prn --printer", "--printer needs a value"},
      {kSheet, "", "no printer named"},
      {kSheet, "Office --sett x", "unknown option --sett"},
      {kSheet, "Office Other", "unexpected word Other"},
      {kSheet, "Office --set Copies", "--set needs ITEM=VALUE: Copies"},
      {kSheet, "Office --png", "--png needs a value"},
      {kReader, "", "no file named"},
      {kReader, "--frag " + kSample, "unknown option --frag"},
      {kReader, kSample + " " + kSample, "unexpected word"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.program, c.args);
    EXPECT_EQ(2, r.status) << c.program << " " << c.args << ": " << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.says)) << c.program << " " << c.args << ": " << r.out;
    EXPECT_NE(std::string::npos, r.out.find("usage: ")) << c.program << " " << c.args << ": " << r.out;
  }
}

TEST(CommandLineConvention, ErrorsOfTheSystemTellTheirText) {
  struct Case {
    const std::string& program;
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {kSheet, "Nobody", 1, "tesnav-sheet: no printer \"Nobody\""},
      {kSpool, "show Nobody", 1, "tesnav-spool: no printer Nobody"},
      {kSpool, "set-data Nobody key value --sz x", 1, "error 1801: "},
      {kPrint, kSample + " out.prn --printer Nobody", 2, "no printer named \"Nobody\""},
      {kReader, "/nonexistent/job.prn", 2, "pclxl-reader: cannot read /nonexistent/job.prn"},
      {kSheet, "Nobody --png /nonexistent/folder/sheet.png", 1, "no folder /nonexistent/folder"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.program, c.args);
    EXPECT_EQ(c.status, r.status) << c.program << " " << c.args << ": " << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.says)) << c.program << " " << c.args << ": " << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("usage: ")) << c.program << " " << c.args << ": " << r.out;
  }
}

}  // namespace
