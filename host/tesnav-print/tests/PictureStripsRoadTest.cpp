// A picture larger than a band goes through the print road in strips and
// comes out as the one image it is: every row in its place, none lost or
// doubled, at its size and at half its size, in colour and in gray, and
// drawn again from the rows the description check kept of it.
#include <cstring>

#include "PclxlPictures.h"
#include "PrintRoadFixture.h"

namespace {

constexpr uint32_t kWidth = 300, kHeight = 1200;  // rows of 900 bytes: more than a band

// Each row two runs of colours of its own, so that the picture goes without
// loss (it is no photograph) and a row out of place shows.
std::vector<uint8_t> stripedPicture() {
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
      const uint32_t half = x < kWidth / 2 ? 0 : 128;
      p[0] = uint8_t(y * 7 + half), p[1] = uint8_t(y / 5 + half), p[2] = uint8_t(255 - y % 256);
    }
  return rgb;
}

std::string writeDocument(const std::string& folder, const std::vector<uint8_t>& rgb, double width, double height,
                          int pages) {
  EXPECT_TRUE(printroad::writePngFile(folder + "tall.png", kWidth, kHeight, PNG_FORMAT_RGB, rgb));
  Json::Value doc;
  doc["name"] = "A tall picture";
  doc["settings"]["graphicsmode"] = "vector";
  doc["settings"]["resolution"] = "600";
  doc["settings"]["colorbw"] = "color";
  Json::Value item;
  item["type"] = "image";
  item["file"] = "tall.png";
  for (double v : {72.0, 72.0, 72 + width, 72 + height}) item["rect"].append(v);
  Json::Value page;
  page["items"].append(item);
  for (int p = 0; p < pages; ++p) doc["pages"].append(page);
  const std::string path = folder + "tall.json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));
  return path;
}

TEST(PictureStrips, ATallPictureComesOutWhole) {
  const std::vector<uint8_t> rgb = stripedPicture();
  const struct {
    const char* name;
    double scale;
    const char* colorbw;
    int pages;  // each drawing the picture once
  } cases[] = {{"at its size", 1.0, "color", 1},
               {"at half its size", 0.5, "color", 1},
               {"in gray at half its size", 0.5, "blackandwhite", 1},
               {"on three pages, from the rows the check kept", 0.5, "color", 3}};
  for (const auto& c : cases) {
    const std::string folder = tesnav::testing::tempFolder("strips") + "/";
    // Points of 72 to the inch at 600 dots: 12 dots a point.
    const std::string document =
        writeDocument(folder, rgb, kWidth * c.scale * 72 / 600, kHeight * c.scale * 72 / 600, c.pages);
    printroad::PrintedJob job = printroad::printDocument(document, {{"colorbw", c.colorbw}});
    ASSERT_EQ(job.status, 0) << c.name << "\n" << job.log;
    EXPECT_EQ(job.log.find("was not drawn"), std::string::npos) << c.name << "\n" << job.log;
    ASSERT_TRUE(job.stream.ok()) << c.name << ": " << ::testing::PrintToString(job.stream.errors);
    ASSERT_EQ(job.pages.size(), size_t(c.pages)) << c.name;
    for (const auto& page : job.pages) {
      std::vector<const pclxl::Operator*> begins;
      for (const pclxl::Operator* op : page.operators)
        if (op->name == "BeginImage") begins.push_back(op);
      ASSERT_EQ(begins.size(), 1u) << c.name;
      EXPECT_EQ(begins[0]->num("SourceHeight"), kHeight) << c.name;
    }
    std::vector<pclxl::Picture> pictures;
    pclxl::decodePictures(job.stream, [&](const pclxl::Picture& p) { pictures.push_back(p); });
    ASSERT_EQ(pictures.size(), size_t(c.pages)) << c.name;
    for (const pclxl::Picture& picture : pictures) {
      ASSERT_EQ(picture.problem, "") << c.name;
      ASSERT_EQ(picture.height, kHeight) << c.name;
      // The gray rows are the driver's own conversion: their count is what shows.
      if (std::string(c.colorbw) != "color") continue;
      ASSERT_EQ(picture.pixels.size(), rgb.size()) << c.name;
      for (uint32_t y = 0; y < kHeight; ++y)
        ASSERT_EQ(std::memcmp(&picture.pixels[size_t(y) * kWidth * 3], &rgb[size_t(y) * kWidth * 3], kWidth * 3), 0)
            << c.name << ": row " << y;
    }
  }
}

}  // namespace
