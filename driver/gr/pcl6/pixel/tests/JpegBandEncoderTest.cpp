#include <vector>

#include "ImagePixelOps.h"
#include "ImagePrimitivesFixture.h"
#include "JpegBandEncoder.h"
#include "JpegEncoder.h"

namespace {

// Noisy rows with smooth parts, in 4-byte aligned rows: many coefficients,
// long codes and stuffed bytes.
std::vector<BYTE> picture(DWORD width, DWORD height, DWORD components) {
  const DWORD step = imageRowBytes(width, 4, 8, components);
  std::vector<BYTE> rows(static_cast<size_t>(step) * height, 0);
  for (DWORD y = 0; y < height; ++y)
    for (DWORD i = 0; i < width * components; ++i)
      rows[y * step + i] = static_cast<BYTE>(((y * 131 + i * 7) ^ ((y * i * 2654435761u) >> 20)) + (i % 3) * 60);
  return rows;
}

std::vector<BYTE> whole(const std::vector<BYTE>& rows, DWORD width, DWORD height, DWORD components, BYTE quality) {
  std::vector<BYTE> out(rows.size() * 2 + 4096);
  const DWORD n = JpegEncoder::encode(out.data(), static_cast<DWORD>(out.size()), rows.data(), width, height, 4, 8, 0,
                                      components, quality);
  out.resize(n);
  return out;
}

}  // namespace

using JpegBandEncoderTest = ImagePrimitivesTest;

// Whatever the bands, the stream is the one the whole picture gives: bands
// of one row, shorter and longer than an MCU row, across MCU rows, and a
// picture that ends in a partial MCU row.
TEST_F(JpegBandEncoderTest, BandsOfAnyHeightCodeTheWholePicturesBytes) {
  struct Case {
    DWORD width, height, components;
    BYTE quality;
  };
  const Case cases[] = {{96, 72, 3, 70}, {33, 41, 3, 90}, {17, 9, 1, 85}, {250, 50, 3, 100}, {8, 8, 1, 70}};
  for (const Case& c : cases) {
    const std::vector<BYTE> rows = picture(c.width, c.height, c.components);
    const std::vector<BYTE> expected = whole(rows, c.width, c.height, c.components, c.quality);
    ASSERT_FALSE(expected.empty());
    const DWORD step = imageRowBytes(c.width, 4, 8, c.components);
    for (DWORD band : {1u, 5u, 16u, 23u, c.height}) {
      JpegBandEncoder encoder;
      ASSERT_TRUE(encoder.begin(c.width, 4, c.components, c.quality));
      for (DWORD y = 0; y < c.height; y += band)
        ASSERT_TRUE(encoder.write(rows.data() + size_t(y) * step, std::min(band, c.height - y)));
      EXPECT_EQ(encoder.rows(), c.height);
      ASSERT_TRUE(encoder.finish());
      EXPECT_EQ(encoder.take(), expected)
          << c.width << "x" << c.height << "x" << c.components << " in bands of " << band;
    }
  }
}

// Coded data taken out as the bands come, put between the headers and the
// rest of the stream, gives the stream of the whole picture.
TEST_F(JpegBandEncoderTest, CodedDataTakenAsItComesMakesTheSameStream) {
  for (DWORD components : {1u, 3u}) {
    const DWORD width = 61, height = 70;
    const std::vector<BYTE> rows = picture(width, height, components);
    const std::vector<BYTE> expected = whole(rows, width, height, components, 70);
    const DWORD step = imageRowBytes(width, 4, 8, components);
    for (DWORD band : {3u, 16u, 29u}) {
      JpegBandEncoder encoder;
      std::vector<BYTE> parts, part;
      EXPECT_FALSE(encoder.takeCoded(part));  // not begun
      ASSERT_TRUE(encoder.begin(width, 4, components, 70));
      for (DWORD y = 0; y < height; y += band) {
        ASSERT_TRUE(encoder.write(rows.data() + size_t(y) * step, std::min(band, height - y)));
        ASSERT_TRUE(encoder.takeCoded(part));
        parts.insert(parts.end(), part.begin(), part.end());
      }
      EXPECT_FALSE(parts.empty());
      const size_t headers = encoder.headerLength();
      ASSERT_TRUE(encoder.finish());
      EXPECT_FALSE(encoder.takeCoded(part));  // the end is the stream's
      std::vector<BYTE> stream = encoder.take();
      ASSERT_GE(stream.size(), headers);
      stream.insert(stream.begin() + std::ptrdiff_t(headers), parts.begin(), parts.end());
      EXPECT_EQ(stream, expected) << components << " components in bands of " << band;
    }
  }
}

// A stream finished before the picture's last rows is the picture of the
// rows it took.
TEST_F(JpegBandEncoderTest, FrameHeightIsThatOfTheRowsTaken) {
  const std::vector<BYTE> rows = picture(40, 60, 3);
  JpegBandEncoder encoder;
  ASSERT_TRUE(encoder.begin(40, 4, 3, 70));
  ASSERT_TRUE(encoder.write(rows.data(), 37));
  ASSERT_TRUE(encoder.finish());
  EXPECT_EQ(encoder.take(), whole(rows, 40, 37, 3, 70));
}

TEST_F(JpegBandEncoderTest, RefusesBadArgumentsAndCallsOutOfOrder) {
  const std::vector<BYTE> rows = picture(16, 16, 1);
  JpegBandEncoder encoder;
  EXPECT_FALSE(encoder.write(rows.data(), 8));  // not begun
  EXPECT_FALSE(encoder.finish());
  for (DWORD components : {0u, 2u, 4u}) EXPECT_FALSE(encoder.begin(16, 4, components, 70));
  EXPECT_FALSE(encoder.begin(0, 4, 1, 70));
  EXPECT_FALSE(encoder.begin(0x10000, 4, 1, 70));
  EXPECT_FALSE(encoder.begin(16, 4, 1, 0));

  ASSERT_TRUE(encoder.begin(16, 4, 1, 70));
  EXPECT_FALSE(encoder.finish());  // no rows
  ASSERT_TRUE(encoder.begin(16, 4, 1, 70));
  ASSERT_TRUE(encoder.write(rows.data(), 16));
  EXPECT_FALSE(encoder.write(nullptr, 1));
  EXPECT_FALSE(encoder.finish());  // a failed write spoils the stream

  ASSERT_TRUE(encoder.begin(16, 4, 1, 70));
  ASSERT_TRUE(encoder.write(rows.data(), 16));
  ASSERT_TRUE(encoder.finish());
  EXPECT_FALSE(encoder.write(rows.data(), 1));  // finished
  EXPECT_FALSE(encoder.take().empty());
  EXPECT_TRUE(encoder.take().empty());  // taken once

  // A frame holds at most 65535 rows.
  const std::vector<BYTE> tall(size_t(4) * 0x10000, 0x80);
  ASSERT_TRUE(encoder.begin(1, 4, 1, 70));
  EXPECT_TRUE(encoder.write(tall.data(), 0xFFFF));
  EXPECT_FALSE(encoder.write(tall.data(), 1));

  setProcessImagePrimitives(nullptr);
  EXPECT_FALSE(encoder.begin(16, 4, 1, 70));
}
