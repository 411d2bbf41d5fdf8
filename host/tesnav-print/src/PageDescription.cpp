// Drawing items of a page description, turned into engine objects and handed
// to the driver's hooks.
#include "PageDescription.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/container/small_vector.hpp>

#include "DriverHook.h"
#include "ImageStrips.h"
#include "PageObjects.h"
#include "PatternBrushes.h"
#include "tesnav/Ddi.h"
#include "tesnav/Paths.h"

using namespace tesnav::ddi;

namespace {

std::u16string utf16(std::string_view s) { return tesnav::utf16FromUtf8(std::string(s)); }

// A colour of the page as the device's colour index (0x00RRGGBB for its
// BGR palette); the fallback where none is given.
ULONG color(const HostDevice& d, int32_t rgb, ULONG fallback = 0) {
  return rgb == kNoColour ? fallback : paletteIndex(d.palette, static_cast<ULONG>(rgb));
}

LONG dotsX(const HostDevice& d, double pt) { return static_cast<LONG>(nearestWhole(pt * d.dotsPerPoint)) - d.offset.x; }
LONG dotsY(const HostDevice& d, double pt) { return static_cast<LONG>(nearestWhole(pt * d.dotsPerPoint)) - d.offset.y; }
POINTFIX fixOf(const HostDevice& d, const double* n) { return devicePoint(n, d.dotsPerPoint, d.offset); }
// A rectangle of the page's numbers; all 0 where the item has none.
RECTL rectOf(const HostDevice& d, const double* n) {
  static const double none[4] = {0, 0, 0, 0};
  if (!n) n = none;
  return RECTL{dotsX(d, n[0]), dotsY(d, n[1]), dotsX(d, n[2]), dotsY(d, n[3])};
}

// What one item makes beyond the page's objects: a path, its clip, a fill
// and a pen, kept in place.
template <typename T>
using Few = boost::container::small_vector<T, 2>;

struct Owned {
  Few<PATHOBJ*> paths;
  Few<BRUSHOBJ*> brushes;
  Few<CLIPOBJ*> clips;
  std::unique_ptr<PatternBrushes> patterns;
  ~Owned() {
    for (auto* p : paths) EngDeletePath(p);
    for (auto* b : brushes) deleteBrush(b);
    for (auto* c : clips) deleteClip(c);
  }
};

// A solid brush of the item's own (a page's colours seldom repeat).
BRUSHOBJ* solidOf(ULONG colorIndex, Owned& owned) {
  BRUSHOBJ* b = createSolidBrush(colorIndex);
  owned.brushes.push_back(b);
  return b;
}

// Null without a fill, and with the reason when the fill cannot be made.
BRUSHOBJ* brushOf(const HostDevice& d, const PageItems& page, const PageFill* fill, Owned& owned, std::string& why) {
  if (!fill) return nullptr;
  BRUSHOBJ* b = nullptr;
  if (fill->solid != kNoColour) {
    b = createSolidBrush(color(d, fill->solid));
  } else if (fill->hatch >= 0) {
    b = createHatchBrush(ULONG(fill->hatch), color(d, fill->color), color(d, fill->background, 0xFFFFFF),
                         fill->transparent, d.surface);
  } else if (fill->pattern != kNone) {
    // The job's patterns are kept from item to item; without them the
    // item's own.
    PatternBrushes* patterns = d.patterns;
    if (!patterns) {
      owned.patterns = std::make_unique<PatternBrushes>(0);
      patterns = owned.patterns.get();
    }
    return patterns->get(d, std::string(page.text(fill->pattern)), why);
  }
  if (b) owned.brushes.push_back(b);
  return b;
}

CLIPOBJ* clipOf(const HostDevice& d, const PageItems& page, const PageItem& item, PageObjects& objects, Owned& owned) {
  const PageClip* c = page.clip(item);
  if (!c || c->kind == PageClip::Whole) return objects.wholeSurface();
  RECTL whole{0, 0, d.surface->sizlBitmap.cx, d.surface->sizlBitmap.cy};
  CLIPOBJ* clip = nullptr;
  if (c->kind == PageClip::Rects) {
    // A few rectangles on the stack, more in a vector.
    RECTL few[8];
    std::vector<RECTL> many;
    RECTL* rects = few;
    if (c->count > std::size(few)) {
      many.resize(c->count);
      rects = many.data();
    }
    const double* n = page.numbers(c->first);
    for (uint32_t r = 0; r < c->count; ++r) rects[r] = rectOf(d, n + 4 * r);
    clip = createClip(rects, c->count, whole);
  } else {
    PATHOBJ* p = createPath();
    owned.paths.push_back(p);
    pathEllipse(p, rectOf(d, page.numbers(c->first)));
    clip = createPathClip(p, whole);
  }
  owned.clips.push_back(clip);
  return clip;
}

LINEATTRS lineOf(const HostDevice& d, const PageStroke* stroke) {
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.iJoin = JOIN_MITER;
  la.iEndCap = ENDCAP_BUTT;
  la.elWidth.e = static_cast<FLOATL>((stroke ? stroke->width : 1.0) * d.dotsPerPoint);
  la.eMiterLimit = 10.0f;
  return la;
}

// The points of a line or curve item after its first, made device points
// and added to the path a stretch at a time.
void addPointsTo(PATHOBJ* p, const HostDevice& d, const double* n, uint32_t count, bool beziers) {
  POINTFIX stretch[48];  // whole curves of three points
  for (uint32_t done = 0; done < count;) {
    const uint32_t k = std::min<uint32_t>(count - done, std::size(stretch));
    for (uint32_t i = 0; i < k; ++i) stretch[i] = fixOf(d, n + 2 * (done + i));
    if (beziers)
      pathBeziersTo(p, stretch, k);
    else
      pathLinesTo(p, stretch, k);
    done += k;
  }
}

PATHOBJ* pathOf(const HostDevice& d, const PageItems& page, const PageItem& item, Owned& owned) {
  PATHOBJ* p = createPath();
  owned.paths.push_back(p);
  if (item.type == ItemType::Rectangle) {
    pathRectangle(p, rectOf(d, page.numbers(item.rect)));
  } else if (item.type == ItemType::Ellipse) {
    pathEllipse(p, rectOf(d, page.numbers(item.rect)));
  } else {
    if (item.pointCount < 2) return nullptr;
    const double* n = page.numbers(item.points);
    pathMoveTo(p, fixOf(d, n));
    addPointsTo(p, d, n + 2, item.pointCount - 1, item.type == ItemType::Bezier);
    if (item.closed) pathClose(p);
  }
  return p;
}

// The font of a request: the job's, or one of its own that the caller deletes.
FONTOBJ* fontOf(const HostDevice& d, const FontRequest& request) {
  return d.fonts ? d.fonts->get(request) : createFont(request);
}

// A text goes to the driver one run at a time, each in the face that has its
// characters (the requested one, or the one linked for them), each run
// starting where the one before ended; characters that no installed face has
// are noted for the account.
bool drawText(const HostDevice& d, const PageItems& page, const PageItem& item, CLIPOBJ* clip, PageObjects& objects,
              Owned& owned, std::string& why) {
  FontRequest request;
  const std::string_view face = page.text(item.face, "Arial");
  request.face = utf16(face);
  request.emHeight = static_cast<LONG>(std::lround(item.size * d.dotsPerPoint));
  request.dpi = static_cast<LONG>(std::lround(d.dotsPerPoint * 72));
  request.bold = item.bold;
  request.italic = item.italic;
  FONTOBJ* font = fontOf(d, request);
  if (!font) {
    why = "the font \"" + std::string(face) + "\" cannot be realised";
    return false;
  }
  std::u16string text = utf16(page.text(item.text));
  std::u32string missing;
  BRUSHOBJ* fore = solidOf(color(d, item.color), owned);
  POINTL origin{dotsX(d, item.x), dotsY(d, item.y)};
  BOOL ok = TRUE;
  const std::vector<TextRun> runs = linkedRuns(font, text, &missing);
  for (const TextRun& run : runs) {
    FONTOBJ* runFont = font;
    if (!run.face.empty()) {
      FontRequest linked = request;
      linked.face = (request.face.compare(0, 1, u"@") == 0 ? u"@" : u"") + run.face;
      if (FONTOBJ* lent = fontOf(d, linked)) runFont = lent;
    }
    // A text of one run is handed over whole, not copied.
    STROBJ* str =
        createString(runFont, runs.size() == 1 ? std::move(text) : text.substr(run.start, run.length), origin);
    if (!objects.textOut(d.surface, str, runFont, clip, nullptr, nullptr, fore, nullptr, d.brushOrigin, 0x0D0D))
      ok = FALSE;
    origin = stringEnd(str);
    deleteString(str);
    if (!d.fonts && runFont != font) deleteFont(runFont);
  }
  if (!d.fonts) deleteFont(font);
  if (d.notPrinted)
    for (char32_t c : missing)
      if (d.notPrinted->find(c) == std::u32string::npos) d.notPrinted->push_back(c);
  return ok;
}

bool drawItem(const HostDevice& d, const PageItems& page, const PageItem& item, PageObjects& objects,
              std::string& why) {
  Owned owned;
  CLIPOBJ* clip = clipOf(d, page, item, objects, owned);
  if (item.type == ItemType::Text) return drawText(d, page, item, clip, objects, owned, why);
  if (item.type == ItemType::Image)
    return drawPicture(d, std::string(page.text(item.file)), rectOf(d, page.numbers(item.rect)), clip, why);
  PATHOBJ* path = pathOf(d, page, item, owned);
  if (!path) {
    why = "a path needs at least two points";
    return false;
  }
  BRUSHOBJ* fill = brushOf(d, page, page.fill(item), owned, why);
  if (!why.empty()) return false;
  const PageStroke* stroke = page.stroke(item);
  BRUSHOBJ* pen = nullptr;
  LINEATTRS la = lineOf(d, stroke);
  if (stroke)
    pen = solidOf(color(d, stroke->color), owned);
  else if (!fill)
    pen = solidOf(color(d, item.color), owned);  // lines default to a 1-point stroke
  FLONG mode = item.winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  if (fill && pen)
    return objects.strokeAndFillPath(d.surface, path, clip, nullptr, pen, &la, fill, d.brushOrigin, 0x0D0D, mode);
  if (fill) return objects.fillPath(d.surface, path, clip, fill, d.brushOrigin, 0x0D0D, mode);
  return objects.strokePath(d.surface, path, clip, nullptr, pen, d.brushOrigin, &la, 0x0D0D);
}

}  // namespace

