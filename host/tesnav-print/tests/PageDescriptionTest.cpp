// Points to dots: the rounding of page numbers to device units, and the
// paths the items become.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <limits>
#include <vector>

#include "PageDescription.h"
#include "tesnav/Ddi.h"

TEST(PageDescription, PointsRoundToDotsAsTheLibraryRoundsThem) {
  const double next = std::nextafter(0.5, 0.0);  // the largest double below one half
  const double cases[] = {0.0,       -0.0,      0.5,        -0.5,       1.5,      -1.5,        2.5,     -2.5,
                          next,      -next,     1 + next,   -1 - next,  2.4999999, 1234.5001,  -9876.5,
                          8.5e6,     -8.5e6,    4503599627370495.5,     -4503599627370495.5,    4503599627370496.0,
                          9.1e17,    -9.1e17,   1e-300,     -1e-300};
  for (double x : cases) EXPECT_EQ(nearestWhole(x), std::lround(x)) << x;
  // Every quarter between -4 and 4 and a sweep of page coordinates in 28.4 fixed point.
  for (int q = -16; q <= 16; ++q) EXPECT_EQ(nearestWhole(q / 4.0), std::lround(q / 4.0)) << q / 4.0;
  for (double pt = -100; pt < 900; pt += 0.37) {
    const double fix = (pt * 600.0 / 72.0 - 50) * 16;
    EXPECT_EQ(nearestWhole(fix), std::lround(fix)) << fix;
  }
}

// Both coordinates of a point round as each would alone: halves on either
// side of zero, the edges of the fixed-point range and beyond.
TEST(PageDescription, DevicePointsRoundAsEachCoordinateAlone) {
  const auto alone = [](double pt, double dpp, LONG offset) {
    return static_cast<FIX>(nearestWhole((pt * dpp - offset) * 16));
  };
  std::vector<double> values;
  for (int k = -4000; k <= 4000; ++k) values.push_back(k / 32.0);  // every half of a 28.4 unit at one dot a point
  for (double edge : {134217727.9375, 134217727.96875, 134217728.0, -134217728.0, -134217728.03125, 1.4e8, 1e300})
    values.insert(values.end(), {edge, -edge});
  const struct {
    double dpp;
    POINTL offset;
  } devices[] = {{1.0, {0, 0}}, {600.0 / 72.0, {37, -12}}};
  for (const auto& dev : devices)
    for (size_t i = 0; i < values.size(); ++i) {
      const double pt[2] = {values[i], values[values.size() - 1 - i] + 0.3};
      const POINTFIX got = devicePoint(pt, dev.dpp, dev.offset);
      EXPECT_EQ(got.x, alone(pt[0], dev.dpp, dev.offset.x)) << pt[0];
      EXPECT_EQ(got.y, alone(pt[1], dev.dpp, dev.offset.y)) << pt[1];
    }
}

namespace {
// What the driver's stroke hook was given: each record's flags and points.
struct Stroked {
  std::vector<FLONG> flags;
  std::vector<std::vector<POINTFIX>> points;
  ULONG curves = 0;
};
std::vector<Stroked> g_stroked;

BOOL strokePath(SURFOBJ*, PATHOBJ* path, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  Stroked s;
  s.curves = path->cCurves;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &pd);
    s.flags.push_back(pd.flags);
    s.points.emplace_back(pd.pptfx, pd.pptfx + pd.count);
  } while (more);
  g_stroked.push_back(s);
  return TRUE;
}
}  // namespace

// Lines and curves of many points reach the driver as one path each, every
// point in place, a curve's last incomplete Bézier left out.
TEST(PageDescription, LongLinesAndCurvesReachTheDriverWithEveryPoint) {
  Json::Value page;
  Json::Value& items = page["items"];
  for (const char* type : {"polyline", "bezier"}) {
    Json::Value item;
    item["type"] = type;
    for (int i = 0; i < 101; ++i) {
      Json::Value pt;
      pt.append(10 + i * 0.7);
      pt.append(20 + (i % 7) * 1.3);
      item["points"].append(pt);
    }
    items.append(item);
  }
  PageItems parsed;
  pageItemsOf(page, parsed);
  DRVFN fns[] = {{INDEX_DrvStrokePath, reinterpret_cast<PFN>(reinterpret_cast<void*>(&strokePath))}};
  const DRVENABLEDATA driver{0x30000, 1, fns};
  HSURF bits = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{800, 800}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  HostDevice device;
  device.driver = &driver;
  device.surface = EngLockSurface(bits);
  g_stroked.clear();
  EXPECT_EQ(drawPage(device, parsed, 0), 0);
  EngUnlockSurface(device.surface);
  EngDeleteSurface(bits);

  ASSERT_EQ(g_stroked.size(), 2u);
  const auto dot = [&](int i) {
    return POINTFIX{FIX(nearestWhole((10 + i * 0.7) * device.dotsPerPoint * 16)),
                    FIX(nearestWhole((20 + (i % 7) * 1.3) * device.dotsPerPoint * 16))};
  };
  const auto same = [](const POINTFIX& a, const POINTFIX& b) { return a.x == b.x && a.y == b.y; };
  const Stroked& line = g_stroked[0];
  ASSERT_EQ(line.points.size(), 1u);
  EXPECT_EQ(line.flags[0], FLONG(PD_BEGINSUBPATH | PD_ENDSUBPATH));
  EXPECT_EQ(line.curves, 100u);
  ASSERT_EQ(line.points[0].size(), 101u);
  for (int i = 0; i < 101; ++i) EXPECT_TRUE(same(line.points[0][size_t(i)], dot(i))) << i;
  // The start point, then 33 curves; the hundredth point makes none.
  const Stroked& curve = g_stroked[1];
  ASSERT_EQ(curve.points.size(), 2u);
  EXPECT_EQ(curve.flags[1], FLONG(PD_BEZIERS | PD_ENDSUBPATH));
  EXPECT_EQ(curve.curves, 33u);
  ASSERT_EQ(curve.points[1].size(), 99u);
  EXPECT_TRUE(same(curve.points[0][0], dot(0)));
  for (int i = 0; i < 99; ++i) EXPECT_TRUE(same(curve.points[1][size_t(i)], dot(i + 1))) << i;
}
