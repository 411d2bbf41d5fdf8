/*
 * Tests the JPEG encoder from both ends: streams are decoded and measured against their source
 * pictures, and their bytes are searched for the expected segments. The pictures are computed from
 * fixed formulas, so each run codes the same input. Further tests check the quantisation and
 * Huffman tables directly, and compare the output of two builds of the primitives library byte for
 * byte.
 */
#include <cmath>
#include <algorithm>
#include <set>
#include <vector>

#include "ImagePixelOps.h"
#include "ImagePrimitivesFixture.h"
#include "JpegDecode.h"
#include "JpegEncoder.h"
#include "JpegTables.h"

namespace {

using Decoded = DecodedJpeg;
Decoded decode(const std::vector<BYTE>& data) { return decodeJpeg(data); }

// A smooth colour picture, stored blue, green, red in 4-byte aligned rows.
std::vector<BYTE> bgrPicture(DWORD width, DWORD height) {
  DWORD step = imageRowBytes(width, 4, 8, 3);
  std::vector<BYTE> rows(static_cast<size_t>(step) * height, 0);
  for (DWORD y = 0; y < height; ++y)
    for (DWORD x = 0; x < width; ++x) {
      BYTE* p = &rows[y * step + 3 * x];
      // The ramp reaches 255 exactly at the last column. A picture one pixel wide divides by 1
      // instead of 0.
      p[2] = static_cast<BYTE>(255 * x / (width > 1 ? width - 1 : 1));    // red
      p[1] = static_cast<BYTE>(255 * y / (height > 1 ? height - 1 : 1));  // green
      p[0] = static_cast<BYTE>(128 + 100 * std::sin((x + y) / 9.0));      // blue
    }
  return rows;
}

// A photograph-like picture: smooth shading, sharp edges and fine grain.
std::vector<BYTE> photoPicture(DWORD width, DWORD height) {
  DWORD step = imageRowBytes(width, 4, 8, 3);
  std::vector<BYTE> rows(static_cast<size_t>(step) * height, 0);
  unsigned seed = 12345;
  for (DWORD y = 0; y < height; ++y)
    for (DWORD x = 0; x < width; ++x) {
      // A fixed seed and wrapping unsigned arithmetic repeat the same grain on every run, which
      // the PSNR floors below depend on.
      seed = seed * 1103515245u + 12345u;
      // The remainder of 0 to 16 becomes grain from -8 to 8.
      int grain = static_cast<int>((seed >> 16) % 17) - 8;
      // A bright disc on a dark ground gives the sharp edge. At 128 by 96 its radius is 32 around
      // (64, 48).
      bool inside = (x - width / 2.0) * (x - width / 2.0) + (y - height / 2.0) * (y - height / 2.0) <
                    (height / 3.0) * (height / 3.0);
      int base = inside ? 190 : 60;
      BYTE* p = &rows[y * step + 3 * x];
      for (int c = 0; c < 3; ++c) {
        int v = base + static_cast<int>(40 * std::sin(x / (7.0 + c) + y / 11.0)) + grain + (c - 1) * 25;
        // The sum can run from about -13 (60 - 40 - 8 - 25) to about 263 (190 + 40 + 8 + 25),
        // which would wrap in a byte without the clamp.
        p[c] = static_cast<BYTE>(std::clamp(v, 0, 255));
      }
    }
  return rows;
}

// Peak signal-to-noise ratio in decibels over all three channels; higher is closer. A mean squared
// error of 65 gives 10 * log10(65025 / 65), about 30 dB.
double psnrAgainstBgr(const std::vector<BYTE>& bgr, DWORD width, DWORD height, const Decoded& d) {
  DWORD step = imageRowBytes(width, 4, 8, 3);
  double sum = 0;
  for (DWORD y = 0; y < height; ++y)
    for (DWORD x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        // The source is blue first in aligned rows, the decoded picture red first in tightly
        // packed rows, hence 2 - c and the two different strides.
        double e = double(bgr[y * step + 3 * x + (2 - c)]) - d.pixels[(y * width + x) * 3 + c];
        sum += e * e;
      }
  double mse = sum / (3.0 * width * height);
  // Identical pictures have no error to divide by, so 99 stands for a perfect match.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<BYTE> encode(const std::vector<BYTE>& src, DWORD width, DWORD height, DWORD components, BYTE quality,
                         size_t capacity = 0) {
  DWORD step = imageRowBytes(width, 4, 8, components);
  // A capacity of 0 asks for the default: the raw picture's size plus 4096 bytes, so that headers
  // and tables fit even for a tiny picture.
  if (!capacity) capacity = static_cast<size_t>(step) * height + 4096;
  std::vector<BYTE> out(capacity, 0xCD);
  DWORD n = JpegEncoder::encode(out.data(), static_cast<DWORD>(capacity), src.data(), width, height, 4, 8, 0,
                                components, quality);
  // The refusal code 10 would otherwise pass for a stream of ten bytes. Any failure thus comes
  // back as an empty vector.
  out.resize(n == 10 && components != 1 && components != 3 ? 0 : n);
  return out;
}

}  // namespace

