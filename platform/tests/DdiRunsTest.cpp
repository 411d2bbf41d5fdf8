// The pixel transfers go along each row's runs of the clip, copy whole runs
// where nothing changes the pixels, and sample a stretched source row once
// for the rows that repeat it; each must leave every pixel as the one-pixel
// clip test and the plain formula of the operation say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tesnav/Ddi.h"
#include "winddi.h"

using namespace tesnav::ddi;

namespace {

struct Bitmap {
  HSURF handle;
  SURFOBJ* so;
  Bitmap(LONG cx, LONG cy, ULONG format)
      : handle(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, BMF_TOPDOWN, nullptr))),
        so(EngLockSurface(handle)) {}
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  std::vector<ULONG> pixels() const {
    std::vector<ULONG> out;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) out.push_back(pixel(so, x, y));
    return out;
  }
};

constexpr LONG kWidth = 40, kHeight = 30;

// A value of its own for every pixel (within the format's bits).
ULONG marked(LONG x, LONG y, ULONG salt, ULONG format) {
  const ULONG v = (static_cast<ULONG>(x) * 0x010203u + static_cast<ULONG>(y) * 0x0A0B0Cu) ^ salt;
  return format == BMF_1BPP ? ((x + y) & 1) : v & 0xFFFFFF;
}

struct Clip {
  std::string name;
  CLIPOBJ* clip;
};

// Clips of every kind: none, one rectangle, rectangles that overlap and
// reach past the surface's edges (as a band's clip does), and an ellipse.
std::vector<Clip> clips() {
  std::vector<Clip> out{{"none", nullptr}, {"rectangle", createClip({RECTL{5, 3, 31, 20}}, RECTL{})}};
  out.push_back({"rectangles", createClip({RECTL{-6, 2, 12, 9}, RECTL{8, 5, 25, 40}, RECTL{30, -4, 60, 12}}, RECTL{})});
  PATHOBJ* path = createPath();
  pathEllipse(path, RECTL{3, -5, 37, 27});
  out.push_back({"ellipse", createPathClip(path, RECTL{0, 0, kWidth, kHeight})});
  EngDeletePath(path);
  return out;
}

// Runs the operation on a marked destination under each clip, and compares
// every pixel with the model: the model's value inside the clip (where it
// gives one), the old pixel elsewhere.
void expectPixelByPixel(ULONG format, const std::function<BOOL(SURFOBJ*, CLIPOBJ*)>& operation,
                        const std::function<bool(LONG, LONG, ULONG, ULONG&)>& model) {
  for (const Clip& c : clips()) {
    Bitmap dest(kWidth, kHeight, format);
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x) setPixel(dest.so, x, y, marked(x, y, 0x5A5A5A, format));
    const std::vector<ULONG> before = dest.pixels();
    ASSERT_TRUE(operation(dest.so, c.clip)) << c.name;
    const std::vector<ULONG> after = dest.pixels();
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x) {
        const ULONG old = before[static_cast<size_t>(y * kWidth + x)];
        ULONG want = old, v = 0;
        if (clipContains(c.clip, x, y) && model(x, y, old, v)) want = v;
        ASSERT_EQ(after[static_cast<size_t>(y * kWidth + x)], want) << c.name << " at " << x << "," << y;
      }
    if (c.clip) deleteClip(c.clip);
  }
}

struct Source {
  Bitmap bitmap{16, 12, BMF_24BPP};
  Source() {
    for (LONG y = 0; y < 12; ++y)
      for (LONG x = 0; x < 16; ++x) setPixel(bitmap.so, x, y, marked(x, y, 0x0F0F0F, BMF_24BPP));
  }
  ULONG at(LONG x, LONG y) const { return pixel(bitmap.so, x, y); }
};

}  // namespace

