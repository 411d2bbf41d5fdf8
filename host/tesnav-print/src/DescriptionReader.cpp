#include "DescriptionReader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "KeptPictures.h"
#include "PageItems.h"
#include "PageItemsReader.h"
#include "PngImage.h"
#include "StrictJsonParser.h"
#include "StrictJsonSyntax.h"

namespace {

// What a value must be; each kind has one check below.
enum class Kind {
  Text,        // a string
  Flag,        // true or false
  Coordinate,  // a number within the coordinate limit
  Size,        // a number above 0 within the limit
  Width,       // a number from 0 within the limit
  Rect,        // four coordinates
  Point,       // two coordinates
  Points,      // an array of points
  Rects,       // an array of rectangles
  Fill,        // an object of fill fields
  Stroke,      // an object of stroke fields
  Clip,        // an object of clip fields
  Setting,     // a string, a number or true/false
  Colour,      // "#RRGGBB"
  ItemType,    // one of the item types
  Hatch,       // one of the hatch names
};

struct Field {
  const char* name;
  Kind kind;
};

// The fields of an item, of its fill, stroke and clip; a member of another
// name is a mistake (a misspelt "colour" would print in the default colour).
const Field kItemFields[] = {
    {"type", Kind::ItemType}, {"text", Kind::Text},   {"face", Kind::Text},    {"color", Kind::Colour},
    {"file", Kind::Text},    {"bold", Kind::Flag},     {"italic", Kind::Flag},  {"closed", Kind::Flag},
    {"winding", Kind::Flag}, {"x", Kind::Coordinate},  {"y", Kind::Coordinate}, {"size", Kind::Size},
    {"rect", Kind::Rect},    {"points", Kind::Points}, {"fill", Kind::Fill},    {"stroke", Kind::Stroke},
    {"clip", Kind::Clip},
};
const Field kFillFields[] = {
    {"solid", Kind::Colour}, {"hatch", Kind::Hatch},        {"pattern", Kind::Text},
    {"color", Kind::Colour}, {"background", Kind::Colour}, {"transparent", Kind::Flag},
};
const Field kStrokeFields[] = {{"color", Kind::Colour}, {"width", Kind::Width}};

template <size_t N>
std::string listed(const char* const (&names)[N]) {
  std::string text;
  for (const char* n : names) text += (text.empty() ? "" : ", ") + std::string(n);
  return text;
}

template <size_t N>
std::string listed(const Field (&table)[N]) {
  std::string text;
  for (const Field& f : table) text += (text.empty() ? "" : ", ") + std::string(f.name);
  return text;
}

const Field kClipFields[] = {{"rects", Kind::Rects}, {"ellipse", Kind::Rect}};

// The keys of the document and of a page.
const char* const kDocumentKeys[] = {"name", "settings", "repeat", "pages"};
const char* const kPageKeys[] = {"items"};

const char* typeName(const Json::Value& v) {
  switch (v.type()) {
    case Json::nullValue:
      return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      return "a number";
    case Json::stringValue:
      return "a string";
    case Json::booleanValue:
      return "true or false";
    case Json::arrayValue:
      return "an array";
    case Json::objectValue:
      return "an object";
  }
  return "a value";
}

// Where a value lies in the document: a chain of member names and indexes,
// made into its text ("pages[0].items[2].rect[1]") only for a fault.
struct Path {
  const Path* parent = nullptr;
  const char* name = nullptr;  // a member's name; null for an index
  size_t index = 0;

  Path member(const char* n) const { return Path{this, n, 0}; }
  Path at(size_t i) const { return Path{this, nullptr, i}; }
  std::string text() const {
    const std::string before = parent ? parent->text() : std::string();
    if (!name) return before + "[" + std::to_string(index) + "]";
    return parent ? before + "." + name : std::string(name);
  }
};

// The first fault found while walking the document.
class Checker {
 public:
  bool ok() const { return fault_.empty(); }
  const std::string& fault() const { return fault_; }

  void expect(const Path& path, const Json::Value& v, const std::string& expected) {
    if (ok()) fault_ = path.text() + ": expected " + expected + ", found " + typeName(v);
  }

  // A string of the wrong name is told by its text, any other value by its type.
  void named(const Path& path, const Json::Value& v, const std::string& expected) {
    if (!ok()) return;
    if (!v.isString()) return expect(path, v, expected);
    fault_ = path.text() + ": expected " + expected + ", found \"" + v.asString() + "\"";
  }

