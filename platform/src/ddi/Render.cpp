// The engine's own drawing on its bitmaps: paths filled and stroked, and
// strings of glyphs, for the surfaces a driver leaves to the engine (the
// bands of a page printed as raster). Shapes are scan-converted by the
// raster GDI's polygon fill; the pixels take the brush's values where the
// clip lets them through. Every mix draws as a copy of the brush.
#include <cmath>
#include <vector>

#include "../gdi/GdiInternal.h"
#include "DdiInternal.h"

using tesnav::gdi::Figure;
using tesnav::gdi::Rgn;
using namespace tesnav::ddi::detail;

namespace {

using Point = std::pair<double, double>;

Point pointOf(const POINTFIX& p) { return Point{p.x / 16.0, p.y / 16.0}; }

// The path's figures, its curves flattened, in device pixels.
std::vector<Figure> figuresOf(PATHOBJ* path) {
  std::vector<Figure> figures;
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &data);
    if (data.count == 0 && !(data.flags & PD_CLOSEFIGURE)) continue;
    if ((data.flags & PD_BEGINSUBPATH) || figures.empty()) figures.emplace_back();
    Figure& f = figures.back();
    ULONG i = 0;
    if (data.flags & PD_BEZIERS) {
      for (; i + 2 < data.count && !f.points.empty(); i += 3)
        tesnav::gdi::flattenBezier(f.points, f.points.back(), pointOf(data.pptfx[i]), pointOf(data.pptfx[i + 1]),
                                   pointOf(data.pptfx[i + 2]));
    }
    for (; i < data.count; ++i) f.points.push_back(pointOf(data.pptfx[i]));
    if (data.flags & PD_CLOSEFIGURE) f.closed = true;
  }
  return figures;
}

// The pixels of the region on the surface that the clip lets through take
// the brush's value there.
void paint(SURFOBJ* so, const Rgn& region, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin) {
  const LONG width = so->sizlBitmap.cx, height = so->sizlBitmap.cy;
  for (const auto& band : region.bands()) {
    const LONG top = std::max<LONG>(band.top, 0), bottom = std::min<LONG>(band.bottom, height);
    for (LONG y = top; y < bottom; ++y)
      for (const auto& span : band.spans)
        for (LONG x = std::max<LONG>(span.x0, 0), end = std::min<LONG>(span.x1, width); x < end; ++x) {
          ULONG value = 0;
          if (inClip(clip, x, y) && brushValue(brush, so, x, y, brushOrigin, value))
            tesnav::ddi::setPixel(so, x, y, value);
        }
  }
}

bool drawable(const SURFOBJ* so) { return so && so->pvScan0 && so->iType == STYPE_BITMAP && bitsOf(so->iBitmapFormat); }

void fillFigures(SURFOBJ* so, std::vector<Figure> figures, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
                 bool winding) {
  for (Figure& f : figures) f.closed = true;
  paint(so, tesnav::gdi::polygonRegion(figures, winding), clip, brush, origin);
}

// A geometric pen of the line's width: each segment a band of that width,
// each join and end of a figure rounded (a disc of the pen).
void strokeFigures(SURFOBJ* so, const std::vector<Figure>& figures, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
                   const LINEATTRS* line) {
  double width = 1.0;
  if (line && (line->fl & LA_GEOMETRIC)) width = std::max(1.0, static_cast<double>(line->elWidth.e));
  const double half = width / 2;
  const auto disc = [&](Point c) {
    Figure d;
    const int steps = std::clamp(static_cast<int>(width), 8, 64);
    for (int k = 0; k < steps; ++k) {
      const double a = 2 * M_PI * k / steps;
      d.points.push_back(Point{c.first + half * std::cos(a), c.second + half * std::sin(a)});
    }
    return d;
  };
  for (const Figure& f : figures) {
    std::vector<Point> pts = f.points;
    if (f.closed && pts.size() > 1) pts.push_back(pts.front());
    for (size_t i = 0; i < pts.size(); ++i) {
      if (width > 1.5) fillFigures(so, {disc(pts[i])}, clip, brush, origin, false);
      if (i + 1 == pts.size()) break;
      const double dx = pts[i + 1].first - pts[i].first, dy = pts[i + 1].second - pts[i].second;
      const double length = std::hypot(dx, dy);
      if (length == 0) continue;
      const double nx = -dy / length * half, ny = dx / length * half;
      Figure segment;
      segment.points = {{pts[i].first + nx, pts[i].second + ny},
                        {pts[i + 1].first + nx, pts[i + 1].second + ny},
                        {pts[i + 1].first - nx, pts[i + 1].second - ny},
                        {pts[i].first - nx, pts[i].second - ny}};
      fillFigures(so, {segment}, clip, brush, origin, false);
    }
  }
}

}  // namespace

extern "C" {

WINAPI_EXPORT BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                               MIX /*mix*/, FLONG flOptions) {
  if (!drawable(pso) || !ppo || !pbo) return FALSE;
  fillFigures(pso, figuresOf(ppo), pco, pbo, pptlBrushOrg, (flOptions & FP_WINDINGMODE) != 0);
  return TRUE;
}

WINAPI_EXPORT BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* /*pxo*/, BRUSHOBJ* pbo,
                                 POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX /*mix*/) {
  if (!drawable(pso) || !ppo || !pbo) return FALSE;
  strokeFigures(pso, figuresOf(ppo), pco, pbo, pptlBrushOrg, plineattrs);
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
  if (prclOpaque && pboOpaque)
    paint(pso, Rgn::rect(prclOpaque->left, prclOpaque->top, prclOpaque->right, prclOpaque->bottom), pco, pboOpaque,
          pptlOrg);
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
      for (LONG y = 0; y < bits->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < bits->sizlBitmap.cx; ++x) {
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
