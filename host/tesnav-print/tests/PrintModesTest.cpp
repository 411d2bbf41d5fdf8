// Every print mode over the print road: each document printed in colour and
// in black and white, as vectors and as raster, at 600 and 1200 dpi, read
// back strictly; a small document per kind of image; and which logical page
// lands in which cell of which printed side for the layouts that move pages.
#include <png.h>

#include <cstring>
#include <map>

#include "PrintRoadFixture.h"

namespace {

using printroad::PrintedJob;
using printroad::PrintedPage;
using printroad::Settings;

// A PNG of the given format (PNG_FORMAT_*), pixels made from their position.
void writePng(const std::string& path, uint32_t width, uint32_t height, uint32_t format) {
  std::vector<png_byte> colormap;
  if (format & PNG_FORMAT_FLAG_COLORMAP)
    for (int i = 0; i < 16; ++i) colormap.insert(colormap.end(), {png_byte(i * 16), png_byte(255 - i * 16), 128});
  const size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format);
  std::vector<png_byte> pixels(size_t(width) * height * PNG_IMAGE_PIXEL_SIZE(format));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const size_t pixel = i / channels;
    pixels[i] = png_byte((format & PNG_FORMAT_FLAG_COLORMAP) ? pixel % 16 : (pixel * 37 + i % channels * 91) % 256);
  }
  ASSERT_TRUE(printroad::writePngFile(path, width, height, format, pixels, colormap)) << path;
}

Json::Value rect(double x0, double y0, double x1, double y1) {
  Json::Value r(Json::arrayValue);
  for (double v : {x0, y0, x1, y1}) r.append(v);
  return r;
}

Json::Value imageItem(const std::string& file, const Json::Value& where) {
  Json::Value item;
  item["type"] = "image";
  item["file"] = file;
  item["rect"] = where;
  return item;
}

std::string writeDocument(const std::string& folder, const std::string& name, const Json::Value& items) {
  Json::Value doc;
  doc["name"] = name;
  Json::Value page;
  page["items"] = items;
  doc["pages"].append(page);
  const std::string path = folder + name + ".json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));
  return path;
}

// One small document per kind of image, in a folder of their own.
std::map<std::string, std::string> imageDocuments() {
  const std::string folder = tesnav::testing::tempFolder("images") + "/";
  writePng(folder + "rgb.png", 40, 30, PNG_FORMAT_RGB);
  writePng(folder + "gray.png", 40, 30, PNG_FORMAT_GRAY);
  writePng(folder + "palette.png", 40, 30, PNG_FORMAT_RGB_COLORMAP);
  writePng(folder + "alpha.png", 40, 30, PNG_FORMAT_RGBA);
  writePng(folder + "one.png", 1, 1, PNG_FORMAT_RGB);
  writePng(folder + "odd.png", 33, 17, PNG_FORMAT_RGB);
  writePng(folder + "wide.png", 3000, 3, PNG_FORMAT_RGB);
  writePng(folder + "big.png", 400, 300, PNG_FORMAT_RGB);
  std::map<std::string, std::string> docs;
  auto one = [&](const std::string& name, const Json::Value& item) {
    Json::Value items(Json::arrayValue);
    items.append(item);
    docs[name] = writeDocument(folder, name, items);
  };
  one("24-bit", imageItem("rgb.png", rect(72, 72, 272, 222)));
  one("gray", imageItem("gray.png", rect(72, 72, 272, 222)));
  one("palette", imageItem("palette.png", rect(72, 72, 272, 222)));
  one("alpha", imageItem("alpha.png", rect(72, 72, 272, 222)));
  one("1x1", imageItem("one.png", rect(72, 72, 80, 80)));
  one("odd width", imageItem("odd.png", rect(72, 72, 105, 89)));
  one("very wide", imageItem("wide.png", rect(36, 72, 560, 76)));
  one("stretched", imageItem("odd.png", rect(36, 72, 560, 700)));
  one("shrunk", imageItem("big.png", rect(72, 72, 112, 102)));
  one("mirrored", imageItem("rgb.png", rect(272, 222, 72, 72)));
  Json::Value clipped = imageItem("big.png", rect(72, 72, 472, 372));
  clipped["clip"]["rects"].append(rect(100, 100, 200, 200));
  clipped["clip"]["rects"].append(rect(300, 250, 400, 350));
  one("clipped", clipped);
  Json::Value ellipse = imageItem("rgb.png", rect(72, 72, 272, 222));
  ellipse["clip"]["ellipse"] = rect(72, 72, 272, 222);
  one("clipped by an ellipse", ellipse);
  return docs;
}

