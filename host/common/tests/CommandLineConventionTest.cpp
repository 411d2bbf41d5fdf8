// The command-line convention of the four programs a user meets: --help
// prints the usage on standard output and ends with 0; a usage mistake
// names the word at fault, prints the usage and ends with 2; an error of
// the system (no such printer, a file that cannot be read) tells its text
// and ends with 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tesnav/testing/RunProgram.h"

namespace {

// The -1 is none of the statuses 0, 1 and 2 the tests expect, so an outcome never filled in cannot
// pass for a result.
struct Outcome {
  int status = -1;
  std::string out;
};

// The arguments are one string in shell syntax: a word with a space in it needs its own quotes, as
// 'User ID=tanaka' has in a case below.
Outcome run(const std::string& program, const std::string& args, bool withErrors = true) {
  const std::string command = program + " " + args;
  Outcome r;
  // Without its errors the program runs in a subshell whose error output is dropped.
  r.status = tesnav::testing::runProgram(withErrors ? command : "(" + command + " 2>/dev/null)", r.out);
  return r;
}

// The programs' paths are set by the build. The case tables below hold references to these
// strings, which live as long as the test program.
const std::string kSpool = TESNAV_SPOOL_EXE, kPrint = TESNAV_PRINT_EXE, kSheet = TESNAV_SHEET_EXE,
                  kReader = PCLXL_READER_EXE;
const std::string kSample = std::string(TESNAV_SOURCE_DIR) + "/data/samples/sample-document.json";

TEST(CommandLineConvention, HelpPrintsTheUsageAndSucceeds) {
  // Error output is dropped in this test, so a usage text printed there instead of on standard
  // output would fail it.
  for (const std::string& program : {kSpool, kPrint, kSheet, kReader}) {
    for (const char* word : {"--help", "-h"}) {
      const Outcome r = run(program, word, false);
      EXPECT_EQ(0, r.status) << program << " " << word;
      // Position 0 is asked for, not mere presence: nothing may be printed before the usage.
      EXPECT_EQ(0u, r.out.find("usage: ")) << program << " " << word << ": " << r.out;
    }
  }
  // After other words too: "--help" is never taken for a printer or a file.
  EXPECT_EQ(0, run(kSheet, "Office --help", false).status);
  // Here --help follows a complete command that would otherwise add a printer, and still has to
  // win over it.
  EXPECT_EQ(0, run(kSpool, "add Office --help", false).status);
}

TEST(CommandLineConvention, AMistakeNamesTheWordAndEndsWithTwo) {
  // A printer for the mistakes found on its sheet.
  ASSERT_EQ(0, run(kSpool, "add Office").status);
  // Each row's `says` is a part of the expected message, not the whole. The last row stops at
  // "unexpected word" because the word after it is the sample's path, which depends on where the
  // sources lie.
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
      {kSpool, "add Office --ask-at-print jobtype,usercod",
       "--ask-at-print takes jobtype, usercode, authentications, singlesignon, billingcode (with commas between) or "
       "none, not \"usercod\""},
      {kSpool, "set Office --ask-at-print", "--ask-at-print needs a value"},
      {kPrint, "", "no page description"},
      {kPrint, kSample, "no output file"},
      {kPrint, kSample + " out.prn --frag", "unknown option --frag"},
      {kPrint, kSample + " out.prn --printer", "--printer needs a value"},
      {kPrint, kSample + " out.prn --set duplex", "--set needs NAME=VALUE: duplex"},
      {kPrint, kSample + " out.prn --dialog-enter User", "--dialog-enter needs CAPTION=TEXT: User"},
      {kPrint, kSample + " out.prn --dialog-enter 'User ID=tanaka' --dialog-ok",
       "no print-time dialog has a field \"User ID\" (none was shown: \"Tesnav Sample Printer\" asks nothing at "
       "print time"},
      {kSheet, "", "no printer named"},
      {kSheet, "Office --sett x", "unknown option --sett"},
      {kSheet, "Office Other", "unexpected word Other"},
      {kSheet, "Office --set Copies", "--set needs ITEM=VALUE: Copies"},
      {kSheet, "Office --png", "--png needs a value"},
      {kSheet, "Office --page Nowhere",
       "no page \"Nowhere\" (pages: Basic, Layout, Quality, Finishing, Imposition, Job, Paper Trays, Chapters, "
       "Summary, Shortcuts, About)"},
      {kSheet, "Office --set wmk_print=on --page Basic",
       "no page \"Basic\" (pages: Advanced): --set, --list and --item-page open the built-in item page, which has "
       "no other; the sheet's own pages open without them"},
      {kSheet, "Office --set Stapler=on", "no item \"Stapler\" on the sheet (--list shows its items)"},
      {kSheet, "Office --set 'log in...=on'", "\"Log In...\" is a button of the sheet's own pages"},
      {kReader, "", "no file named"},
      {kReader, "--frag " + kSample, "unknown option --frag"},
      {kReader, kSample + " " + kSample, "unexpected word"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.program, c.args);
    // The status alone tells a usage mistake (2) from an error of the system (1), so it is
    // compared exactly.
    EXPECT_EQ(2, r.status) << c.program << " " << c.args << ": " << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.says)) << c.program << " " << c.args << ": " << r.out;
    // The usage may stand anywhere in the output here, unlike in the help test, because the
    // message about the mistake is printed as well.
    EXPECT_NE(std::string::npos, r.out.find("usage: ")) << c.program << " " << c.args << ": " << r.out;
  }
}

