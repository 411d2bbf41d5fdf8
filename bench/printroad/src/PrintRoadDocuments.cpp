/*
 * Builds the benchmark's documents as JSON page descriptions, draws and stores the photographs
 * they name, and checks and saves descriptions. makeDocument runs one recipe per page, which
 * depends on the page number alone, so equal specs give equal documents. Image pages hold only
 * file names: the files must exist, from writeImages or an earlier run, before readPhoto can
 * return them as RGB rows. checkDescription works on the JSON by itself and opens no files.
 */
#include "PrintRoadDocuments.h"

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <set>

namespace printroad {
namespace {

// A small deterministic generator, so every run prints the same pages.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped; 24 bits
    // remain.
    return state_ >> 8;
  }
  // Gives 0 to n - 1; n must be positive, as it is the divisor.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  double between(double lo, double hi) { return lo + (hi - lo) * (next() & 0xFFFF) / 65535.0; }

 private:
  uint32_t state_;
};

Json::Value point(double x, double y) {
  Json::Value p(Json::arrayValue);
  p.append(std::round(x * 100) / 100);
  p.append(std::round(y * 100) / 100);
  return p;
}

Json::Value rect(double x0, double y0, double x1, double y1) {
  Json::Value r(Json::arrayValue);
  for (double v : {x0, y0, x1, y1}) r.append(std::round(v * 100) / 100);
  return r;
}

std::string colourOf(Random& random) {
  // Room for the hash sign, six digits and the terminator. Each channel is at most 199 (C7), which
  // keeps the shapes visible on white paper.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", random.below(200), random.below(200), random.below(200));
  return text;
}

// x and y are the start of the baseline. bold is stored only when set, and fontName takes its
// absence as false.
Json::Value text(const char* face, double size, double x, double y, const std::string& words, bool bold = false) {
  Json::Value item;
  item["type"] = "text";
  item["face"] = face;
  item["size"] = size;
  item["x"] = x;
  item["y"] = y;
  item["color"] = "#000000";
  item["text"] = words;
  if (bold) item["bold"] = true;
  return item;
}

Json::Value stroke(const std::string& colour, double width) {
  Json::Value s;
  s["color"] = colour;
  s["width"] = width;
  return s;
}

Json::Value solid(const std::string& colour) {
  Json::Value f;
  f["solid"] = colour;
  return f;
}

// The words must begin with a small letter: sentence makes a capital by shifting the first
// character.
const char* const kWords[] = {
    "print",   "driver", "page",   "sheet",  "tray",     "paper", "toner",   "stream", "layout", "margin",
    "duplex",  "staple", "colour", "font",   "glyph",    "line",  "curve",   "fill",   "clip",   "image",
    "job",     "spool",  "queue",  "device", "settings", "model", "finish",  "binder", "order",  "copies",
    "booklet", "poster", "zoom",   "the",    "of",       "and",   "a",       "to",     "in",     "with",
    "each",    "every",  "one",    "two",    "four",     "which", "through", "before", "after",  "under"};

// About 85 characters of words, different for every line of every page.
std::string sentence(Random& random) {
  std::string line;
  // Stops at 80 characters or more. The longest word has eight letters, so a finished line has 81
  // to 89 characters with its full stop.
  while (line.size() < 80) {
    std::string word = kWords[random.below(sizeof kWords / sizeof kWords[0])];
    if (line.empty()) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    line += (line.empty() ? "" : " ") + word;
  }
  return line + ".";
}

// A heading, 50 lines of 10-point body text and a footer.
Json::Value textPage(int number) {
  Random random(static_cast<uint32_t>(number) + 1);
  Json::Value items(Json::arrayValue);
  items.append(
      text("Arial", 16, 72, 90, "Chapter " + std::to_string(number + 1) + ": " + sentence(random).substr(0, 40), true));
  // Baselines run from 124 to 124 + 13 * 49 = 761, clear of the footer at 800.
  for (int line = 0; line < 50; ++line)
    items.append(text("Times New Roman", 10, 72, 124 + 13 * line, sentence(random)));
  items.append(text("Courier New", 8, 72, 800, "page " + std::to_string(number + 1)));
  return items;
}

