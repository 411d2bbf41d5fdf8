// Drawing: lines, rectangles, ellipses, fills, paths, regions and clipping.
//
// Pixel rules as in GDI: a rectangle (l, t, r, b) covers columns l .. r-1 and
// rows t .. b-1; a line leaves out its end point; a polygon or path fill takes
// the pixels whose centres lie inside (alternate rule).
#include <algorithm>
#include <cmath>

#include "GdiInternal.h"

namespace tesnav::gdi {

// ---- canvas ----

Canvas::Canvas(DcObject& dc) : dc_(dc) {
  // The clip is kept in DC coordinates, so the surface rectangle is shifted by minus the origin:
  // origin (10, 5) on a 100 x 80 surface gives (-10, -5, 90, 75). Each later limit can only shrink
  // it. The clip is built once here, so changes to the DC's clip reach only canvases made
  // afterwards.
  surface_ = dc.surface();
  if (!surface_) return;
  origin_ = dc.origin();
  clip_ = Rgn::rect(-origin_.x, -origin_.y, surface_->width() - origin_.x, surface_->height() - origin_.y);
  if (dc.kind == DcObject::Window) {
    // An empty visible list adds no limit of its own; the surface bounds still apply.
    if (!dc.view.visible.empty()) clip_ = Rgn::combine(clip_, Rgn::rects(dc.view.visible), Rgn::And);
    suppressed_ = dc.view.suppressed;
  }
  if (dc.clip) clip_ = Rgn::combine(clip_, *dc.clip, Rgn::And);
}

// Suppressed drawing is reported once, when the canvas goes out of scope, as one bounding
// rectangle in DC coordinates. Without any_, a canvas that hit no visible pixel would report a
// meaningless rectangle.
Canvas::~Canvas() {
  if (suppressed_ && any_ && dc_.view.suppressedDraw) dc_.view.suppressedDraw(touched_);
}

// Passes f the pieces of [x0, x1) in row y that lie inside the clip. With clip spans [0, 8) and
// [12, 30), a request for [5, 20) calls f(5, 8) and f(12, 20). The pixel writers here all go
// through this function, so both clipping and suppression are decided in one place; a writer that
// bypassed it would escape both.
template <class F>
void Canvas::forClipped(int y, int x0, int x1, F&& f) {
  if (!surface_ || x0 >= x1) return;
  const auto* spans = clip_.rowSpans(y);
  if (!spans) return;
  for (const Span& s : *spans) {
    int a = std::max(x0, s.x0), b = std::min(x1, s.x1);
    if (a >= b) continue;
    if (suppressed_) {
      // The first piece sets the rectangle outright, so the min and max steps below never mix in
      // its starting value.
      if (!any_) touched_ = RECT{a, y, b, y + 1};
      touched_.left = std::min<LONG>(touched_.left, a);
      touched_.right = std::max<LONG>(touched_.right, b);
      touched_.top = std::min<LONG>(touched_.top, y);
      touched_.bottom = std::max<LONG>(touched_.bottom, y + 1);
      any_ = true;
      // In suppressed mode the area is recorded but f is not called, so the surface stays
      // unchanged.
      continue;
    }
    f(a, b);
  }
}

void Canvas::fillSpan(int y, int x0, int x1, COLORREF color) {
  forClipped(y, x0, x1, [&](int a, int b) {
    // The clip works in DC coordinates; the origin is added only when the surface is touched.
    for (int x = a; x < b; ++x) surface_->setPixel(x + origin_.x, y + origin_.y, color);
  });
}

void Canvas::brushSpan(int y, int x0, int x1, const BrushObject& brush) {
  // Returning before forClipped means a null brush also leaves no suppressed area behind.
  if (brush.style == BS_NULL) return;
  if (brush.style == BS_SOLID) return fillSpan(y, x0, x1, brush.color);
  forClipped(y, x0, x1, [&](int a, int b) {
    for (int x = a; x < b; ++x) surface_->setPixel(x + origin_.x, y + origin_.y, brushColorAt(brush, dc_, x, y));
  });
}

void Canvas::plot(int x, int y, COLORREF color) { fillSpan(y, x, x + 1, color); }

void Canvas::plotRow(int y, int x0, const COLORREF* colors, const uint8_t* present, int count) {
  // Absent pixels at both ends are trimmed first, so they do not widen the area recorded in
  // suppressed mode. With present = 0 1 0 1 0, first is 1 and last is 4. A row with nothing
  // present ends with first == last and draws nothing. Gaps in the middle are skipped per pixel
  // below.
  int first = 0, last = count;
  while (first < last && !present[first]) ++first;
  while (last > first && !present[last - 1]) --last;
  forClipped(y, x0 + first, x0 + last, [&](int a, int b) {
    for (int x = a; x < b; ++x)
      if (present[x - x0]) surface_->setPixel(x + origin_.x, y + origin_.y, colors[x - x0]);
  });
}

// Inverts the three colour bytes and keeps the top byte zero, so a second call on the same pixel
// restores the old 24-bit colour. DrawFocusRect depends on this.
void Canvas::xorPixel(int x, int y) {
  forClipped(y, x, x + 1, [&](int, int) {
    COLORREF c = surface_->pixel(x + origin_.x, y + origin_.y);
    surface_->setPixel(x + origin_.x, y + origin_.y, (~c) & 0x00FFFFFF);
  });
}

void Canvas::fillRegion(const Rgn& rgn, const BrushObject& brush) {
  for (const Band& band : rgn.bands())
    for (int y = band.top; y < band.bottom; ++y)
      for (const Span& s : band.spans) brushSpan(y, s.x0, s.x1, brush);
}

// Points outside the clip give CLR_INVALID, which SetPixel uses as its visibility test. Reading
// ignores suppression.
COLORREF Canvas::read(int x, int y) const {
  if (!surface_ || !clip_.contains(x, y)) return CLR_INVALID;
  return surface_->pixel(x + origin_.x, y + origin_.y);
}

COLORREF brushColorAt(const BrushObject& brush, const DcObject& dc, int x, int y) {
  // A pattern brush without a pattern bitmap falls back to its plain colour.
  if (brush.style != BS_PATTERN || !brush.pattern) return brush.color;
  int w = brush.pattern->width(), h = brush.pattern->height();
  // C++ keeps the sign of the dividend in %, so the second step moves negative results into 0 ..
  // w-1. For w = 8 and a distance of -3 from the brush origin, -3 + 8 gives column 5.
  int px = ((x - dc.brushOrigin.x) % w + w) % w;
  int py = ((y - dc.brushOrigin.y) % h + h) % h;
  COLORREF c = brush.pattern->pixel(px, py);
  // A monochrome pattern paints its 0 bits in the text colour, its 1 bits in the background colour.
  if (brush.pattern->bitsPerPixel() == 1) return c == 0 ? dc.textColor : dc.bkColor;
  return c;
}

// ---- lines ----

namespace {

// Run lengths in pixels, alternating drawn and gap, starting with drawn. The count must be even,
// or the parity test in cosmeticLine would swap dashes and gaps after each round.
struct Dashes {
  const int* runs;
  int count;
};

Dashes dashesOf(int style) {
  static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6}, dashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH:
      return {dash, 2};
    case PS_DOT:
      return {dot, 2};
    case PS_DASHDOT:
      return {dashDot, 4};
    case PS_DASHDOTDOT:
      return {dashDotDot, 6};
    // Null runs mean a solid line; PS_SOLID and any style not listed end up here.
    default:
      return {nullptr, 0};
  }
}

