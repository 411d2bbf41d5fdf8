// Paths, clips, brushes and transforms of the graphics engine stand-in.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "DdiInternal.h"
#include "ObjectTable.h"
#include "PathShape.h"

namespace tesnav::ddi::detail {

// ---- paths ----

struct PathImpl {
  PATHOBJ po{};
  PathShape shape;
  // Enumeration state: subpath, and record within it.
  size_t enumSubpath = 0, enumRecord = 0;

  bool recycle() {
    po = PATHOBJ{};
    shape.clear();
    enumSubpath = enumRecord = 0;
    return true;
  }
  // The curve count and PO_BEZIERS of the shape as it stands.
  void count() {
    bool beziers = false;
    po.cCurves = shape.curves(beziers);
    po.fl = beziers ? PO_BEZIERS : 0;
  }
};

struct ClipImpl {
  CLIPOBJ co{};
  // Its rectangles: its own, or those of a kept scan of a path, shared by
  // the clips made of it.
  std::vector<RECTL> own;
  std::shared_ptr<const std::vector<RECTL>> shared;
  const std::vector<RECTL>& rects() const { return shared ? *shared : own; }
  // The path a clip was made from, when it lies within the clip's limit: the
  // clip's outline, as the engine gives it to the driver.
  PathShape outline;
  size_t enumNext = 0;
  std::vector<RECTL> order;
  // The rectangles' runs row by row from the top of the highest, made on
  // first use (none for a clip too tall to index: its rows are gathered
  // from the rectangles each time). Drawings on several threads may meet a
  // clip first at once: one indexes it under the lock, after which the flag
  // alone tells the rows are there.
  std::mutex indexing;
  std::atomic<bool> indexed{false};
  LONG indexTop = 0;
  std::vector<std::vector<Span>> rows;

  bool recycle() {
    // A clip of drawn pixels has its rows indexed: those go with it.
    if (indexed.load()) return false;
    co = CLIPOBJ{};
    emptyKeeping(own, kMostKeptRects);
    shared.reset();
    outline.clear();
    enumNext = 0;
    emptyKeeping(order, kMostKeptRects);
    indexTop = 0;
    return true;
  }
  // The room of a usual clip (some hundred rectangles) stays for the next one.
  static constexpr size_t kMostKeptRects = 1024;
};

struct BrushImpl {
  BRUSHOBJ bo{};
  HSURF pattern = nullptr;     // caller's pattern bitmap
  HSURF ownPattern = nullptr;  // hatch pattern made here
  XLATEOBJ* xlate = nullptr;
  XLATEOBJ* ownXlate = nullptr;
  SURFOBJ* target = nullptr;
  ULONG hatch = 0xFFFFFFFFu;
  void* realized = nullptr;
  int realizeCalls = 0;

  BrushImpl() = default;
  BrushImpl(const BrushImpl&) = delete;
  BrushImpl& operator=(const BrushImpl&) = delete;
  ~BrushImpl() {
    if (ownPattern) EngDeleteSurface(ownPattern);
    if (ownXlate) deleteXlate(ownXlate);
    std::free(realized);
  }
  // A hatch's own pattern and translation are deleted outside the lock.
  bool recycle() {
    if (ownPattern || ownXlate) return false;
    std::free(realized);
    bo = BRUSHOBJ{};
    pattern = nullptr;
    xlate = nullptr;
    target = nullptr;
    hatch = 0xFFFFFFFFu;
    realized = nullptr;
    realizeCalls = 0;
    return true;
  }
};

struct XformImpl {
  XFORMOBJ xo{};
  XFORML m{};

