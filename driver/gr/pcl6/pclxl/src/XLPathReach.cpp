// Paths beyond the reach of PCL XL coordinates: the check that a path can be
// written as it stands asks the path steps what their forms carry; a path that
// cannot is flattened (curves and shapes become short lines) and clipped to
// the reach, one subpath at a time (Sutherland-Hodgman against the four
// sides of the reach).
#include "XLPathReach.h"

#include <algorithm>
#include <cmath>

#include "XLSteps.h"

namespace {

// --- what the steps carry ---------------------------------------------------------

bool shapeFits(const XLPathElement& el) {
  if (!XL_BoxCarries(el.box)) {
    return false;
  }
  if (el.kind == kPie || el.kind == kChord || el.kind == kArc) {
    return XL_StartEndCarries(el.start, el.end);
  }
  if (el.kind == kRoundRectangle) {
    return !(el.cornerWidth > 65535) && !(el.cornerHeight > 65535);
  }
  return true;
}

// Coordinates from 0 to 32767 round to 0 to 32767, whose differences every
// sint16 carries: the usual path on the paper needs no rounding to know it.
bool withinOneSide(XLPoint p) { return p.x >= 0 && p.x <= 32767 && p.y >= 0 && p.y <= 32767; }

bool differencesFit(XLPoint base, const XLPoint* points, size_t count, bool curves) {
  if (withinOneSide(base) && std::all_of(points, points + count, withinOneSide)) {
    return true;
  }
  return XL_DifferencesCarry(base, uint32_t(std::min<size_t>(count, UINT32_MAX)), points, curves);
}

// --- flattening ------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;
// Flattened curves stay within this many device dots of the true curve.
constexpr double kTolerance = 0.5;

struct Pt {
  double x, y;
};

Pt pt(XLPoint p) { return Pt{p.x, p.y}; }

void bezier(std::vector<Pt>& out, Pt p0, Pt p1, Pt p2, Pt p3, int depth) {
  // Flat when both control points lie near the chord.
  const double dx = p3.x - p0.x, dy = p3.y - p0.y;
  const double length = std::hypot(dx, dy);
  auto distance = [&](Pt p) {
    return length > 0 ? std::fabs((p.x - p0.x) * dy - (p.y - p0.y) * dx) / length : std::hypot(p.x - p0.x, p.y - p0.y);
  };
  if (depth >= 16 || std::max(distance(p1), distance(p2)) <= kTolerance) {
    out.push_back(p3);
    return;
  }
  auto mid = [](Pt a, Pt b) { return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const Pt a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  const Pt d = mid(a, b), e = mid(b, c), m = mid(d, e);
  bezier(out, p0, a, d, m, depth + 1);
  bezier(out, m, e, c, p3, depth + 1);
}

// Segments for an arc of the given sweep on an ellipse of radius r.
int arcSteps(double r, double sweep) {
  const double step = r > kTolerance ? 2 * std::acos(1 - kTolerance / r) : kPi / 2;
  const double n = std::ceil(std::fabs(sweep) / std::max(step, 1e-4));
  return int(std::clamp(n, 2.0, 65536.0));
}

struct Ellipse {
  double cx, cy, rx, ry;
  explicit Ellipse(const XLBox& b)
      : cx((double(b.x1) + b.x2) / 2),
        cy((double(b.y1) + b.y2) / 2),
        rx(std::fabs(double(b.x2) - b.x1) / 2),
        ry(std::fabs(double(b.y2) - b.y1) / 2) {}
  // The angle of the ray to p, on the circle the ellipse is a stretch of.
  double angle(XLPoint p) const { return std::atan2(ry > 0 ? (p.y - cy) / ry : 0, rx > 0 ? (p.x - cx) / rx : 0); }
  Pt at(double a) const { return Pt{cx + rx * std::cos(a), cy + ry * std::sin(a)}; }
  void arc(std::vector<Pt>& out, double from, double sweep) const {
    const int n = arcSteps(std::max(rx, ry), sweep);
    for (int i = 0; i <= n; ++i) {
      out.push_back(at(from + sweep * i / n));
    }
  }
};

// The arc of an arc, chord or pie element: from the ray to its start point
// to the ray to its end point, clockwise on the page (y grows downwards)
// unless the direction says counter-clockwise.
void elementArc(std::vector<Pt>& out, const XLPathElement& el) {
  const Ellipse e(el.box);
  const double from = e.angle(el.start);
  double sweep = e.angle(el.end) - from;
  if (el.direction == 0) {
    while (sweep <= 0) {
      sweep += 2 * kPi;
    }
  } else {
    while (sweep >= 0) {
      sweep -= 2 * kPi;
    }
  }
  e.arc(out, from, sweep);
}

void roundRectangle(std::vector<Pt>& out, const XLPathElement& el) {
  const double x1 = std::min(el.box.x1, el.box.x2), x2 = std::max(el.box.x1, el.box.x2);
  const double y1 = std::min(el.box.y1, el.box.y2), y2 = std::max(el.box.y1, el.box.y2);
  const double rx = std::min(double(std::fabs(el.cornerWidth)) / 2, (x2 - x1) / 2);
  const double ry = std::min(double(std::fabs(el.cornerHeight)) / 2, (y2 - y1) / 2);
  const struct {
    double cx, cy, from;
  } corners[] = {
      {x2 - rx, y1 + ry, -kPi / 2}, {x2 - rx, y2 - ry, 0}, {x1 + rx, y2 - ry, kPi / 2}, {x1 + rx, y1 + ry, kPi}};
  for (const auto& c : corners) {
    XLBox box{float(c.cx - rx), float(c.cy - ry), float(c.cx + rx), float(c.cy + ry)};
    Ellipse(box).arc(out, c.from, kPi / 2);
  }
}

// The element's points (after the subpath's points so far); false when it
// starts a subpath of its own.
bool startsSubpath(const XLPathElement& el) {
  return (el.kind != kPolyline && el.kind != kBezier) || el.startsWithMove;
}

void flatten(const XLPathElement& el, std::vector<Pt>& out) {
  switch (el.kind) {
    case kPolyline:
      for (const XLPoint& p : el.points) {
        out.push_back(pt(p));
      }
      break;
    case kBezier: {
      size_t i = 0;
      if (el.startsWithMove && !el.points.empty()) {
        out.push_back(pt(el.points[0]));
        i = 1;
      }
      for (; i + 2 < el.points.size() && !out.empty(); i += 3) {
        bezier(out, out.back(), pt(el.points[i]), pt(el.points[i + 1]), pt(el.points[i + 2]), 0);
      }
      break;
    }
    case kRectangle:
      out.push_back(Pt{el.box.x1, el.box.y1});
      out.push_back(Pt{el.box.x2, el.box.y1});
      out.push_back(Pt{el.box.x2, el.box.y2});
      out.push_back(Pt{el.box.x1, el.box.y2});
      break;
    case kEllipse: {
      const Ellipse e(el.box);
      e.arc(out, 0, 2 * kPi);
      out.pop_back();  // the last point is the first again
      break;
    }
    case kRoundRectangle:
      roundRectangle(out, el);
      break;
    case kPie:
      out.push_back(Pt{Ellipse(el.box).cx, Ellipse(el.box).cy});
      elementArc(out, el);
      break;
    case kChord:
    case kArc:
      elementArc(out, el);
      break;
    default:
      break;
  }
}

bool closesItself(const XLPathElement& el) {
  return el.closes || el.kind == kRectangle || el.kind == kEllipse || el.kind == kRoundRectangle || el.kind == kPie ||
         el.kind == kChord;
}

// --- clipping --------------------------------------------------------------------

// One side of the reach: 0 left, 1 right, 2 top, 3 bottom.
bool inside(Pt p, int side) {
  switch (side) {
    case 0:
      return p.x >= -kXLReach;
    case 1:
      return p.x <= kXLReach;
    case 2:
      return p.y >= -kXLReach;
    default:
      return p.y <= kXLReach;
  }
}

Pt crossing(Pt a, Pt b, int side) {
  const double edge = side == 0 || side == 2 ? -kXLReach : kXLReach;
  if (side < 2) {
    const double t = (edge - a.x) / (b.x - a.x);
    return Pt{edge, a.y + (b.y - a.y) * t};
  }
  const double t = (edge - a.y) / (b.y - a.y);
  return Pt{a.x + (b.x - a.x) * t, edge};
}

std::vector<Pt> clipSide(const std::vector<Pt>& in, bool closed, int side) {
  std::vector<Pt> out;
  if (in.empty()) {
    return out;
  }
  out.reserve(in.size() + 4);
  size_t first = 1;
  Pt s = in.front();
  if (closed) {
    s = in.back();
    first = 0;
  } else if (inside(s, side)) {
    out.push_back(s);
  }
  for (size_t i = first; i < in.size(); ++i) {
    const Pt e = in[i];
    if (inside(e, side)) {
      if (!inside(s, side)) {
        out.push_back(crossing(s, e, side));
      }
      out.push_back(e);
    } else if (inside(s, side)) {
      out.push_back(crossing(s, e, side));
    }
    s = e;
  }
  return out;
}

// Lines longer than a difference carries are cut into pieces.
void putSplit(std::vector<XLPoint>& out, Pt to) {
  if (!out.empty()) {
    const Pt from = pt(out.back());
    const double longest = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
    const int pieces = int(std::ceil(longest / 30000));
    for (int k = 1; k < pieces; ++k) {
      out.push_back(
          XLPoint{float(from.x + (to.x - from.x) * k / pieces), float(from.y + (to.y - from.y) * k / pieces)});
    }
  }
  out.push_back(XLPoint{float(to.x), float(to.y)});
}

void addSubpath(std::vector<XLSubpath>& out, std::vector<Pt>& points, bool closed, bool region) {
  const bool asClosed = closed || region;
  points.erase(std::remove_if(points.begin(), points.end(),
                              [](const Pt& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); }),
               points.end());
  for (int side = 0; side < 4 && !points.empty(); ++side) {
    points = clipSide(points, asClosed, side);
  }
  if (points.size() >= 2) {
    XLSubpath sub;
    sub.closed = closed || (region && points.size() > 2);
    sub.points.reserve(points.size());
    for (const Pt& p : points) {
      putSplit(sub.points, p);
    }
    if (sub.closed) {
      putSplit(sub.points, points.front());  // the closing line within carrying distance too
      sub.points.pop_back();
    }
    out.push_back(std::move(sub));
  }
  points.clear();
}

}  // namespace

