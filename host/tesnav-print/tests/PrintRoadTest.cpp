// The sample document printed through the whole print road with the layouts,
// finishing and copy settings of the sample model, each job read back with
// the PCL XL reader: its job commands, sheets and pages, media and
// orientation, page copies and the operators each page needs.
#include <fstream>
#include <map>

#include "PrintRoadFixture.h"

namespace {

using printroad::describe;
using printroad::PrintedJob;
using printroad::printJob;
using printroad::Settings;

// PCL XL media sizes of the sample model's papers.
constexpr double kA4 = 2, kA3 = 5;

// What every job holds, whatever its settings.
void expectWholeJob(const PrintedJob& job, const std::string& what) {
  ASSERT_EQ(job.status, 0) << what << "\n" << job.log;
  // Read strictly: what a PCL XL device refuses, warnings included.
  EXPECT_TRUE(job.stream.ok()) << what << ": " << ::testing::PrintToString(job.stream.errors);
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

// Opening a device route can wait on the network: a job asks nothing of the
// device, though every database it opens has the printer's address item.
TEST(PrintRoad, AJobContactsNoDevice) {
  tesnav::testing::writeFile(tesnav::rootFolder() + "/fake-device.txt",
                             "address=192.0.2.10\nmodel=Teska Sample Printer\ninterpreters=PCL XL Emulation\n");
  const std::string log = tesnav::testing::tempFolder("contact") + "/fake.log";
  setenv("TESNAV_FAKE_LOG", log.c_str(), 1);
  PrintedJob job = printJob({}, 1);
  unsetenv("TESNAV_FAKE_LOG");
  expectWholeJob(job, "one page");
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const bool device = line.rfind("devicelink: ", 0) == 0 || line.rfind("tesnavcb: ", 0) == 0;
    EXPECT_FALSE(device && line.find(": attach") == std::string::npos && line.find(": detach") == std::string::npos)
        << line;
  }
}

}  // namespace

