/*
 * Pins down the row-size, gray, mirror and delta-row functions by the exact bytes and return
 * values they give. The gray and mirror tests run on the fixture, which binds the image-primitives
 * library before each test and unbinds it after; the others are plain tests without it. The delta
 * tests compare short streams byte by byte, then replay longer ones through a small decoder and
 * expect the changed row back.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "DeltaRowCompressor.h"
#include "ImagePixelOps.h"
#include "ImagePrimitivesFixture.h"

// Three pixels of three 8-bit channels are 9 bytes, padded to 12; five give 15, padded to 16. Nine
// 1-bit pixels fill 2 bytes, and alignments 0 and 1 both add nothing.
TEST(ImageRowBytes, RoundsToTheAlignment) {
  EXPECT_EQ(imageRowBytes(3, 4, 8, 3), 12u);
  EXPECT_EQ(imageRowBytes(5, 4, 8, 3), 16u);
  EXPECT_EQ(imageRowBytes(9, 0, 1, 1), 2u);
  EXPECT_EQ(imageRowBytes(9, 1, 1, 1), 2u);
  EXPECT_EQ(imageRowBytes(3, 0x104, 8, 3), 12u);  // only the low 8 bits of the alignment count
}

using PixelOpsTest = ImagePrimitivesTest;

TEST_F(PixelOpsTest, GrayUsesTheWeightsOfBlueGreenRed) {
  // Two pixels stored blue, green, red; 4-byte aligned source rows.
  std::vector<BYTE> src = {0, 0, 255, 255, 255, 255, 0, 0};
  std::vector<BYTE> dst(4, 0xEE);
  ASSERT_EQ(convertToGray(dst.data(), src.data(), 2, 1, 4, 4), 1);
  EXPECT_EQ(dst[0], 76);  // 0.299 x 255
  EXPECT_EQ(dst[1], 255);
  EXPECT_EQ(convertToGray(dst.data(), nullptr, 2, 1, 4, 4), 0);
  EXPECT_EQ(convertToGray(dst.data(), src.data(), 0, 1, 4, 4), 0);
}

TEST_F(PixelOpsTest, GrayOfRepeatedPixelsAndOfRowsOfOneByte) {
  // Runs of one pixel broken by a change of one channel at a time, then a
  // row of one byte throughout (not white) and a white one; 4-byte rows.
  const std::vector<std::array<BYTE, 3>> pixels = {{0, 0, 255},   {0, 0, 255},   {0, 255, 255}, {0, 255, 255},
                                                   {9, 255, 255}, {9, 255, 255}, {9, 255, 254}, {0, 0, 255}};
  // Rounds to nearest: {0, 255, 255} gives 225.93 and becomes 226, while {9, 255, 255} and {9,
  // 255, 254} both become 227.
  const auto gray = [](const std::array<BYTE, 3>& p) {
    const float v = 0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2];
    return static_cast<BYTE>(v >= 255.f ? 255 : v + 0.5f);
  };
  std::vector<BYTE> src(3 * 24, 0x40), dst(3 * 8, 0xEE);
  for (size_t x = 0; x < pixels.size(); ++x) std::copy(pixels[x].begin(), pixels[x].end(), src.begin() + 3 * x);
  std::fill(src.begin() + 48, src.end(), 0xFF);
  ASSERT_EQ(convertToGray(dst.data(), src.data(), 8, 3, 4, 4), 1);
  for (size_t x = 0; x < pixels.size(); ++x) EXPECT_EQ(dst[x], gray(pixels[x])) << x;
  EXPECT_EQ(std::vector<BYTE>(dst.begin() + 8, dst.begin() + 16), std::vector<BYTE>(8, gray({0x40, 0x40, 0x40})));
  EXPECT_EQ(std::vector<BYTE>(dst.begin() + 16, dst.end()), std::vector<BYTE>(8, 255));
}

TEST_F(PixelOpsTest, GrayInPlaceGivesTheRowsOfAConversionIntoAnotherBuffer) {
  // Widths with and without row padding, and pictures taller than the
  // scratch rows, so that gray rows land over colour rows not yet read.
  for (DWORD width : {1u, 5u, 8u, 4961u}) {
    for (DWORD height : {1u, 3u, 40u}) {
      const size_t colourRow = imageRowBytes(width, 4, 8, 3), grayRow = imageRowBytes(width, 4, 8, 1);
      std::vector<BYTE> pixels(colourRow * height), expected(grayRow * height);
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = BYTE((i * 7919 + i / colourRow * 31) >> 3);
      ASSERT_EQ(convertToGray(expected.data(), pixels.data(), width, height, 4, 4), 1);
      ASSERT_EQ(convertToGrayInPlace(pixels.data(), width, height, 4), 1);
      // The gray rows lie from the buffer's start at their own row length, so only the leading
      // expected.size() bytes are compared, padding included.
      EXPECT_EQ(std::vector<BYTE>(pixels.begin(), pixels.begin() + std::ptrdiff_t(expected.size())), expected)
          << width << " x " << height;
    }
  }
  EXPECT_EQ(convertToGrayInPlace(nullptr, 2, 1, 4), 0);
}

TEST_F(PixelOpsTest, MirrorFlipsRowsOrColumnsInPlace) {
  // 2 x 2 gray pixels in 4-byte rows.
  std::vector<BYTE> px = {1, 2, 0, 0, 3, 4, 0, 0};
  ASSERT_EQ(mirrorImage(px.data(), 2, 0, 2, 8, 0, 1, 0), 1);
  EXPECT_EQ(px, (std::vector<BYTE>{3, 4, 0, 0, 1, 2, 0, 0}));
  // The last argument picks the axis: 0 swapped the rows above, 1 reverses the pixels within each
  // row and leaves the two padding bytes in place.
  ASSERT_EQ(mirrorImage(px.data(), 2, 0, 2, 8, 0, 1, 1), 1);
  EXPECT_EQ(px, (std::vector<BYTE>{4, 3, 0, 0, 2, 1, 0, 0}));
  std::vector<BYTE> one = {9, 8, 7, 0};
  EXPECT_EQ(mirrorImage(one.data(), 1, 0, 1, 8, 0, 3, 1), 1);  // one row: nothing to do
  EXPECT_EQ(one, (std::vector<BYTE>{9, 8, 7, 0}));
  EXPECT_EQ(mirrorImage(px.data(), 2, 0, 2, 16, 0, 1, 0), 0);
  EXPECT_EQ(mirrorImage(px.data(), 2, 0, 2, 8, 0, 4, 0), 0);
}

namespace {
// DE AD marks a refusal, which an empty result could not, since equal rows also give nothing. It
// cannot be a whole stream: 0xDE announces seven data bytes and only one follows.
std::vector<BYTE> delta(const std::vector<BYTE>& current, const std::vector<BYTE>& seed, DWORD room = 1024) {
  std::vector<BYTE> out(room + 16, 0);
  INT n = compressDeltaRow(current.data(), seed.data(), static_cast<DWORD>(current.size()), out.data(), room);
  if (n < 0) return {0xDE, 0xAD};
  out.resize(static_cast<size_t>(n));
  return out;
}
std::vector<BYTE> withByteAt(size_t offset, BYTE value, size_t length) {
  std::vector<BYTE> row(length, 0);
  row[offset] = value;
  return row;
}
}  // namespace

// A command byte holds the run length less one in its top three bits and the offset in the low
// five. Nine changed bytes need two commands, 0xE0 for eight and 0x00 for one. An offset field of
// 31 brings extension bytes: 40 is 31 + 9, 31 is 31 + 0, and 286 is 31 + 255 + 0, as a 255 calls
// for another.
TEST(DeltaRow, CommandsForRunsAndOffsets) {
  struct Case {
    std::vector<BYTE> current;
    std::vector<BYTE> expected;
  } cases[] = {
      {{0, 5, 0, 0}, {0x01, 0x05}},
      {{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33},
       {0xE0, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x00, 0x33}},
      {withByteAt(40, 7, 50), {0x1F, 0x09, 7}},
      {withByteAt(31, 7, 50), {0x1F, 0x00, 7}},
      {withByteAt(286, 7, 300), {0x1F, 0xFF, 0x00, 7}},
      {{0, 0, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> seed(c.current.size(), 0);
    EXPECT_EQ(delta(c.current, seed), c.expected);
  }
  EXPECT_EQ(compressDeltaRow(nullptr, nullptr, 0, nullptr, 0), 0);
}

TEST(DeltaRow, RefusesACommandWithoutStrictlyMoreRoom) {
  std::vector<BYTE> row = {0, 5, 0, 0}, seed(4, 0);
  EXPECT_EQ(delta(row, seed, 2), (std::vector<BYTE>{0xDE, 0xAD}));  // needs room > 2
  EXPECT_EQ(delta(row, seed, 3), (std::vector<BYTE>{0x01, 0x05}));
  // Offset 31 writes one extension byte the reservation does not count.
  auto at31 = withByteAt(31, 7, 40);
  std::vector<BYTE> seed40(40, 0);
  EXPECT_EQ(delta(at31, seed40, 2), (std::vector<BYTE>{0xDE, 0xAD}));
  EXPECT_EQ(delta(at31, seed40, 3), (std::vector<BYTE>{0x1F, 0x00, 7}));
}

namespace {
// The row the commands make of the seed, as a reader of the stream applies them.
std::vector<BYTE> applyDelta(const std::vector<BYTE>& commands, std::vector<BYTE> row) {
  size_t at = 0, i = 0;
  while (i < commands.size()) {
    const BYTE command = commands[i++];
    size_t run = (command >> 5) + 1, offset = command & 31;
    if (offset == 31) {
      // Starting at 255 makes the loop read a first extension byte; it ends after one below 255.
      BYTE more = 255;
      while (more == 255 && i < commands.size()) offset += more = commands[i++];
    }
    // Offsets count from the byte after the last run, and skipped bytes keep the seed's value.
    at += offset;
    for (size_t k = 0; k < run && i < commands.size() && at < row.size(); ++k) row[at++] = commands[i++];
  }
  return row;
}
}  // namespace

TEST(DeltaRow, LongEqualStretchesAroundChangedBytesAnywhereInTheRow) {
  std::vector<BYTE> seed(701);
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<BYTE>(i * 7 + 3);
  // The places sit around multiples of 8 and 64 and at the end of a row whose length, 701, is no
  // multiple of 8. The 18 adjacent changes exceed the eight-byte run limit, and an offset of 700
  // is 31 + 255 + 255 + 159.
  const std::vector<std::vector<size_t>> changed = {
      {0},
      {7},
      {8},
      {7, 8},
      {15, 16, 17},
      {63, 64, 65, 66, 67, 68, 69, 70, 71, 72},
      {300},
      {699},
      {700},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
      {40, 600, 700},
  };
  for (const auto& places : changed) {
    std::vector<BYTE> row = seed;
    for (size_t at : places) row[at] = static_cast<BYTE>(~row[at]);
    const std::vector<BYTE> commands = delta(row, seed, 4096);
    EXPECT_EQ(applyDelta(commands, seed), row) << "first change at " << places.front();
  }
  EXPECT_TRUE(delta(seed, seed).empty());
}
