// The engine's own drawing on its bitmaps: paths filled and stroked, and
// strings of glyphs, for the surfaces a driver leaves to the engine (the
// bands of a page printed as raster). Shapes are scan-converted as the
// engine's path clips are; the pixels take the brush's values where the clip
// lets them through, run by run along each row. Every mix draws as a copy of
// the brush.
#include <algorithm>
#include <cmath>
#include <vector>

#include "DdiInternal.h"

using namespace tesnav::ddi::detail;

namespace {

using Point = std::pair<double, double>;
using Outline = std::vector<Point>;

bool drawable(const SURFOBJ* so) { return so && so->pvScan0 && so->iType == STYPE_BITMAP && bitsOf(so->iBitmapFormat); }

// The surface's pixels the clip can reach.
RECTL limitOf(const SURFOBJ* so, const CLIPOBJ* clip) {
  RECTL limit{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  if (clip && clip->iDComplexity != DC_TRIVIAL) {
    limit.left = std::max(limit.left, clip->rclBounds.left), limit.top = std::max(limit.top, clip->rclBounds.top);
    limit.right = std::min(limit.right, clip->rclBounds.right);
    limit.bottom = std::min(limit.bottom, clip->rclBounds.bottom);
  }
  return limit;
}

// The runs of set bits of a row of glyph bits (first bit the highest) in
// [from, to), as put(first, end); bytes of no set bit are passed over whole.
template <typename Put>
void setBitRuns(const BYTE* row, LONG from, LONG to, Put put) {
  const auto set = [row](LONG x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
  for (LONG x = from; x < to;) {
    if ((x & 7) == 0 && x + 8 <= to && row[x >> 3] == 0) {
      x += 8;
      continue;
    }
    if (!set(x)) {
      ++x;
      continue;
    }
    LONG end = x + 1;
    while (end < to && set(end)) ++end;
    put(x, end);
    x = end;
  }
}

// The pixels of the rectangles that the clip lets through take the brush's
// value there.
void paint(SURFOBJ* so, const std::vector<RECTL>& rects, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin) {
  ClipRows rows(clip);
  const BrushValues values(brush, so, brushOrigin);
  const bool solid = brush->iSolidColor != 0xFFFFFFFFu;
  for (const RECTL& r : rects)
    for (LONG y = r.top; y < r.bottom; ++y)
      for (const Span& run : rows.row(y, r.left, r.right)) {
        if (solid) {
          fillRun(so, y, run.first, run.second, brush->iSolidColor);
          continue;
        }
        for (LONG x = run.first; x < run.second; ++x) {
          ULONG value = 0;
          if (values.at(x, y, value)) tesnav::ddi::setPixel(so, x, y, value);
        }
      }
}

void fill(SURFOBJ* so, const std::vector<Outline>& outlines, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
          bool winding) {
  const RECTL limit = limitOf(so, clip);
  if (limit.left >= limit.right || limit.top >= limit.bottom) return;
  paint(so, scanFigures(outlines, limit, winding), clip, brush, origin);
}

// A geometric pen of the line's width, its joins and ends as the line asks
// (a cosmetic pen: a pixel wide, round); each segment a band of that width.
void stroke(SURFOBJ* so, const std::vector<Figure>& figures, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
            const LINEATTRS* line) {
  const bool geometric = line && (line->fl & LA_GEOMETRIC);
  const double width = geometric ? std::max(1.0, static_cast<double>(line->elWidth.e)) : 1.0;
  const double half = width / 2, miterLimit = geometric ? std::max(1.0f, line->eMiterLimit) : 10.0;
  const ULONG join = geometric ? line->iJoin : JOIN_ROUND, cap = geometric ? line->iEndCap : ENDCAP_ROUND;
  const auto put = [&](Outline shape) { fill(so, {std::move(shape)}, clip, brush, origin, false); };
  const auto disc = [&](Point c) {
    if (width <= 1.5) return;
    const int steps = std::clamp(static_cast<int>(width), 8, 64);
    Outline d;
    for (int k = 0; k < steps; ++k) {
      const double a = 2 * M_PI * k / steps;
      d.push_back(Point{c.first + half * std::cos(a), c.second + half * std::sin(a)});
    }
    put(d);
  };
  // The unit direction from a to b; none for a point.
  const auto direction = [](Point a, Point b, Point& d) {
    const double dx = b.first - a.first, dy = b.second - a.second, length = std::hypot(dx, dy);
    if (length == 0) return false;
    d = Point{dx / length, dy / length};
    return true;
  };
  const auto offset = [&](Point p, Point d, double side) {
    return Point{p.first - d.second * half * side, p.second + d.first * half * side};
  };
  // The outer corner between the segments coming in along d1 and going on
  // along d2 at v.
  const auto joinAt = [&](Point v, Point d1, Point d2) {
    const double cross = d1.first * d2.second - d1.second * d2.first,
                 cosine = d1.first * d2.first + d1.second * d2.second;
    if (std::abs(cross) < 1e-9 && cosine > 0) return;
    if (join == JOIN_ROUND) return disc(v);
    const double side = cross > 0 ? -1 : 1;
    const Point a = offset(v, d1, side), b = offset(v, d2, side);
    if (join == JOIN_MITER && cosine > -1 + 1e-9 && std::sqrt(2 / (1 + cosine)) <= miterLimit) {
      const double k = 1 / (1 + cosine);
      const Point tip{v.first + (a.first - v.first + b.first - v.first) * k,
                      v.second + (a.second - v.second + b.second - v.second) * k};
      return put({v, a, tip, b});
    }
    put({v, a, b});
  };
  for (const Figure& f : figures) {
    Outline pts;
    for (const Point& p : f.points)
      if (pts.empty() || p != pts.back()) pts.push_back(p);
    if (f.closed && pts.size() > 2 && pts.back() == pts.front()) pts.pop_back();
    if (pts.size() == 1) {
      disc(pts[0]);
      continue;
    }
    const size_t segments = f.closed && pts.size() > 2 ? pts.size() : pts.size() - 1;
    std::vector<Point> dirs(segments);
    for (size_t i = 0; i < segments; ++i) direction(pts[i], pts[(i + 1) % pts.size()], dirs[i]);
    for (size_t i = 0; i < segments; ++i) {
      Point a = pts[i], b = pts[(i + 1) % pts.size()];
      const Point d = dirs[i];
      const bool open = !f.closed || pts.size() == 2;
      // A square end reaches half the width beyond the end point.
      if (open && cap == ENDCAP_SQUARE && i == 0) a = Point{a.first - d.first * half, a.second - d.second * half};
      if (open && cap == ENDCAP_SQUARE && i + 1 == segments)
        b = Point{b.first + d.first * half, b.second + d.second * half};
      put({offset(a, d, 1), offset(b, d, 1), offset(b, d, -1), offset(a, d, -1)});
      if (i + 1 < segments || !open) joinAt(pts[(i + 1) % pts.size()], d, dirs[(i + 1) % segments]);
    }
    if ((!f.closed || pts.size() == 2) && cap == ENDCAP_ROUND) {
      disc(pts.front());
      disc(pts.back());
    }
  }
}

}  // namespace

extern "C" {

WINAPI_EXPORT BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                               MIX /*mix*/, FLONG flOptions) {
  if (!drawable(pso) || !ppo || !pbo) return FALSE;
  std::vector<Outline> outlines;
  for (Figure& f : flattenPath(ppo)) outlines.push_back(std::move(f.points));
  fill(pso, outlines, pco, pbo, pptlBrushOrg, (flOptions & FP_WINDINGMODE) != 0);
  return TRUE;
}

WINAPI_EXPORT BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* /*pxo*/, BRUSHOBJ* pbo,
                                 POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX /*mix*/) {
  if (!drawable(pso) || !ppo || !pbo) return FALSE;
  stroke(pso, flattenPath(ppo), pco, pbo, pptlBrushOrg, plineattrs);
  return TRUE;
}

WINAPI_EXPORT BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                        LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mix,
                                        FLONG flOptions) {
  return EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mix, flOptions) &&
         EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mix);
}