  bool recycle() {
    xo = XFORMOBJ{};
    m = XFORML{};
    return true;
  }
};

namespace {
template <typename T>
T* find(const void* p) {
  return objectTable<T>().find(p);
}

// Flattened figures of a path in device pixels (for clip scan conversion).
std::vector<std::vector<std::pair<double, double>>> flatten(const PathShape& p) {
  std::vector<std::vector<std::pair<double, double>>> figures;
  for (const auto& s : p.subpaths) {
    std::vector<std::pair<double, double>> f;
    auto pt = [](POINTFIX q) { return std::make_pair(q.x / 16.0, q.y / 16.0); };
    f.push_back(pt(p.points[s.start]));
    for (const auto& r : s.runs) {
      const POINTFIX* points = p.points.data() + r.first;
      if (!r.beziers) {
        for (uint32_t i = 0; i < r.count; ++i) f.push_back(pt(points[i]));
        continue;
      }
      for (size_t i = 0; i + 2 < r.count; i += 3) {
        auto p0 = f.back(), p1 = pt(points[i]), p2 = pt(points[i + 1]), p3 = pt(points[i + 2]);
        for (int k = 1; k <= 16; ++k) {
          double t = k / 16.0, u = 1 - t;
          f.emplace_back(
              u * u * u * p0.first + 3 * u * u * t * p1.first + 3 * u * t * t * p2.first + t * t * t * p3.first,
              u * u * u * p0.second + 3 * u * u * t * p1.second + 3 * u * t * t * p2.second + t * t * t * p3.second);
        }
      }
    }
    figures.push_back(std::move(f));
  }
  return figures;
}

// The sides of the flattened figures (each closed back to its start) that
// are not level, by the smaller of their two heights.
struct Edge {
  std::pair<double, double> from, to;
  double low, high;
};
std::vector<Edge> edgesOf(const std::vector<std::vector<std::pair<double, double>>>& figures) {
  std::vector<Edge> edges;
  for (const auto& f : figures)
    for (size_t i = 0; i < f.size(); ++i) {
      const auto &a = f[i], &b = f[(i + 1) % f.size()];
      if (a.second == b.second) continue;
      edges.push_back(Edge{a, b, std::min(a.second, b.second), std::max(a.second, b.second)});
    }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.low < r.low; });
  return edges;
}
// A row's crossings by place: a row meets few edges, so they are put in
// order one by one.
void sortCrossings(std::vector<std::pair<double, int>>& crossings) {
  if (crossings.size() > 16) {
    std::sort(crossings.begin(), crossings.end());
    return;
  }
  for (size_t i = 1; i < crossings.size(); ++i) {
    const std::pair<double, int> c = crossings[i];
    size_t j = i;
    for (; j > 0 && c < crossings[j - 1]; --j) crossings[j] = crossings[j - 1];
    crossings[j] = c;
  }
}
}  // namespace

std::vector<Figure> flattenPath(PATHOBJ* path) {
  std::vector<Figure> out;
  PathImpl* p = find<PathImpl>(path);
  if (!p) return out;
  auto figures = flatten(p->shape);
  for (size_t i = 0; i < figures.size(); ++i) out.push_back(Figure{std::move(figures[i]), p->shape.subpaths[i].closed});
  return out;
}

std::vector<RECTL> scanFigures(const std::vector<std::vector<std::pair<double, double>>>& figures, const RECTL& limit,
                               bool winding) {
  std::vector<RECTL> rects;
  // Only the rows the figures reach are scanned.
  double minY = limit.bottom, maxY = limit.top;
  for (const auto& f : figures)
    for (const auto& pt : f) minY = std::min(minY, pt.second), maxY = std::max(maxY, pt.second);
  const LONG top = std::max<LONG>(limit.top, static_cast<LONG>(std::floor(minY)));
  const LONG bottom = std::min<LONG>(limit.bottom, static_cast<LONG>(std::ceil(maxY)) + 1);
  const std::vector<Edge> edges = edgesOf(figures);
  std::vector<std::pair<double, int>> crossings;
  // The edges that reach the current row: those whose upper end the rows
  // passed, less those whose lower end they passed (the rows go down).
  std::vector<const Edge*> active;
  size_t next = 0;
  for (LONG y = top; y < bottom; ++y) {
    double sy = y + 0.5;
    crossings.clear();
    // An edge crosses the row's centre when one end is at or above it and
    // the other below; the edges come by their upper end.
    for (; next < edges.size() && edges[next].low <= sy; ++next) active.push_back(&edges[next]);
    active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge* e) { return sy >= e->high; }),
                 active.end());
    for (const Edge* e : active) {
      const auto &a = e->from, &b = e->to;
      double x = a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second);
      crossings.emplace_back(x, b.second > a.second ? 1 : -1);
    }
    sortCrossings(crossings);
    int wound = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      wound += crossings[i].second;
      if (winding ? wound == 0 : i % 2 == 1) continue;
      LONG x0 = std::max<LONG>(limit.left, static_cast<LONG>(std::ceil(crossings[i].first - 0.5)));
      LONG x1 = std::min<LONG>(limit.right, static_cast<LONG>(std::ceil(crossings[i + 1].first - 0.5)));
      if (x1 > x0) rects.push_back(RECTL{x0, y, x1, y + 1});
    }
  }
  return rects;
}

