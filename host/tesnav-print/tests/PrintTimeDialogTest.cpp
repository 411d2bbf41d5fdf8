// The print-time dialogs as a user meets them from the command line: a
// printer made to ask with tesnav-spool, the job type's dialog answered
// with --dialog-enter and --dialog-ok. What a field does not take is
// refused with the field's rule, never cut; a caption no dialog has is told
// with the captions there are; a special job type without what it needs is
// refused before it prints, saying where to give it; and what the tool
// says is in words, never the stand-in's record of a box.
#include <gtest/gtest.h>

#include <string>

#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using Outcome = tesnav::testing::ToolRun;
const auto run = &tesnav::testing::runTool;

const std::string kSpool = TESNAV_SPOOL_EXE, kPrint = TESNAV_PRINT_EXE, kSheet = TESNAV_SHEET_EXE;

class PrintTimeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    document_ = tesnav::testing::tempFolder("doc") + "/page.json";
    tesnav::testing::writeFile(document_, R"({ "pages": [ { "items": [] } ] })");
    job_ = tesnav::testing::tempFolder("job") + "/job.prn";
  }
  Outcome print(const std::string& args) { return run(kPrint, document_ + " " + job_ + " --printer Office " + args); }
  // A printer that asks the job type's dialog, the user keeping Locked Print.
  void lockedPrinter() {
    ASSERT_EQ(0, run(kSpool, "add Office --host 10.0.0.5 --ask-at-print jobtype").status);
    ASSERT_EQ(0, run(kSheet, "Office --set jobtype=lockedprint --save").status);
  }
  static bool says(const Outcome& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

  std::string document_, job_;
};

TEST_F(PrintTimeDialog, AnEntryAFieldDoesNotTakeIsRefusedWithTheFieldsRule) {
  lockedPrinter();
  const struct {
    const char* entries;
    const char* told;
  } cases[] = {
      {"'User ID=abcdefghij'", "\"User ID\" takes at most 8 characters (10 were typed)"},
      {"'User ID=tanaka' --dialog-enter 'Password (4 to 8 digits)=123456789'",
       "\"Password (4 to 8 digits)\" takes at most 8 characters (9 were typed)"},
      {"'User ID=tanaka' --dialog-enter 'Password (4 to 8 digits)=12ab'", "\"Password (4 to 8 digits)\" takes digits only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    const Outcome r = print(std::string("--dialog-enter ") + c.entries + " --dialog-ok");
    EXPECT_EQ(2, r.status) << r.out;
    EXPECT_TRUE(says(r, c.told)) << r.out;
    EXPECT_FALSE(says(r, "answered")) << r.out;
    EXPECT_TRUE(tesnav::testing::readFile(job_).empty());
  }
  // Nothing cut was kept: the whole entries print, under the codes typed.
  const Outcome whole = print("--dialog-enter 'User ID=abcdefgh' --dialog-enter 'Password (4 to 8 digits)=12345678' --dialog-ok");
  EXPECT_EQ(0, whole.status) << whole.out;
  EXPECT_NE(std::string::npos, tesnav::testing::readFile(job_).find("@PJL SET USERID=\"abcdefgh\""));
}

TEST_F(PrintTimeDialog, ACaptionNoDialogHasListsTheCaptionsAndNothingIsToldAnswered) {
  lockedPrinter();
  const Outcome r = print("--dialog-enter 'User ID=tanaka' --dialog-enter 'Password=8642' --dialog-ok");
  EXPECT_EQ(2, r.status) << r.out;
  EXPECT_TRUE(says(r, "no print-time dialog has a field \"Password\": the dialog \"Job Type: Locked Print\" has "
                      "\"User ID\", \"Password (4 to 8 digits)\""))
      << r.out;
  EXPECT_FALSE(says(r, "answered")) << r.out;

  // A printer that asks nothing says so, and how to make it ask.
  ASSERT_EQ(0, run(kSpool, "set Office --ask-at-print none").status);
  const Outcome none = print("--dialog-enter 'User ID=tanaka' --dialog-ok");
  EXPECT_EQ(2, none.status) << none.out;
  EXPECT_TRUE(says(none, "(none was shown: \"Office\" asks nothing at print time; `tesnav-spool set \"Office\" "
                         "--ask-at-print jobtype` makes it ask"))
      << none.out;
}

TEST_F(PrintTimeDialog, ABoxTheDialogShowsIsToldInItsWords) {
  lockedPrinter();
  const Outcome r = print("--dialog-enter 'User ID=tanaka' --dialog-enter 'Password (4 to 8 digits)=12' --dialog-ok");
  EXPECT_EQ(1, r.status) << r.out;
  EXPECT_TRUE(says(r, "dialog: Job Type: Locked Print: cancelled: OK refused its entries: Warning: ")) << r.out;
  EXPECT_FALSE(says(r, "[MessageBox]")) << r.out;
  EXPECT_FALSE(says(r, "flags=")) << r.out;
}

TEST_F(PrintTimeDialog, ASpecialJobWithoutWhatItNeedsIsRefusedSayingWhereToGiveIt) {
  // Without a dialog, the printing preferences must hold it.
  ASSERT_EQ(0, run(kSpool, "add Office --host 10.0.0.5").status);
  ASSERT_EQ(0, run(kSheet, "Office --set jobtype=lockedprint --save").status);
  const Outcome saved = print("");
  EXPECT_EQ(1, saved.status) << saved.out;
  EXPECT_TRUE(says(saved, "the job type \"Locked Print\" needs \"User ID\": give it in the printing preferences "
                          "(tesnav-sheet \"Office\" --set userid=... --save)"))
      << saved.out;
  EXPECT_FALSE(says(saved, "JobTicket")) << saved.out;
  // Asked at print time, the dialog must give what the preferences do not.
  ASSERT_EQ(0, run(kSpool, "set Office --ask-at-print jobtype").status);
  const struct {
    const char* args;
    const char* told;
  } cases[] = {
      {"--dialog-enter 'User ID=tanaka' --dialog-ok",
       "the job type \"Locked Print\" needs \"Password (4 to 8 digits)\": give it in the print-time dialog "
       "\"Job Type: Locked Print\" (--dialog-enter \"Password (4 to 8 digits)=...\")"},
      // An empty password is none.
      {"--dialog-enter 'User ID=tanaka' --dialog-enter 'Password (4 to 8 digits)=' --dialog-ok",
       "needs \"Password (4 to 8 digits)\": give it in the print-time dialog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = print(c.args);
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_TRUE(says(r, c.told)) << r.out;
    EXPECT_FALSE(says(r, "JobTicket")) << r.out;
    EXPECT_TRUE(tesnav::testing::readFile(job_).empty());
  }
  ASSERT_EQ(0, run(kSpool, "set Office --ask-at-print none").status);
  ASSERT_EQ(0, run(kSheet, "Office --set userid=tanaka --set password=1357 --save").status);
  EXPECT_EQ(0, print("").status);
}

}  // namespace