// Pixels within half the pen width of the segment between pixel centres
// (odd widths) or pixel corners (even widths): round ends and joins.
void wideSegment(Canvas& canvas, int x0, int y0, int x1, int y1, int width, COLORREF color) {
  // An odd width is centred on the pixel, an even one on its corner, so the line gets its exact
  // thickness. Width 3 on column 10 has centre 10.5 and radius 1.5 and covers 9 .. 11; width 2 has
  // centre 10 and radius 1 and covers 9 and 10.
  double off = (width % 2) ? 0.5 : 0.0;
  double ax = x0 + off, ay = y0 + off, bx = x1 + off, by = y1 + off;
  double r = width / 2.0;
  int left = static_cast<int>(std::floor(std::min(ax, bx) - r)) - 1;
  int right = static_cast<int>(std::ceil(std::max(ax, bx) + r)) + 1;
  int top = static_cast<int>(std::floor(std::min(ay, by) - r)) - 1;
  int bottom = static_cast<int>(std::ceil(std::max(ay, by) + r)) + 1;
  double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  for (int y = top; y <= bottom; ++y) {
    int runStart = 0;
    bool in = false;
    // Goes one column past the right edge, where inside stays false, so a run still open at the
    // edge is drawn.
    for (int x = left; x <= right + 1; ++x) {
      bool inside = false;
      if (x <= right) {
        double px = x + 0.5, py = y + 0.5;
        // t is the position along the segment of the point nearest to the pixel centre. Clamping
        // it to 0 .. 1 makes the ends round; a segment of zero length uses t = 0 and becomes a
        // disc.
        double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        double qx = ax + t * dx - px, qy = ay + t * dy - py;
        // Compares squared distances, which saves a root. The small margin keeps out centres lying
        // exactly half a width away, whichever way rounding falls.
        inside = qx * qx + qy * qy < r * r - 1e-9;
      }
      if (inside && !in) runStart = x, in = true;
      if (!inside && in) canvas.fillSpan(y, runStart, x, color), in = false;
    }
  }
}

}  // namespace

// Dash position carried from one segment to the next, so a pattern runs on around corners. index
// picks the run and left counts its remaining pixels; zero or less makes cosmeticLine load the
// run's length. Use a fresh one for each line or figure.
struct LineStyleState {
  int index = 0;
  int left = -1;
};

