// Drawing items of a page description, turned into engine objects and handed
// to the driver's hooks.
#include "PageDescription.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "DriverHook.h"
#include "ImageStrips.h"
#include "PatternBrushes.h"
#include "tesnav/Ddi.h"
#include "tesnav/Paths.h"

using namespace tesnav::ddi;

namespace {

typedef BOOL (*StrokePathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
typedef BOOL (*FillPathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
typedef BOOL (*StrokeAndFillPathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*,
                                    MIX, FLONG);
typedef BOOL (*TextOutFn)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);

template <typename T>
TimedHook<T> hook(const HostDevice& d, ULONG index) {
  return driverHook<T>(*d.driver, index, d.time);
}

std::u16string utf16(const std::string& s) { return tesnav::utf16FromUtf8(s); }

// Members of an item (an object, or null for none) read with a fallback
// where it does not hold them: one search, no default value made.
const Json::Value* memberOf(const Json::Value& v, const char* name) { return v.find(name, name + std::strlen(name)); }
double numberOr(const Json::Value& v, const char* name, double fallback) {
  const Json::Value* m = memberOf(v, name);
  return m ? m->asDouble() : fallback;
}
bool flagOr(const Json::Value& v, const char* name, bool fallback) {
  const Json::Value* m = memberOf(v, name);
  return m ? m->asBool() : fallback;
}
std::string textOr(const Json::Value& v, const char* name, const char* fallback) {
  const Json::Value* m = memberOf(v, name);
  return m ? m->asString() : fallback;
}

// "#RRGGBB" as the device's colour index (0x00RRGGBB for its BGR palette).
ULONG color(const HostDevice& d, const Json::Value& v, ULONG fallback = 0) {
  if (!v.isString()) return fallback;
  std::string s = v.asString();
  if (s.size() != 7 || s[0] != '#') return fallback;
  ULONG rgb = static_cast<ULONG>(std::strtoul(s.c_str() + 1, nullptr, 16));
  return paletteIndex(d.palette, rgb);
}

LONG dotsX(const HostDevice& d, double pt) { return static_cast<LONG>(std::lround(pt * d.dotsPerPoint)) - d.offset.x; }
LONG dotsY(const HostDevice& d, double pt) { return static_cast<LONG>(std::lround(pt * d.dotsPerPoint)) - d.offset.y; }
// The numbers of a point or rectangle (0 where one is missing), walked in
// order: looking an element up by its index costs a search each.
template <size_t N>
std::array<double, N> numbersOf(const Json::Value& v) {
  std::array<double, N> n{};
  size_t i = 0;
  for (auto e = v.begin(); e != v.end() && i < N; ++e) n[i++] = e->asDouble();
  return n;
}

POINTFIX fixOf(const HostDevice& d, const Json::Value& p) {
  const auto n = numbersOf<2>(p);
  return POINTFIX{static_cast<FIX>(std::lround((n[0] * d.dotsPerPoint - d.offset.x) * 16)),
                  static_cast<FIX>(std::lround((n[1] * d.dotsPerPoint - d.offset.y) * 16))};
}
RECTL rectOf(const HostDevice& d, const Json::Value& r) {
  const auto n = numbersOf<4>(r);
  return RECTL{dotsX(d, n[0]), dotsY(d, n[1]), dotsX(d, n[2]), dotsY(d, n[3])};
}

struct Owned {
  std::vector<PATHOBJ*> paths;
  std::vector<BRUSHOBJ*> brushes;
  std::vector<CLIPOBJ*> clips;
  std::vector<HSURF> surfaces;
  std::vector<XLATEOBJ*> xlates;
  std::unique_ptr<PatternBrushes> patterns;
  ~Owned() {
    for (auto* p : paths) EngDeletePath(p);
    for (auto* b : brushes) deleteBrush(b);
    for (auto* c : clips) deleteClip(c);
    for (auto* x : xlates) deleteXlate(x);
    for (auto s : surfaces) EngDeleteSurface(s);
  }
};

// Null without a fill, and with the reason when the fill cannot be made.
BRUSHOBJ* brushOf(const HostDevice& d, const Json::Value& fill, Owned& owned, std::string& why) {
  if (!fill.isObject()) return nullptr;
  BRUSHOBJ* b = nullptr;
  if (fill.isMember("solid")) {
    b = createSolidBrush(color(d, fill["solid"]));
  } else if (fill.isMember("hatch")) {
    static const char* names[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
    ULONG style = HS_CROSS;
    for (ULONG i = 0; i < HS_DDI_MAX; ++i)
      if (fill["hatch"].asString() == names[i]) style = i;
    b = createHatchBrush(style, color(d, fill["color"]), color(d, fill["background"], 0xFFFFFF),
                         flagOr(fill, "transparent", false), d.surface);
  } else if (fill.isMember("pattern")) {
    // The job's patterns are kept from item to item; without them the
    // item's own.
    PatternBrushes* patterns = d.patterns;
    if (!patterns) {
      owned.patterns = std::make_unique<PatternBrushes>(0);
      patterns = owned.patterns.get();
    }
    return patterns->get(d, fill["pattern"].asString(), why);
  }
  if (b) owned.brushes.push_back(b);
  return b;
}

CLIPOBJ* clipOf(const HostDevice& d, const Json::Value& item, Owned& owned) {
  const Json::Value& c = item["clip"];
  RECTL page{0, 0, d.surface->sizlBitmap.cx, d.surface->sizlBitmap.cy};
  CLIPOBJ* clip = nullptr;
  if (c.isObject() && c.isMember("rects")) {
    std::vector<RECTL> rects;
    for (const auto& r : c["rects"]) rects.push_back(rectOf(d, r));
    clip = createClip(rects, page);
  } else if (c.isObject() && c.isMember("ellipse")) {
    PATHOBJ* p = createPath();
    owned.paths.push_back(p);
    pathEllipse(p, rectOf(d, c["ellipse"]));
    clip = createPathClip(p, page);
  } else {
    clip = createClip({}, page);
  }
  owned.clips.push_back(clip);
  return clip;
}

LINEATTRS lineOf(const HostDevice& d, const Json::Value& stroke) {
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.iJoin = JOIN_MITER;
  la.iEndCap = ENDCAP_BUTT;
  la.elWidth.e = static_cast<FLOATL>(numberOr(stroke, "width", 1.0) * d.dotsPerPoint);
  la.eMiterLimit = 10.0f;
  return la;
}

PATHOBJ* pathOf(const HostDevice& d, const Json::Value& item, Owned& owned) {
  std::string type = item["type"].asString();
  PATHOBJ* p = createPath();
  owned.paths.push_back(p);
  if (type == "rectangle") {
    pathRectangle(p, rectOf(d, item["rect"]));
  } else if (type == "ellipse") {
    pathEllipse(p, rectOf(d, item["rect"]));
  } else {
    std::vector<POINTFIX> pts;
    pts.reserve(item["points"].size());
    for (const Json::Value& point : item["points"]) pts.push_back(fixOf(d, point));
    if (pts.size() < 2) return nullptr;
    pathMoveTo(p, pts[0]);
    if (type == "bezier") {
      for (size_t i = 1; i + 2 < pts.size(); i += 3) pathBezierTo(p, pts[i], pts[i + 1], pts[i + 2]);
    } else {
      for (size_t i = 1; i < pts.size(); ++i) pathLineTo(p, pts[i]);
    }
    if (flagOr(item, "closed", false)) pathClose(p);
  }
  return p;
}

bool drawItem(const HostDevice& d, const Json::Value& item, std::string& why) {
  Owned owned;
  std::string type = item["type"].asString();
  CLIPOBJ* clip = clipOf(d, item, owned);
  if (type == "text") {
    FontRequest request;
    const std::string face = textOr(item, "face", "Arial");
    request.face = utf16(face);
    request.emHeight = static_cast<LONG>(std::lround(numberOr(item, "size", 12.0) * d.dotsPerPoint));
    request.dpi = static_cast<LONG>(std::lround(d.dotsPerPoint * 72));
    request.bold = flagOr(item, "bold", false);
    request.italic = flagOr(item, "italic", false);
    FONTOBJ* font = d.fonts ? d.fonts->get(request) : createFont(request);
    if (!font) {
      why = "the font \"" + face + "\" cannot be realised";
      return false;
    }
    STROBJ* str = createString(font, utf16(item["text"].asString()),
                               POINTL{dotsX(d, item["x"].asDouble()), dotsY(d, item["y"].asDouble())});
    BRUSHOBJ* fore = createSolidBrush(color(d, item["color"]));
    owned.brushes.push_back(fore);
    BOOL ok = hook<TextOutFn>(d, INDEX_DrvTextOut)(d.surface, str, font, clip, nullptr, nullptr, fore, nullptr,
                                                   d.brushOrigin, 0x0D0D);
    deleteString(str);
    if (!d.fonts) deleteFont(font);
    return ok;
  }
  if (type == "image") return drawPicture(d, item["file"].asString(), rectOf(d, item["rect"]), clip, why);
  PATHOBJ* path = pathOf(d, item, owned);
  if (!path) {
    why = "a path needs at least two points";
    return false;
  }
  BRUSHOBJ* fill = brushOf(d, item["fill"], owned, why);
  if (!why.empty()) return false;
  const Json::Value& stroke = item["stroke"];
  BRUSHOBJ* pen = nullptr;
  LINEATTRS la = lineOf(d, stroke);
  if (stroke.isObject()) {
    pen = createSolidBrush(color(d, stroke["color"]));
    owned.brushes.push_back(pen);
  } else if (!fill) {
    pen = createSolidBrush(color(d, item["color"]));  // lines default to a 1-point stroke
    owned.brushes.push_back(pen);
  }
  FLONG mode = flagOr(item, "winding", true) ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  if (fill && pen)
    return hook<StrokeAndFillPathFn>(d, INDEX_DrvStrokeAndFillPath)(d.surface, path, clip, nullptr, pen, &la, fill,
                                                                    d.brushOrigin, 0x0D0D, mode);
  if (fill) return hook<FillPathFn>(d, INDEX_DrvFillPath)(d.surface, path, clip, fill, d.brushOrigin, 0x0D0D, mode);
  return hook<StrokePathFn>(d, INDEX_DrvStrokePath)(d.surface, path, clip, nullptr, pen, d.brushOrigin, &la, 0x0D0D);
}

}  // namespace

HostFonts::~HostFonts() {
  for (auto& f : fonts_) deleteFont(f.second);
}

FONTOBJ* HostFonts::get(const FontRequest& request) {
  auto found = fonts_.find(std::tie(request.face, request.emHeight, request.dpi, request.bold, request.italic));
  if (found != fonts_.end()) return found->second;
  FONTOBJ* font = createFont(request);
  if (font)
    fonts_.emplace(std::make_tuple(request.face, request.emHeight, request.dpi, request.bold, request.italic), font);
  return font;
}

std::vector<std::string> textsOffThePaper(const Json::Value& page, size_t pageIndex, double width, double height) {
  std::vector<std::string> places;
  Json::ArrayIndex i = 0;
  for (const Json::Value& item : page["items"]) {
    if (item["type"].asString() == "text") {
      const double x = item["x"].asDouble(), y = item["y"].asDouble();
      if (x < 0 || y < 0 || x >= width || y >= height) {
        char place[96];
        std::snprintf(place, sizeof place, "pages[%zu].items[%u] at (%g, %g)", pageIndex, i, x, y);
        places.push_back(place);
      }
    }
    ++i;
  }
  return places;
}

int drawPage(const HostDevice& device, const Json::Value& page, size_t pageIndex) {
  int failures = 0;
  Json::ArrayIndex i = 0;
  for (const Json::Value& item : page["items"]) {
    std::string why;
    bool ok = false;
    try {
      ok = drawItem(device, item, why);
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (!ok && device.notDrawn) {
      std::vector<bool>& told = *device.notDrawn;
      if (told.size() <= i) told.resize(i + 1);
      ok = told[i];  // told on an earlier band
      told[i] = true;
    }
    if (!ok) {
      ++failures;
      if (why.empty()) why = "the driver refused it";
      std::fprintf(stderr, "tesnav-print: pages[%zu].items[%u] (\"%s\") was not drawn: %s\n", pageIndex, i,
                   item["type"].asString().c_str(), why.c_str());
    }
    ++i;
  }
  return failures;
}