bool inClip(const CLIPOBJ* clip, LONG x, LONG y) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return true;
  const RECTL& b = clip->rclBounds;
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
  if (clip->iDComplexity == DC_RECT) return true;
  const ClipImpl* c = find<ClipImpl>(clip);
  if (!c) return true;  // a clip the engine did not make: its bounds only
  for (const RECTL& r : c->rects())
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

namespace {
// The runs of the rectangles that reach row y, in order, those that overlap
// or touch made one.
void gatherRow(const std::vector<RECTL>& rects, LONG y, std::vector<Span>& runs) {
  runs.clear();
  for (const RECTL& r : rects)
    if (y >= r.top && y < r.bottom && r.left < r.right) runs.emplace_back(r.left, r.right);
  std::sort(runs.begin(), runs.end());
  size_t kept = 0;
  for (const Span& s : runs)
    if (kept && s.first <= runs[kept - 1].second)
      runs[kept - 1].second = std::max(runs[kept - 1].second, s.second);
    else
      runs[kept++] = s;
  runs.resize(kept);
}

void indexRows(ClipImpl& c) {
  // A band of a page is some thousands of rows; far more is no clip of ours.
  constexpr int64_t kMostRows = int64_t(1) << 16;
  LONG top = 0, bottom = 0;
  bool any = false;
  for (const RECTL& r : c.rects()) {
    if (r.left >= r.right || r.top >= r.bottom) continue;
    top = any ? std::min(top, r.top) : r.top;
    bottom = any ? std::max(bottom, r.bottom) : r.bottom;
    any = true;
  }
  if (!any || int64_t(bottom) - top > kMostRows) return;
  c.indexTop = top;
  c.rows.resize(static_cast<size_t>(bottom - top));
  std::vector<std::vector<RECTL>> byRow(c.rows.size());
  for (const RECTL& r : c.rects())
    if (r.left < r.right)
      for (LONG y = std::max(r.top, top); y < r.bottom; ++y) byRow[static_cast<size_t>(y - top)].push_back(r);
  for (size_t i = 0; i < byRow.size(); ++i) gatherRow(byRow[i], top + static_cast<LONG>(i), c.rows[i]);
}
}  // namespace

ClipRows::ClipRows(const CLIPOBJ* clip) : clip_(clip) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL || clip->iDComplexity == DC_RECT) return;
  ClipImpl* c = find<ClipImpl>(clip);
  if (!c) return;
  if (!c->indexed.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> guard(c->indexing);
    if (!c->indexed.load(std::memory_order_relaxed)) {
      indexRows(*c);
      c->indexed.store(true, std::memory_order_release);
    }
  }
  impl_ = c;
}

void ClipRows::narrow(LONG& left, LONG& right) const {
  if (!clip_ || clip_->iDComplexity == DC_TRIVIAL) return;
  left = std::max(left, clip_->rclBounds.left);
  right = std::min(right, clip_->rclBounds.right);
}

const std::vector<Span>& ClipRows::row(LONG y, LONG left, LONG right) {
  runs_.clear();
  const bool bounded = clip_ && clip_->iDComplexity != DC_TRIVIAL;
  if (bounded && (y < clip_->rclBounds.top || y >= clip_->rclBounds.bottom)) return runs_;
  narrow(left, right);
  if (left >= right) return runs_;
  if (!bounded || clip_->iDComplexity == DC_RECT || !impl_) {
    runs_.emplace_back(left, right);
    return runs_;
  }
  const std::vector<Span>* rows = nullptr;
  std::vector<Span> gathered;
  if (!impl_->rows.empty()) {
    if (y < impl_->indexTop || y - impl_->indexTop >= static_cast<LONG>(impl_->rows.size())) return runs_;
    rows = &impl_->rows[static_cast<size_t>(y - impl_->indexTop)];
  } else {
    gatherRow(impl_->rects(), y, gathered);
    rows = &gathered;
  }
  for (const Span& s : *rows) {
    const LONG a = std::max(s.first, left), b = std::min(s.second, right);
    if (a < b) runs_.emplace_back(a, b);
  }
  return runs_;
}