struct Mode {
  const char* colorbw;
  const char* graphicsmode;
  const char* resolution;
};

const Mode kModes[] = {
    {"color", "vector", "600"},         {"color", "vector", "1200"},         {"color", "raster", "600"},
    {"color", "raster", "1200"},        {"blackandwhite", "vector", "600"},  {"blackandwhite", "vector", "1200"},
    {"blackandwhite", "raster", "600"}, {"blackandwhite", "raster", "1200"},
};

// The one helper of the table: the document printed in the mode, read back
// strictly, every item drawn, every page drawing; black and white never
// leaves the gray colour space.
void expectPrinted(const std::string& document, const Mode& mode, const std::string& what) {
  const Settings settings = {
      {"colorbw", mode.colorbw}, {"graphicsmode", mode.graphicsmode}, {"resolution", mode.resolution}};
  const std::string label = what + ": " + printroad::describe(settings);
  PrintedJob job = printroad::printDocument(document, settings);
  ASSERT_EQ(job.status, 0) << label << "\n" << job.log;
  EXPECT_EQ(job.log.find("was not drawn"), std::string::npos) << label << "\n" << job.log;
  EXPECT_TRUE(job.stream.ok()) << label << ": " << ::testing::PrintToString(job.stream.errors);
  ASSERT_FALSE(job.pages.empty()) << label;
  for (const PrintedPage& page : job.pages) {
    EXPECT_GT(page.count("PaintPath") + page.count("Text") + page.count("BeginImage"), 0u) << label;
    if (std::string(mode.colorbw) == "blackandwhite") {
      for (const pclxl::Operator* op : page.operators) {
        if (op->name == "SetColorSpace") {
          EXPECT_EQ(op->num("ColorSpace"), 1) << label;  // eGray
        }
      }
    }
  }
}

TEST(PrintModes, EveryDocumentPrintsInEveryMode) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  std::map<std::string, std::string> documents = {{"sample document", printroad::sampleDocument(0)},
                                                  {"numbered pages", printroad::numberedDocument(3)}};
  for (const auto& d : documents) {
    for (const Mode& mode : kModes) expectPrinted(d.second, mode, d.first);
  }
}

TEST(PrintModes, EveryKindOfImagePrintsInBothColourModes) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  for (const auto& d : imageDocuments()) {
    for (const Mode& mode : {kModes[0], kModes[4]}) expectPrinted(d.second, mode, d.first);
  }
}

// Where each document page (by its number of images) lands on a printed
// side: "L" or "R", by the middle of the side's cells. A cell is what is
// drawn after a return to the default transformation, moved by the page
// origins that follow the device offset (a placement at full size writes no
// SetPageScale).
std::map<size_t, std::string> cells(const PrintedPage& side) {
  struct Cell {
    double x = 0;
    size_t images = 0;
  };
  std::vector<Cell> drawn;
  Cell open;
  int origins = -1;  // -1: before the first return to the default
  auto close = [&] {
    if (open.images) drawn.push_back(open);
    open = Cell();
  };
  for (const pclxl::Operator* op : side.operators) {
    if (op->name == "SetPageDefaultCTM") {
      close();
      origins = 0;
    } else if (op->name == "SetPageOrigin" && origins >= 0) {
      if (origins++ > 0) open.x += op->num("PageOrigin", 0);
    } else if (op->name == "BeginImage") {
      ++open.images;
    }
  }
  close();
  std::map<size_t, std::string> found;
  if (drawn.size() < 2) return found;
  double middle = 0;
  for (const Cell& c : drawn) middle += c.x / double(drawn.size());
  for (const Cell& c : drawn) found[c.images] = c.x < middle ? "L" : "R";
  return found;
}