// Integer Bresenham walk for pens up to one pixel wide, with dy held negative so one error term
// serves all directions. From (0, 0) to (4, 2) it plots (0, 0), (1, 1), (2, 1) and (3, 2), and
// adds (4, 2) only when lastPoint is set.
static void cosmeticLine(DcObject& dc, Canvas& canvas, int x0, int y0, int x1, int y1, bool lastPoint,
                         LineStyleState& state) {
  const PenObject& pen = *dc.pen;
  Dashes dashes = dashesOf(pen.style);
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  while (true) {
    bool end = x == x1 && y == y1;
    if (end && !lastPoint) break;
    if (!dashes.runs) {
      canvas.plot(x, y, pen.color);
    } else {
      if (state.left <= 0) state.left = dashes.runs[state.index];
      bool on = (state.index % 2) == 0;
      if (on)
        canvas.plot(x, y, pen.color);
      else if (dc.bkMode == OPAQUE)
        canvas.plot(x, y, dc.bkColor);
      // Pixels are counted whether drawn or not. For PS_DASH, after 18 pixels index becomes 1, 6
      // gap pixels follow, and index returns to 0.
      if (--state.left == 0) state.index = (state.index + 1) % dashes.count;
    }
    if (end) break;
    // Both tests use the same e2, taken before err changes, so one pass may step in x and y
    // together for a diagonal move.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void drawLine(DcObject& dc, Canvas& canvas, int x0, int y0, int x1, int y1, bool lastPoint) {
  if (!dc.pen || dc.pen->style == PS_NULL) return;
  // Wide lines are drawn solid and cover both ends, so neither the dash style nor lastPoint has an
  // effect here.
  if (dc.pen->width > 1) return wideSegment(canvas, x0, y0, x1, y1, dc.pen->width, dc.pen->color);
  LineStyleState state;
  cosmeticLine(dc, canvas, x0, y0, x1, y1, lastPoint, state);
}

// Halves round up for negative values too: 2.5 gives 3 and -2.5 gives -2. A plain cast would cut
// towards zero and shift shapes left of or above the origin.
static int roundCoord(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Strokes each figure on the pixel grid with the DC's pen. Points that round to the same pixel as
// the one before are dropped, because short pieces of a flattened curve often do.
void strokeFigures(DcObject& dc, Canvas& canvas, const std::vector<Figure>& figures) {
  if (!dc.pen || dc.pen->style == PS_NULL) return;
  for (const Figure& f : figures) {
    std::vector<POINT> pts;
    for (auto& p : f.points) {
      POINT q{roundCoord(p.first), roundCoord(p.second)};
      if (pts.empty() || pts.back().x != q.x || pts.back().y != q.y) pts.push_back(q);
    }
    // A closed figure gets its first point again at the end, unless it already finishes there.
    if (f.closed && pts.size() > 1 && (pts.back().x != pts.front().x || pts.back().y != pts.front().y))
      pts.push_back(pts.front());
    if (pts.size() == 1) {
      // A closed figure that shrinks to one pixel still shows as a dot; an open one draws nothing.
      if (f.closed) canvas.plot(pts[0].x, pts[0].y, dc.pen->color);
      continue;
    }
    LineStyleState state;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      if (dc.pen->width > 1)
        wideSegment(canvas, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, dc.pen->width, dc.pen->color);
      else
        cosmeticLine(dc, canvas, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, false, state);
    }
  }
}

// ---- polygons ----

Rgn polygonRegion(const std::vector<Figure>& figures, bool winding) {
  // Turns figures into a region row by row: it finds where edges cross the line through the pixel
  // centres, sorts the crossings, and pairs them into spans. Figures are handled together, so one
  // inside another can cut a hole.
  double minY = 1e18, maxY = -1e18;
  for (auto& f : figures)
    for (auto& p : f.points) minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
  // With no points at all the limits never move from their starting values, and the region is
  // empty.
  if (minY > maxY) return Rgn();
  int top = static_cast<int>(std::floor(minY)), bottom = static_cast<int>(std::ceil(maxY));
  std::vector<std::vector<Span>> rows;
  for (int y = top; y < bottom; ++y) {
    double yc = y + 0.5;
    std::vector<std::pair<double, int>> xs;
    for (auto& f : figures) {
      size_t n = f.points.size();
      for (size_t i = 0; i < n; ++i) {
        // The index wraps round, so the last point is joined to the first even when the figure is
        // not marked closed.
        auto p = f.points[i], q = f.points[(i + 1) % n];
        // Each edge includes its upper end and excludes its lower end, so a vertex lying exactly
        // on the line is not counted twice where two edges meet going the same way. Horizontal
        // edges never pass the test, which also keeps the division below away from zero.
        if ((p.second <= yc && yc < q.second) || (q.second <= yc && yc < p.second)) {
          double x = p.first + (yc - p.second) * (q.first - p.first) / (q.second - p.second);
          xs.push_back({x, q.second > p.second ? 1 : -1});
        }
      }
    }
    std::sort(xs.begin(), xs.end());
    std::vector<Span> spans;
    int windingCount = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      // In the alternate rule, even crossings enter and odd ones leave. In the winding rule, a
      // point is inside while the sum of edge directions is not zero.
      bool wasIn = winding ? windingCount != 0 : (i % 2) == 1;
      windingCount += xs[i].second;
      bool isIn = winding ? windingCount != 0 : (i % 2) == 0;
      if (!wasIn && isIn && i + 1 < xs.size()) {
        // Find where this inside run ends.
        size_t j = i + 1;
        int w = windingCount;
        // Winding runs go on until the sum returns to zero, so inner crossings do not split them.
        // The alternate rule ends at the very next crossing.
        if (winding) {
          while (j < xs.size()) {
            w += xs[j].second;
            if (w == 0) break;
            ++j;
          }
          if (j >= xs.size()) break;
        }
        // ceil(x - 0.5) is the first column whose centre is at or right of x. Crossings at 2.0 and
        // 5.0 give a = 2 and b = 5, so columns 2 .. 4. Shapes sharing an edge use the same number
        // for it, so neither a gap nor an overlap appears between them.
        int a = static_cast<int>(std::ceil(xs[i].first - 0.5));
        int b = static_cast<int>(std::ceil(xs[j].first - 0.5));
        if (a < b) {
          // Runs that touch or overlap after rounding are merged, which keeps the row's spans
          // sorted and separate.
          if (!spans.empty() && spans.back().x1 >= a)
            spans.back().x1 = std::max(spans.back().x1, b);
          else
            spans.push_back(Span{a, b});
        }
        if (winding) {
          // The inner loop already used the crossings up to j, where the sum is zero, so the outer
          // loop resumes after them.
          windingCount = 0;
          i = j;
        }
      }
    }
    // Empty rows are stored as well, because a row's place in the list gives its y as top plus
    // index.
    rows.push_back(std::move(spans));
  }
  return Rgn::rows(top, rows);
}