bool brushValue(BRUSHOBJ* brush, SURFOBJ* /*target*/, LONG x, LONG y, const POINTL* origin, ULONG& value) {
  if (!brush) return false;
  if (brush->iSolidColor != 0xFFFFFFFFu) {
    value = brush->iSolidColor;
    return true;
  }
  BrushImpl* b = find<BrushImpl>(brush);
  if (!b) return false;
  HSURF pattern = b->pattern ? b->pattern : b->ownPattern;
  SURFOBJ* so = EngLockSurface(pattern);
  if (!so) return false;
  LONG w = so->sizlBitmap.cx, h = so->sizlBitmap.cy;
  LONG px = x - (origin ? origin->x : 0), py = y - (origin ? origin->y : 0);
  px = ((px % w) + w) % w;
  py = ((py % h) + h) % h;
  value = XLATEOBJ_iXlate(b->xlate, pixel(so, px, py));
  EngUnlockSurface(so);
  return true;
}

BrushValues::BrushValues(BRUSHOBJ* brush, SURFOBJ* target, const POINTL* origin)
    : brush_(brush), target_(target), origin_(origin) {
  if (!brush || brush->iSolidColor != 0xFFFFFFFFu) return;
  BrushImpl* b = find<BrushImpl>(brush);
  if (!b) return;
  SURFOBJ* so = EngLockSurface(b->pattern ? b->pattern : b->ownPattern);
  if (!so) return;
  // Hatches and small pictures; a larger pattern stays with brushValue.
  constexpr LONG kMostPixels = 1 << 16;
  width_ = so->sizlBitmap.cx, height_ = so->sizlBitmap.cy;
  if (width_ > 0 && height_ > 0 && int64_t(width_) * height_ <= kMostPixels) {
    table_.reserve(static_cast<size_t>(width_ * height_));
    for (LONG py = 0; py < height_; ++py)
      for (LONG px = 0; px < width_; ++px) table_.push_back(XLATEOBJ_iXlate(b->xlate, pixel(so, px, py)));
    known_ = true;
  }
  EngUnlockSurface(so);
}

bool BrushValues::at(LONG x, LONG y, ULONG& value) const {
  if (brush_ && brush_->iSolidColor != 0xFFFFFFFFu) {
    value = brush_->iSolidColor;
    return true;
  }
  if (!known_) return brushValue(brush_, target_, x, y, origin_, value);
  LONG px = x - (origin_ ? origin_->x : 0), py = y - (origin_ ? origin_->y : 0);
  px = ((px % width_) + width_) % width_;
  py = ((py % height_) + height_) % height_;
  value = table_[static_cast<size_t>(py * width_ + px)];
  return true;
}

}  // namespace tesnav::ddi::detail

using namespace tesnav::ddi::detail;