namespace {

using printroad::numberedDocument;
using printroad::PlacedPage;
using printroad::placedPages;
using printroad::printDocument;

// Where each document page (by its number of images) went on the sheet:
// "L"/"R" by column, "T"/"B" by row (relative to the middle of all cells).
std::map<size_t, std::string> cellsByPage(const printroad::PrintedPage& page, bool rows) {
  std::vector<PlacedPage> placed = placedPages(page);
  double midX = 0, midY = 0;
  for (const auto& p : placed) midX += p.x / placed.size(), midY += p.y / placed.size();
  std::map<size_t, std::string> cells;
  for (const auto& p : placed)
    cells[p.images] = std::string(rows ? (p.y < midY ? "T" : "B") : "") + (p.x < midX ? "L" : "R");
  return cells;
}

// N-up: every page order puts the pages in its own cells of one sheet.
TEST(PrintRoad, PagesPerSheetInEachPageOrder) {
  struct Case {
    const char* layout;
    const char* order;
    std::vector<std::string> cells;  // of pages 1, 2, ...
  };
  const Case cases[] = {
      {"2pagespersheet", "rightthendown", {"L", "R"}},
      {"2pagespersheet", "lefttoright", {"L", "R"}},
      {"2pagespersheet", "downthenright", {"L", "R"}},
      {"2pagespersheet", "righttoleft", {"R", "L"}},
      {"2pagespersheet", "leftthendown", {"R", "L"}},
      {"2pagespersheet", "downthenleft", {"R", "L"}},
      {"4pagespersheet", "rightthendown", {"TL", "TR", "BL", "BR"}},
      {"4pagespersheet", "lefttoright", {"TL", "TR", "BL", "BR"}},
      {"4pagespersheet", "downthenright", {"TL", "BL", "TR", "BR"}},
      {"4pagespersheet", "leftthendown", {"TR", "TL", "BR", "BL"}},
      {"4pagespersheet", "righttoleft", {"TR", "TL", "BR", "BL"}},
      {"4pagespersheet", "downthenleft", {"TR", "BR", "TL", "BL"}},
  };
  for (const Case& c : cases) {
    const Settings settings = {{"layout", c.layout}, {"pageorder", c.order}};
    const size_t pages = c.cells.size();
    PrintedJob job = printDocument(numberedDocument(pages), settings);
    const std::string what = describe(settings);
    expectWholeJob(job, what);
    ASSERT_EQ(job.pages.size(), 1u) << what;
    // Two portrait pages a sheet print side by side on a landscape sheet.
    EXPECT_EQ(job.pages[0].begin->num("Orientation"), pages == 2 ? 1 : 0) << what;
    EXPECT_EQ(job.pages[0].begin->num("MediaSize"), kA4) << what;
    std::map<size_t, std::string> cells = cellsByPage(job.pages[0], pages == 4);
    ASSERT_EQ(cells.size(), pages) << what;
    for (size_t k = 1; k <= pages; ++k) EXPECT_EQ(cells[k], c.cells[k - 1]) << what << " page " << k;
  }
}

// Layouts, finishing and copies over the sample document (two pages: the
// first with its image, the second without).
TEST(PrintRoad, LayoutsFinishingAndCopies) {
  struct Case {
    Settings settings;
    size_t documentPages;  // 0: the sample as it is
    size_t printedPages;
    double mediaSize;
    double orientation;
    double pageCopies;
    std::vector<const char*> commands;  // in the job commands
    double scale;                       // of the first placed page; 0: not checked
  };
  const Case cases[] = {
      {{}, 0, 2, kA4, 0, 1, {"@PJL SET DUPLEX=OFF", "@PJL SET QTY=1"}, 0},
      {{{"reduceenlarge", "zoom"}, {"zoomvalue", "150"}}, 0, 2, kA4, 0, 1, {}, 1.5},
      {{{"reduceenlarge", "zoom"}, {"zoomvalue", "50"}}, 0, 2, kA4, 0, 1, {}, 0.5},
      // The model prints a booklet on both sides, so the printer imposes it:
      // the four pages go as they are, the job commands ask for the booklet
      // and, not reduced, name the A3 sheet that holds two A4 pages.
      {{{"booklet", "booklet"}}, 4, 4, kA4, 0, 1, {"@PJL SET DUPLEX=ON", "@PJL SET BOOKLET=ON"}, 0},
      {{{"booklet", "nonreductionbooklet"}}, 4, 4, kA4, 0, 1, {"@PJL SET BOOKLET=ON", "@PJL SET PAPERWIDTH=2970"}, 0},
      {{{"poster", "on"}, {"posternum", "4"}}, 0, 8, kA4, 0, 1, {}, 0},
      {{{"poster", "on"}, {"posternum", "9"}}, 1, 9, kA4, 0, 1, {}, 0},
      {{{"duplex", "opentoleft"}}, 0, 2, kA4, 0, 1, {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=LONGEDGE"}, 0},
      {{{"duplex", "opentotop"}}, 0, 2, kA4, 0, 1, {"@PJL SET DUPLEX=ON", "@PJL SET BINDING=SHORTEDGE"}, 0},
      {{{"reverseorder", "on"}}, 0, 2, kA4, 0, 1, {}, 0},
      // Collated copies are the printer's (the job's quantity), uncollated
      // ones each page's own.
      {{{"copies", "3"}, {"enablecollate", "on"}}, 0, 2, kA4, 0, 1, {"@PJL SET QTY=3"}, 0},
      {{{"copies", "3"}, {"enablecollate", "off"}}, 0, 2, kA4, 0, 3, {"@PJL SET QTY=1"}, 0},
      {{{"orientation", "landscape"}}, 0, 2, kA4, 1, 1, {}, 0},
      {{{"documentsize", "a3"}, {"printsize", "a3"}}, 0, 2, kA3, 0, 1, {"@PJL SET PAPERWIDTH=2970"}, 0},
  };
  for (const Case& c : cases) {
    const std::string what = describe(c.settings);
    PrintedJob job = printJob(c.settings, c.documentPages);
    expectWholeJob(job, what);
    ASSERT_EQ(job.pages.size(), c.printedPages) << what;
    for (const auto& page : job.pages) {
      EXPECT_EQ(page.begin->num("MediaSize"), c.mediaSize) << what;
      EXPECT_EQ(page.begin->num("Orientation"), c.orientation) << what;
      EXPECT_EQ(page.copies(), c.pageCopies) << what;
      // Every printed page draws.
      EXPECT_GT(page.count("PaintPath") + page.count("Text") + page.count("BeginImage"), 0u) << what;
    }
    for (const char* command : c.commands)
      EXPECT_NE(job.stream.jobCommands.find(command), std::string::npos) << what << " " << command;
    if (c.scale != 0) {
      const pclxl::Operator* scale = nullptr;
      for (const auto* op : job.pages[0].operators)
        if (!scale && op->name == "SetPageScale") scale = op;
      ASSERT_NE(scale, nullptr) << what;
      EXPECT_NEAR(scale->num("PageScale", 0), c.scale, 1e-4) << what;
    }
  }
}

// Reverse order: the second page (no image) is printed first.
TEST(PrintRoad, ReverseOrderPrintsTheLastPageFirst) {
  PrintedJob plain = printJob({});
  PrintedJob reversed = printJob({{"reverseorder", "on"}});
  expectWholeJob(reversed, "reverse");
  ASSERT_EQ(plain.pages.size(), 2u);
  ASSERT_EQ(reversed.pages.size(), 2u);
  EXPECT_EQ(plain.pages[0].count("BeginImage"), 1u);
  EXPECT_EQ(reversed.pages[0].count("BeginImage"), 0u);
  EXPECT_EQ(reversed.pages[1].count("BeginImage"), 1u);
}

// A poster: each document page is printed once per tile, each tile shifted
// to show its part of the enlarged page.
TEST(PrintRoad, PosterTilesShowTheirPartsOfThePage) {
  PrintedJob job = printJob({{"poster", "on"}, {"posternum", "4"}}, 1);
  expectWholeJob(job, "poster");
  ASSERT_EQ(job.pages.size(), 4u);
  std::vector<std::string> tiles;
  for (const auto& page : job.pages) {
    std::vector<PlacedPage> placed = placedPages(page);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].images, 1u);
    tiles.push_back(std::to_string(placed[0].x < -1) + std::to_string(placed[0].y < -1));
  }
  // Top left, top right, bottom left, bottom right: shifted left and up.
  EXPECT_EQ(tiles, (std::vector<std::string>{"00", "10", "01", "11"}));
}

}  // namespace

