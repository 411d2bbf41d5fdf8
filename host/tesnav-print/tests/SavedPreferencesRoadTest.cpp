// What the printing preferences save reaches the next job: a job name and a
// binding chosen on the sheet (tesnav-sheet --save, items and values named
// as a user names them) are in the printed job's commands; the job's own
// document name stands where no job name is saved.
#include "PrintRoadFixture.h"

namespace {

using printroad::PrintedJob;

int sheet(const std::string& args) {
  return std::system(
      (std::string(TESNAV_SHEET_EXE) + " 'Tesnav Sample Printer' " + args + " > /dev/null 2>&1").c_str());
}

TEST(SavedPreferencesRoad, AJobNameAndBindingSavedOnTheSheetArePrinted) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  PrintedJob before = printroad::printJob({});
  ASSERT_EQ(before.status, 0) << before.log;
  EXPECT_NE(before.stream.jobCommands.find("@PJL JOB NAME=\"Sample document\""), std::string::npos)
      << before.stream.jobCommands;

  ASSERT_EQ(0, sheet("--set jobname=Quarterly --set 'duplex printing=open to left' --save"));
  PrintedJob after = printroad::printJob({});
  ASSERT_EQ(after.status, 0) << after.log;
  EXPECT_NE(after.stream.jobCommands.find("@PJL JOB NAME=\"Quarterly\""), std::string::npos)
      << after.stream.jobCommands;
  EXPECT_NE(after.stream.jobCommands.find("@PJL SET BINDING=LONGEDGE"), std::string::npos) << after.stream.jobCommands;
  // Every job its own track id.
  const auto trackId = [](const PrintedJob& job) {
    const size_t at = job.stream.jobCommands.find("TRACKID=");
    return at == std::string::npos ? std::string() : job.stream.jobCommands.substr(at, 30);
  };
  EXPECT_FALSE(trackId(before).empty());
  EXPECT_NE(trackId(before), trackId(after));

  // A job name longer than the item allows is refused, not cut.
  EXPECT_EQ(2, WEXITSTATUS(sheet("--set jobname=QuarterlyReportForTheBoard --save")));
  EXPECT_NE(printroad::printJob({}).stream.jobCommands.find("@PJL JOB NAME=\"Quarterly\""), std::string::npos);
}

// What a user enters on the user-interface library's own pages (the output
// paper picked from its list, copies typed into the spin box, a job name
// whose refused quotation mark is dropped) is printed.
TEST(SavedPreferencesRoad, PaperCopiesAndAJobNameEnteredOnThePagesArePrinted) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  ASSERT_EQ(0, sheet("--page Layout --enter 'Output Size=Letter' --enter Copies=3 --save"));
  ASSERT_EQ(0, sheet("--page Job --enter 'Job Name=Q\"3 report' --save"));
  PrintedJob job = printroad::printJob({});
  ASSERT_EQ(job.status, 0) << job.log;
  EXPECT_NE(job.stream.jobCommands.find("@PJL JOB NAME=\"Q3 report\""), std::string::npos) << job.stream.jobCommands;
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET QTY=3"), std::string::npos) << job.stream.jobCommands;
  ASSERT_FALSE(job.pages.empty());
  constexpr double kLetter = 0;
  EXPECT_EQ(job.pages[0].begin->num("MediaSize"), kLetter);
}

// The Job page's script button chooses Letter and three copies through the
// screen's settings; what it chose is printed.
TEST(SavedPreferencesRoad, WhatAScriptButtonSetsIsPrinted) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  ASSERT_EQ(0, sheet("--page Job --click 'Letter, 3 Copies' --save"));
  PrintedJob job = printroad::printJob({});
  ASSERT_EQ(job.status, 0) << job.log;
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET QTY=3"), std::string::npos) << job.stream.jobCommands;
  ASSERT_FALSE(job.pages.empty());
  constexpr double kLetter = 0;
  EXPECT_EQ(job.pages[0].begin->num("MediaSize"), kLetter);
}

}  // namespace
