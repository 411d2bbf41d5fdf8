// A printing program (tesnav-print) runs the sample document through the
// graphics module, here asked to keep the drawing records as the job's bytes
// (the DDI side alone).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DrawingRecords.h"
#include "tesnav/testing/TempRoot.h"

TEST(RecordsJob, SampleDocumentBecomesRecords) {
  std::string out = tesnav::testing::tempFolder() + "/sample.out";
  std::string command = std::string("TESNAV_GRAPHICS_RECORDS=1 ") + TESNAV_PRINT_EXE + " " + TESNAV_SOURCE_DIR +
                        "/data/samples/sample-document.json " + out + " > " + tesnav::testing::tempFolder() +
                        "/log.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << tesnav::testing::readFile(tesnav::testing::tempFolder() + "/log.txt");
  std::string bytes = tesnav::testing::readFile(out);
  std::vector<records::OuterRecord> outer;
  ASSERT_TRUE(records::readOuter(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), outer));
  int pages = 0, patterns = 0, images = 0, texts = 0, selects = 0;
  for (auto& o : outer) {
    pages += o.code == records::PageEnd;
    if (o.code != records::DrawingRecords) continue;
    std::vector<records::InnerRecord> in;
    ASSERT_TRUE(records::readInner(o.payload.data(), o.payload.size(), in));
    for (auto& r : in) {
      patterns += r.code == records::BeginPattern;
      selects += r.code == records::SetPatternBrush;
      images += r.code == records::BeginImage;
      texts += r.code == records::Text;
    }
  }
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(texts, 4);
  EXPECT_EQ(images, 1);
  // Two hatches and the checker used twice: each brush object goes down
  // once, and the job keeps the checker's one brush.
  EXPECT_EQ(patterns, 3);
  EXPECT_EQ(selects, 4);
  EXPECT_EQ(tesnav::testing::readFile(tesnav::testing::tempFolder() + "/log.txt").find("not drawn\n"),
            std::string::npos);
}
