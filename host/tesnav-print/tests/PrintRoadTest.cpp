// The sample document printed through the whole print road with the layouts,
// finishing and copy settings of the sample model, each job read back with
// the PCL XL reader: its job commands, sheets and pages, media and
// orientation, page copies and the operators each page needs.
#include "PrintRoadFixture.h"

namespace {

using printroad::PrintedJob;
using printroad::Settings;
using printroad::describe;
using printroad::printJob;

// PCL XL media sizes of the sample model's papers.
constexpr double kA4 = 2, kA3 = 5;

// What every job holds, whatever its settings.
void expectWholeJob(const PrintedJob& job, const std::string& what) {
  ASSERT_EQ(job.status, 0) << what << "\n" << job.log;
  EXPECT_EQ(job.stream.header.rfind(") HP-PCL XL;", 0), 0u) << what;
  EXPECT_EQ(job.stream.count("BeginSession"), 1u) << what;
  EXPECT_EQ(job.stream.count("EndSession"), 1u) << what;
  EXPECT_EQ(job.stream.count("BeginPage"), job.stream.count("EndPage")) << what;
  // The job ticket generator's commands open and close the job.
  EXPECT_EQ(job.stream.jobCommands.rfind("\x1b%-12345X@PJL JOB", 0), 0u) << what;
  EXPECT_NE(job.stream.jobCommands.find("@PJL ENTER LANGUAGE=PCLXL"), std::string::npos) << what;
  EXPECT_NE(job.stream.trailer.find("@PJL EOJ"), std::string::npos) << what;
  for (const auto& page : job.pages) {
    EXPECT_TRUE(page.begin->has("MediaSize")) << what;
    EXPECT_TRUE(page.begin->has("Orientation")) << what;
    EXPECT_TRUE(page.end && page.end->has("PageCopies")) << what;
  }
}

size_t drawnPages(const PrintedJob& job) {
  size_t n = 0;
  for (const auto& p : job.pages) n += p.count("PaintPath") > 0 || p.count("Text") > 0;
  return n;
}

TEST(PrintRoad, TheSampleDocumentBecomesAPclXlJob) {
  PrintedJob job = printJob({});
  expectWholeJob(job, "plain");
  ASSERT_EQ(job.pages.size(), 2u);
  for (const auto& page : job.pages) {
    EXPECT_EQ(page.begin->num("MediaSize"), kA4);
    EXPECT_EQ(page.begin->num("Orientation"), 0);  // portrait
    EXPECT_EQ(page.copies(), 1);
  }
  // The first page: texts, paths, the image and the downloaded fonts; the
  // second: a text and a hatched rectangle.
  const auto& first = job.pages[0];
  EXPECT_GE(first.count("Text"), 3u);
  EXPECT_GE(first.count("PaintPath"), 5u);
  EXPECT_EQ(first.count("BeginImage"), 1u);
  EXPECT_GE(first.count("SetFont"), 1u);
  const auto& second = job.pages[1];
  EXPECT_GE(second.count("Text"), 1u);
  EXPECT_EQ(second.count("BeginImage"), 0u);
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET PAPERWIDTH=2100"), std::string::npos);
  EXPECT_NE(job.stream.jobCommands.find("@PJL SET DUPLEX=OFF"), std::string::npos);
}

}  // namespace
