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
      {"Dupl=Open to Left", "the printer's model has no item \"Dupl\" (tesnav-sheet --list lists every item"},
      {"Duplex=sideways", "\"sideways\" is not an option of \"duplex\" (options: off, opentoleft, opentotop)"},
      {"wmk_namelist=Nope", "\"Nope\" is not an option of \"wmk_namelist\" (options: Confidential, Draft, Copy)"},
      // The watermark's fonts are the printer's, listed by the sheet alone.
      {"wmk_font=DejaVu Sans",
       "\"wmk_font\" lists its options only in the printing preferences (tesnav-sheet --list shows them): choose "
       "\"DejaVu Sans\" there (tesnav-sheet --set wmk_font=... --save)"},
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

// The description's own settings are checked as --set's are, and told by
// their place in it; a job code is no job's setting to carry and is refused
// with where it is given.
TEST(SettingsCheck, TheDescriptionsSettingsAreCheckedAsTheCommandLines) {
  // On the command line (the sample printer installed first).
  const HostRun code = printWith({"--set", "password=2468"});
  EXPECT_EQ(code.status, 2) << code.log;
  EXPECT_NE(code.log.find("\"password\" is not carried by a job's settings"), std::string::npos) << code.log;
  EXPECT_EQ(code.log.find("2468\" is"), std::string::npos);
  const std::string folder = tesnav::testing::tempFolder("described") + "/";
  const struct {
    const char* settings;
    const char* message;
  } cases[] = {
      {R"("dupelx": "on")", "settings.dupelx: the printer's model has no item \"dupelx\""},
      {R"("duplex": "sideways")",
       "settings.duplex: \"sideways\" is not an option of \"duplex\" (options: off, opentoleft, opentotop)"},
      {R"("jobtype": "lockedprint")", "\"jobtype\" is not carried by a job's settings: choose it in the printing "
                                      "preferences (tesnav-sheet --set jobtype=... --save) or answer it in the "
                                      "print-time dialog (--dialog-enter)"},
  };
  for (const auto& c : cases) {
    const std::string description = folder + "settings.json";
    tesnav::testing::writeFile(description, std::string(R"({"settings": {)") + c.settings +
                                                R"(}, "pages": [{"items": [{"type": "text", "x": 72, "y": 96, "text": "a"}]}]})");
    const std::string out = folder + "job.prn";
    std::remove(out.c_str());
    const std::string command =
        std::string(TESNAV_PRINT_EXE) + " '" + description + "' '" + out + "' > '" + folder + "log.txt' 2>&1";
    const int status = std::system(command.c_str());
    const std::string log = tesnav::testing::readFile(folder + "log.txt");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.settings << "\n" << log;
    EXPECT_NE(log.find(c.message), std::string::npos) << c.settings << "\n" << log;
    EXPECT_TRUE(tesnav::testing::readFile(out).empty()) << c.settings;
  }
}

// Text that starts off the paper is told with the account.
TEST(SettingsCheck, TheAccountTellsTextBeyondThePage) {
  const std::string folder = tesnav::testing::tempFolder("offpaper") + "/";
  const std::string description = folder + "off.json";
  tesnav::testing::writeFile(description, R"({"pages": [{"items": [
    {"type": "text", "x": 72, "y": 96, "text": "on the page"},
    {"type": "text", "x": 900, "y": 96, "text": "right of it"},
    {"type": "text", "x": 72, "y": -5, "text": "above it"}]}]})");
  const std::string command = std::string(TESNAV_PRINT_EXE) + " '" + description + "' '" + folder +
                              "job.prn' --set documentsize=a4 --account > '" + folder + "log.txt' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string log = tesnav::testing::readFile(folder + "log.txt");
  EXPECT_EQ(log.find("pages[0].items[0]"), std::string::npos) << log;
  EXPECT_NE(log.find("  text beyond the page: pages[0].items[1] at (900, 96)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  text beyond the page: pages[0].items[2] at (72, -5)\n"), std::string::npos) << log;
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

// An item and an option are named by their labels as the sheet shows
// them, or by their names; a watermark preset by its name in any shipped
// language.
TEST(SettingsCheck, ItemsAndOptionsAreTakenByTheirLabels) {
  // The watermark's settings are carried once the preferences were saved.
  ASSERT_EQ(printWith({}).status, 0);
  ASSERT_EQ(std::system((std::string(TESNAV_SHEET_EXE) + " 'Tesnav Sample Printer' --save > /dev/null 2>&1").c_str()), 0);
  const struct {
    std::vector<std::string> sets;
    const char* asked;
  } cases[] = {
      {{"Duplex=Open to Left"}, " duplex=opentoleft,"},
      {{"duplex=open to top"}, " duplex=opentotop,"},
      {{"Watermark=On", "wmk_namelist=\xE4\xB8\x8B\xE6\x9B\xB8\xE3\x81\x8D"}, " wmk_namelist=Draft, wmk_print=on"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--account"};
    for (const std::string& set : c.sets) arguments.insert(arguments.end(), {"--set", set});
    const HostRun run = printWith(arguments);
    EXPECT_EQ(run.status, 0) << c.asked << "\n" << run.log;
    EXPECT_NE(run.log.find(c.asked), std::string::npos) << run.log;
  }
}

// The account tells the preferences the job prints: the watermark's own
// settings only with the watermark on.
TEST(SettingsCheck, TheAccountTellsOnlyThePreferencesThatPrint) {
  ASSERT_EQ(printWith({}).status, 0);
  const std::string sheet = std::string(TESNAV_SHEET_EXE) +
                            " 'Tesnav Sample Printer' --set orientation=landscape --save > /dev/null 2>&1";
  ASSERT_EQ(std::system(sheet.c_str()), 0);
  const HostRun off = printWith({"--account"});
  ASSERT_EQ(off.status, 0) << off.log;
  EXPECT_NE(preferencesLine(off.log).find("orientation=landscape"), std::string::npos) << off.log;
  EXPECT_EQ(preferencesLine(off.log).find("wmk_"), std::string::npos) << off.log;
  const HostRun on = printWith({"--set", "wmk_print=on", "--account"});
  ASSERT_EQ(on.status, 0) << on.log;
  EXPECT_NE(preferencesLine(on.log).find("wmk_color=wmk_color_red"), std::string::npos) << on.log;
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