bool XL_PathFits(const std::vector<XLPathElement>& path) {
  bool known = false;
  XLPoint cursor;
  for (const XLPathElement& el : path) {
    switch (el.kind) {
      case kPolyline:
      case kBezier: {
        size_t skip = 0;
        if (el.startsWithMove) {
          if (el.points.empty()) {
            return true;
          }
          if (!XL_CursorCarries(el.points[0])) {
            return false;
          }
          cursor = el.points[0];
          skip = 1;
        } else if (!known) {
          return true;  // refused by the replay as before
        }
        if (!differencesFit(cursor, el.points.data() + skip, el.points.size() - skip, el.kind == kBezier)) {
          return false;
        }
        if (!el.points.empty()) {
          cursor = el.points.back();
        }
        break;
      }
      case kRectangle:
        if (el.asShape ? !XL_BoxCarries(el.box) : !XL_CursorCarries(XLPoint{el.box.x1, el.box.y1})) {
          return false;
        }
        if (!el.asShape) {
          const XLPoint corners[] = {
              {el.box.x2, el.box.y1}, {el.box.x2, el.box.y2}, {el.box.x1, el.box.y2}, {el.box.x1, el.box.y1}};
          if (!differencesFit(XLPoint{el.box.x1, el.box.y1}, corners, 4, false)) {
            return false;
          }
        }
        cursor = XLPoint{el.box.x1, el.box.y1};
        break;
      default:
        if (!shapeFits(el)) {
          return false;
        }
        cursor = el.kind == kArc ? el.end : XLPoint{el.box.x1, el.box.y1};
        break;
    }
    known = !el.closes;
  }
  return true;
}

std::vector<XLSubpath> XL_PathWithinReach(const std::vector<XLPathElement>& path, bool region) {
  std::vector<XLSubpath> out;
  std::vector<Pt> points;
  for (const XLPathElement& el : path) {
    if (startsSubpath(el)) {
      addSubpath(out, points, false, region);
    }
    flatten(el, points);
    if (closesItself(el) || el.kind == kArc) {
      addSubpath(out, points, closesItself(el), region);
    }
  }
  addSubpath(out, points, false, region);
  return out;
}