long nearestWhole(double x) {
  // Below 2^52 the fraction x - trunc(x) is exact; beyond, the library decides.
  if (!(std::fabs(x) < 4503599627370496.0)) return std::lround(x);
  long whole = static_cast<long>(x);
  const double fraction = x - static_cast<double>(whole);
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return whole;
}

POINTFIX devicePoint(const double* n, double dotsPerPoint, POINTL offset) {
#if defined(__SSE2__)
  // Both at once where they lie within FIX: truncated, then a half or more
  // of what is left moves them away from zero, as nearestWhole does.
  const __m128d v = _mm_mul_pd(
      _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(n), _mm_set1_pd(dotsPerPoint)), _mm_set_pd(offset.y, offset.x)),
      _mm_set1_pd(16.0));
  const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
  if (_mm_movemask_pd(_mm_cmplt_pd(size, _mm_set1_pd(2147483647.0))) == 3) {
    const __m128i whole = _mm_cvttpd_epi32(v);
    const __m128d fraction = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
    // All ones (-1) in each 64-bit half where it holds; their low words to the two first places.
    const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(fraction, _mm_set1_pd(0.5))), 0x08);
    const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(fraction, _mm_set1_pd(-0.5))), 0x08);
    const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(whole, up), down);
    return POINTFIX{_mm_cvtsi128_si32(rounded), _mm_cvtsi128_si32(_mm_srli_si128(rounded, 4))};
  }
