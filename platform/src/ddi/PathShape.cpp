// The figures of an engine path, built point by point and enumerated in place.
#include "PathShape.h"

#include <algorithm>

#include "ObjectTable.h"

namespace tesnav::ddi::detail {

namespace {
// The room of a figure of some hundred points stays for the next path.
constexpr size_t kMostKeptPoints = 2048;
bool samePoint(const POINTFIX& a, const POINTFIX& b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void PathShape::moveTo(POINTFIX point) {
  if (points.capacity() == 0) points.reserve(16);  // an ellipse, a star, without a growth on the way
  subpaths.emplace_back().start = static_cast<uint32_t>(points.size());
  points.push_back(point);
}

PathShape::Subpath& PathShape::open() {
  if (subpaths.empty()) moveTo(POINTFIX{0, 0});
  if (subpaths.back().closed) moveTo(POINTFIX(points[subpaths.back().start]));
  return subpaths.back();
}

void PathShape::add(bool beziers, const POINTFIX* given, size_t count) {
  if (count == 0) return;
  Subpath& s = open();
  if (s.runs.empty() || s.runs.back().beziers != beziers)
    s.runs.push_back(Run{beziers, static_cast<uint32_t>(points.size()), 0});
  points.insert(points.end(), given, given + count);
  s.runs.back().count += static_cast<uint32_t>(count);
}

void PathShape::close() {
  if (!subpaths.empty()) subpaths.back().closed = true;
}

void PathShape::rectangle(const RECTL& r) {
  moveTo(POINTFIX{r.left * 16, r.top * 16});
  const POINTFIX corners[] = {{r.right * 16, r.top * 16}, {r.right * 16, r.bottom * 16}, {r.left * 16, r.bottom * 16}};
  add(false, corners, 3);
  close();
}

PathShape::Record PathShape::record(size_t s, size_t k) const {
  const Subpath& sp = subpaths[s];
  const bool separateStart = sp.runs.empty() || sp.runs[0].beziers;
  const size_t records = sp.runs.size() + (separateStart ? 1 : 0);
  Record r;
  if (k == 0) r.flags |= PD_BEGINSUBPATH;
  if (k == 0 && separateStart) {
    r.first = sp.start;
    r.count = 1;
  } else {
    // A first run of lines comes with the start point before it.
    const Run& run = sp.runs[separateStart ? k - 1 : k];
    r.first = k == 0 ? sp.start : run.first;
    r.count = run.count + (k == 0 ? 1 : 0);
    if (run.beziers) r.flags |= PD_BEZIERS;
  }
  if (k + 1 == records) {
    r.flags |= PD_ENDSUBPATH;
    if (sp.closed) r.flags |= PD_CLOSEFIGURE;
  }
  return r;
}

ULONG PathShape::curves(bool& beziers) const {
  ULONG n = 0;
  beziers = false;
  for (const Subpath& s : subpaths)
    for (const Run& r : s.runs) {
      n += r.beziers ? r.count / 3 : r.count;
      beziers |= r.beziers;
    }
  return n;
}

bool PathShape::operator==(const PathShape& o) const {
  return subpaths == o.subpaths && std::equal(points.begin(), points.end(), o.points.begin(), o.points.end(), samePoint);
}

void PathShape::clear() {
  emptyKeeping(points, kMostKeptPoints);
  subpaths.clear();
}

}  // namespace tesnav::ddi::detail