namespace tesnav::ddi {

PATHOBJ* createPath() { return &objectTable<PathImpl>().make()->po; }

void pathMoveTo(PATHOBJ* path, POINTFIX point) {
  if (PathImpl* p = find<PathImpl>(path)) p->shape.moveTo(point);
}

namespace {
void addPoints(PATHOBJ* path, bool beziers, const POINTFIX* points, size_t count) {
  if (count == 0) return;
  PathImpl* p = find<PathImpl>(path);
  if (!p) return;
  p->shape.add(beziers, points, count);
  // The count grows with the points added (a Bézier is three points).
  p->po.cCurves += static_cast<ULONG>(beziers ? count / 3 : count);
  if (beziers) p->po.fl |= PO_BEZIERS;
}
}  // namespace

void pathLineTo(PATHOBJ* path, POINTFIX point) { addPoints(path, false, &point, 1); }
void pathBezierTo(PATHOBJ* path, POINTFIX c1, POINTFIX c2, POINTFIX end) {
  const POINTFIX curve[] = {c1, c2, end};
  addPoints(path, true, curve, 3);
}
void pathLinesTo(PATHOBJ* path, const POINTFIX* points, size_t count) {
  if (points) addPoints(path, false, points, count);
}
void pathBeziersTo(PATHOBJ* path, const POINTFIX* points, size_t count) {
  if (points) addPoints(path, true, points, count - count % 3);
}

void pathClose(PATHOBJ* path) {
  if (PathImpl* p = find<PathImpl>(path)) p->shape.close();
}

void pathRectangle(PATHOBJ* path, const RECTL& r) {
  PathImpl* p = find<PathImpl>(path);
  if (!p) return;
  p->shape.rectangle(r);
  p->po.cCurves += 3;
}

void pathEllipse(PATHOBJ* path, const RECTL& r) {
  PathImpl* p = find<PathImpl>(path);
  if (!p) return;
  // Control distance of a quarter circle: 4/3 (sqrt 2 - 1).
  const double k = 0.5522847498;
  double cx = (r.left + r.right) * 8.0, cy = (r.top + r.bottom) * 8.0;
  double rx = (r.right - r.left) * 8.0, ry = (r.bottom - r.top) * 8.0;
  auto P = [](double x, double y) {
    return POINTFIX{static_cast<FIX>(std::lround(x)), static_cast<FIX>(std::lround(y))};
  };
  const POINTFIX quarters[] = {
      P(cx + rx, cy + k * ry), P(cx + k * rx, cy + ry), P(cx, cy + ry),
      P(cx - k * rx, cy + ry), P(cx - rx, cy + k * ry), P(cx - rx, cy),
      P(cx - rx, cy - k * ry), P(cx - k * rx, cy - ry), P(cx, cy - ry),
      P(cx + k * rx, cy - ry), P(cx + rx, cy - k * ry), P(cx + rx, cy),
  };
  p->shape.moveTo(P(cx + rx, cy));
  p->shape.add(true, quarters, std::size(quarters));
  p->shape.close();
  p->po.cCurves += 4;
  p->po.fl |= PO_BEZIERS;
}

namespace {
// The smallest rectangle holding every one of rects (not empty).
RECTL boundsOf(const std::vector<RECTL>& rects) {
  RECTL b = rects[0];
  for (const RECTL& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// A clip's complexity, bounds and mode from its rectangles; their bounds
// are made here unless known.
CLIPOBJ* finishClip(ClipImpl* c, const RECTL& bounds, const RECTL* known) {
  c->co.iUniq = nextUniq();
  const std::vector<RECTL>& rects = c->rects();
  if (rects.empty()) {
    c->co.iDComplexity = DC_TRIVIAL;
    c->co.rclBounds = bounds;
  } else {
    c->co.rclBounds = known ? *known : boundsOf(rects);
    c->co.iDComplexity = rects.size() == 1 ? DC_RECT : DC_COMPLEX;
  }
  c->co.iFComplexity = rects.size() <= 1 ? FC_RECT : (rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX);
  c->co.iMode = TC_RECTANGLES;
  return &c->co;
}
}  // namespace

CLIPOBJ* createClip(std::vector<RECTL> given, const RECTL& bounds) {
  ClipImpl* c = objectTable<ClipImpl>().make();
  c->own = std::move(given);
  return finishClip(c, bounds, nullptr);
}

CLIPOBJ* createClip(const RECTL* rects, size_t count, const RECTL& bounds) {
  ClipImpl* c = objectTable<ClipImpl>().make();
  if (rects) c->own.assign(rects, rects + count);
  return finishClip(c, bounds, nullptr);
}

namespace {
// The scan of a clip path within a limit.
struct PathScan {
  std::vector<RECTL> rects;  // never empty
  RECTL bounds{};            // of the rectangles
  bool inside = false;       // the path lies within the limit
};

PathScan scanPath(const PathShape& p, const RECTL& limit) {
  PathScan scan;
  auto figures = flatten(p);
  double minY = limit.bottom, maxY = limit.top, minX = limit.right, maxX = limit.left;
  for (const auto& f : figures)
    for (const auto& pt : f) {
      minY = std::min(minY, pt.second), maxY = std::max(maxY, pt.second);
      minX = std::min(minX, pt.first), maxX = std::max(maxX, pt.first);
    }
  scan.inside =
      !figures.empty() && minX >= limit.left && maxX <= limit.right && minY >= limit.top && maxY <= limit.bottom;
  scan.rects = scanFigures(figures, limit, true);
  // A path that covers nothing clips to an empty rectangle at the limit's corner.
  if (scan.rects.empty()) scan.rects.push_back(RECTL{limit.left, limit.top, limit.left, limit.top});
  scan.bounds = boundsOf(scan.rects);
  return scan;
}

bool sameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A document clips one item after another to the same shape, so the last
// few scans are kept, each with the path and limit it was made of, and a
// clip of the same path within the same limit shares its rectangles.
class PathScans {
 public:
  // The scan of the path within the limit, a kept one or made now.
  std::shared_ptr<const PathScan> of(const PathShape& p, const RECTL& limit) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (const Kept& kept : kept_)
        if (sameRect(kept.limit, limit) && kept.shape == p) return kept.scan;
    }
    auto made = std::make_shared<const PathScan>(scanPath(p, limit));
    if (made->rects.size() <= kMostRects) {
      std::lock_guard<std::mutex> guard(lock_);
      if (kept_.size() == kKept) kept_.erase(kept_.begin());
      kept_.push_back(Kept{limit, p, made});
    }
    return made;
  }

 private:
  struct Kept {
    RECTL limit;
    PathShape shape;
    std::shared_ptr<const PathScan> scan;
  };
  static constexpr size_t kKept = 4;
  // A clip of some page bands; a larger one is scanned each time.
  static constexpr size_t kMostRects = size_t(1) << 14;
  std::mutex lock_;
  std::vector<Kept> kept_;
};

PathScans& pathScans() {
  static PathScans scans;
  return scans;
}
}  // namespace

CLIPOBJ* createPathClip(PATHOBJ* path, const RECTL& limit) {
  PathImpl* p = find<PathImpl>(path);
  ClipImpl* c = objectTable<ClipImpl>().make();
  RECTL bounds{limit.left, limit.top, limit.left, limit.top};
  bool inside = false;
  if (p) {
    std::shared_ptr<const PathScan> scan = pathScans().of(p->shape, limit);
    bounds = scan->bounds;
    inside = scan->inside;
    c->shared = std::shared_ptr<const std::vector<RECTL>>(scan, &scan->rects);
  } else {
    c->own.push_back(bounds);
  }
  finishClip(c, limit, &bounds);
  c->co.iDComplexity = DC_COMPLEX;
  c->co.iFComplexity = FC_COMPLEX;
  if (inside) c->outline = p->shape;
  return &c->co;
}

void deleteClip(CLIPOBJ* clip) { objectTable<ClipImpl>().end(reinterpret_cast<ClipImpl*>(clip)); }

bool clipContains(const CLIPOBJ* clip, LONG x, LONG y) { return inClip(clip, x, y); }

BRUSHOBJ* createSolidBrush(ULONG colorIndex) {
  BrushImpl* b = objectTable<BrushImpl>().make();
  b->bo.iSolidColor = colorIndex;
  return &b->bo;
}

BRUSHOBJ* createPatternBrush(HSURF pattern, XLATEOBJ* xlate, SURFOBJ* target) {
  BrushImpl* b = objectTable<BrushImpl>().make();
  b->bo.iSolidColor = 0xFFFFFFFFu;
  b->pattern = pattern;
  b->xlate = xlate;
  b->target = target;
  return &b->bo;
}

BRUSHOBJ* createHatchBrush(ULONG hatch, ULONG foreground, ULONG background, bool transparent, SURFOBJ* target) {
  static const BYTE rows[HS_DDI_MAX][8] = {
      {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
      {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
      {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
  };
  if (hatch >= HS_DDI_MAX) return nullptr;
  HBITMAP bits = EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!bits) return nullptr;
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bits));
  for (LONG y = 0; y < 8; ++y) static_cast<BYTE*>(so->pvScan0)[y * so->lDelta] = rows[hatch][y];
  EngUnlockSurface(so);
  BrushImpl* b = objectTable<BrushImpl>().make();
  b->bo.iSolidColor = 0xFFFFFFFFu;
  b->ownPattern = reinterpret_cast<HSURF>(bits);
  b->hatch = hatch;
  // Entry 0 is the background (white when transparent), entry 1 the hatch colour.
  b->ownXlate = createTableXlate({transparent ? 0x00FFFFFFu : background, foreground});
  b->xlate = b->ownXlate;
  b->target = target;
  return &b->bo;
}

void deleteBrush(BRUSHOBJ* brush) { objectTable<BrushImpl>().end(reinterpret_cast<BrushImpl*>(brush)); }

int realizeCount(const BRUSHOBJ* brush) {
  BrushImpl* b = find<BrushImpl>(brush);
  return b ? b->realizeCalls : 0;
}

XFORMOBJ* createXform(const XFORML& xform) {
  XformImpl* x = objectTable<XformImpl>().make();
  x->m = xform;
  return &x->xo;
}

void deleteXform(XFORMOBJ* xform) { objectTable<XformImpl>().end(reinterpret_cast<XformImpl*>(xform)); }

}  // namespace tesnav::ddi

