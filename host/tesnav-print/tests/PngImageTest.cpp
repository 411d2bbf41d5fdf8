// A picture read a band of rows at a time gives the pixels of the whole
// decoding, which are libpng's, for every kind of PNG file (plain ones read
// by the host's own reader, others row by row or decoded whole first), from
// a file and from bytes, and so do the rows the body check keeps of a plain
// one; rows beyond the last and a file that breaks off are refused.
#include "PngImage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DescriptionReader.h"
#include "KeptPictures.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::tempFolder;

struct Kind {
  const char* name;
  int colorType;
  int depth;
  bool interlaced;
  bool transparent;  // a tRNS chunk
  double gamma;      // a gAMA chunk when not 0
  int filters = 0;   // the rows' filters when not the writer's choice
};

// A PNG of the kind, samples made from their position.
std::string writePng(const std::string& path, const Kind& k, uint32_t width, uint32_t height) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot write " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return "cannot write " + path;
  }
  png_init_io(png, f);
  if (k.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, k.filters);
  png_set_IHDR(png, info, width, height, k.depth, k.colorType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = png_color{png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 7)};
  if (k.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, std::min(16, 1 << k.depth));
  png_byte alphas[2] = {0, 128};
  png_color_16 clear{};
  if (k.transparent) png_set_tRNS(png, info, alphas, 2, &clear);
  if (k.gamma != 0) png_set_gAMA(png, info, k.gamma);
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
  // Packed samples and 16-bit ones take any byte; palette indices stay below 16.
  const bool indexed = k.colorType == PNG_COLOR_TYPE_PALETTE && k.depth == 8;
  for (uint32_t y = 0; y < height; ++y)
    for (size_t i = 0; i < rowBytes; ++i)
      rows[y][i] = indexed ? png_byte((y * 13 + i * 7) % 16) : png_byte((y * 11 + i * 37 + i % channels * 91) % 256);
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return "";
}

// The picture as libpng's own reading gives it, rows of stride bytes.
std::vector<uint8_t> libpngPicture(const std::string& path, ptrdiff_t stride) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rows;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rows;
  image.format = PNG_FORMAT_BGR;
  rows.assign(size_t(stride) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, rows.data(), png_int_32(stride), nullptr)) rows.clear();
  return rows;
}

std::vector<uint8_t> wholePicture(PngImage& image, ptrdiff_t stride) {
  std::vector<uint8_t> rows(size_t(stride) * image.height(), 0);
  std::string why;
  EXPECT_TRUE(image.decode(rows.data(), stride, why)) << why;
  return rows;
}

// The picture read in bands of `band` rows.
std::vector<uint8_t> bandedPicture(PngImage& image, ptrdiff_t stride, uint32_t band) {
  std::vector<uint8_t> rows(size_t(stride) * image.height(), 0);
  std::string why;
  for (uint32_t first = 0; first < image.height(); first += band) {
    const uint32_t count = std::min(band, image.height() - first);
    EXPECT_EQ(image.rowsDecoded(), first);
    EXPECT_TRUE(image.decodeRows(rows.data() + size_t(first) * stride, stride, count, why)) << why;
  }
  return rows;
}