  void number(const Path& path, const Json::Value& v, double low, bool lowIncluded, const char* expected) {
    if (!v.isNumeric()) return expect(path, v, expected);
    const double d = v.asDouble();
    if (!std::isfinite(d) || d > kCoordinateLimit || d < low || (!lowIncluded && d == low))
      expect(path, v, expected + std::string(" (") + numberText(v) + " is out of range)");
  }

  void rect(const Path& path, const Json::Value& v, unsigned size, const char* expected) {
    if (!v.isArray() || v.size() != size) return expect(path, v, expected);
    forEach(path, v, [&](const Path& p, const Json::Value& e) {
      number(p, e, -kCoordinateLimit, true, "a coordinate in points");
    });
  }

  template <typename F>
  void each(const Path& path, const Json::Value& v, const char* expected, F&& f) {
    if (!v.isArray()) return expect(path, v, expected);
    forEach(path, v, f);
  }

  // The elements of an array in their order, up to the first fault (walked,
  // not looked up by index, which costs a search each).
  template <typename F>
  void forEach(const Path& path, const Json::Value& v, F&& f) {
    size_t i = 0;
    for (auto e = v.begin(); e != v.end() && ok(); ++e, ++i) f(path.at(i), *e);
  }

  template <size_t N>
  void fields(const Path& path, const Json::Value& v, const Field (&table)[N], const char* expected) {
    if (!v.isObject()) return expect(path, v, expected);
    // Each member once, as the object holds them; only an object at fault
    // is walked again in the table's order, which tells its first fault.
    if (passes(path, v, table)) return;
    for (const Field& f : table) {
      if (!ok()) return;
      if (const Json::Value* member = v.find(f.name, f.name + std::strlen(f.name)))
        value(path.member(f.name), *member, f.kind);
    }
    // Then a member the table does not know, by its name.
    for (const std::string& name : v.getMemberNames()) {
      if (!ok() || known(name, table)) continue;
      // "an object (fill)" names the object: "a fill".
      const std::string what(expected);
      const size_t open = what.find('(');
      fault_ = path.text() + "." + name + ": not a key of a " + what.substr(open + 1, what.size() - open - 2) +
               " (its keys: " + listed(table) + ")";
    }
  }

  template <size_t N>
  static bool known(const std::string& name, const Field (&table)[N]) {
    for (const Field& f : table)
      if (name == f.name) return true;
    return false;
  }

