// A shortcut picked on the printing preferences' shortcut list, OK, and the
// next job prints with the shortcut's settings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PrintRoadFixture.h"

namespace {

using namespace printroad;

TEST(ShortcutRoad, TheSettingsOfAPickedShortcutArePrinted) {
  // The first job in a fresh root also initialises the printer, so it has to run before the sheet
  // opens that printer's preferences.
  ASSERT_EQ(printJob({}).status, 0);
  // Without this baseline, finding the duplex command after the shortcut is saved would not show
  // that the shortcut put it there.
  EXPECT_EQ(printJob({}).stream.jobCommands.find("@PJL SET DUPLEX=ON"), std::string::npos);
  const std::string folder = tesnav::testing::tempFolder("sheet") + "/";
  // The caption itself ends in a colon, so the argument splits at the equals sign into "Choose a
  // shortcut by its picture:" and "2-Sided"; the single quotes keep its spaces together in the
  // shell.
  const std::string sheet = std::string(TESNAV_SHEET_EXE) +
                            " 'Tesnav Sample Printer' --page Shortcuts"
                            " --enter 'Choose a shortcut by its picture:=2-Sided' --save > '" +
                            folder + "sheet.txt' 2>&1";
  ASSERT_EQ(std::system(sheet.c_str()), 0) << tesnav::testing::readFile(folder + "sheet.txt");
  const std::string shown = tesnav::testing::readFile(folder + "sheet.txt");
  EXPECT_NE(shown.find("SysListView32: 2-Sided"), std::string::npos) << shown;

  // The job is given no settings of its own, so duplex and binding can come only from the saved
  // preferences.
  PrintedJob job = printJob({});
  ASSERT_EQ(job.status, 0) << job.log;
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET DUPLEX=ON"), std::string::npos) << job.stream.jobCommands;
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET BINDING=LONGEDGE"), std::string::npos) << job.stream.jobCommands;
}

// The preset "Postcard 2-Up": two pages on each postcard.
TEST(ShortcutRoad, ThePostcardTwoUpPresetPrintsOnPostcards) {
  ASSERT_EQ(printJob({}).status, 0);
  const std::string folder = tesnav::testing::tempFolder("sheet") + "/";
  const std::string sheet = std::string(TESNAV_SHEET_EXE) +
                            " 'Tesnav Sample Printer' --page Shortcuts"
                            " --enter 'Choose a shortcut by its picture:=Postcard 2-Up' --save > '" +
                            folder + "sheet.txt' 2>&1";
  ASSERT_EQ(std::system(sheet.c_str()), 0) << tesnav::testing::readFile(folder + "sheet.txt");
  // The sample document asks for A4 itself: without its settings the
  // preferences print.
  const std::string sample = sampleDocument(2);  // beside copies of its pictures
  Json::Value doc;
  std::ifstream(sample) >> doc;
  doc.removeMember("settings");
  // The copy stays in the sample's folder so that pictures named relative to the document are
  // still found: "/t/a.json" gives "/t/without-settings.json".
  const std::string path = sample.substr(0, sample.rfind('/')) + "/without-settings.json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));

  PrintedJob job = printDocument(path, {});
  ASSERT_EQ(job.status, 0) << job.log;
  // Two document pages at two a sheet make one printed page; a different count ends the test
  // before pages[0] is read.
  ASSERT_EQ(job.pages.size(), 1u);
  constexpr double kPostcard = 14;
  EXPECT_EQ(job.pages[0].begin->num("MediaSize"), kPostcard);
  EXPECT_EQ(placedPages(job.pages[0]).size(), 2u);
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET PAPERWIDTH=1000"), std::string::npos) << job.stream.jobCommands;
}

}  // namespace