// ---- paths ----

namespace {

void flattenBezier(std::vector<std::pair<double, double>>& out, std::pair<double, double> p0,
                   std::pair<double, double> p1, std::pair<double, double> p2, std::pair<double, double> p3) {
  // The length of the control polygon sets the number of pieces, about one per two pixels and
  // between 2 and 64: a length of 30 gives 16. The loop starts at 1 because the caller already
  // holds p0, and it ends exactly on p3. The points are taken by value, so one may come from out
  // itself while push_back moves its storage.
  auto dist = [](auto a, auto b) { return std::hypot(a.first - b.first, a.second - b.second); };
  double len = dist(p0, p1) + dist(p1, p2) + dist(p2, p3);
  int n = std::clamp(static_cast<int>(len / 2) + 1, 2, 64);
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.first + b * p1.first + c * p2.first + d * p3.first,
                   a * p0.second + b * p1.second + c * p2.second + d * p3.second});
  }
}

// Returns the figure that new segments should extend. After a closed figure, or in an empty path,
// it starts one at the current position, so callers add only the points that follow.
Figure& openFigure(DcObject& dc) {
  if (dc.path.empty() || dc.path.back().closed) {
    dc.path.push_back(Figure{});
    dc.path.back().points.push_back({static_cast<double>(dc.position.x), static_cast<double>(dc.position.y)});
  }
  return dc.path.back();
}

// Draws a figure outside a path: the lines of an open polyline leave out the last point.
void strokeNow(DcObject& dc, const Figure& f) {
  Canvas canvas(dc);
  if (!canvas.valid()) return;
  strokeFigures(dc, canvas, {f});
}

// Takes the finished path out of the DC for filling, so a path can be used once; without one it
// sets the last error and returns false. It marks figures closed, which is why StrokePath does not
// use it.
bool takePath(DcObject& dc, std::vector<Figure>& figures) {
  if (!dc.pathReady) {
    SetLastError(1010 /* ERROR_CAN_NOT_COMPLETE */);
    return false;
  }
  // A moved-from vector has no guaranteed content, hence the explicit clear.
  figures = std::move(dc.path);
  dc.path.clear();
  dc.pathReady = false;
  for (auto& f : figures) f.closed = true;
  return true;
}

std::shared_ptr<BrushObject> brushArg(HBRUSH handle) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  // GDI lets callers pass a system colour index plus one in place of a brush handle: COLOR_WINDOW
  // + 1 is 6 and asks for colour 5. The added one keeps index 0 apart from a null handle. The
  // brush made here lives only as long as the caller's pointer.
  if (value >= 1 && value <= COLOR_MENUBAR + 1) {
    auto brush = std::make_shared<BrushObject>();
    brush->color = systemColor(static_cast<int>(value - 1));
    return brush;
  }
  return find<BrushObject>(handle, OBJ_BRUSH);
}

}  // namespace

}  // namespace tesnav::gdi

using namespace tesnav::gdi;