extern "C" {

WINAPI_EXPORT VOID PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (PathImpl* p = find<PathImpl>(ppo)) {
    p->enumSubpath = 0;
    p->enumRecord = 0;
  }
}

// One record per run of lines or Béziers; a subpath whose first run holds
// Béziers gives its start point as a record of its own. The points are the
// path's own, valid until the path changes or goes.
WINAPI_EXPORT BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  PathImpl* p = find<PathImpl>(ppo);
  if (!p || !ppd) return FALSE;
  *ppd = PATHDATA{};
  const PathShape& shape = p->shape;
  if (p->enumSubpath >= shape.subpaths.size()) return FALSE;
  const PathShape::Record r = shape.record(p->enumSubpath, p->enumRecord);
  if (r.flags & PD_ENDSUBPATH) {
    ++p->enumSubpath;
    p->enumRecord = 0;
  } else {
    ++p->enumRecord;
  }
  ppd->flags = r.flags;
  ppd->count = r.count;
  ppd->pptfx = p->shape.points.data() + r.first;
  return p->enumSubpath < shape.subpaths.size() ? TRUE : FALSE;
}

WINAPI_EXPORT VOID PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  PathImpl* p = find<PathImpl>(ppo);
  if (!prectfx) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  if (!p || p->shape.points.empty()) return;
  const POINTFIX first = p->shape.points[0];
  *prectfx = RECTFX{first.x, first.y, first.x, first.y};
  for (const POINTFIX& q : p->shape.points) {
    prectfx->xLeft = std::min(prectfx->xLeft, q.x);
    prectfx->yTop = std::min(prectfx->yTop, q.y);
    prectfx->xRight = std::max(prectfx->xRight, q.x);
    prectfx->yBottom = std::max(prectfx->yBottom, q.y);
  }
}

