/*
 * Checks the BMP encoder byte by byte and the decoder through real GDI bitmaps. The decoder tests
 * feed on files made by the encoder, so a fault in encoding can show up in both groups. Broken
 * inputs are made by changing single bytes of a good file, which leaves one reason for each
 * refusal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BmpImage.h"

namespace {

// Copies instead of casting, because header fields such as the one at offset 2 are not aligned for
// a 32-bit read.
uint32_t at32(const std::vector<BYTE>& bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}
uint16_t at16(const std::vector<BYTE>& bytes, size_t offset) {
  uint16_t value;
  std::memcpy(&value, bytes.data() + offset, 2);
  return value;
}

// A 24-bit picture, every pixel of the colour (0x00BBGGRR).
std::vector<BYTE> picture(int width, int height, COLORREF colour) {
  std::vector<BYTE> rows(paddedRowLength(width, 24) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = rows.data() + y * paddedRowLength(width, 24) + x * 3;
      // 24-bit BMP pixels lie in memory as blue, green, red.
      pixel[0] = GetBValue(colour), pixel[1] = GetGValue(colour), pixel[2] = GetRValue(colour);
    }
  std::vector<BYTE> bytes;
  encodeBmpImage(rows, width, height, 24, bytes);
  return bytes;
}

struct BitmapLook {
  SIZE size{0, 0};
  COLORREF corner = CLR_INVALID;
};

// Takes over the bitmap and deletes it after measuring; a null bitmap gives the default look,
// which fails the comparisons.
BitmapLook look(HBITMAP bitmap) {
  BitmapLook out;
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return out;
  out.size = SIZE{info.bmWidth, info.bmHeight};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  out.corner = GetPixel(dc, 0, 0);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return out;
}

TEST(EncodeBmpImage, WritesBothHeadersAndPaddedRows) {
  struct Case {
    int size;
    size_t fileSize;
  };
  // 32 pixels take 96 bytes, already a multiple of four: 54 + 32 * 96 = 3126. 33 pixels take 99,
  // padded to 100: 54 + 33 * 100 = 3354.
  for (Case c : {Case{32, 3126}, Case{33, 3354}}) {
    std::vector<BYTE> rows(paddedRowLength(c.size, 24) * c.size, 0x5A);
    std::vector<BYTE> bytes;
    encodeBmpImage(rows, c.size, c.size, 24, bytes);
    ASSERT_EQ(bytes.size(), c.fileSize) << c.size;
    EXPECT_EQ(at16(bytes, 0), 0x4D42);
    EXPECT_EQ(at32(bytes, 2), c.fileSize);
    EXPECT_EQ(at32(bytes, 6), 0u);
    EXPECT_EQ(at32(bytes, 10), 54u);
    EXPECT_EQ(at32(bytes, 14), 40u);
    EXPECT_EQ(at32(bytes, 18), uint32_t(c.size));
    EXPECT_EQ(at32(bytes, 22), uint32_t(c.size));
    EXPECT_EQ(at16(bytes, 26), 1);
    EXPECT_EQ(at16(bytes, 28), 24);
    for (size_t i = 30; i < 54; ++i) EXPECT_EQ(bytes[i], 0) << "offset " << i;
    EXPECT_EQ(bytes[54], 0x5A);
    EXPECT_EQ(bytes.back(), 0x5A);
  }
  EXPECT_EQ(paddedRowLength(33, 24), 100u);
}

TEST(EncodeBmpImage, LeavesTheBytesAloneWithoutRows) {
  std::vector<BYTE> bytes = {1, 2, 3};
  encodeBmpImage({}, 4, 4, 24, bytes);
  EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3}));
}

TEST(CreateBitmapFromBmpData, KeepsTheOwnSizeUnlessBothRequestedSidesDiffer) {
  HDC screen = GetDC(nullptr);
  const std::vector<BYTE> red = picture(8, 4, RGB(200, 10, 20));
  struct Case {
    int width, height;
    LONG wantWidth, wantHeight;
  };
  // A zero side means no scaling even if the other side differs, as 0x9 shows; 16x2 differs on
  // both sides and is stretched.
  for (Case c : {Case{0, 0, 8, 4}, Case{0, 9, 8, 4}, Case{8, 4, 8, 4}, Case{16, 2, 16, 2}}) {
    BitmapLook seen = look(createBitmapFromBmpData(red, screen, c.width, c.height));
    EXPECT_EQ(seen.size.cx, c.wantWidth) << c.width << "x" << c.height;
    EXPECT_EQ(seen.size.cy, c.wantHeight) << c.width << "x" << c.height;
    EXPECT_EQ(seen.corner, RGB(200, 10, 20)) << c.width << "x" << c.height;
  }
  ReleaseDC(nullptr, screen);
}

TEST(CreateBitmapFromBmpData, RefusesBytesThatDoNotHoldTheirHeadersAndRows) {
  HDC screen = GetDC(nullptr);
  const std::vector<BYTE> good = picture(8, 4, RGB(1, 2, 3));
  std::vector<BYTE> notBm = good;
  notBm[0] = 'X';
  // The good file has 54 + 4 * 24 = 150 bytes, so this one lacks the last byte of its last row.
  std::vector<BYTE> truncated(good.begin(), good.end() - 1);
  std::vector<BYTE> farOffset = good;
  // The pixel offset becomes 0xFFF0, or 65520, far beyond the 150 bytes.
  farOffset[10] = 0xF0, farOffset[11] = 0xFF;
  std::vector<BYTE> tallHeader = good;
  // The height becomes 127, which would need 127 * 24 = 3048 bytes of rows.
  tallHeader[22] = 0x7F;
  std::vector<BYTE> smallHeader = good;
  smallHeader[14] = 12;
  for (const auto& bytes :
       {notBm, truncated, farOffset, tallHeader, smallHeader, std::vector<BYTE>{'B', 'M'}, std::vector<BYTE>{}})
    EXPECT_EQ(createBitmapFromBmpData(bytes, screen, 0, 0), nullptr) << bytes.size();
  ReleaseDC(nullptr, screen);
}

}  // namespace