// Stars (polygons, both fill rules), filled and stroked Bezier blobs,
// stroked Bezier curves, a plotted curve of many points, rectangles and
// ellipses, some clipped to rectangles or an ellipse.
Json::Value vectorPage(int number) {
  // One generator serves the whole page, so an added or removed draw changes the random shapes
  // after it.
  Random random(static_cast<uint32_t>(number) * 7 + 3);
  Json::Value items(Json::arrayValue);
  items.append(text("Arial", 14, 72, 60, "Drawing " + std::to_string(number + 1), true));
  for (int i = 0; i < 12; ++i) {
    Json::Value star;
    star["type"] = "polyline";
    star["closed"] = true;
    double cx = 100 + 130 * (i % 4), cy = 120 + 110 * (i / 4), r = random.between(30, 50);
    // 5, 7 or 9 tips. The step tips / 2 is a whole number that shares no factor with tips, so one
    // closed path visits all corners: 0, 2, 4, 1, 3 for five tips.
    int tips = 5 + 2 * random.below(3);
    for (int k = 0; k < tips; ++k) {
      double a = k * 2 * M_PI * (tips / 2) / tips;  // a star polygon: every (tips/2)-th corner
      star["points"].append(point(cx + r * std::sin(a), cy - r * std::cos(a)));
    }
    star["fill"] = solid(colourOf(random));
    star["stroke"] = stroke(colourOf(random), 1);
    // Even stars use the nonzero rule, odd ones even-odd. In a five-tipped star the path goes
    // round the middle twice, so the first rule fills it and the second leaves it open.
    star["winding"] = i % 2 == 0;
    items.append(star);
  }
  for (int i = 0; i < 6; ++i) {
    Json::Value blob;
    blob["type"] = "bezier";
    blob["closed"] = true;
    double cx = 110 + 75 * i, cy = 470, r = 32;
    blob["points"].append(point(cx + r, cy));
    // Four quarter arcs, each adding two control points and an end point to the start point, 13
    // points in all. The controls lie on the tangents at both ends, so the outline stays smooth at
    // the joins. A bulge near 0.55 r would give almost a circle.
    for (int k = 0; k < 4; ++k) {
      double a0 = k * M_PI / 2, a1 = a0 + M_PI / 2, bulge = random.between(0.4, 0.8) * r;
      blob["points"].append(
          point(cx + r * std::cos(a0) - bulge * std::sin(a0), cy + r * std::sin(a0) + bulge * std::cos(a0)));
      blob["points"].append(
          point(cx + r * std::cos(a1) + bulge * std::sin(a1), cy + r * std::sin(a1) - bulge * std::cos(a1)));
      blob["points"].append(point(cx + r * std::cos(a1), cy + r * std::sin(a1)));
    }
    blob["fill"] = solid(colourOf(random));
    if (i % 2) blob["stroke"] = stroke("#000000", 0.75);
    items.append(blob);
  }
  // Open curves without a fill. x moves on by 60 to 90 per segment and y only swings about its
  // start. As x starts at 200 or less, no point passes 200 + 3 * 90 + 100 = 570, inside the 595
  // points of A4.
  for (int i = 0; i < 30; ++i) {
    Json::Value curve;
    curve["type"] = "bezier";
    double x = random.between(60, 200), y = random.between(520, 640);
    curve["points"].append(point(x, y));
    for (int k = 0; k < 4; ++k) {
      curve["points"].append(point(x + random.between(0, 60), y + random.between(-50, 50)));
      curve["points"].append(point(x + random.between(40, 100), y + random.between(-50, 50)));
      x += random.between(60, 90);
      curve["points"].append(point(x, y + random.between(-20, 20)));
    }
    curve["stroke"] = stroke(colourOf(random), random.between(0.5, 3));
    items.append(curve);
  }
  Json::Value plot;
  plot["type"] = "polyline";
  // 301 points from x = 72 to 522, within 30 points of y = 700. The page number enters the period,
  // so the plots of two pages differ.
  for (int k = 0; k <= 300; ++k)
    plot["points"].append(point(72 + 1.5 * k, 700 + 30 * std::sin(k / (8.0 + number)) * std::cos(k / 37.0)));
  plot["stroke"] = stroke("#0000C0", 1.25);
  items.append(plot);
  for (int i = 0; i < 8; ++i) {
    Json::Value box;
    box["type"] = i % 2 ? "ellipse" : "rectangle";
    double x = 72 + 57 * i;
    box["rect"] = rect(x, 750, x + 50, 800);
    box["fill"] = solid(colourOf(random));
    box["stroke"] = stroke("#000000", 0.5);
    // Ellipses 1 and 5 show through two bands with a gap from 770 to 780. Rectangles 2 and 6 are
    // cut by an ellipse set 10 points to the left and up. The other four are whole.
    if (i % 4 == 1) {
      Json::Value clip;
      clip["rects"].append(rect(x, 750, x + 50, 770));
      clip["rects"].append(rect(x, 780, x + 50, 800));
      box["clip"] = clip;
    } else if (i % 4 == 2) {
      Json::Value clip;
      clip["ellipse"] = rect(x - 10, 740, x + 40, 790);
      box["clip"] = clip;
    }
    items.append(box);
  }
  Json::Value hatchless;  // a filled rectangle seen through an ellipse, over text
  hatchless["type"] = "rectangle";
  hatchless["rect"] = rect(400, 560, 523, 660);
  hatchless["fill"] = solid("#C0C0FF");
  hatchless["clip"]["ellipse"] = rect(400, 560, 523, 660);
  items.append(hatchless);
  return items;
}