WINAPI_EXPORT VOID EngDeletePath(PATHOBJ* ppo) { objectTable<PathImpl>().end(reinterpret_cast<PathImpl*>(ppo)); }

WINAPI_EXPORT ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL /*bAll*/, ULONG iType, ULONG iDirection, ULONG /*cLimit*/) {
  ClipImpl* c = find<ClipImpl>(pco);
  if (!c || iType != CT_RECTANGLES) return 0xFFFFFFFFu;
  if (c->co.iDComplexity == DC_TRIVIAL)
    c->order.assign(1, c->co.rclBounds);
  else
    c->order.assign(c->rects().begin(), c->rects().end());
  if (iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP)
    std::stable_sort(c->order.begin(), c->order.end(), [](const RECTL& a, const RECTL& b) { return a.left > b.left; });
  if (iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP)
    std::stable_sort(c->order.begin(), c->order.end(), [](const RECTL& a, const RECTL& b) { return a.top > b.top; });
  c->enumNext = 0;
  return static_cast<ULONG>(c->order.size());
}

WINAPI_EXPORT BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  ClipImpl* c = find<ClipImpl>(pco);
  if (!c || !pul || cj < sizeof(ENUMRECTS)) return FALSE;
  size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  size_t n = std::min(room, c->order.size() - c->enumNext);
  auto* e = reinterpret_cast<ENUMRECTS*>(pul);
  e->c = static_cast<ULONG>(n);
  if (n) std::memcpy(e->arcl, c->order.data() + c->enumNext, n * sizeof(RECTL));
  c->enumNext += n;
  return c->enumNext < c->order.size() ? TRUE : FALSE;
}

