// Text in a face that lacks some of its characters on the print road: the
// engine hands each run to the driver in a face that has its characters, the
// job downloads that face's glyphs, and the account tells the characters no
// installed face has.
#include <gtest/gtest.h>

#include <string>

#include "PrintRoadFixture.h"
#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

TEST(LinkedTextRoad, JapaneseInTheDefaultFacePrintsInTheLinkedFaceAndTheAccountTellsWhatNoFaceHas) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  const std::string folder = tesnav::testing::tempFolder("linked") + "/";
  tesnav::testing::writeFile(folder + "doc.json", R"({ "name": "linked", "pages": [ { "items": [
      { "type": "text", "x": 72, "y": 96, "size": 24, "text": "社外秘 report 한" },
      { "type": "text", "x": 72, "y": 196, "size": 24, "face": "MS Gothic", "text": "社外秘" } ] } ] })");
  std::string account;
  ASSERT_EQ(0, tesnav::testing::runProgram("TESNAV_LCID=0x0411 " + std::string(TESNAV_PRINT_EXE) + " '" + folder +
                                               "doc.json' '" + folder + "job.prn' --account",
                                           account))
      << account;
  EXPECT_NE(account.find("not printed (no installed face has them): \"한\" U+D55C\n"), std::string::npos) << account;
  printroad::PrintedJob job;
  const std::string bytes = tesnav::testing::readFile(folder + "job.prn");
  job.bytes.assign(bytes.begin(), bytes.end());
  const std::string listing = printroad::readerListing(job);
  // The Japanese run of the default face and the text in a Japanese face
  // both print their characters; the Latin run stays in the default face.
  size_t runs = 0;
  for (size_t at = 0; (at = listing.find("characters \"社外秘\"", at)) != std::string::npos; ++at) ++runs;
  EXPECT_EQ(runs, 2u) << listing;
  EXPECT_NE(listing.find("SetFont FontName=ubyte_array[13] \"TT_IPAPGothic\""), std::string::npos) << listing;
  EXPECT_NE(listing.find("SetFont FontName=ubyte_array[18] \"TT_Liberation Sans\""), std::string::npos) << listing;
}

}  // namespace