extern "C" {

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  GDI_LOCK;
  if (rect) logf(handle, "FillRect", rect->left, rect->top, rect->right, rect->bottom, (const void*)brushHandle);
  auto dc = findDc(handle);
  auto brush = brushArg(brushHandle);
  if (!dc || !rect || !brush) return 0;
  Canvas canvas(*dc);
  // An empty or reversed rectangle runs no rows or empty spans, paints nothing, and still returns
  // 1.
  for (int y = rect->top; y < rect->bottom; ++y) canvas.brushSpan(y, rect->left, rect->right, *brush);
  return 1;
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  GDI_LOCK;
  logf(handle, "MoveToEx", x, y);
  auto dc = findDc(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->position;
  dc->position = POINT{x, y};
  // In a path, each move starts a new figure and leaves the one before open. The point stored here
  // is the start that later segments build on.
  if (dc->inPath) {
    dc->path.push_back(Figure{});
    dc->path.back().points.push_back({double(x), double(y)});
  }
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  GDI_LOCK;
  logf(handle, "LineTo", x, y);
  auto dc = findDc(handle);
  if (!dc) return FALSE;
  if (dc->inPath) {
    // openFigure must run before the position changes below, since it may start a figure from the
    // old one.
    openFigure(*dc).points.push_back({double(x), double(y)});
  } else {
    Canvas canvas(*dc);
    // The end pixel is left out; a following LineTo begins there, so joined lines do not plot it
    // twice.
    drawLine(*dc, canvas, dc->position.x, dc->position.y, x, y, false);
  }
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL PolylineTo(HDC handle, const POINT* points, DWORD count) {
  GDI_LOCK;
  if (callLogOn()) {
    std::string args;
    for (DWORD i = 0; i < count && points; ++i)
      args +=
          (i ? ", " : "") + std::string("(") + std::to_string(points[i].x) + "," + std::to_string(points[i].y) + ")";
    logCall(handle, "PolylineTo", args);
  }
  auto dc = findDc(handle);
  if (!dc || !points) return FALSE;
  Figure f;
  // The current position goes first, so the line starts there. In a path it is skipped again,
  // because the open figure already ends at that point.
  f.points.push_back({double(dc->position.x), double(dc->position.y)});
  for (DWORD i = 0; i < count; ++i) f.points.push_back({double(points[i].x), double(points[i].y)});
  if (dc->inPath) {
    auto& open = openFigure(*dc);
    open.points.insert(open.points.end(), f.points.begin() + 1, f.points.end());
  } else {
    strokeNow(*dc, f);
  }
  if (count) dc->position = points[count - 1];
  return TRUE;
}

BOOL PolyBezierTo(HDC handle, const POINT* points, DWORD count) {
  GDI_LOCK;
  if (callLogOn()) {
    std::string args;
    for (DWORD i = 0; i < count && points; ++i)
      args +=
          (i ? ", " : "") + std::string("(") + std::to_string(points[i].x) + "," + std::to_string(points[i].y) + ")";
    logCall(handle, "PolyBezierTo", args);
  }
  auto dc = findDc(handle);
  // Each curve takes three points: two controls and an end. Any other count is refused before
  // something is drawn or moved.
  if (!dc || !points || count % 3 != 0) return FALSE;
  Figure f;
  std::pair<double, double> cur{double(dc->position.x), double(dc->position.y)};
  f.points.push_back(cur);
  for (DWORD i = 0; i + 2 < count; i += 3) {
    auto p = [&](DWORD k) { return std::pair<double, double>{double(points[k].x), double(points[k].y)}; };
    flattenBezier(f.points, cur, p(i), p(i + 1), p(i + 2));
    // The end of one curve is the start of the next, so six points give two joined curves.
    cur = p(i + 2);
  }
  if (dc->inPath) {
    auto& open = openFigure(*dc);
    open.points.insert(open.points.end(), f.points.begin() + 1, f.points.end());
  } else {
    strokeNow(*dc, f);
  }
  if (count) dc->position = points[count - 1];
  return TRUE;
}

BOOL PolyDraw(HDC handle, const POINT* points, const BYTE* types, int count) {
  GDI_LOCK;
  if (callLogOn()) {
    std::string args;
    for (int i = 0; i < count && points && types; ++i)
      args += (i ? ", " : "") + std::string("(") + std::to_string(points[i].x) + "," + std::to_string(points[i].y) +
              ":" + std::to_string(types[i]) + ")";
    logCall(handle, "PolyDraw", args);
  }
  auto dc = findDc(handle);
  if (!dc || !points || !types || count < 0) return FALSE;
  // Check the types first: a Bézier needs three points in a row.
  for (int i = 0; i < count; ++i) {
    // The close flag may be combined with a type, so it is masked off before comparing.
    int t = types[i] & ~PT_CLOSEFIGURE;
    if (t == PT_BEZIERTO) {
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
        return FALSE;
      i += 2;
    } else if (t != PT_MOVETO && t != PT_LINETO) {
      return FALSE;
    }
  }
  std::vector<Figure> figures;
  // Same rule as openFigure, but on a local list. dc->position is updated after every step, so a
  // figure begun after a closing one starts from that figure's first point.
  auto current = [&]() -> Figure& {
    if (figures.empty() || figures.back().closed) {
      figures.push_back(Figure{});
      figures.back().points.push_back({double(dc->position.x), double(dc->position.y)});
    }
    return figures.back();
  };
  for (int i = 0; i < count; ++i) {
    int t = types[i] & ~PT_CLOSEFIGURE;
    bool close = (types[i] & PT_CLOSEFIGURE) != 0;
    auto p = [&](int k) { return std::pair<double, double>{double(points[k].x), double(points[k].y)}; };
    if (t == PT_MOVETO) {
      figures.push_back(Figure{});
      figures.back().points.push_back(p(i));
    } else if (t == PT_LINETO) {
      current().points.push_back(p(i));
    } else {
      Figure& f = current();
      flattenBezier(f.points, f.points.back(), p(i), p(i + 1), p(i + 2));
      i += 2;
      // For a curve, the flag on the third point decides, and i now stands on it.
      close = (types[i] & PT_CLOSEFIGURE) != 0;
    }
    dc->position = points[i];
    if (close) {
      current().closed = true;
      // Closing moves the position back to the figure's start, as CloseFigure does.
      dc->position =
          POINT{roundCoord(figures.back().points.front().first), roundCoord(figures.back().points.front().second)};
    }
  }
  if (dc->inPath) {
    for (auto& f : figures) {
      // Only the first new figure can continue the path's open figure, and only if it starts
      // exactly where that one ends. Its first point is then skipped as a duplicate; other figures
      // are added whole.
      if (!dc->path.empty() && !dc->path.back().closed && f.points.size() &&
          dc->path.back().points.back() == f.points.front() && &f == &figures.front()) {
        dc->path.back().points.insert(dc->path.back().points.end(), f.points.begin() + 1, f.points.end());
        dc->path.back().closed = f.closed;
      } else {
        dc->path.push_back(f);
      }
    }
  } else {
    Canvas canvas(*dc);
    if (canvas.valid()) strokeFigures(*dc, canvas, figures);
  }
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  GDI_LOCK;
  logf(handle, "Rectangle", left, top, right, bottom);
  auto dc = findDc(handle);
  if (!dc) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (dc->inPath) {
    Figure f;
    // Path corners lie on the last covered pixels: Rectangle(0, 0, 10, 10) runs from 0 to 9 in
    // both directions.
    f.points = {{double(left), double(top)},
                {double(right - 1), double(top)},
                {double(right - 1), double(bottom - 1)},
                {double(left), double(bottom - 1)}};
    f.closed = true;
    dc->path.push_back(f);
    return TRUE;
  }
  Canvas canvas(*dc);
  if (!canvas.valid()) return TRUE;
  const PenObject& pen = *dc->pen;
  if (pen.style == PS_NULL) {
    // Without a pen, the right column and bottom row that an outline would use stay unpainted: (0,
    // 0, 10, 10) fills 9 x 9 pixels.
    for (int y = top; y < bottom - 1; ++y) canvas.brushSpan(y, left, right - 1, *dc->brush);
    return TRUE;
  }
  // PS_INSIDEFRAME moves a wide outline inwards by half its width, 2 pixels for width 4. Other
  // wide pens are centred on the edge and reach outside the rectangle.
  int inset = pen.width > 1 && pen.style == PS_INSIDEFRAME ? pen.width / 2 : 0;
  int l = left + inset, t = top + inset, r = right - 1 - inset, b = bottom - 1 - inset;
  int inner = pen.width > 1 ? (pen.width + 1) / 2 : 1;
  // The inside is filled first and the outline drawn over it, which hides any overlap with a wide
  // pen. With a pen of width 1, (0, 0, 10, 10) fills 1 .. 8 both ways and leaves 0 and 9 to the
  // outline.
  for (int y = t + inner; y <= b - inner; ++y) canvas.brushSpan(y, l + inner, r - inner + 1, *dc->brush);
  // With zero width or height, r or b would lie before l or t and the outline would show up as a
  // stray line.
  if (right - left <= 0 || bottom - top <= 0) return TRUE;
  Figure f;
  f.points = {{double(l), double(t)}, {double(r), double(t)}, {double(r), double(b)}, {double(l), double(b)}};
  f.closed = true;
  strokeFigures(*dc, canvas, {f});
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  GDI_LOCK;
  logf(handle, "Ellipse", left, top, right, bottom);
  auto dc = findDc(handle);
  if (!dc) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Canvas canvas(*dc);
  if (!canvas.valid() || right - left < 1 || bottom - top < 1) return TRUE;
  // Tests each pixel centre against two ellipses with one centre: inside the outer but not the
  // inner one is pen, inside both is brush. For a 10 x 10 box and pen width 2, the half axes are 5
  // and 3, so row 5 has two pen pixels at each end and six brush pixels between.
  double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
  const PenObject& pen = *dc->pen;
  double w = pen.style == PS_NULL ? 0 : pen.width;
  auto inside = [](double px, double py, double ra, double rb) {
    // A pen at least as wide as a half axis leaves no inner ellipse, so the whole shape takes the
    // pen colour.
    if (ra <= 0 || rb <= 0) return false;
    return (px * px) / (ra * ra) + (py * py) / (rb * rb) <= 1.0;
  };
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      double px = x + 0.5 - cx, py = y + 0.5 - cy;
      if (!inside(px, py, a, b)) continue;
      if (w > 0 && !inside(px, py, a - w, b - w))
        canvas.plot(x, y, pen.color);
      else if (dc->brush->style != BS_NULL)
        canvas.brushSpan(y, x, x + 1, *dc->brush);
    }
  }
  return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  GDI_LOCK;
  if (rect) logf(handle, "DrawFocusRect", rect->left, rect->top, rect->right, rect->bottom);
  auto dc = findDc(handle);
  if (!dc || !rect) return FALSE;
  Canvas canvas(*dc);
  int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
  if (r < l || b < t) return TRUE;
  // A dotted outline inverted on every other pixel.
  for (int x = l; x <= r; ++x) {
    // The dots depend on x + y, not on the distance from the corner, so drawing the same rectangle
    // again inverts the same pixels and removes it.
    if (((x + t) & 1) == 0) canvas.xorPixel(x, t);
    // When top and bottom are the same row, a second pass would undo the first. The side columns
    // below guard against this too, and they skip the corner rows.
    if (b != t && ((x + b) & 1) == 0) canvas.xorPixel(x, b);
  }
  for (int y = t + 1; y < b; ++y) {
    if (((l + y) & 1) == 0) canvas.xorPixel(l, y);
    if (r != l && ((r + y) & 1) == 0) canvas.xorPixel(r, y);
  }
  return TRUE;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc) return CLR_INVALID;
  Canvas canvas(*dc);
  return canvas.read(x, y);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  GDI_LOCK;
  logf(handle, "SetPixel", x, y, Rgb{color});
  auto dc = findDc(handle);
  if (!dc) return CLR_INVALID;
  Canvas canvas(*dc);
  // Reading first tells whether the pixel is inside the clip. The final read returns what the
  // surface holds, which in suppressed mode is still the old colour.
  if (canvas.read(x, y) == CLR_INVALID) return CLR_INVALID;
  canvas.plot(x, y, color);
  return canvas.read(x, y);
}