TEST(PngImage, RowsInBandsAreThePixelsOfTheWholePicture) {
  const Kind kinds[] = {
      {"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 0},
      {"gray", PNG_COLOR_TYPE_GRAY, 8, false, false, 0},
      {"gray 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false, 0},
      {"gray 4-bit", PNG_COLOR_TYPE_GRAY, 4, false, false, 0},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false, 0},
      {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2, false, false, 0},
      {"rgb with a gamma", PNG_COLOR_TYPE_RGB, 8, false, false, 1.0},
      {"gray with a gamma", PNG_COLOR_TYPE_GRAY, 8, false, false, 0.8},
      {"rgb with sRGB's gamma", PNG_COLOR_TYPE_RGB, 8, false, false, 0.45455},
      // Each filter of the rows alone, and all of them mixed:
      {"rgb, no filter", PNG_COLOR_TYPE_RGB, 8, false, false, 0, PNG_FILTER_NONE},
      {"rgb, left filter", PNG_COLOR_TYPE_RGB, 8, false, false, 0, PNG_FILTER_SUB},
      {"rgb, up filter", PNG_COLOR_TYPE_RGB, 8, false, false, 0, PNG_FILTER_UP},
      {"rgb, average filter", PNG_COLOR_TYPE_RGB, 8, false, false, 0, PNG_FILTER_AVG},
      {"rgb, Paeth filter", PNG_COLOR_TYPE_RGB, 8, false, false, 0, PNG_FILTER_PAETH},
      {"rgb, every filter", PNG_COLOR_TYPE_RGB, 8, false, false, 0, PNG_ALL_FILTERS},
      {"gray, Paeth filter", PNG_COLOR_TYPE_GRAY, 8, false, false, 0, PNG_FILTER_PAETH},
      {"gray, average filter", PNG_COLOR_TYPE_GRAY, 8, false, false, 0, PNG_FILTER_AVG},
      // Decoded whole first:
      {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, false, false, 0},
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0},
      {"gray alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 0},
      {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true, 0},
      {"interlaced", PNG_COLOR_TYPE_RGB, 8, true, false, 0},
  };
  const std::string folder = tempFolder("png-rows") + "/";
  const auto check = [&](const Kind& k, uint32_t width, uint32_t height) {
    const ptrdiff_t stride = width * 3 + 5;  // longer than the row
    const std::string path = folder + k.name + ".png";
    ASSERT_EQ(writePng(path, k, width, height), "") << k.name;
    std::string why;
    PngImage whole;
    ASSERT_TRUE(whole.open(path, why)) << k.name << ": " << why;
    const std::vector<uint8_t> expected = wholePicture(whole, stride);
    EXPECT_EQ(expected, libpngPicture(path, stride)) << k.name << ": not libpng's pixels";
    for (uint32_t band : {1u, 7u, height}) {
      PngImage file;
      ASSERT_TRUE(file.open(path, why)) << k.name << ": " << why;
      EXPECT_EQ(bandedPicture(file, stride, band), expected) << k.name << ", bands of " << band;
    }
    const std::string bytes = readFile(path);
    PngImage memory;
    ASSERT_TRUE(memory.openBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), why)) << k.name << ": " << why;
    EXPECT_EQ(bandedPicture(memory, stride, 10), expected) << k.name << ", from bytes";
    // Its body passes the check, from the file and from bytes.
    PngImage checked;
    ASSERT_TRUE(checked.open(path, why)) << k.name << ": " << why;
    EXPECT_TRUE(checked.checkBody(why)) << k.name << ": " << why;
    ASSERT_TRUE(checked.openBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), why)) << k.name << ": " << why;
    EXPECT_TRUE(checked.checkBody(why)) << k.name << " from bytes: " << why;
    // The rows the check decodes on its way, for the pictures the host reads
    // itself, are those pixels, from any row on.
    KeptPictures kept(folder);
    ASSERT_TRUE(checkPictureBodies({{path, 1}}, why, &kept)) << k.name << ": " << why;
    const std::shared_ptr<const KeptPicture> picture = kept.take(path);
    const bool readByTheHost = k.depth == 8 && !k.interlaced && !k.transparent &&
                               (k.colorType == PNG_COLOR_TYPE_RGB || k.colorType == PNG_COLOR_TYPE_GRAY) &&
                               (k.gamma == 0 || std::abs(k.gamma - 0.45455) < 0.01);
    ASSERT_EQ(picture != nullptr, readByTheHost) << k.name;
    if (!picture) return;
    ASSERT_EQ(picture->width(), width);
    ASSERT_EQ(picture->height(), height);
    const size_t rowBytes = picture->rowBytes();
    for (uint32_t first : {0u, 1u, height / 2}) {
      const std::unique_ptr<KeptRows> rows = picture->rows(first, height - first);
      ASSERT_NE(rows->rows(), nullptr) << k.name;
      for (uint32_t y = first; y < height; ++y) {
        const uint8_t* row = rows->rows() + (y - first) * rowBytes;
        ASSERT_EQ(std::memcmp(row, &expected[y * stride], width * 3), 0) << k.name << ": row " << y;
        for (size_t pad = width * 3; pad < rowBytes; ++pad) ASSERT_EQ(row[pad], 0) << k.name << ": row " << y;
      }
    }
  };
  for (const Kind& k : kinds) check(k, 37, 29);
  // Rows inflated in several runs, each run's first row filtered against
  // the last of the run before.
  check({"rgb in runs of rows", PNG_COLOR_TYPE_RGB, 8, false, false, 0, PNG_ALL_FILTERS}, 3000, 400);
}