// A caption and two photographs at 600 dpi: one of 5 x 3.75 inches, one of
// 2.5 x 1.875 inches.
Json::Value imagePage(int number) {
  Json::Value items(Json::arrayValue);
  items.append(text("Arial", 14, 72, 80, "Photograph " + std::to_string(number + 1), true));
  // In points: 3000 * 72 / 600 = 360 wide and 2250 * 72 / 600 = 270 high.
  const double w = kPhotoWidth * 72.0 / 600, h = kPhotoHeight * 72.0 / 600;
  Json::Value large;
  large["type"] = "image";
  large["file"] = "photo-" + std::to_string(number) + ".png";
  large["rect"] = rect(72, 100, 72 + w, 100 + h);
  items.append(large);
  Json::Value small;
  small["type"] = "image";
  // The small picture uses the next page's number, wrapped to 0 to 9: counting from 0, page 3
  // names photo-4.png and page 9 names photo-0.png. A document of four pages therefore names five
  // files.
  small["file"] = "photo-" + std::to_string((number + 1) % 10) + ".png";
  small["rect"] = rect(72, 420, 72 + w / 2, 420 + h / 2);
  items.append(small);
  items.append(text("Times New Roman", 10, 72 + w / 2 + 20, 440, "Seen at half the size: four pixels to a dot."));
  return items;
}

}  // namespace

std::vector<uint8_t> photoPixels(int seed) {
  std::vector<uint8_t> rgb(static_cast<size_t>(kPhotoWidth) * kPhotoHeight * 3);
  // A hash of the cell and the seed, not a running generator, so a pixel's grain does not depend
  // on the order of drawing.
  auto cellGrain = [seed](int cx, int cy) {
    uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
  };
  const double fx = 90.0 + 17 * seed, fy = 60.0 + 11 * seed;
  for (int y = 0; y < kPhotoHeight; ++y)
    for (int x = 0; x < kPhotoWidth; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kPhotoWidth + x) * 3];
      double dx = x - kPhotoWidth * 0.6, dy = y - kPhotoHeight * 0.4;
      // Distance from a centre at 60% of the width and 40% of the height, in image widths. The
      // farthest corner is at about 0.75, so 1 - radial stays positive.
      double radial = std::sqrt(dx * dx + dy * dy) / kPhotoWidth;
      // Grain in cells of 4 x 4 dots, as a photograph of a few hundred
      // pixels per inch is when printed at 600 dpi.
      int noise = static_cast<int>(cellGrain(x / 4, y / 4) % 5) - 2;
      // A double outside the range of uint8_t has no defined conversion. At the left edge green is
      // 0 plus noise, which can be -2, and becomes 0 here.
      auto clamp = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      p[0] = clamp(128 + 100 * std::sin(x / fx) * std::cos(y / fy) + noise);
      p[1] = clamp(255.0 * x / kPhotoWidth * (1 - radial) + noise);
      p[2] = clamp(220 - 200 * radial + 30 * std::sin((x + y) / 45.0) + noise);
    }
  return rgb;
}

