// Pattern fills through the print road: a picture painted as a pattern is
// defined once a page and selected again wherever the page paints with it,
// however many items and pages use it, and its data is the picture's.
#include "PageDescription.h"
#include "PatternBrushes.h"
#include "PrintRoadFixture.h"

namespace {

Json::Value patternRectangle(double x, const char* file) {
  Json::Value item;
  item["type"] = "rectangle";
  for (double v : {x, 72.0, x + 100, 172.0}) item["rect"].append(v);
  item["fill"]["pattern"] = file;
  return item;
}

std::string writeDocument(const std::string& folder) {
  // Two pictures: 40 x 30 stripes and a 16 x 16 gray ramp.
  std::vector<uint8_t> stripes(40 * 30 * 3), ramp(16 * 16 * 3);
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 120) % 2 ? 255 : uint8_t(i % 3 * 80);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i);
  EXPECT_TRUE(printroad::writePngFile(folder + "stripes.png", 40, 30, PNG_FORMAT_RGB, stripes));
  EXPECT_TRUE(printroad::writePngFile(folder + "ramp.png", 16, 16, PNG_FORMAT_RGB, ramp));
  Json::Value doc;
  doc["name"] = "Pattern fills";
  Json::Value page;
  page["items"].append(patternRectangle(72, "stripes.png"));
  page["items"].append(patternRectangle(200, "stripes.png"));
  page["items"].append(patternRectangle(328, "ramp.png"));
  page["items"].append(patternRectangle(456, "stripes.png"));
  doc["pages"].append(page);
  doc["pages"].append(page);
  const std::string path = folder + "patterns.json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));
  return path;
}

TEST(PatternFills, APatternIsDefinedOnceAPageAndSelectedWhereverItPaints) {
  for (const char* colorbw : {"color", "blackandwhite"}) {
    const std::string folder = tesnav::testing::tempFolder("patterns") + "/";
    printroad::PrintedJob job = printroad::printDocument(writeDocument(folder), {{"colorbw", colorbw}});
    ASSERT_EQ(job.status, 0) << colorbw << "\n" << job.log;
    ASSERT_TRUE(job.stream.ok()) << colorbw << ": " << ::testing::PrintToString(job.stream.errors);
    ASSERT_EQ(job.pages.size(), 2u) << colorbw;
    std::vector<const pclxl::Operator*> data;
    for (const printroad::PrintedPage& page : job.pages) {
      std::vector<double> defined, selected;
      for (const pclxl::Operator* op : page.operators) {
        if (op->name == "BeginRastPattern") defined.push_back(op->num("SourceWidth"));
        if (op->name == "ReadRastPattern") data.push_back(op);
        if (op->name == "SetBrushSource" && op->has("PatternSelectID")) selected.push_back(op->num("PatternSelectID"));
      }
      EXPECT_EQ(defined, (std::vector<double>{40, 16})) << colorbw;
      EXPECT_EQ(selected, (std::vector<double>{0, 0, 1, 0})) << colorbw;
    }
    // The second page carries the same pattern data as the first.
    ASSERT_EQ(data.size(), 4u) << colorbw;
    EXPECT_EQ(data[0]->data, data[2]->data) << colorbw;
    EXPECT_EQ(data[1]->data, data[3]->data) << colorbw;
    EXPECT_NE(data[0]->data, data[1]->data) << colorbw;
  }
}

// The job's brushes: one for each picture while they fit the budget; the
// oldest let go first, the newest kept whatever its size.
TEST(PatternFills, TheJobKeepsABrushForEachPictureWithinItsBudget) {
  const std::string folder = tesnav::testing::tempFolder("brushes");
  writeDocument(folder + "/");
  HostDevice device;
  device.baseFolder = folder;
  std::string why;
  PatternBrushes kept;
  BRUSHOBJ* stripes = kept.get(device, "stripes.png", why);
  ASSERT_NE(stripes, nullptr) << why;
  ASSERT_NE(kept.get(device, "ramp.png", why), nullptr) << why;
  EXPECT_EQ(kept.get(device, "stripes.png", why), stripes);
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.get(device, "missing.png", why), nullptr);
  EXPECT_NE(why.find("cannot read the picture \"missing.png\""), std::string::npos) << why;
  EXPECT_EQ(kept.size(), 2u);

  PatternBrushes none(0);
  ASSERT_NE(none.get(device, "stripes.png", why), nullptr);
  ASSERT_NE(none.get(device, "ramp.png", why), nullptr);
  EXPECT_EQ(none.size(), 1u);
}

}  // namespace
