// The job's output is its spool file's bytes exactly, whatever the output
// held before, and a file that cannot be written is told with the reason.
#include "JobOutput.h"

#include <gtest/gtest.h>

#include <string>

#include "tesnav/testing/TempRoot.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::tempFolder;
using tesnav::testing::writeFile;

TEST(JobOutput, TheOutputHoldsTheSpoolFilesBytesExactly) {
  const std::string folder = tempFolder("job-output") + "/";
  std::string job;
  for (int i = 0; i < 300000; ++i) job += char(i * 7 + i / 251);
  writeFile(folder + "job.spl", job);
  // Over nothing, over a longer output and over a shorter one.
  for (const std::string& before : {std::string(), std::string(400000, 'x'), std::string("short")}) {
    if (!before.empty()) writeFile(folder + "out.prn", before);
    std::string reason;
    ASSERT_TRUE(copyJobOutput(folder + "job.spl", folder + "out.prn", reason)) << reason;
    EXPECT_EQ(job, readFile(folder + "out.prn"));
  }
  writeFile(folder + "empty.spl", "");
  std::string reason;
  ASSERT_TRUE(copyJobOutput(folder + "empty.spl", folder + "out.prn", reason)) << reason;
  EXPECT_EQ("", readFile(folder + "out.prn"));
}

TEST(JobOutput, AnOutputThatCannotBeWrittenIsToldWithTheReason) {
  const std::string folder = tempFolder("job-output") + "/";
  writeFile(folder + "job.spl", "bytes");
  std::string reason;
  EXPECT_FALSE(copyJobOutput(folder + "job.spl", folder + "no/such/folder/out.prn", reason));
  EXPECT_EQ("No such file or directory", reason);
  EXPECT_FALSE(copyJobOutput(folder + "job.spl", folder, reason));
  EXPECT_EQ("Is a directory", reason);
}

}  // namespace