BOOL GradientFill(HDC handle, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode) {
  GDI_LOCK;
  logf(handle, "GradientFill", static_cast<unsigned>(vertexCount), static_cast<unsigned>(meshCount),
       static_cast<unsigned>(mode));
  auto dc = findDc(handle);
  if (!dc || !vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) return FALSE;
  Canvas canvas(*dc);
  auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  for (ULONG i = 0; i < meshCount; ++i) {
    // Indices are checked per rectangle, so rectangles before a bad one are already painted when
    // FALSE is returned.
    if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return FALSE;
    const TRIVERTEX& a = vertices[rects[i].UpperLeft];
    const TRIVERTEX& b = vertices[rects[i].LowerRight];
    int l = std::min(a.x, b.x), r = std::max(a.x, b.x), t = std::min(a.y, b.y), bt = std::max(a.y, b.y);
    bool vertical = mode == GRADIENT_FILL_RECT_V;
    int span = vertical ? bt - t : r - l;
    auto channel = [&](int c0, int c1, int i2) {
      // Channels have 16 bits; they are blended first and then cut to the top 8. From 0 to 0xFF00
      // over 4 pixels the result is 0, 63, 127, 191, so the end colour itself is not reached. The
      // 64-bit product avoids overflow on wide spans, and max avoids dividing by zero.
      return static_cast<BYTE>((c0 + static_cast<int64_t>(c1 - c0) * i2 / std::max(span, 1)) >> 8);
    };
    // Colours run from the first vertex at its edge to the second.
    const TRIVERTEX& first = vertical ? (a.y <= b.y ? a : b) : (a.x <= b.x ? a : b);
    const TRIVERTEX& second = &first == &a ? b : a;
    for (int y = t; y < bt; ++y) {
      if (vertical) {
        int k = y - t;
        canvas.fillSpan(y, l, r,
                        RGB(channel(first.Red, second.Red, k), channel(first.Green, second.Green, k),
                            channel(first.Blue, second.Blue, k)));
      } else {
        for (int x = l; x < r; ++x) {
          int k = x - l;
          canvas.plot(x, y,
                      RGB(channel(first.Red, second.Red, k), channel(first.Green, second.Green, k),
                          channel(first.Blue, second.Blue, k)));
        }
      }
    }
  }
  return TRUE;
}