using JpegEncoderTest = ImagePrimitivesTest;

TEST_F(JpegEncoderTest, ColourPictureDecodesCloseToItsSource) {
  const DWORD w = 96, h = 72;
  auto src = bgrPicture(w, h);
  for (BYTE quality : {70, 85, 90}) {
    auto jpeg = encode(src, w, h, 3, quality);
    // Headers and tables of a colour stream alone take more than 600 bytes, so a shorter result
    // has lost part of them.
    ASSERT_GT(jpeg.size(), 600u);
    Decoded d = decode(jpeg);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 96);
    EXPECT_EQ(d.height, 72);
    EXPECT_EQ(d.components, 3);
    EXPECT_GT(psnrAgainstBgr(src, w, h, d), 30.0) << "quality " << int(quality);
  }
}

TEST_F(JpegEncoderTest, OddSizesArePaddedByRepeatingTheLastPixels) {
  // One pixel more than a 16-pixel MCU each way, so the last column and row of MCUs hold a single
  // source column or row and 15 repeated ones.
  auto src = bgrPicture(17, 17);
  Decoded d = decode(encode(src, 17, 17, 3, 90));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 17);
  EXPECT_EQ(d.height, 17);
  EXPECT_GT(psnrAgainstBgr(src, 17, 17, d), 28.0);

  // Repeating the pixel gives a flat block of 200, whose only coefficient is (200 - 128) * 8 =
  // 576. The divisor 3 at quality 90 divides it evenly, so the pixel comes back almost exactly.
  // Taking the row's zero bytes into the block would pull it away from 200.
  std::vector<BYTE> gray = {200, 0, 0, 0};  // one pixel in a 4-byte row
  Decoded g = decode(encode(gray, 1, 1, 1, 90));
  ASSERT_TRUE(g.ok);
  ASSERT_EQ(g.components, 1);
  EXPECT_NEAR(g.pixels[0], 200, 2);
}

TEST_F(JpegEncoderTest, StreamHasTheSegmentsInOrder) {
  auto jpeg = encode(bgrPicture(16, 16), 16, 16, 3, 85);
  std::vector<int> markers;
  size_t i = 2;
  ASSERT_EQ(jpeg[0], 0xFF);
  ASSERT_EQ(jpeg[1], 0xD8);
  // The walk stops at the start of scan, because coded data follows it and has no segment lengths
  // to step by.
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    markers.push_back(jpeg[i + 1]);
    // A segment's length is big-endian and counts its own two bytes but not the marker's, hence
    // the extra 2. The first segment, of length 16, moves i from 2 to 20.
    i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  EXPECT_EQ(markers, (std::vector<int>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4}));
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  // The frame header's sampling: 0x22 for luminance, 0x11 for the others.
  const BYTE frame[] = {0xFF, 0xC0, 0x00, 17, 8, 0, 16, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  EXPECT_NE(std::search(jpeg.begin(), jpeg.end(), std::begin(frame), std::end(frame)), jpeg.end());
}

TEST_F(JpegEncoderTest, RefusesOtherComponentCountsAndShortOutput) {
  std::vector<BYTE> src(64 * 4, 0);
  std::vector<BYTE> out(8192, 0xCD);
  for (DWORD components : {2u, 4u}) {
    // An unsupported component count is refused before anything is written, so the fill byte must
    // survive.
    EXPECT_EQ(JpegEncoder::encode(out.data(), 8192, src.data(), 8, 8, 4, 8, 0, components, 90), 10u);
    EXPECT_EQ(out[0], 0xCD);
  }
  // 100 bytes cannot hold even the headers.
  EXPECT_EQ(JpegEncoder::encode(out.data(), 100, src.data(), 8, 8, 4, 8, 0, 1, 90), 0u);
  setProcessImagePrimitives(nullptr);
  EXPECT_EQ(JpegEncoder::encode(out.data(), 8192, src.data(), 8, 8, 4, 8, 0, 1, 90), 0u);
}

