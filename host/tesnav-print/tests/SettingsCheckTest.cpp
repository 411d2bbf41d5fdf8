// Settings asked for on the command line meet the printer's model: an item
// it does not have or a value none of its options is refused before the job
// starts; --account tells the value the job printed with where the model's
// constraints changed one.
#include <sys/wait.h>

#include "PrintRoadFixture.h"

namespace {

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
  };
  for (const auto& c : cases) {
    const HostRun run = printWith({"--set", c.set});
    EXPECT_EQ(run.status, 2) << c.set << "\n" << run.log;
    EXPECT_NE(run.log.find(std::string("tesnav-print: ") + c.message), std::string::npos) << c.set << "\n" << run.log;
    EXPECT_FALSE(run.wroteJob) << c.set;
  }
  // Every option the model has is taken.
  const HostRun fine = printWith({"--set", "layout=4pagespersheet", "--set", "colorbw=blackandwhite"});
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

}  // namespace