BOOL BeginPath(HDC handle) {
  GDI_LOCK;
  logf(handle, "BeginPath");
  auto dc = findDc(handle);
  if (!dc) return FALSE;
  // Starts recording and drops any earlier path, finished or not. The current position stays, so a
  // LineTo without a move begins there.
  dc->inPath = true;
  dc->pathReady = false;
  dc->path.clear();
  return TRUE;
}

BOOL EndPath(HDC handle) {
  GDI_LOCK;
  logf(handle, "EndPath");
  auto dc = findDc(handle);
  if (!dc || !dc->inPath) return FALSE;
  // Only a path that has been ended can be filled, stroked or made into a region; pathReady is
  // what those calls check.
  dc->inPath = false;
  dc->pathReady = true;
  return TRUE;
}

BOOL CloseFigure(HDC handle) {
  GDI_LOCK;
  logf(handle, "CloseFigure");
  auto dc = findDc(handle);
  if (!dc || !dc->inPath || dc->path.empty() || dc->path.back().closed) return FALSE;
  dc->path.back().closed = true;
  auto start = dc->path.back().points.front();
  // The next LineTo finds a closed figure and starts a new one at this position.
  dc->position = POINT{roundCoord(start.first), roundCoord(start.second)};
  return TRUE;
}

BOOL FillPath(HDC handle) {
  GDI_LOCK;
  logf(handle, "FillPath");
  auto dc = findDc(handle);
  std::vector<Figure> figures;
  if (!dc || !takePath(*dc, figures)) return FALSE;
  Canvas canvas(*dc);
  // Only the brush is used, so no outline is drawn. The path is used up even if the clip hides
  // everything.
  canvas.fillRegion(polygonRegion(figures), *dc->brush);
  return TRUE;
}