TEST(DdiRunsTest, StretchedPicturesRepeatTheirSourceRowsInsideTheClip) {
  Source source;
  // An enlargement mirrored top to bottom that starts above the surface and
  // ends past its right edge.
  RECTL d{-3, 27, 45, -2}, s{0, 0, 16, 12};
  const auto nearest = [&](LONG x, LONG y, ULONG& v) {
    const LONG i = x + 3, j = y + 2;
    v = source.at(i * 16 / 48, 11 - j * 12 / 29);
    return true;
  };
  expectPixelByPixel(
      BMF_24BPP,
      [&](SURFOBJ* so, CLIPOBJ* clip) {
        return EngStretchBlt(so, source.bitmap.so, nullptr, clip, nullptr, nullptr, nullptr, &d, &s, nullptr,
                             COLORONCOLOR);
      },
      [&](LONG x, LONG y, ULONG, ULONG& v) { return y < 27 && nearest(x, y, v); });
  // A code that reads the destination still goes pixel by pixel.
  expectPixelByPixel(
      BMF_24BPP,
      [&](SURFOBJ* so, CLIPOBJ* clip) {
        return EngStretchBltROP(so, source.bitmap.so, nullptr, clip, nullptr, nullptr, nullptr, &d, &s, nullptr,
                                COLORONCOLOR, nullptr, 0x6666);
      },
      [&](LONG x, LONG y, ULONG old, ULONG& v) { return y < 27 && nearest(x, y, v) && ((v ^= old), true); });
  // Onto a surface of a bit a pixel, through a translation.
  expectPixelByPixel(
      BMF_1BPP,
      [&](SURFOBJ* so, CLIPOBJ* clip) {
        RECTL small{0, 0, 16, 12};
        Bitmap indexed(16, 12, BMF_8BPP);
        for (LONG y = 0; y < 12; ++y)
          for (LONG x = 0; x < 16; ++x) setPixel(indexed.so, x, y, (x * y) % 3 == 0 ? 0 : 7);
        XLATEOBJ* ones = createTableXlate({1, 0, 0, 0, 0, 0, 0, 0});
        const BOOL ok =
            EngStretchBlt(so, indexed.so, nullptr, clip, ones, nullptr, nullptr, &d, &small, nullptr, COLORONCOLOR);
        deleteXlate(ones);
        return ok;
      },
      [&](LONG x, LONG y, ULONG, ULONG& v) {
        const LONG i = (x + 3) * 16 / 48, j = 11 - (y + 2) * 12 / 29;
        v = (i * j) % 3 == 0 ? 1 : 0;
        return y < 27;
      });
}