namespace {

bool writePhoto(const std::string& path, int seed) {
  const std::vector<uint8_t> rgb = photoPixels(seed);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPhotoWidth;
  image.height = kPhotoHeight;
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;
  // Written under another name and renamed when complete, because writeImages takes a readable
  // file of the final name as finished.
  const std::string partial = path + ".part";
  if (!png_image_write_to_file(&image, partial.c_str(), 0, rgb.data(), 0, nullptr)) return false;
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace

bool readPhoto(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set between the two calls: the first fills in the size from the header, and
  // both PNG_IMAGE_SIZE and the reading go by the format. width and height are set on success
  // only, while rgb may already have changed on a failure.
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

namespace {

bool isNumber(const Json::Value& v) { return v.isNumeric() && std::isfinite(v.asDouble()); }

bool isPair(const Json::Value& v) { return v.isArray() && v.size() == 2 && isNumber(v[0]) && isNumber(v[1]); }

bool isRect(const Json::Value& v) {
  if (!v.isArray() || v.size() != 4) return false;
  for (const auto& n : v)
    if (!isNumber(n)) return false;
  // The corners must be in order, but a rectangle of zero width or height passes.
  return v[0].asDouble() <= v[2].asDouble() && v[1].asDouble() <= v[3].asDouble();
}

bool isColourText(const Json::Value& v) {
  if (!v.isString()) return false;
  const std::string s = v.asString();
  return s.size() == 7 && s[0] == '#' && s.find_first_not_of("0123456789ABCDEFabcdef", 1) == std::string::npos;
}

// Adds the problems it finds to the list rather than stopping at the first, with where as their
// prefix. A value that is not an object ends the check at once, as it has no fields to look up.
void checkItem(const Json::Value& item, const std::string& where, std::vector<std::string>& problems) {
  auto problem = [&](const std::string& what) { problems.push_back(where + ": " + what); };
  if (!item.isObject()) return problem("not an object");
  const std::string type = item.get("type", "").asString();
  if (item.isMember("color") && !isColourText(item["color"])) problem("bad colour");
  if (item.isMember("stroke")) {
    const Json::Value& s = item["stroke"];
    if (!s.isObject() || !isColourText(s["color"]) || !isNumber(s["width"]) || s["width"].asDouble() <= 0)
      problem("bad stroke");
  }
  if (item.isMember("fill") && !(item["fill"].isObject() && isColourText(item["fill"]["solid"])))
    problem("fill is not a solid colour");
  if (item.isMember("clip")) {
    const Json::Value& c = item["clip"];
    bool ok = c.isObject() && (c.isMember("rects") || c.isMember("ellipse"));
    if (ok && c.isMember("rects")) {
      ok = c["rects"].isArray() && !c["rects"].empty();
      for (const auto& r : c["rects"]) ok = ok && isRect(r);
    }
    if (ok && c.isMember("ellipse")) ok = isRect(c["ellipse"]);
    if (!ok) problem("bad clip");
  }
  if (type == "text") {
    if (!isNumber(item["x"]) || !isNumber(item["y"])) problem("text without a position");
    if (!item["text"].isString() || item["text"].asString().empty()) problem("text without characters");
    if (!item["face"].isString() || !isNumber(item["size"]) || item["size"].asDouble() <= 0) problem("bad font");
  } else if (type == "line" || type == "polyline" || type == "bezier") {
    const Json::Value& pts = item["points"];
    bool ok = pts.isArray() && pts.size() >= 2;
    for (Json::ArrayIndex i = 0; ok && i < pts.size(); ++i) ok = isPair(pts[i]);
    // A Bezier has one start point and three more per curve, so 4, 7 or 13 points pass and 6 do
    // not. The count is tested only once the list is known to have two or more points, so size() -
    // 1 cannot wrap.
    if (!ok)
      problem("bad points");
    else if (type == "bezier" && (pts.size() - 1) % 3 != 0)
      problem("a Bezier needs 1 + 3n points");
    if (!item.isMember("stroke") && !item.isMember("fill")) problem("neither stroked nor filled");
  } else if (type == "rectangle" || type == "ellipse") {
    if (!isRect(item["rect"])) problem("bad rectangle");
  } else if (type == "image") {
    if (!item["file"].isString() || item["file"].asString().empty()) problem("image without a file");
    if (!isRect(item["rect"])) problem("bad rectangle");
  } else {
    problem("unknown item type \"" + type + "\"");
  }
}

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return "text";
    case Kind::Vector:
      return "vector";
    case Kind::Images:
      return "images";
  }
  return "";
}

bool isColour(Kind kind) { return kind != Kind::Text; }

std::string documentName(const DocumentSpec& spec) {
  return std::string(kindName(spec.kind)) + "-" + std::to_string(spec.pages) +
         (spec.repeat > 1 ? "x" + std::to_string(spec.repeat) : "") + (spec.fourUp ? "-4up" : "") +
         (spec.raster ? "-raster" : "");
}

int printedPages(const DocumentSpec& spec) { return spec.pages * std::max(1, spec.repeat); }

Json::Value makeDocument(const DocumentSpec& spec) {
  Json::Value doc;
  doc["name"] = "Print road " + documentName(spec);
  if (spec.repeat > 1) doc["repeat"] = spec.repeat;
  Json::Value& settings = doc["settings"];
  settings["graphicsmode"] = spec.raster ? "raster" : "vector";
  // Text rather than a number, since checkDescription wants every setting as text.
  settings["resolution"] = "600";
  settings["documentsize"] = "a4";
  settings["colorbw"] = isColour(spec.kind) ? "color" : "blackandwhite";
  settings["layout"] = spec.fourUp ? "4pagespersheet" : "1pagepersheet";
  Json::Value& pages = doc["pages"];
  // An explicit array, so that a document without pages has [] and not null.
  pages = Json::Value(Json::arrayValue);
  for (int i = 0; i < spec.pages; ++i) {
    Json::Value page;
    page["items"] = spec.kind == Kind::Text ? textPage(i) : spec.kind == Kind::Vector ? vectorPage(i) : imagePage(i);
    pages.append(page);
  }
  return doc;
}

bool writeImages(const Json::Value& document, const std::string& folder) {
  std::set<std::string> files;
  for (const auto& page : document["pages"])
    for (const auto& item : page["items"])
      if (item["type"].asString() == "image") files.insert(item["file"].asString());
  for (const std::string& file : files) {
    const std::string path = folder + "/" + file;
    // An existing readable file is kept whatever it holds, so a change to photoPixels shows only
    // after the old files are removed.
    if (::access(path.c_str(), R_OK) == 0) continue;
    // "photo-7.png" gives 7. Without a dash find returns npos, and npos + 1 wraps to 0, so the
    // name is parsed from its start.
    int seed = std::atoi(file.c_str() + file.find('-') + 1);
    if (!writePhoto(path, seed)) return false;
  }
  return true;
}

std::vector<std::string> checkDescription(const Json::Value& document) {
  std::vector<std::string> problems;
  if (!document.isObject()) return {"the description is not an object"};
  if (document.isMember("repeat") && !(document["repeat"].isUInt() && document["repeat"].asUInt() >= 1))
    problems.push_back("repeat is not a count");
  const Json::Value& settings = document["settings"];
  if (!settings.isObject()) problems.push_back("no settings");
  for (const auto& name : settings.getMemberNames())
    if (!settings[name].isString()) problems.push_back("setting " + name + " is not text");
  const Json::Value& pages = document["pages"];
  // Without pages there is nothing more to check, and the problems found so far are returned
  // together with this one.
  if (!pages.isArray() || pages.empty()) return problems.push_back("no pages"), problems;
  for (Json::ArrayIndex p = 0; p < pages.size(); ++p) {
    const Json::Value& items = pages[p]["items"];
    const std::string where = "page " + std::to_string(p + 1);
    if (!items.isArray() || items.empty()) {
      problems.push_back(where + ": no items");
      continue;
    }
    for (Json::ArrayIndex i = 0; i < items.size(); ++i)
      checkItem(items[i], where + " item " + std::to_string(i + 1), problems);
  }
  return problems;
}

bool writeDescription(const Json::Value& document, const std::string& path) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Json::writeString(builder, document) << '\n';
  // The flush forces buffered data out before the state is tested. A file that did not open has
  // already failed and also gives false.
  return static_cast<bool>(out.flush());
}

}  // namespace printroad