TEST(PrintModes, PagesLandInTheCellsTheirLayoutGives) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  using Sides = std::vector<std::map<size_t, std::string>>;
  struct Case {
    Settings settings;
    size_t pages;
    Sides sides;
  };
  const Case cases[] = {
      {{{"layout", "2pagespersheet"}, {"pageorder", "lefttoright"}}, 4, {{{1, "L"}, {2, "R"}}, {{3, "L"}, {4, "R"}}}},
      {{{"layout", "2pagespersheet"}, {"pageorder", "righttoleft"}}, 4, {{{1, "R"}, {2, "L"}}, {{3, "R"}, {4, "L"}}}},
      // Reverse order: the last sheet first, each sheet as laid out.
      {{{"layout", "2pagespersheet"}, {"reverseorder", "on"}}, 4, {{{3, "L"}, {4, "R"}}, {{1, "L"}, {2, "R"}}}},
  };
  for (const Case& c : cases) {
    const std::string what = printroad::describe(c.settings);
    PrintedJob job = printroad::printDocument(printroad::numberedDocument(c.pages), c.settings);
    ASSERT_EQ(job.status, 0) << what << "\n" << job.log;
    EXPECT_TRUE(job.stream.ok()) << what << ": " << ::testing::PrintToString(job.stream.errors);
    ASSERT_EQ(job.pages.size(), c.sides.size()) << what;
    for (size_t i = 0; i < c.sides.size(); ++i) EXPECT_EQ(cells(job.pages[i]), c.sides[i]) << what << " side " << i;
  }
}

// The model prints a booklet on both sides: the printer imposes it, so the
// pages reach it one to a sheet in their own order, never laid out twice.
TEST(PrintModes, ABookletOnBothSidesIsLeftToThePrinter) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  for (const char* kind : {"booklet", "nonreductionbooklet"}) {
    PrintedJob job = printroad::printDocument(printroad::numberedDocument(8), {{"booklet", kind}});
    ASSERT_EQ(job.status, 0) << kind << "\n" << job.log;
    EXPECT_TRUE(job.stream.ok()) << kind << ": " << ::testing::PrintToString(job.stream.errors);
    std::vector<size_t> order;
    for (const PrintedPage& page : job.pages) order.push_back(page.count("BeginImage"));
    EXPECT_EQ(order, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8})) << kind;
    EXPECT_NE(job.stream.jobCommands.find("@PJL SET BOOKLET=ON\r\n"), std::string::npos) << kind;
  }
}

TEST(PrintModes, ReverseOrderAndPosterTilesKeepEachPage) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  // One page a sheet in reverse: pages 3, 2, 1.
  PrintedJob reversed = printroad::printDocument(printroad::numberedDocument(3), {{"reverseorder", "on"}});
  ASSERT_EQ(reversed.status, 0) << reversed.log;
  EXPECT_TRUE(reversed.stream.ok()) << ::testing::PrintToString(reversed.stream.errors);
  std::vector<size_t> order;
  for (const PrintedPage& page : reversed.pages) order.push_back(page.count("BeginImage"));
  EXPECT_EQ(order, (std::vector<size_t>{3, 2, 1}));
  // A poster of two pages: four tiles of page 1, then four of page 2.
  PrintedJob poster = printroad::printDocument(printroad::numberedDocument(2), {{"poster", "on"}, {"posternum", "4"}});
  ASSERT_EQ(poster.status, 0) << poster.log;
  EXPECT_TRUE(poster.stream.ok()) << ::testing::PrintToString(poster.stream.errors);
  std::vector<size_t> tiles;
  for (const PrintedPage& page : poster.pages) {
    std::vector<printroad::PlacedPage> placed = printroad::placedPages(page);
    tiles.push_back(placed.size() == 1 ? placed[0].images : 0);
  }
  EXPECT_EQ(tiles, (std::vector<size_t>{1, 1, 1, 1, 2, 2, 2, 2}));
}

}  // namespace
