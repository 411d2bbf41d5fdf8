// Points to dots: the rounding of page numbers to device units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PageDescription.h"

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
