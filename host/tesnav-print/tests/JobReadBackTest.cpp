/*
 * Checks that a job's spool file read back while it is still being written gives the same account
 * as reading its complete bytes in one go. The jobs are built in memory as byte vectors, then
 * appended to a file piece by piece while a JobReadBack on the same path is told of the growth,
 * and its finish() gives the account. That account and the one from readJobAccount are turned into
 * text and compared. Broken-off and never written jobs are covered too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "JobAccount.h"
#include "JobReadBack.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A gray picture of 1000 x 600 pixels in one uncompressed block of 600,000
// bytes: more than the read-back holds beside the job.
Bytes largePicture() {
  Bytes ops = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0xE8, 0x03, 0xF8, 0x6C, 0xC1, 0x58, 0x02,
               0xF8, 0x6B, 0xD1, 0xE8, 0x03, 0x58, 0x02, 0xF8, 0x67, 0xB0, 0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1,
               0x58, 0x02, 0xF8, 0x63, 0xC0, 0x00, 0xF8, 0x65, 0xB1, 0xFA, 0xC0, 0x27, 0x09, 0x00};
  // One byte a pixel: 1000 x 600 = 600,000.
  ops.resize(ops.size() + 600000, 0x80);
  ops.push_back(0xB2);
  return ops;
}

// A duplex job of two pages, A4 landscape and letter portrait, the second
// of two copies; `firstPage` drawn on the first.
Bytes twoPageJob(const Bytes& firstPage = {}) {
  Bytes job = bytesOf("\x1b%-12345X@PJL SET DUPLEX=ON\r\n@PJL SET QTY=3\r\n@PJL ENTER LANGUAGE=PCLXL\r\n"
                      ") HP-PCL XL;3;0\n");
  const Bytes start = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8, 0x8F, 0x41,
                       0xC0, 0x01, 0xF8, 0x82, 0xC0, 0x00, 0xF8, 0x88, 0x48, 0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8,
                       0x25, 0x43};
  const Bytes rest = {0x44, 0xC0, 0x00, 0xF8, 0x28, 0xC0, 0x00, 0xF8, 0x25, 0x43,
                      0xC1, 0x02, 0x00, 0xF8, 0x31, 0x44, 0x49, 0x42};
  const Bytes trailer = bytesOf("\x1b%-12345X@PJL EOJ\r\n");
  // The first page's drawing has to go between start and rest, while that page is open; left
  // empty, it adds nothing.
  for (const Bytes* part : {&start, &firstPage, &rest, &trailer}) job.insert(job.end(), part->begin(), part->end());
  return job;
}

// The errors are appended so that two accounts that differ only in them still compare unequal. The
// other arguments are fixed, so a difference can come only from the account.
std::string told(const JobAccount& a) {
  std::string text = describeAccount(a, "job", 2, Json::Value(Json::objectValue), "out");
  for (const std::string& e : a.errors) text += e + "\n";
  return text;
}

// Appends the range from `from` up to but not including `to`. The stream closes on return, so the
// bytes are in the file before the caller calls written().
void append(const std::string& path, const Bytes& bytes, size_t from, size_t to) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data() + from), std::streamsize(to - from));
}

// The job written in pieces of `piece` bytes beside its read-back, told
// after every `every` pieces that more is there.
JobAccount readWhileWritten(const std::string& path, const Bytes& job, size_t piece, size_t every) {
  JobReadBack readBack(path);
  readBack.written();  // before the spool file is there
  size_t pieces = 0;
  for (size_t from = 0; from < job.size(); from += piece) {
    append(path, job, from, std::min(job.size(), from + piece));
    // The picture job makes 147 pieces of 4096 bytes, so with `every` at 1000 this never runs and
    // finish() must pick up the whole job by itself.
    if (++pieces % every == 0) readBack.written();
  }
  return readBack.finish();
}

TEST(JobReadBack, AJobReadWhileItIsWrittenHasTheAccountOfItsWholeBytes) {
  const std::string folder = tesnav::testing::tempFolder("readback");
  const Bytes whole = twoPageJob();
  // The 30 bytes are the 19 of the trailer and the last 11 of `rest`, so a change to either moves
  // the cut.
  const Bytes cut(whole.begin(), whole.end() - 30);  // ends inside its second page
  const JobAccount wholeAccount = readJobAccount(whole);
  ASSERT_TRUE(wholeAccount.wellFormed);
  EXPECT_EQ(wholeAccount.pages, 2u);
  // One copy of the first page and two of the second.
  EXPECT_EQ(wholeAccount.pageCopies, 3u);
  EXPECT_EQ(wholeAccount.media, (std::vector<std::string>{"a4 landscape", "letter portrait"}));
  ASSERT_FALSE(readJobAccount(cut).wellFormed);
  const Bytes picture = twoPageJob(largePicture());
  ASSERT_TRUE(readJobAccount(picture).wellFormed) << readJobAccount(picture).errors.at(0);
  int n = 0;
  for (const Bytes* job : {&whole, &cut, &picture}) {
    for (size_t piece : {size_t(1), size_t(5), size_t(64), size_t(4096)}) {
      // Smaller pieces would open the file for appending over 9,000 times in each run.
      if (job == &picture && piece < 4096) continue;
      for (size_t every : {size_t(1), size_t(3), size_t(1000)}) {
        // Each run needs a new file, as append() would add to the job of the run before.
        const std::string path = folder + "/" + std::to_string(++n) + ".spl";
        EXPECT_EQ(told(readWhileWritten(path, *job, piece, every)), told(readJobAccount(*job)))
            << "pieces of " << piece << ", told every " << every;
      }
    }
  }
}

TEST(JobReadBack, AJobThatStopsLeavesNoWorkerBehind) {
  const std::string folder = tesnav::testing::tempFolder("readback");
  const Bytes job = twoPageJob();
  {
    // Destroyed at the end of the block without finish() and with half the job written; a
    // destructor that waited for the rest would hang the test.
    JobReadBack readBack(folder + "/stopped.spl");
    append(folder + "/stopped.spl", job, 0, job.size() / 2);
    readBack.written();
  }
  // Nothing was ever written.
  const JobAccount none = JobReadBack(folder + "/none.spl").finish();
  EXPECT_EQ(none.totalBytes, 0u);
  EXPECT_FALSE(none.wellFormed);
  EXPECT_EQ(none.errors, std::vector<std::string>{"no stream header"});
}

}  // namespace
