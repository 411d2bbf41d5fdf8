// The engine's own drawing on its bitmaps: paths filled and stroked, and
// strings of glyphs, for the surfaces a driver leaves to the engine (the
// bands of a page printed as raster). Shapes are scan-converted as the
// engine's path clips are; the pixels take the brush's values where the clip
// lets them through. Every mix draws as a copy of the brush.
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

// The pixels of the rectangles that the clip lets through take the brush's
// value there.
void paint(SURFOBJ* so, const std::vector<RECTL>& rects, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin) {
  for (const RECTL& r : rects)
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        ULONG value = 0;
        if (inClip(clip, x, y) && brushValue(brush, so, x, y, brushOrigin, value))
          tesnav::ddi::setPixel(so, x, y, value);
      }
}

void fill(SURFOBJ* so, const std::vector<Outline>& outlines, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
          bool winding) {
  const RECTL limit = limitOf(so, clip);
  if (limit.left >= limit.right || limit.top >= limit.bottom) return;
  paint(so, scanFigures(outlines, limit, winding), clip, brush, origin);
}

// A geometric pen of the line's width (a cosmetic one a pixel wide): each
// segment a band of that width, each join and end rounded by a disc of the
// pen.
void stroke(SURFOBJ* so, const std::vector<Figure>& figures, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
            const LINEATTRS* line) {
  double width = 1.0;
  if (line && (line->fl & LA_GEOMETRIC)) width = std::max(1.0, static_cast<double>(line->elWidth.e));
  const double half = width / 2;
  const int steps = std::clamp(static_cast<int>(width), 8, 64);
  const auto disc = [&](Point c) {
    Outline d;
    for (int k = 0; k < steps; ++k) {
      const double a = 2 * M_PI * k / steps;
      d.push_back(Point{c.first + half * std::cos(a), c.second + half * std::sin(a)});
    }
    return d;
  };
  for (const Figure& f : figures) {
    Outline pts = f.points;
    if (f.closed && pts.size() > 1) pts.push_back(pts.front());
    for (size_t i = 0; i < pts.size(); ++i) {
      if (width > 1.5) fill(so, {disc(pts[i])}, clip, brush, origin, false);
      if (i + 1 == pts.size()) break;
      const double dx = pts[i + 1].first - pts[i].first, dy = pts[i + 1].second - pts[i].second;
      const double length = std::hypot(dx, dy);
      if (length == 0) continue;
      const double nx = -dy / length * half, ny = dx / length * half;
      fill(so,
           {{{pts[i].first + nx, pts[i].second + ny},
             {pts[i + 1].first + nx, pts[i + 1].second + ny},
             {pts[i + 1].first - nx, pts[i + 1].second - ny},
             {pts[i].first - nx, pts[i].second - ny}}},
           clip, brush, origin, false);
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
      for (LONG y = std::max<LONG>(0, limit.top - y0); y < std::min(bits->sizlBitmap.cy, limit.bottom - y0); ++y)
        for (LONG x = std::max<LONG>(0, limit.left - x0); x < std::min(bits->sizlBitmap.cx, limit.right - x0); ++x) {
          if (!((bits->aj[y * rowBytes + x / 8] >> (7 - x % 8)) & 1)) continue;
          ULONG value = 0;
          if (inClip(pco, x0 + x, y0 + y) && brushValue(pboFore, pso, x0 + x, y0 + y, pptlOrg, value))
            tesnav::ddi::setPixel(pso, x0 + x, y0 + y, value);
        }
    }
  }
  return TRUE;
}

}  // extern "C"