#endif
  return POINTFIX{static_cast<FIX>(nearestWhole((n[0] * dotsPerPoint - offset.x) * 16)),
                  static_cast<FIX>(nearestWhole((n[1] * dotsPerPoint - offset.y) * 16))};
}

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

std::vector<std::string> textsOffThePaper(const PageItems& page, size_t pageIndex, double width, double height) {
  std::vector<std::string> places;
  size_t i = 0;
  for (const PageItem& item : page.items()) {
    if (item.type == ItemType::Text) {
      const double x = item.x, y = item.y;
      if (x < 0 || y < 0 || x >= width || y >= height) {
        char place[96];
        std::snprintf(place, sizeof place, "pages[%zu].items[%zu] at (%g, %g)", pageIndex, i, x, y);
        places.push_back(place);
      }
    }
    ++i;
  }
  return places;
}

int drawPage(const HostDevice& device, const PageItems& page, size_t pageIndex) {
  int failures = 0;
  size_t i = 0;
  PageObjects objects(device);
  for (const PageItem& item : page.items()) {
    std::string why;
    bool ok = false;
    try {
      ok = drawItem(device, page, item, objects, why);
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
      std::fprintf(stderr, "tesnav-print: pages[%zu].items[%zu] (\"%s\") was not drawn: %s\n", pageIndex, i,
                   kItemTypes[size_t(item.type)], why.c_str());
    }
    ++i;
  }
  return failures;
}