namespace {

// The border line plug-in of the driver folder frames each page of an N-up
// sheet when the job asks for it.
TEST(PrintRoad, TheBorderLinePluginFramesThePagesOfASheet) {
  PrintedJob framed = printJob({{"layout", "2pagespersheet"}, {"drawframeborder", "on"}});
  PrintedJob plain = printJob({{"layout", "2pagespersheet"}, {"drawframeborder", "off"}});
  expectWholeJob(framed, "framed");
  ASSERT_EQ(framed.pages.size(), 1u);
  ASSERT_EQ(plain.pages.size(), 1u);
  EXPECT_EQ(framed.pages[0].count("RectanglePath"), plain.pages[0].count("RectanglePath") + 2);
}

}  // namespace

namespace {

// A transparent hatch is a pattern over a palette; the stroke of the same
// path is a plain colour, in colour and in black and white alike.
TEST(PrintRoad, ATransparentHatchWithAStrokeReadsBackClean) {
  const std::string document = tesnav::testing::tempFolder("hatch") + "/hatch.json";
  tesnav::testing::writeFile(document, R"({"name": "Hatch", "pages": [{"items": [
    {"type": "rectangle", "rect": [72, 120, 300, 200],
     "fill": {"hatch": "cross", "color": "#0000C0", "transparent": true},
     "stroke": {"color": "#404040", "width": 2}},
    {"type": "ellipse", "rect": [72, 220, 300, 300],
     "fill": {"hatch": "diagcross", "color": "#C00000", "transparent": true},
     "stroke": {"color": "#C0C0C0", "width": 1}}]}]})");
  for (const char* colour : {"color", "blackandwhite"}) {
    PrintedJob job = printDocument(document, {{"colorbw", colour}});
    expectWholeJob(job, colour);
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_EQ(job.pages[0].count("PaintPath"), 2u) << colour;
  }
}

}  // namespace
