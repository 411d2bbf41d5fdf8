// Settings asked for on the command line meet the printer's model: an item
// it does not have or a value none of its options is refused before the job
// starts; --account tells the value the job printed with where the model's
// constraints changed one.
#include <sys/wait.h>

#include "PrintRoadFixture.h"

namespace {

// The line of the account that names the settings of the printing preferences.
std::string preferencesLine(const std::string& log) {
  const size_t at = log.find("from the printing preferences: ");
  return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

struct HostRun {
  int status = -1;
  std::string log;
  bool wroteJob = false;
};

HostRun printWith(const std::vector<std::string>& arguments) {
  HostRun run;
  if (!printroad::installSamplePrinter()) return run;
  const std::string folder = tesnav::testing::tempFolder("settings") + "/";
  std::string command =
      std::string(TESNAV_PRINT_EXE) + " '" + printroad::sampleDocument(0) + "' '" + folder + "job.prn'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " > '" + folder + "log.txt' 2>&1";
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.log = tesnav::testing::readFile(folder + "log.txt");
  run.wroteJob = !tesnav::testing::readFile(folder + "job.prn").empty();
  return run;
}

TEST(SettingsCheck, UnknownItemsAndValuesAreRefusedWithTheOptions) {
  const struct {
    const char* set;
    const char* message;
  } cases[] = {
      {"layout=bogus",
       "\"bogus\" is not an option of \"layout\" (options: 1pagepersheet, 2pagespersheet, 4pagespersheet, "
       "6pagespersheet, 9pagespersheet, 16pagespersheet)"},
      {"nosuch=1", "the printer's model has no item \"nosuch\""},
      {"colorbw=grey", "\"grey\" is not an option of \"colorbw\" (options: color, blackandwhite)"},
      {"jobname=QuarterlyReportForTheBoard",
       "\"jobname\" takes at most 16 characters, not \"QuarterlyReportForTheBoard\""},
      {"copies=1000", "\"1000\" is not a value of \"copies\" (a whole number from 1 to 999)"},
      {"copies=2x", "\"2x\" is not a value of \"copies\" (a whole number from 1 to 999)"},
  };
  for (const auto& c : cases) {
    const HostRun run = printWith({"--set", c.set});
    EXPECT_EQ(run.status, 2) << c.set << "\n" << run.log;
    EXPECT_NE(run.log.find(std::string("tesnav-print: ") + c.message), std::string::npos) << c.set << "\n" << run.log;
    EXPECT_FALSE(run.wroteJob) << c.set;
  }
  // Every option the model has is taken.
  const HostRun fine = printWith({"--set", "layout=4pagespersheet", "--set", "colorbw=blackandwhite", "--set",
                                  "jobname=SixteenCharsLong", "--set", "copies=999"});
  EXPECT_EQ(fine.status, 0) << fine.log;
}

TEST(SettingsCheck, TheAccountTellsWhatTheConstraintsChanged) {
  // A booklet is printed on both sides: the model's constraint sets the duplex.
  const HostRun booklet = printWith({"--set", "booklet=booklet", "--set", "duplex=off", "--account"});
  ASSERT_EQ(booklet.status, 0) << booklet.log;
  EXPECT_NE(booklet.log.find("duplex=off (printed opentoleft)"), std::string::npos) << booklet.log;
  EXPECT_NE(booklet.log.find("booklet=booklet,"), std::string::npos) << booklet.log;
  // A setting the constraints leave as asked shows no printed value.
  const HostRun plain = printWith({"--set", "duplex=opentotop", "--account"});
  ASSERT_EQ(plain.status, 0) << plain.log;
  EXPECT_NE(plain.log.find("duplex=opentotop,"), std::string::npos) << plain.log;
  EXPECT_EQ(plain.log.find("(printed"), std::string::npos) << plain.log;
}

TEST(SettingsCheck, TheAccountCountsTheSidesOfTheSheets) {
  // Two pages duplex fill one sheet; two pages a sheet leave one page, one side.
  const HostRun both = printWith({"--set", "duplex=opentoleft", "--account"});
  ASSERT_EQ(both.status, 0) << both.log;
  EXPECT_NE(both.log.find("sheets:   1 (both sides)"), std::string::npos) << both.log;
  const HostRun one = printWith({"--set", "duplex=opentoleft", "--set", "layout=2pagespersheet", "--account"});
  ASSERT_EQ(one.status, 0) << one.log;
  EXPECT_NE(one.log.find("sheets:   1 (one side)"), std::string::npos) << one.log;
}

TEST(SettingsCheck, SettingsChosenInTheSheetReachTheJob) {
  // The print host initialises the printer as the print system does, on its first job.
  ASSERT_EQ(printWith({}).status, 0);
  const std::string folder = tesnav::testing::tempFolder("sheet") + "/";
  const std::string sheet =
      std::string(TESNAV_SHEET_EXE) +
      " 'Tesnav Sample Printer' --set layout=4pagespersheet --set colorbw=blackandwhite --save > '" + folder +
      "sheet.txt' 2>&1";
  ASSERT_EQ(std::system(sheet.c_str()), 0) << tesnav::testing::readFile(folder + "sheet.txt");
  // The whole devmode the user saved starts the job: four pages a sheet, in
  // black and white (the description asks for colour: it wins).
  const HostRun run = printWith({"--account"});
  ASSERT_EQ(run.status, 0) << run.log;
  EXPECT_NE(run.log.find("2 in the document, 1 printed"), std::string::npos) << run.log;
  EXPECT_NE(preferencesLine(run.log).find("layout=4pagespersheet"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("colorbw=blackandwhite"), std::string::npos) << run.log;
  // A --set on top of them changes only its item.
  const HostRun two = printWith({"--set", "layout=2pagespersheet", "--account"});
  ASSERT_EQ(two.status, 0) << two.log;
  EXPECT_NE(two.log.find("layout=2pagespersheet"), std::string::npos) << two.log;
  EXPECT_EQ(preferencesLine(two.log).find("layout="), std::string::npos) << two.log;
}

}  // namespace
