// What the spooler keeps of a printed job, as tesnav-spool lists it: a
// printer without jobs lists none, and a kept job counts the pages the
// driver printed.
#include <gtest/gtest.h>

#include <string>

#include "tesnav/testing/RunProgram.h"
#include "tesnav/testing/TempRoot.h"

namespace {

const std::string kSpool = TESNAV_SPOOL_EXE, kPrint = TESNAV_PRINT_EXE;

int run(const std::string& program, const std::string& args, std::string& out) {
  return tesnav::testing::runProgram(program + " " + args, out);
}

TEST(SpooledJobs, AKeptJobCountsItsPagesAndAPrinterWithoutJobsListsNone) {
  std::string out;
  ASSERT_EQ(0, run(kSpool, "add Keeper --keep-printed-jobs", out)) << out;
  EXPECT_EQ(0, run(kSpool, "jobs Keeper", out)) << out;
  EXPECT_EQ("", out);

  const std::string document = tesnav::testing::tempFolder("doc") + "/three.json";
  const std::string page = R"({ "items": [ { "type": "text", "x": 72, "y": 72, "text": "A" } ] })";
  tesnav::testing::writeFile(document, "{ \"name\": \"Three\", \"pages\": [" + page + "," + page + "," + page + "] }");
  ASSERT_EQ(0, run(kPrint, document + " " + tesnav::testing::tempFolder("job") + "/job.prn --printer Keeper", out))
      << out;
  ASSERT_EQ(0, run(kSpool, "jobs Keeper", out)) << out;
  EXPECT_NE(out.find("\tprinted\t3 pages\t"), std::string::npos) << out;
  EXPECT_NE(out.find("\tThree"), std::string::npos) << out;
}

}  // namespace
