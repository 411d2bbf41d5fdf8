// The printing preferences as a user sets them: radio buttons of the sheet
// clicked by their captions, OK saves the devmode, and the next job prints
// with it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PrintRoadFixture.h"

namespace {

using namespace printroad;

TEST(PreferencesRoad, LandscapeAndTwoSidedChosenOnTheSheetPrintSo) {
  // The print host initialises the printer as the print system does, on its first job.
  ASSERT_EQ(printJob({}).status, 0);
  const std::string folder = tesnav::testing::tempFolder("sheet") + "/";
  const std::string sheet = std::string(TESNAV_SHEET_EXE) +
                            " 'Tesnav Sample Printer' --page Basic --click Landscape"
                            " --click 'Open to Left' --save > '" +
                            folder + "sheet.txt' 2>&1";
  ASSERT_EQ(std::system(sheet.c_str()), 0) << tesnav::testing::readFile(folder + "sheet.txt");
  const std::string shown = tesnav::testing::readFile(folder + "sheet.txt");
  EXPECT_NE(shown.find("Button: &Landscape [x]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Button: Open to Le&ft [x]"), std::string::npos) << shown;

  PrintedJob job = printJob({});
  ASSERT_EQ(job.status, 0) << job.log;
  ASSERT_FALSE(job.pages.empty()) << job.log;
  for (const auto& page : job.pages) EXPECT_EQ(page.begin->num("Orientation"), 1);
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET DUPLEX=ON"), std::string::npos) << job.stream.jobCommands;
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET BINDING=LONGEDGE"), std::string::npos) << job.stream.jobCommands;
}

}  // namespace