TEST_F(JpegEncoderTest, QuantisationTablesAreWrittenInZigzagOrder) {
  auto jpeg = encode(bgrPicture(16, 16), 16, 16, 3, 50);
  // At quality 50 the example tables stand unscaled; the segment carries them in zigzag order.
  const BYTE luminance[] = {0xFF, 0xDB, 0x00, 67,  0x00, 16, 11,  12,  14,  12,  10,  16, 14,  13,  14,  18, 17, 16,
                            19,   24,   40,   26,  24,   22, 22,  24,  49,  35,  37,  29, 40,  58,  51,  61, 60, 57,
                            51,   56,   55,   64,  72,   92, 78,  64,  68,  87,  69,  55, 56,  80,  109, 81, 87, 95,
                            98,   103,  104,  103, 62,   77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
  // The first 15 chrominance entries are enough to tell zigzag order from row order.
  const BYTE chrominance[] = {0xFF, 0xDB, 0x00, 67, 0x01, 17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99};
  EXPECT_NE(std::search(jpeg.begin(), jpeg.end(), std::begin(luminance), std::end(luminance)), jpeg.end());
  EXPECT_NE(std::search(jpeg.begin(), jpeg.end(), std::begin(chrominance), std::end(chrominance)), jpeg.end());
}

TEST_F(JpegEncoderTest, PhotographKeepsItsQualityWithTheStandardTables) {
  const DWORD w = 128, h = 96;
  // Grain and sharp edges fill the higher coefficients, so divisors applied at the wrong places
  // show up in the PSNR.
  auto src = photoPicture(w, h);
  // Floors between what tables applied in the wrong order reached on this picture (29.8, 32.3,
  // 36.7 dB) and what the standard tables reach (31.2, 33.3, 37.3 dB).
  const struct {
    BYTE quality;
    double psnr;
  } cases[] = {{50, 30.8}, {75, 33.0}, {90, 37.0}};
  for (const auto& c : cases) {
    auto jpeg = encode(src, w, h, 3, c.quality);
    Decoded d = decode(jpeg);
    ASSERT_TRUE(d.ok);
    double psnr = psnrAgainstBgr(src, w, h, d);
    EXPECT_GE(psnr, c.psnr) << "quality " << int(c.quality);
  }
}

TEST(JpegTables, QualityScaling) {
  BYTE t[64];
  jpeg::scaleQuantTable(jpeg::kLuminanceQuant, 100, t);
  EXPECT_TRUE(std::all_of(std::begin(t), std::end(t), [](BYTE v) { return v == 1; }));
  jpeg::scaleQuantTable(jpeg::kLuminanceQuant, 90, t);
  // The expected values fit the usual libjpeg scaling. Quality 90 scales by 200 - 2 * 90 = 20
  // percent, so 16 gives (16 * 20 + 50) / 100 = 3 and 61 gives 12.
  EXPECT_EQ(t[0], 3);   // 16
  EXPECT_EQ(t[7], 12);  // 61
  jpeg::scaleQuantTable(jpeg::kLuminanceQuant, 30, t);
  // Below 50 the scale is 5000 / quality, here 166 percent: 16 gives 2706 / 100 = 27 and 99 gives
  // 16484 / 100 = 164.
  EXPECT_EQ(t[0], 27);    // 16
  EXPECT_EQ(t[63], 164);  // 99
  // A quality above 100 must still give a divisor of at least 1.
  jpeg::scaleQuantTable(jpeg::kLuminanceQuant, 200, t);
  EXPECT_EQ(t[0], 1);
  // Qualities just below 100 would give zero divisors; the smallest entry is 1.
  jpeg::scaleQuantTable(jpeg::kLuminanceQuant, 98, t);
  EXPECT_TRUE(std::all_of(std::begin(t), std::end(t), [](BYTE v) { return v >= 1; }));
}

TEST(JpegTables, HuffmanValuesAreEachSymbolOnce) {
  for (const auto* table : {&jpeg::kAcLuminance, &jpeg::kAcChrominance}) {
    int counted = 0;
    // bits holds the number of codes of each length, so its sum must match the number of values
    // written after it in the segment.
    for (BYTE b : table->bits) counted += b;
    ASSERT_EQ(counted, table->count);
    std::set<int> symbols(table->values, table->values + table->count);
    // The set drops repeats. Baseline AC coding needs 16 zero runs times 10 sizes, plus end of
    // block (0x00) and the run of sixteen zeros (0xF0): 162 symbols.
    EXPECT_EQ(symbols.size(), 162u);
    EXPECT_TRUE(symbols.count(0x00) && symbols.count(0xF0));
  }
}

// The library's wide loops (used where the processor has them) and its plain
// loops must code every picture to the same bytes.
TEST_F(JpegEncoderTest, WideAndPlainPrimitivesCodeTheSameBytes) {
  struct Case {
    DWORD width, height, components;
    BYTE quality;
  };
  // Sizes that are and are not whole MCUs, in colour and gray, cover both MCUs read in place and
  // padded ones.
  const Case cases[] = {{96, 72, 3, 70}, {33, 17, 3, 90}, {640, 48, 3, 85}, {40, 24, 1, 85}, {9, 9, 1, 70}};
  for (const Case& c : cases) {
    std::vector<BYTE> src = bgrPicture(c.width, c.height);
    if (c.components == 1) {
      // Noisy gray rows: many non-zero coefficients and long codes.
      src.assign(static_cast<size_t>(imageRowBytes(c.width, 4, 8, 1)) * c.height, 0);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>((i * 2654435761u) >> 13);
    }
    bind(tesnav::testing::driverFolder() + "/tippcore64.dll");
    // The encoder fetches the bound library anew for each picture, so rebinding between the two
    // calls is enough to switch.
    auto wide = encode(src, c.width, c.height, c.components, c.quality);
    bind(std::string(TESNAV_BINARY_DIR) + "/testlibs/tippplain.dll");
    auto plain = encode(src, c.width, c.height, c.components, c.quality);
    // Two failed encodes would both be empty and compare equal, so an empty result is ruled out
    // first.
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide, plain) << c.width << "x" << c.height << "x" << c.components;
  }
}