BOOL StrokePath(HDC handle) {
  GDI_LOCK;
  logf(handle, "StrokePath");
  auto dc = findDc(handle);
  if (!dc || !dc->pathReady) return FALSE;
  // The path is moved out directly, because takePath would mark open figures closed and add lines
  // back to their starts.
  std::vector<Figure> figures = std::move(dc->path);
  dc->path.clear();
  dc->pathReady = false;
  Canvas canvas(*dc);
  if (canvas.valid()) strokeFigures(*dc, canvas, figures);
  return TRUE;
}

HRGN PathToRegion(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  std::vector<Figure> figures;
  HRGN result = nullptr;
  // takePath comes before creationFails, so a failed creation still uses up the path.
  if (dc && takePath(*dc, figures) && !creationFails("PathToRegion")) {
    auto region = std::make_shared<RegionObject>();
    region->rgn = polygonRegion(figures);
    result = static_cast<HRGN>(addObject(region));
  }
  logf(handle, "PathToRegion");
  return result;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  GDI_LOCK;
  if (creationFails("CreateRectRgn")) {
    logf(nullptr, "CreateRectRgn", left, top, right, bottom);
    return nullptr;
  }
  auto region = std::make_shared<RegionObject>();
  region->rgn = Rgn::rect(left, top, right, bottom);
  HRGN result = static_cast<HRGN>(addObject(region));
  logf(nullptr, "CreateRectRgn", left, top, right, bottom);
  return result;
}

BOOL PaintRgn(HDC handle, HRGN regionHandle) {
  GDI_LOCK;
  logf(handle, "PaintRgn", (const void*)regionHandle);
  auto dc = findDc(handle);
  auto region = find<RegionObject>(regionHandle, OBJ_REGION);
  if (!dc || !region) return FALSE;
  Canvas canvas(*dc);
  // Region coordinates count from the DC origin, and the canvas clips each row. The brush is the
  // one selected in the DC.
  canvas.fillRegion(region->rgn, *dc->brush);
  return TRUE;
}

BOOL FillRgn(HDC handle, HRGN regionHandle, HBRUSH brushHandle) {
  GDI_LOCK;
  logf(handle, "FillRgn", (const void*)regionHandle, (const void*)brushHandle);
  auto dc = findDc(handle);
  auto region = find<RegionObject>(regionHandle, OBJ_REGION);
  // brushArg also accepts system colour values, as in FillRect.
  auto brush = brushArg(brushHandle);
  if (!dc || !region || !brush) return FALSE;
  Canvas canvas(*dc);
  canvas.fillRegion(region->rgn, *brush);
  return TRUE;
}

int SelectClipRgn(HDC handle, HRGN regionHandle) {
  GDI_LOCK;
  logf(handle, "SelectClipRgn", (const void*)regionHandle);
  auto dc = findDc(handle);
  if (!dc) return ERROR;
  if (!regionHandle) {
    // A null region removes the clip, whereas an unknown handle below returns ERROR and keeps the
    // old one.
    dc->clip.reset();
    return SIMPLEREGION;
  }
  auto region = find<RegionObject>(regionHandle, OBJ_REGION);
  if (!region) return ERROR;
  dc->clip = region->rgn;  // the DC keeps its own copy
  return dc->clip->complexity();
}

int GetRgnBox(HRGN regionHandle, LPRECT rect) {
  GDI_LOCK;
  auto region = find<RegionObject>(regionHandle, OBJ_REGION);
  // On ERROR the caller's rectangle is left untouched.
  if (!region || !rect) return ERROR;
  *rect = region->rgn.bounds();
  return region->rgn.complexity();
}

}  // extern "C"
