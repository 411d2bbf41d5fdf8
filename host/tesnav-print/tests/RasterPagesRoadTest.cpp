// A page printed as raster carries the page's drawing: a rectangle, a filled
// polygon, a line of text and a picture come out of the page's raster image
// at their device places, one bar running over every band, a pattern running
// on from band to band, and the rest of the page white, in colour and in
// black and white; an item no band can draw is told once.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "PageItems.h"
#include "PclxlPictures.h"
#include "PrintRoadFixture.h"
#include "RasterBands.h"
#include "winddi.h"

namespace {

// 600 dots to the inch, points of 72 to the inch; the page's image starts at
// the printable area's corner, this many dots into the paper.
constexpr double kDotsPerPoint = 600.0 / 72.0;

struct Box {
  double x0, y0, x1, y1;  // points on the paper
};

// What a place of the page is to hold: its box a colour (RGB), the triangle
// in its box a colour, ink of any kind in its box (text), or stripes of
// kStripe dark and kStripe light rows.
enum class Fill { Box, Triangle, AnyInk, Stripes };
constexpr size_t kStripe = 12;
struct Mark {
  const char* what;
  Box box;
  int rgb[3];
  Fill fill;
};

const Mark kMarks[] = {
    {"rectangle", {72, 72, 216, 144}, {255, 0, 0}, Fill::Box},
    {"bar over every band", {300, 40, 320, 740}, {0, 0, 255}, Fill::Box},
    {"triangle", {400, 200, 520, 320}, {0, 160, 0}, Fill::Triangle},
    {"text", {72, 400, 300, 436}, {0, 0, 0}, Fill::AnyInk},
    {"picture", {72, 500, 192, 620}, {200, 120, 40}, Fill::Box},
    {"pattern", {360, 400, 520, 740}, {0, 0, 0}, Fill::Stripes},
    // A picture of more rows than one strip takes, read on over the bands:
    // its upper half one colour, its lower half another.
    {"tall picture's upper half", {540, 100, 576, 172}, {40, 200, 200}, Fill::Box},
    {"tall picture's lower half", {540, 172, 576, 244}, {120, 40, 160}, Fill::Box},
};

Json::Value numbers(std::initializer_list<double> values) {
  Json::Value a(Json::arrayValue);
  for (double v : values) a.append(v);
  return a;
}

std::string writeDocument(const std::string& folder) {
  const std::vector<uint8_t> orange(40 * 40 * 3, 0);
  std::vector<uint8_t> picture = orange;
  for (size_t i = 0; i < picture.size(); i += 3) picture[i] = 200, picture[i + 1] = 120, picture[i + 2] = 40;
  EXPECT_TRUE(printroad::writePngFile(folder + "orange.png", 40, 40, PNG_FORMAT_RGB, picture));
  // 300 x 1200 pixels of 900 bytes a row: more than a strip.
  std::vector<uint8_t> tall(300 * 1200 * 3);
  for (size_t i = 0; i < tall.size(); i += 3) {
    const bool upper = i < tall.size() / 2;
    tall[i] = upper ? 40 : 120, tall[i + 1] = upper ? 200 : 40, tall[i + 2] = upper ? 200 : 160;
  }
  EXPECT_TRUE(printroad::writePngFile(folder + "tall.png", 300, 1200, PNG_FORMAT_RGB, tall));
  std::vector<uint8_t> stripes(2 * kStripe * 3, 255);
  std::fill(stripes.begin(), stripes.begin() + kStripe * 3, 0);
  EXPECT_TRUE(printroad::writePngFile(folder + "stripes.png", 1, 2 * kStripe, PNG_FORMAT_RGB, stripes));
  Json::Value doc;
  doc["name"] = "Raster marks";
  doc["settings"]["resolution"] = "600";
  Json::Value page;
  Json::Value rect;
  rect["type"] = "rectangle";
  rect["rect"] = numbers({72, 72, 216, 144});
  rect["fill"]["solid"] = "#FF0000";
  page["items"].append(rect);
  Json::Value bar = rect;
  bar["rect"] = numbers({300, 40, 320, 740});
  bar["fill"]["solid"] = "#0000FF";
  page["items"].append(bar);
  Json::Value triangle;
  triangle["type"] = "polygon";
  triangle["points"].append(numbers({400, 320}));
  triangle["points"].append(numbers({460, 200}));
  triangle["points"].append(numbers({520, 320}));
  triangle["closed"] = true;
  triangle["fill"]["solid"] = "#00A000";
  page["items"].append(triangle);
  Json::Value pattern = rect;
  pattern["rect"] = numbers({360, 400, 520, 740});
  pattern["fill"] = Json::Value(Json::objectValue);
  pattern["fill"]["pattern"] = "stripes.png";
  page["items"].append(pattern);
  Json::Value text;
  text["type"] = "text";
  text["text"] = "Raster HHHH";
  text["x"] = 72;
  text["y"] = 430;
  text["size"] = 24;
  text["color"] = "#000000";
  page["items"].append(text);
  Json::Value image;
  image["type"] = "image";
  image["file"] = "orange.png";
  image["rect"] = numbers({72, 500, 192, 620});
  page["items"].append(image);
  Json::Value tallImage = image;
  tallImage["file"] = "tall.png";
  tallImage["rect"] = numbers({540, 100, 576, 244});
  page["items"].append(tallImage);
  doc["pages"].append(page);
  const std::string path = folder + "marks.json";
  tesnav::testing::writeFile(path, Json::writeString(Json::StreamWriterBuilder(), doc));
  return path;
}

// The marks a device pixel lies in, its box shrunk (inside) or grown
// (near) by a margin of dots: edges are left out of the checks.
bool within(const Box& b, double x, double y, double margin) {
  return x >= b.x0 * kDotsPerPoint + margin && x < b.x1 * kDotsPerPoint - margin &&
         y >= b.y0 * kDotsPerPoint + margin && y < b.y1 * kDotsPerPoint - margin;
}

bool insideTriangle(double x, double y, double margin) {
  // Apex (460, 200), base 320 from 400 to 520; in dots.
  const double px = x / kDotsPerPoint, py = y / kDotsPerPoint, m = margin / kDotsPerPoint;
  if (py < 200 + 2 * m || py > 320 - m) return false;
  const double half = (py - 200) / 2;  // the sides run one across to two down
  return std::abs(px - 460) < half - m;
}

TEST(RasterPages, TheMarksComeOutAtTheirPlacesOnWhite) {
  ASSERT_TRUE(printroad::installSamplePrinter());
  for (const char* colorbw : {"color", "blackandwhite"}) {
    const bool color = std::string(colorbw) == "color";
    const std::string folder = tesnav::testing::tempFolder("raster") + "/";
    printroad::PrintedJob job =
        printroad::printDocument(writeDocument(folder), {{"graphicsmode", "raster"}, {"colorbw", colorbw}});
    ASSERT_EQ(job.status, 0) << colorbw << "\n" << job.log;
    EXPECT_EQ(job.log.find("was not drawn"), std::string::npos) << colorbw << "\n" << job.log;
    ASSERT_TRUE(job.stream.ok()) << colorbw << ": " << ::testing::PrintToString(job.stream.errors);
    ASSERT_EQ(job.pages.size(), 1u) << colorbw;
    // The page's image and where the printable area starts on the paper.
    double originX = 0, originY = 0;
    for (const pclxl::Operator* op : job.pages[0].operators)
      if (op->name == "SetPageOrigin") originX = op->num("PageOrigin", 0), originY = op->num("PageOrigin", 1);
    std::vector<pclxl::Picture> pictures;
    pclxl::decodePictures(job.stream, [&](const pclxl::Picture& p) { pictures.push_back(p); });
    ASSERT_EQ(pictures.size(), 1u) << colorbw;
    const pclxl::Picture& image = pictures[0];
    ASSERT_EQ(image.problem, "") << colorbw;
    ASSERT_EQ(image.components, color ? 3 : 1) << colorbw;
    ASSERT_EQ(image.pixels.size(), size_t(image.width) * image.height * size_t(image.components)) << colorbw;
    const auto at = [&](size_t x, size_t y, int c) {
      return int(image.pixels[(y * image.width + x) * image.components + (color ? c : 0)]);
    };
    std::vector<size_t> ink(std::size(kMarks), 0);
    size_t wrong = 0;
    for (size_t y = 0; y < image.height; y += 3)
      for (size_t x = 0; x < image.width; x += 3) {
        const double px = x + originX, py = y + originY;  // dots on the paper
        const Mark* in = nullptr;
        bool near = false;
        for (const Mark& m : kMarks) {
          const bool inside = m.fill == Fill::Triangle ? insideTriangle(px, py, 4) : within(m.box, px, py, 4);
          if (inside && (m.fill == Fill::Box || m.fill == Fill::Triangle)) in = &m;
          near = near || within(m.box, px, py, -4);
        }
        const bool white = at(x, y, 0) > 235 && at(x, y, 1) > 235 && at(x, y, 2) > 235;
        if (!near) {
          if (!white && wrong++ < 5) ADD_FAILURE() << colorbw << ": a mark at " << x << "," << y << " (" << at(x, y, 0);
          continue;
        }
        for (size_t k = 0; k < std::size(kMarks); ++k)
          if (kMarks[k].fill == Fill::AnyInk && within(kMarks[k].box, px, py, 0) && at(x, y, 0) < 100) ++ink[k];
        if (!in) continue;
        // Gray is the colour's lightness: only its being dark is asked for.
        bool right = true;
        if (color)
          for (int c = 0; c < 3; ++c) right = right && std::abs(at(x, y, c) - in->rgb[c]) <= 40;
        else
          right = at(x, y, 0) < 200;
        if (!right && wrong++ < 5)
          ADD_FAILURE() << colorbw << ": " << in->what << " at " << x << "," << y << " is " << at(x, y, 0) << ","
                        << at(x, y, 1) << "," << at(x, y, 2);
      }
    // The stripes keep their period over the bands: a row is as dark as the
    // row a period further down (rows at a stripe's edge left out).
    const Box& striped = kMarks[5].box;
    const size_t left = size_t(striped.x0 * kDotsPerPoint - originX) + 4,
                 top = size_t(striped.y0 * kDotsPerPoint - originY) + 4,
                 bottom = size_t(striped.y1 * kDotsPerPoint - originY) - 4;
    ASSERT_LT(left, image.width) << colorbw;
    ASSERT_LE(bottom, image.height) << colorbw;
    size_t dark = 0, broken = 0;
    for (size_t y = top; y + 2 * kStripe < bottom; ++y) {
      const int a = at(left, y, 0), b = at(left, y + 2 * kStripe, 0);
      dark += a < 60;
      if (((a < 60 && b > 200) || (a > 200 && b < 60)) && broken++ < 5)
        ADD_FAILURE() << colorbw << ": the stripes break at row " << y << " (" << a << " then " << b << ")";
    }
    EXPECT_GT(dark, 100u) << colorbw << ": no stripes";
    EXPECT_EQ(wrong, 0u) << colorbw;
    EXPECT_GT(ink[3], 100u) << colorbw << ": the text left no ink";
  }
}

// An item no band can draw is told and counted once for its page, not once
// a band. The check refuses the items known to draw nothing (a one-point
// line), so the page is made here, past it.
BOOL startBanding(SURFOBJ*, POINTL* origin) {
  *origin = POINTL{0, 0};
  return TRUE;
}
BOOL nextBand(SURFOBJ*, POINTL* origin) {
  origin->y = origin->y + 100 < 300 ? origin->y + 100 : -1;
  return TRUE;
}

TEST(RasterPages, AnItemNotDrawnIsToldOnce) {
  Json::Value line;
  line["type"] = "polyline";
  line["points"].append(numbers({72, 72}));
  Json::Value page;
  page["items"].append(line);
  PageItems items;
  pageItemsOf(page, items);
  DRVFN fns[] = {{INDEX_DrvStartBanding, reinterpret_cast<PFN>(reinterpret_cast<void*>(&startBanding))},
                 {INDEX_DrvNextBand, reinterpret_cast<PFN>(reinterpret_cast<void*>(&nextBand))}};
  const DRVENABLEDATA driver{0x30000, 2, fns};
  HSURF bits = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{100, 100}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  HostDevice device;
  device.driver = &driver;
  device.surface = EngLockSurface(bits);
  int failures = 0;
  std::string fault;
  testing::internal::CaptureStderr();
  const bool printed = printBands(device, items, 0, "", 300, failures, fault);
  const std::string told = testing::internal::GetCapturedStderr();
  EngUnlockSurface(device.surface);
  EngDeleteSurface(bits);
  ASSERT_TRUE(printed) << fault;
  EXPECT_EQ(failures, 1);
  EXPECT_NE(told.find("pages[0].items[0] (\"polyline\") was not drawn"), std::string::npos) << told;
  const size_t at = told.find("was not drawn");
  ASSERT_NE(at, std::string::npos) << told;
  EXPECT_EQ(told.find("was not drawn", at + 1), std::string::npos) << told;
}

}  // namespace