TEST(CommandLineConvention, ErrorsOfTheSystemTellTheirText) {
  // The printer rows end at "error 1801: ", the number of ERROR_INVALID_PRINTER_NAME. errorText
  // adds the colon only when the system has a description, so these rows also require that one was
  // found. The last row names both a missing printer and a missing folder, and requires the folder
  // to be told.
  struct Case {
    const std::string& program;
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {kSheet, "Nobody", 1, "tesnav-sheet: no printer \"Nobody\" (error 1801: "},
      {kSpool, "show Nobody", 1, "tesnav-spool: no printer \"Nobody\" (error 1801: "},
      {kSpool, "jobs Nobody", 1, "tesnav-spool: no printer \"Nobody\" (error 1801: "},
      {kSpool, "set-data Nobody key value --sz x", 1, "no printer \"Nobody\" (error 1801: "},
      {kPrint, kSample + " out.prn --printer Nobody", 1, "tesnav-print: no printer \"Nobody\" (error 1801: "},
      {kPrint, "/nonexistent/page.json out.prn", 1,
       "cannot read the page description /nonexistent/page.json: error 2: The system cannot find the file"},
      {kReader, "/nonexistent/job.prn", 1, "pclxl-reader: cannot read /nonexistent/job.prn: error 2: "},
      {kSheet, "Nobody --png /nonexistent/folder/sheet.png", 1, "no folder /nonexistent/folder"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.program, c.args);
    EXPECT_EQ(c.status, r.status) << c.program << " " << c.args << ": " << r.out;
    EXPECT_NE(std::string::npos, r.out.find(c.says)) << c.program << " " << c.args << ": " << r.out;
    // An error of the system is no mistake in the command's wording, so the usage must be absent;
    // this is the reverse of the check in the test above.
    EXPECT_EQ(std::string::npos, r.out.find("usage: ")) << c.program << " " << c.args << ": " << r.out;
    // The hint is asked for by what was printed, not by row, so file errors pass by it. A printer
    // row cannot slip past the condition unnoticed: its `says` holds "no printer", and the check
    // above fails if that is missing.
    if (r.out.find("no printer") != std::string::npos) {
      EXPECT_NE(std::string::npos, r.out.find("`tesnav-spool list` lists the printers")) << c.program << ": " << r.out;
    }
  }
}

TEST(CommandLineConvention, HelpListsEveryOptionOnALineOfItsOwn) {
  // An entry without a space must begin an indented line of the help; one with a space, such as
  // "exit status", may stand anywhere within a line.
  struct Case {
    const std::string& program;
    std::vector<std::string> options;
  } cases[] = {
      {kSpool,
       {"add", "jobs", "delete-job", "--driver-folder", "--keep-printed-jobs", "--no-driver-event", "--ask-at-print"}},
      {kPrint, {"--printer", "--set", "--account", "--dialog-enter", "--dialog-ok", "Tesnav Sample Printer"}},
      {kSheet, {"--device", "--list", "--set", "--save", "--png"}},
      {kReader, {"--fragment", "--strict", "exit status"}},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.program, "--help", false);
    for (const std::string& option : c.options) {
      bool onItsLine = false;
      size_t start = 0;
      // The search has to stop at the first match, since onItsLine is set afresh for each line and
      // a later line would clear it.
      while (start < r.out.size() && !onItsLine) {
        const size_t end = r.out.find('\n', start);
        // A last line without a line break gives npos for `end`, and substr then takes all that is
        // left.
        const std::string line = r.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t first = line.find_first_not_of(' ');
        // `first` is tested before compare, which would throw on npos for an empty or blank line.
        // Only the beginning is compared: "  --set NAME=VALUE" matches "--set" with first at 2,
        // while a line that starts with the option at column 0 does not count.
        onItsLine = first != std::string::npos && line.compare(first, option.size(), option) == 0 && first > 0;
        onItsLine = onItsLine || (option.find(' ') != std::string::npos && line.find(option) != std::string::npos);
        // Moving to the size of the output ends the loop after a last line without a line break;
        // otherwise the next line starts just past the break.
        start = end == std::string::npos ? r.out.size() : end + 1;
      }
      EXPECT_TRUE(onItsLine) << c.program << " --help has no line for " << option << ":\n" << r.out;
    }
  }
}

}  // namespace