TEST(DdiRunsTest, HalftonedReductionsAverageTheSourcePixelsEachPixelCovers) {
  // A source larger than the destination, read mirrored on both axes from a
  // rectangle that starts left of and above it; of 24 and of 32 bits a pixel.
  const LONG sw = 90, sh = 70;
  RECTL d{38, 29, 1, 2}, s{-3, -2, sw - 3, sh - 2};
  for (ULONG format : {BMF_24BPP, BMF_32BPP}) {
    Bitmap source(sw, sh, format);
    for (LONG y = 0; y < sh; ++y)
      for (LONG x = 0; x < sw; ++x) setPixel(source.so, x, y, marked(x, y, 0x336699, BMF_24BPP));
    const auto mean = [&](LONG x, LONG y, ULONG& v) {
      if (x < 1 || x >= 38 || y < 2 || y >= 29) return false;
      const int64_t i = x - 1, j = y - 2;
      const int64_t x0 = i * sw / 37, x1 = std::max<int64_t>(x0 + 1, (i + 1) * sw / 37);
      const int64_t y0 = j * sh / 27, y1 = std::max<int64_t>(y0 + 1, (j + 1) * sh / 27);
      uint64_t sum[3] = {}, n = 0;
      for (int64_t b = y0; b < y1; ++b)
        for (int64_t a = x0; a < x1; ++a) {
          const LONG sx = static_cast<LONG>(-3 + sw - 1 - a), sy = static_cast<LONG>(-2 + sh - 1 - b);
          if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
          const ULONG p = pixel(source.so, sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
          ++n;
        }
      if (!n) return false;
      v = 0;
      for (int c = 0; c < 3; ++c) v |= static_cast<ULONG>((sum[c] + n / 2) / n) << (8 * c);
      return true;
    };
    expectPixelByPixel(
        BMF_24BPP,
        [&](SURFOBJ* so, CLIPOBJ* clip) {
          return EngStretchBlt(so, source.so, nullptr, clip, nullptr, nullptr, nullptr, &d, &s, nullptr, HALFTONE);
        },
        [&](LONG x, LONG y, ULONG, ULONG& v) { return mean(x, y, v); });
  }
}

TEST(DdiRunsTest, BlocksCopyAndFillWholeRunsInsideTheClip) {
  Source source;
  // A copy from a source that runs out before the rectangle does.
  RECTL r{2, 1, 38, 29};
  POINTL from{-4, -3};
  expectPixelByPixel(
      BMF_24BPP,
      [&](SURFOBJ* so, CLIPOBJ* clip) {
        return EngBitBlt(so, source.bitmap.so, nullptr, clip, nullptr, &r, &from, nullptr, nullptr, nullptr, 0xCCCC);
      },
      [&](LONG x, LONG y, ULONG, ULONG& v) {
        const LONG sx = x - 6, sy = y - 4;
        if (x < 2 || y < 1 || x >= 38 || y >= 29 || sx < 0 || sy < 0 || sx >= 16 || sy >= 12) return false;
        v = source.at(sx, sy);
        return true;
      });
  // A copy within one surface onto the pixels to its right goes pixel by
  // pixel, each taking what the copy has already put there.
  CLIPOBJ* current = nullptr;
  std::function<ULONG(LONG, LONG)> copied = [&](LONG x, LONG y) {
    return x >= 3 && clipContains(current, x, y) ? copied(x - 3, y) : marked(x, y, 0x5A5A5A, BMF_24BPP);
  };
  expectPixelByPixel(
      BMF_24BPP,
      [&](SURFOBJ* so, CLIPOBJ* clip) {
        current = clip;
        RECTL right{3, 0, 40, 30};
        POINTL left{0, 0};
        return EngBitBlt(so, so, nullptr, clip, nullptr, &right, &left, nullptr, nullptr, nullptr, 0xCCCC);
      },
      [&](LONG x, LONG y, ULONG, ULONG& v) {
        v = copied(x, y);
        return x >= 3;
      });
  // A solid brush and a constant code fill runs; on a bit a pixel, runs that
  // start and end inside bytes.
  BRUSHOBJ* brush = createSolidBrush(0x123456);
  for (ULONG format : {ULONG(BMF_24BPP), ULONG(BMF_1BPP), ULONG(BMF_8BPP)})
    for (ROP4 rop : {ROP4(0xF0F0), ROP4(0xFFFF)})
      expectPixelByPixel(
          format,
          [&](SURFOBJ* so, CLIPOBJ* clip) {
            return EngBitBlt(so, nullptr, nullptr, clip, nullptr, &r, nullptr, nullptr, brush, nullptr, rop);
          },
          [&](LONG x, LONG y, ULONG, ULONG& v) {
            const ULONG mask = format == BMF_1BPP ? 1 : format == BMF_8BPP ? 0xFF : 0xFFFFFF;
            v = (rop == 0xF0F0 ? 0x123456 : 0xFFFFFFFF) & mask;
            return x >= 2 && y >= 1 && x < 38 && y < 29;
          });
  deleteBrush(brush);
}

TEST(DdiRunsTest, FilledPathsTakeTheBrushAlongTheClipsRuns) {
  BRUSHOBJ* brush = createSolidBrush(1);
  PATHOBJ* square = createPath();
  pathRectangle(square, RECTL{1, 1, 39, 29});
  expectPixelByPixel(
      BMF_1BPP, [&](SURFOBJ* so, CLIPOBJ* clip) { return EngFillPath(so, square, clip, brush, nullptr, 0, 0); },
      [&](LONG x, LONG y, ULONG, ULONG& v) {
        v = 1;
        return x >= 1 && y >= 1 && x < 39 && y < 29;
      });
  // A pattern runs on from the brush's origin, whatever the clip lets through.
  Bitmap tile(3, 2, BMF_24BPP);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 3; ++x) setPixel(tile.so, x, y, 0x100000 * ULONG(x + 1) + ULONG(y + 1));
  BRUSHOBJ* pattern = createPatternBrush(tile.handle, nullptr, nullptr);
  POINTL origin{1, -1};
  expectPixelByPixel(
      BMF_24BPP, [&](SURFOBJ* so, CLIPOBJ* clip) { return EngFillPath(so, square, clip, pattern, &origin, 0, 0); },
      [&](LONG x, LONG y, ULONG, ULONG& v) {
        v = 0x100000 * ULONG((x - 1 + 3) % 3 + 1) + ULONG((y + 1) % 2 + 1);
        return x >= 1 && y >= 1 && x < 39 && y < 29;
      });
  deleteBrush(pattern);
  EngDeletePath(square);
  deleteBrush(brush);
}