WINAPI_EXPORT BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* /*pfo*/, CLIPOBJ* pco, RECTL* /*prclExtra*/,
                              RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX /*mix*/) {
  if (!drawable(pso) || !pstro || !pboFore) return FALSE;
  const RECTL limit = limitOf(pso, pco);
  if (prclOpaque && pboOpaque) {
    RECTL box{std::max(prclOpaque->left, limit.left), std::max(prclOpaque->top, limit.top),
              std::min(prclOpaque->right, limit.right), std::min(prclOpaque->bottom, limit.bottom)};
    if (box.left < box.right && box.top < box.bottom) paint(pso, {box}, pco, pboOpaque, pptlOrg);
  }
  ClipRows rows(pco);
  const BrushValues fore(pboFore, pso, pptlOrg);
  const bool solid = pboFore->iSolidColor != 0xFFFFFFFFu;
  STROBJ_vEnumStart(pstro);
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  BOOL more = TRUE;
  while (more) {
    more = STROBJ_bEnum(pstro, &count, &glyphs);
    for (ULONG g = 0; g < count && glyphs; ++g) {
      const GLYPHBITS* bits = glyphs[g].pgdf ? glyphs[g].pgdf->pgb : nullptr;
      if (!bits) continue;
      const LONG x0 = glyphs[g].ptl.x + bits->ptlOrigin.x, y0 = glyphs[g].ptl.y + bits->ptlOrigin.y;
      const LONG rowBytes = (bits->sizlBitmap.cx + 7) / 8;
      const LONG left = std::max<LONG>(0, limit.left - x0), right = std::min(bits->sizlBitmap.cx, limit.right - x0);
      for (LONG y = std::max<LONG>(0, limit.top - y0); y < std::min(bits->sizlBitmap.cy, limit.bottom - y0); ++y)
        for (const Span& run : rows.row(y0 + y, x0 + left, x0 + right))
          setBitRuns(bits->aj + y * rowBytes, run.first - x0, run.second - x0, [&](LONG a, LONG b) {
            if (solid) {
              fillRun(pso, y0 + y, x0 + a, x0 + b, pboFore->iSolidColor);
              return;
            }
            for (LONG x = a; x < b; ++x) {
              ULONG value = 0;
              if (fore.at(x0 + x, y0 + y, value)) tesnav::ddi::setPixel(pso, x0 + x, y0 + y, value);
            }
          });
    }
  }
  return TRUE;
}

}  // extern "C"
