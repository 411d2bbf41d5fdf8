// The strips a picture is drawn in cover its rows once each, in order, and
// its destination without a gap or an overlap; their rows are whole blocks
// of the image coding, within the band size, and start on whole destination
// rows wherever the scale allows.
#include "ImageStrips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  uint32_t height, rowBytes;
  int32_t top, bottom;
  uint32_t stripRows;  // rows of every strip but the last (which may be shorter or hold a short rest)
  bool exact;          // every strip starts on a whole destination row
};

TEST(ImageStrips, CoverThePictureAndItsDestinationWithoutSeams) {
  const Case cases[] = {
      {"a photograph at its size", 2250, 9000, 0, 2250, 112, true},
      {"at half the size", 2250, 9000, 100, 1225, 112, true},
      {"upside down", 2250, 9000, 1225, 100, 112, true},
      {"three rows to two", 2400, 9000, 0, 1600, 96, true},
      {"a scale of no whole rows", 1000, 9000, 7, 784, 112, false},
      {"shrunk to a few rows", 2250, 9000, 50, 60, 240, false},
      {"rows wider than a band", 40, 2u << 20, 0, 40, 16, true},
      {"a small picture", 30, 120, 10, 500, 30, true},
  };
  for (const Case& c : cases) {
    const std::vector<ImageStrip> strips = imageStrips(c.height, c.rowBytes, c.top, c.bottom);
    ASSERT_FALSE(strips.empty()) << c.name;
    EXPECT_EQ(strips.front().top, c.top) << c.name;
    EXPECT_EQ(strips.back().bottom, c.bottom) << c.name;
    uint32_t next = 0;
    for (size_t i = 0; i < strips.size(); ++i) {
      const ImageStrip& s = strips[i];
      const std::string where = std::string(c.name) + ", strip " + std::to_string(i);
      EXPECT_EQ(s.firstRow, next) << where;
      next += s.rows;
      EXPECT_GT(s.rows, 0u) << where;
      EXPECT_NE(s.top, s.bottom) << where << ": no destination row";
      if (i + 1 < strips.size()) {
        EXPECT_EQ(s.bottom, strips[i + 1].top) << where << ": a seam";
        EXPECT_EQ(s.rows, c.stripRows) << where;
      }
      const int64_t span = int64_t(c.bottom) - c.top;
      if (c.exact) {
        EXPECT_EQ(int64_t(s.firstRow) * span % c.height, 0) << where;
      }
      // Every destination edge is where the strip's first row falls, to the nearest row.
      EXPECT_LE(std::llabs(2 * (int64_t(s.top) - c.top) * c.height - 2 * int64_t(s.firstRow) * span), int64_t(c.height))
          << where;
    }
    EXPECT_EQ(next, c.height) << c.name;
  }
}

// On a raster band a picture goes in smaller strips only where those too
// start on whole destination rows: each destination row then averages the
// same source rows as with the larger strips, so the band's pixels are the
// same.
TEST(ImageStrips, OnARasterBandSmallerStripsAreTakenWhereTheyStartOnWholeRows) {
  const struct {
    const char* name;
    uint32_t height, rowBytes;
    int32_t top, bottom;
    uint32_t stripBytes;
  } cases[] = {
      {"a photograph at its size", 2250, 9000, 0, 2250, kBandStripBytes},
      {"at half the size", 2250, 9000, 100, 1225, kBandStripBytes},
      {"three rows to two: 48 rows of them beyond the smaller strip", 2400, 9000, 0, 1600, kImageStripBytes},
      {"a scale of no whole rows", 1000, 9000, 7, 784, kImageStripBytes},
  };
  for (const auto& c : cases) {
    const uint32_t bytes = bandStripBytes(c.height, c.rowBytes, c.top, c.bottom);
    EXPECT_EQ(bytes, c.stripBytes) << c.name;
    if (bytes != kBandStripBytes) continue;
    const std::vector<ImageStrip> strips = imageStrips(c.height, c.rowBytes, c.top, c.bottom, bytes);
    EXPECT_GT(strips.size(), imageStrips(c.height, c.rowBytes, c.top, c.bottom).size()) << c.name;
    for (const ImageStrip& s : strips) {
      EXPECT_LE(uint64_t(s.rows) * c.rowBytes, bytes) << c.name << ", row " << s.firstRow;
      EXPECT_EQ(int64_t(s.firstRow) * (int64_t(c.bottom) - c.top) % c.height, 0) << c.name << ", row " << s.firstRow;
    }
  }
}

}  // namespace