WINAPI_EXPORT PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  ClipImpl* c = find<ClipImpl>(pco);
  if (!c) return nullptr;
  PathImpl* p = objectTable<PathImpl>().make();
  if (c->co.iDComplexity == DC_TRIVIAL || c->rects().empty())
    p->shape.rectangle(c->co.rclBounds);
  else if (!c->outline.subpaths.empty())
    p->shape = c->outline;
  else
    for (const RECTL& r : c->rects()) p->shape.rectangle(r);
  p->count();
  return &p->po;
}

WINAPI_EXPORT PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  BrushImpl* b = find<BrushImpl>(pbo);
  if (!b) return nullptr;
  std::free(b->realized);
  b->realized = std::calloc(1, cj ? cj : 1);
  b->bo.pvRbrush = b->realized;
  return b->realized;
}

typedef BOOL (*RealizeBrushFn)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);

WINAPI_EXPORT PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  BrushImpl* b = find<BrushImpl>(pbo);
  if (!b) return nullptr;
  if (b->bo.pvRbrush) return b->bo.pvRbrush;
  if (b->bo.iSolidColor != 0xFFFFFFFFu || !b->target) return nullptr;
  auto realize = reinterpret_cast<RealizeBrushFn>(
      reinterpret_cast<void*>(tesnav::ddi::deviceHook(b->target->hdev, INDEX_DrvRealizeBrush)));
  if (!realize) return nullptr;
  SURFOBJ* pattern = EngLockSurface(b->pattern ? b->pattern : b->ownPattern);
  if (!pattern) return nullptr;
  ++b->realizeCalls;
  BOOL ok = realize(&b->bo, b->target, pattern, nullptr, b->xlate, b->hatch);
  EngUnlockSurface(pattern);
  return ok ? b->bo.pvRbrush : nullptr;
}

WINAPI_EXPORT ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo ? pbo->iSolidColor : 0xFFFFFFFFu; }

WINAPI_EXPORT ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  XformImpl* x = find<XformImpl>(pxo);
  if (!x) return 0xFFFFFFFFu;
  if (pxform) *pxform = x->m;
  const XFORML& m = x->m;
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  if (m.eDx != 0 || m.eDy != 0) return GX_OFFSET;
  return GX_IDENTITY;
}

WINAPI_EXPORT BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  XformImpl* x = find<XformImpl>(pxo);
  if (!x || !pvIn || !pvOut) return FALSE;
  XFORML m = x->m;
  if (iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL) {
    double det = double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21;
    if (det == 0) return FALSE;
    XFORML inv{static_cast<FLOATL>(m.eM22 / det),
               static_cast<FLOATL>(-m.eM12 / det),
               static_cast<FLOATL>(-m.eM21 / det),
               static_cast<FLOATL>(m.eM11 / det),
               0,
               0};
    inv.eDx = -(m.eDx * inv.eM11 + m.eDy * inv.eM21);
    inv.eDy = -(m.eDx * inv.eM12 + m.eDy * inv.eM22);
    m = inv;
  }
  const POINTL* in = static_cast<const POINTL*>(pvIn);
  POINTL* out = static_cast<POINTL*>(pvOut);
  double scaleOut = iMode == XF_LTOFX ? 16.0 : 1.0;
  double scaleIn = iMode == XF_INV_FXTOL ? 1.0 / 16.0 : 1.0;
  for (ULONG i = 0; i < cPoints; ++i) {
    double px = in[i].x * scaleIn, py = in[i].y * scaleIn;
    out[i].x = static_cast<LONG>(std::lround((px * m.eM11 + py * m.eM21 + m.eDx) * scaleOut));
    out[i].y = static_cast<LONG>(std::lround((px * m.eM12 + py * m.eM22 + m.eDy) * scaleOut));
  }
  return TRUE;
}

}  // extern "C"