// The chunks of a PNG file: the signature, then length, type, data and
// checksum each.
std::string chunk(const std::string& type, const std::string& data) {
  auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const std::string body = type + data;
  return be(uint32_t(data.size())) + body +
         be(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}
std::string header(uint32_t width, uint32_t height, char colourType) {
  auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  return chunk("IHDR", be(width) + be(height) + std::string{8, colourType, 0, 0, 0});
}
std::string compressed(const std::string& raw) {
  std::string out(compressBound(uLong(raw.size())), '\0');
  uLongf n = uLongf(out.size());
  compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  out.resize(n);
  return out;
}

// A picture whose body cannot be decoded is found by the check, which
// decodes nothing: a header of a large picture with almost no data among
// them. The budget counts four bytes a pixel for a picture with alpha.
TEST(PngImage, ABrokenBodyIsFoundWithoutDecoding) {
  const std::string signature = "\x89PNG\r\n\x1a\n";
  const std::string rows = compressed(std::string(100 * (1 + 300), '\0'));
  const std::string good = signature + header(100, 100, 2) + chunk("IDAT", rows) + chunk("IEND", "");
  std::string badSum = good, badData = signature + header(100, 100, 2), shortData = badData;
  badSum[signature.size() + 25 + 12] ^= 0x40;  // a byte of the IDAT's data
  std::string broken = rows;
  broken[4] ^= 0x55, broken[5] ^= 0x33;
  badData += chunk("IDAT", broken) + chunk("IEND", "");
  shortData += chunk("IDAT", rows.substr(0, rows.size() / 2)) + chunk("IEND", "");
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a checksum", badSum, "the picture's chunk IDAT is damaged (its checksum does not match)"},
      {"compressed data", badData, "the picture's compressed data is broken"},
      {"data cut short", shortData, "the picture's compressed data is broken or ends early"},
      {"a file cut short", good.substr(0, good.size() - 20), "the picture ends early"},
      {"a large picture's header",
       signature + header(9000, 7000, 2) + chunk("IDAT", compressed(std::string(10, '\0'))) + chunk("IEND", ""),
       "the picture's compressed data is broken or ends early"},
  };
  std::string why;
  PngImage image;
  ASSERT_TRUE(image.openBytes(std::vector<uint8_t>(good.begin(), good.end()), why)) << why;
  EXPECT_TRUE(image.checkBody(why)) << why;
  for (const auto& c : cases) {
    ASSERT_TRUE(image.openBytes(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), why)) << c.name << ": " << why;
    EXPECT_FALSE(image.checkBody(why)) << c.name;
    EXPECT_EQ(why, c.reason) << c.name;
  }
  // Decoding them refuses them too, a row at a time as at once.
  std::vector<uint8_t> pixels(100 * 300);
  for (const std::string* bytes : {&badData, &shortData})
    for (uint32_t count : {1u, 100u}) {
      ASSERT_TRUE(image.openBytes(std::vector<uint8_t>(bytes->begin(), bytes->end()), why)) << why;
      bool ok = true;
      for (uint32_t row = 0; row < 100 && ok; row += count) ok = image.decodeRows(pixels.data(), 300, count, why);
      EXPECT_FALSE(ok);
      EXPECT_EQ(why.rfind("the picture cannot be decoded: ", 0), 0u) << why;
    }
  // 9400 x 9400 pixels: 253 MiB in three bytes, 337 MiB in four.
  const std::string rgba = signature + header(9400, 9400, 6) + chunk("IDAT", rows) + chunk("IEND", "");
  EXPECT_FALSE(image.openBytes(std::vector<uint8_t>(rgba.begin(), rgba.end()), why));
  EXPECT_EQ(why, "a picture of 9400 x 9400 pixels is beyond the memory budget of 256 MiB");
}

TEST(PngImage, RowsBeyondThePictureAndABrokenFileAreRefused) {
  const std::string folder = tempFolder("png-rows-faults") + "/";
  const Kind rgb{"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, 0};
  ASSERT_EQ(writePng(folder + "rgb.png", rgb, 20, 300), "");
  std::vector<uint8_t> rows(20 * 3 * 300);
  std::string why;
  {
    PngImage image;
    ASSERT_TRUE(image.open(folder + "rgb.png", why)) << why;
    EXPECT_TRUE(image.decodeRows(rows.data(), 60, 299, why)) << why;
    EXPECT_FALSE(image.decodeRows(rows.data(), 60, 2, why));
    EXPECT_EQ(why, "rows beyond the picture's last");
    EXPECT_FALSE(image.decodeRows(rows.data(), 59, 1, why));
    EXPECT_EQ(why, "rows too short for the picture");
    EXPECT_TRUE(image.decodeRows(rows.data(), 60, 1, why)) << why;
    EXPECT_FALSE(image.decodeRows(rows.data(), 60, 1, why));
  }
  // The header is whole, the rows break off half way.
  const std::string bytes = readFile(folder + "rgb.png");
  PngImage cut;
  ASSERT_TRUE(cut.openBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), why)) << why;
  EXPECT_FALSE(cut.decodeRows(rows.data(), 60, 300, why));
  EXPECT_EQ(why.rfind("the picture cannot be decoded: ", 0), 0u) << why;
  EXPECT_FALSE(cut.decodeRows(rows.data(), 60, 1, why));
  EXPECT_EQ(why, "the picture is not open");
}

}  // namespace