  template <size_t N>
  static bool passes(const Path& path, const Json::Value& v, const Field (&table)[N]) {
    Checker probe;
    for (auto m = v.begin(); m != v.end() && probe.ok(); ++m) {
      const char* end = nullptr;
      const char* name = m.memberName(&end);
      bool found = false;
      for (const Field& f : table) {
        if (std::strlen(f.name) == size_t(end - name) && std::memcmp(f.name, name, size_t(end - name)) == 0) {
          probe.value(path.member(f.name), *m, f.kind);
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return probe.ok();
  }

  void value(const Path& path, const Json::Value& v, Kind kind) {
    switch (kind) {
      case Kind::Text:
        if (!v.isString()) expect(path, v, "a string");
        break;
      case Kind::Flag:
        if (!v.isBool()) expect(path, v, "true or false");
        break;
      case Kind::Coordinate:
        number(path, v, -kCoordinateLimit, true, "a coordinate in points");
        break;
      case Kind::Size:
        number(path, v, 0, false, "a size in points above 0");
        break;
      case Kind::Width:
        number(path, v, 0, true, "a width in points from 0");
        break;
      case Kind::Rect:
        rect(path, v, 4, "a rectangle [left, top, right, bottom] of 4 numbers");
        break;
      case Kind::Point:
        rect(path, v, 2, "a point [x, y] of 2 numbers");
        break;
      case Kind::Points:
        each(path, v, "an array of points", [&](const Path& p, const Json::Value& e) { value(p, e, Kind::Point); });
        break;
      case Kind::Rects:
        each(path, v, "an array of rectangles", [&](const Path& p, const Json::Value& e) { value(p, e, Kind::Rect); });
        break;
      case Kind::Fill:
        fields(path, v, kFillFields, "an object (fill)");
        break;
      case Kind::Stroke:
        fields(path, v, kStrokeFields, "an object (stroke)");
        break;
      case Kind::Clip:
        fields(path, v, kClipFields, "an object (clip)");
        break;
      case Kind::Setting:
        if (!v.isString() && !v.isNumeric() && !v.isBool()) expect(path, v, "a string, a number or true/false");
        break;
      case Kind::Colour:
        if (!v.isString() || colourOf(v.asString()) == kNoColour) named(path, v, "a colour \"#RRGGBB\"");
        break;
      case Kind::ItemType:
        if (!v.isString() || indexOf(v.asString(), kItemTypes) < 0) named(path, v, "an item type (" + listed(kItemTypes) + ")");
        break;
      case Kind::Hatch:
        if (!v.isString() || indexOf(v.asString(), kHatches) < 0) named(path, v, "a hatch (" + listed(kHatches) + ")");
        break;
    }
  }

  void item(const Path& path, const Json::Value& v) {
    fields(path, v, kItemFields, "an object (drawing item)");
    if (ok() && !v.isMember("type")) expect(path.member("type"), v["type"], "the item's type");
    if (ok() && v["type"].asString() == "image" && !v.isMember("file"))
      expect(path.member("file"), v["file"], "the name of a PNG file");
    if (ok()) points(path.member("points"), v);
  }

  // A line or curve item's points are enough to draw it.
  void points(const Path& path, const Json::Value& item) {
    const auto type = ItemType(indexOf(item["type"].asString(), kItemTypes));
    static constexpr char kPoints[] = "points";
    const Json::Value* points = item.find(kPoints, kPoints + sizeof kPoints - 1);
    const size_t count = points ? points->size() : 0;
    if (drawablePoints(type, count)) return;
    const std::string found = !points ? "none" : std::to_string(count) + (count == 1 ? " point" : " points");
    const std::string expected = type == ItemType::Bezier
                                     ? "a start and three points a curve for a bezier (4, 7, 10, ... points)"
                                     : std::string("at least 2 points for a ") + kItemTypes[size_t(type)];
    fault_ = path.text() + ": expected " + expected + ", found " + found;
  }

  // An object holds no key beyond the table's; the first other is told by
  // its path (`where` null for the document's own).
  template <size_t N>
  void onlyKeys(const Path* where, const Json::Value& v, const char* const (&keys)[N], const char* what) {
    for (auto m = v.begin(); m != v.end() && ok(); ++m) {
      const std::string name = m.name();
      if (indexOf(name, keys) >= 0) continue;
      const Path path = where ? where->member(name.c_str()) : Path{nullptr, name.c_str()};
      fault_ = path.text() + ": not a key of " + what + " (its keys: " + listed(keys) + ")";
    }
  }

  void page(const Path& path, const Json::Value& v) {
    if (!v.isObject()) return expect(path, v, "an object (page)");
    if (v.isMember("items"))
      each(path.member("items"), v["items"], "an array of drawing items",
           [&](const Path& p, const Json::Value& e) { item(p, e); });
    onlyKeys(&path, v, kPageKeys, "a page");
  }

  void document(const Json::Value& doc) {
    if (!doc.isObject()) return expect(Path{nullptr, "the document"}, doc, "an object");
    onlyKeys(nullptr, doc, kDocumentKeys, "the document");
    if (doc.isMember("name")) value(Path{nullptr, "name"}, doc["name"], Kind::Text);
    if (ok() && doc.isMember("settings")) {
      const Json::Value& settings = doc["settings"];
      const Path where{nullptr, "settings"};
      if (!settings.isObject()) return expect(where, settings, "an object of settings");
      for (const auto& name : settings.getMemberNames()) {
        if (!ok()) return;
        value(where.member(name.c_str()), settings[name], Kind::Setting);
      }
    }
    if (ok() && doc.isMember("repeat")) repeat(doc["repeat"]);
    if (ok() && doc.isMember("pages"))
      each(Path{nullptr, "pages"}, doc["pages"], "an array of pages",
           [&](const Path& p, const Json::Value& e) { page(p, e); });
  }

  void repeat(const Json::Value& v) {
    const std::string expected = "a whole number from 1 to " + std::to_string(kRepeatLimit);
    const Path where{nullptr, "repeat"};
    if (!v.isNumeric()) return expect(where, v, expected);
    const double d = v.asDouble();
    if (!(d >= 1 && d <= kRepeatLimit) || d != std::floor(d)) expect(where, v, expected + " (" + numberText(v) + ")");
  }

 private:
  static std::string numberText(const Json::Value& v) {
    std::ostringstream out;
    out << v.asDouble();
    return out.str();
  }

  std::string fault_;
};

// The files a page draws from, with their paths in the document, and
// whether the file is drawn as an image (or else fills as a pattern).
template <typename F>
void eachFile(const PageItems& page, size_t index, F&& f) {
  size_t i = 0;
  for (const PageItem& item : page.items()) {
    auto path = [&] { return "pages[" + std::to_string(index) + "].items[" + std::to_string(i) + "]"; };
    if (item.type == ItemType::Image && item.file != kNone)
      if (!f(path() + ".file", std::string(page.text(item.file)), true)) return;
    const PageFill* fill = page.fill(item);
    if (fill && fill->pattern != kNone)
      if (!f(path() + ".fill.pattern", std::string(page.text(fill->pattern)), false)) return;
    ++i;
  }
}

// The names of the fields above and of a page's items, which the values
// parsed refer to instead of copying.
template <size_t N>
void addNames(std::vector<std::string_view>& names, const Field (&table)[N]) {
  for (const Field& f : table) names.push_back(f.name);
}

const std::vector<std::string_view>& fieldNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all{"items"};
    addNames(all, kItemFields);
    addNames(all, kFillFields);
    addNames(all, kStrokeFields);
    addNames(all, kClipFields);
    return all;
  }();
  return names;
}

// A JSON text with the given nesting budget; with `whole`, nothing but space
// may follow the value. Plain JSON is parsed at once; the rest is checked to
// be strict JSON (StrictJsonSyntax.h), then the library's reader takes it
// and tells the faults left.
bool parseJson(const char* begin, const char* end, unsigned nesting, bool whole, Json::Value& value, std::string& why) {
  if (parseStrictJson(begin, end, nesting, whole, value, fieldNames())) return true;
  value = Json::Value();
  if (strictJsonFault(begin, end, nesting, whole, why)) return false;
  Json::CharReaderBuilder builder;
  builder["stackLimit"] = nesting;
  builder["rejectDupKeys"] = false;
  builder["failIfExtra"] = whole;
  builder["allowComments"] = false;
  builder["allowTrailingCommas"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    if (reader->parse(begin, end, &value, &why)) return true;
    while (!why.empty() && why.back() == '\n') why.pop_back();
  } catch (const std::exception&) {
    why = "arrays and objects nested deeper than " + std::to_string(kNestingLimit);
  }
  if (why.empty()) why = "not a JSON document";
  return false;
}

}  // namespace

bool parseDescription(const std::string& text, Json::Value& doc, std::string& why) {
  return parseJson(text.data(), text.data() + text.size(), kNestingLimit, true, doc, why);
}

bool parseDescriptionValue(const char* begin, const char* end, unsigned depth, Json::Value& value, std::string& why) {
  if (depth >= kNestingLimit) {
    why = "arrays and objects nested deeper than " + std::to_string(kNestingLimit);
    return false;
  }
  return parseJson(begin, end, kNestingLimit - depth, true, value, why);
}

bool checkHasPages(const Json::Value& doc, std::string& why) {
  const Json::Value& pages = doc["pages"];
  if (pages.isArray() && !pages.empty()) return true;
  why = std::string("pages: expected an array of at least one page, found ") +
        (doc.isMember("pages") ? "an empty array" : "none");
  return false;
}

bool checkDescription(const Json::Value& doc, std::string& why) {
  Checker checker;
  checker.document(doc);
  why = checker.fault();
  return checker.ok();
}

bool checkPage(const Json::Value& page, size_t index, std::string& why) {
  Checker checker;
  const Path pages{nullptr, "pages"};
  checker.page(pages.at(index), page);
  why = checker.fault();
  return checker.ok();
}

bool readPage(const char* begin, const char* end, size_t index, PageItems& page, std::string& why) {
  return readPageItems(begin, end, page) || readPageWhole(begin, end, index, page, why);
}

bool readPageWhole(const char* begin, const char* end, size_t index, PageItems& page, std::string& why) {
  // A page lies in the page list of the document.
  constexpr unsigned kPageDepth = 2;
  Json::Value value;
  if (!parseDescriptionValue(begin, end, kPageDepth, value, why) || !checkPage(value, index, why)) return false;
  pageItemsOf(value, page);
  return true;
}

// True when a file name, read below the description's folder, climbs out
// of it through "..": every name, absolute ones too, is read below it.
bool leavesFolder(const std::string& file) {
  int depth = 0;
  size_t start = 0;
  while (start <= file.size()) {
    size_t end = file.find('/', start);
    if (end == std::string::npos) end = file.size();
    const std::string part = file.substr(start, end - start);
    if (part == ".." && --depth < 0) return true;
    if (!part.empty() && part != "." && part != "..") ++depth;
    start = end + 1;
  }
  return false;
}

// Why a picture's file cannot be read where it stands, or empty: it leads out
// of the description's folder (through ".." or a link), or it is no plain
// file (a pipe would keep the reader waiting, a device be read without end).
// A file that is not there is the picture reader's to tell.
std::string pictureFileFault(const std::string& folder, const std::string& file) {
  namespace fs = std::filesystem;
  static const std::string outside = "lies outside the description's folder";
  if (leavesFolder(file)) return outside;
  std::error_code ec;
  const fs::path base = fs::canonical(folder.empty() ? "." : folder, ec);
  const fs::path target = ec ? fs::path() : fs::canonical(folder + "/" + file, ec);
  if (ec) return {};
  const fs::path inside = target.lexically_relative(base);
  if (inside.empty() || *inside.begin() == "..") return outside;
  return fs::is_regular_file(target, ec) ? std::string() : "is no plain file";
}

bool checkPageFiles(const PageItems& page, size_t index, const std::string& folder, std::string& why,
                    PictureDrawings* bodies) {
  why.clear();
  // A picture the page draws more than once is checked once.
  std::set<std::string> checked;
  eachFile(page, index, [&](const std::string& path, const std::string& file, bool drawn) {
    const std::string at = folder + "/" + file;
    if (!checked.count(file)) {
      if (const std::string fault = pictureFileFault(folder, file); !fault.empty()) {
        why = path + ": the picture \"" + file + "\" " + fault;
        return false;
      }
      PngImage image;
      std::string reason;
      if (!image.open(at, reason) || (!bodies && !image.checkBody(reason))) {
        why = path + ": cannot read the picture \"" + file + "\": " + reason;
        return false;
      }
      checked.insert(file);
    }
    if (bodies) (*bodies)[at] += drawn ? 1 : 0;
    return true;
  });
  return why.empty();
}

bool checkPictureBodies(const PictureDrawings& pictures, std::string& why, KeptPictures* kept, uint64_t rounds) {
  const std::vector<std::pair<std::string, uint64_t>> all(pictures.begin(), pictures.end());
  std::atomic<size_t> next{0};
  std::atomic<bool> broken{false};
  std::mutex told;
  const auto work = [&] {
    for (size_t i = next++; i < all.size() && !broken; i = next++) {
      const std::string& path = all[i].first;
      PngImage image;
      std::string reason;
      if (image.open(path, reason)) {
        // The rows the check inflates are decoded and kept on the way.
        std::unique_ptr<KeptPictureWriter> rows = kept ? kept->writer(path, image, all[i].second * rounds) : nullptr;
        if (image.checkBody(reason, rows.get())) {
          if (rows) rows->keep();
          continue;
        }
      }
      std::lock_guard<std::mutex> guard(told);
      if (!broken.exchange(true)) why = path + ": " + reason;
    }
  };
  // Decoding a picture is the work, and the job waits for the last: as many
  // at once as there are cores, up to a limit, this thread among them. The
  // workers' large buffers are pages of their own (PageBuffer.h): they
  // leave no heap behind when they end.
  const size_t threads =
      std::min<size_t>({all.size(), std::max(1u, std::thread::hardware_concurrency()), kMostBodyChecks});
  std::vector<std::future<void>> others;
  for (size_t t = 1; t < threads; ++t) others.push_back(std::async(std::launch::async, work));
  work();
  for (auto& other : others) other.get();
  return !broken;
}

bool checkDescriptionFiles(const Json::Value& doc, const std::string& folder, std::string& why) {
  const Json::Value& pages = doc["pages"];
  PageItems page;
  for (Json::ArrayIndex p = 0; p < pages.size(); ++p) {
    pageItemsOf(pages[p], page);
    if (!checkPageFiles(page, p, folder, why)) return false;
  }
  why.clear();
  return true;
}

bool readDescription(const std::string& path, Json::Value& doc, std::string& message) {
  std::ifstream in(path, std::ios::binary);
  std::string why;
  if (!in) {
    message = "cannot read the page description " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    message = "cannot read the page description " + path + ": " + std::strerror(errno);
    return false;
  }
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (!parseDescription(text, doc, why) || !checkDescription(doc, why) || !checkHasPages(doc, why) ||
      !checkDescriptionFiles(doc, folder, why)) {
    message = "the page description " + path + ": " + why;
    return false;
  }
  return true;
}
