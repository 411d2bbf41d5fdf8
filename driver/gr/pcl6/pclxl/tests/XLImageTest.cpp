#include "XLGraphicsFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "TestJpeg.h"

#include "PclxlPictures.h"
#include "XLImage.h"

namespace {

// A plain libjpeg coder that counts its calls, so tests can see it ran and
// the stream carries JPEG data that decodes.
struct FakeJpeg : XLJpegEncoder {
  // With streams set, rows fed band by band are gathered and coded at the
  // finish the way encode codes them.
  struct Bands : XLJpegBands {
    Bands(FakeJpeg& owner, uint32_t width, uint32_t alignment, int components, int quality)
        : owner(owner), width(width), alignment(alignment), components(components), quality(quality) {}
    bool write(const uint8_t* rows, uint32_t count) override {
      gathered.insert(gathered.end(), rows, rows + size_t(count) * rowBytes());
      height += count;
      return true;
    }
    bool finish(std::vector<uint8_t>& bytes) override {
      bytes.assign(rowBytes() * height + 4096, 0);
      bytes.resize(owner.encode(bytes.data(), uint32_t(bytes.size()), gathered.data(), width, height, alignment, 8,
                                components, quality));
      return height > 0;
    }
    uint32_t rowBytes() const { return imageRowBytes(width, alignment, 8, uint32_t(components)); }
    FakeJpeg& owner;
    uint32_t width, alignment;
    int components, quality;
    uint32_t height = 0;
    std::vector<uint8_t> gathered;
  };
  // With inParts set, a stream of three header bytes, the rows as they
  // came (given out as coded data) and three end bytes.
  struct Parts : XLJpegBands {
    bool write(const uint8_t* rows, uint32_t count) override {
      coded.insert(coded.end(), rows, rows + size_t(count) * rowBytes);
      return true;
    }
    bool takeCoded(std::vector<uint8_t>& part) override {
      part.swap(coded);
      coded.clear();
      return true;
    }
    size_t headerLength() const override { return 3; }
    bool finish(std::vector<uint8_t>& bytes) override {
      bytes = {'H', 'D', 'R'};
      bytes.insert(bytes.end(), coded.begin(), coded.end());
      bytes.insert(bytes.end(), {'E', 'N', 'D'});
      return true;
    }
    uint32_t rowBytes = 0;
    std::vector<uint8_t> coded;
  };
  std::unique_ptr<XLJpegBands> begin(uint32_t width, uint32_t alignment, int c, int quality) override {
    if (inParts) {
      auto parts = std::make_unique<Parts>();
      parts->rowBytes = imageRowBytes(width, alignment, 8, uint32_t(c));
      return parts;
    }
    if (!streams) {
      return nullptr;
    }
    return std::make_unique<Bands>(*this, width, alignment, c, quality);
  }
  bool streams = false;
  bool inParts = false;
  int calls = 0;
  int components = 0;
  uint32_t encode(uint8_t* out, uint32_t capacity, const uint8_t* pixels, uint32_t width, uint32_t height,
                  uint32_t alignment, int, int c, int quality) override {
    ++calls;
    components = c;
    const std::vector<uint8_t> coded =
        encodeTestJpeg(pixels, width, height, imageRowBytes(width, alignment, 8, uint32_t(c)), c, quality);
    const uint32_t written = coded.size() <= capacity ? uint32_t(coded.size()) : 0;
    if (written) {
      std::memcpy(out, coded.data(), written);
    }
    return written;
  }
};

class ImageTest : public XLGraphicsFixture {
 public:
  int send(int32_t width, int32_t height, int32_t colourType, int photo, uint8_t quality = 70, int32_t bitDepth = 4) {
    info.colourType = colourType;
    info.photo = photo;
    info.quality = quality;
    XLImageDescriptor d;
    d.bitDepth = bitDepth;
    d.width = width;
    d.height = height;
    d.info = &info;
    uint32_t row = imageRowBytes(uint32_t(width), 1, uint32_t(XL_BitsPerChannel(bitDepth)),
                                 uint32_t(XL_BytesPerPixel(colourType)));
    pixels.assign(size_t(row) * uint32_t(height), 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = uint8_t(i * 7);
    }
    g.jpeg = &jpeg;
    return XL_SendImage(g, d, pixels.data(), row, 10, 10, float(width), float(height));
  }
  XLImageInfo info;
  std::vector<uint8_t> pixels;
  FakeJpeg jpeg;
};

TEST_F(ImageTest, CompressionByClassAndPhoto) {
  const struct {
    uint32_t protocol;
    int32_t w, h;
    int photo;
    uint8_t quality;
    size_t blocks;
    double mode;
  } cases[] = {
      {kClass20, 100, 100, 0, 70, 1, 1},  // gray, not a photo: run-length
      {kClass30, 100, 300, 0, 70, 3, 3},  // 128-row blocks, delta row
      {kClass21, 8, 8, 1, 70, 1, 2},      // a photo: one JPEG block
      {kClass30, 8, 200, 1, 90, 2, 3},    // quality 90 never uses JPEG
      {kClass30, 7, 100, 1, 70, 1, 3},    // narrower than 8 pixels
  };
  for (const auto& c : cases) {
    quality.protocolClass = c.protocol;
    beginPage();
    sink.clear();
    ASSERT_EQ(send(c.w, c.h, 0, c.photo, c.quality), 1) << c.w << "x" << c.h << " class " << c.protocol;
    pclxl::Stream s = sink.ops();
    ASSERT_TRUE(s.ok()) << s.errors[0];
    auto blocks = s.all("ReadImage");
    ASSERT_EQ(blocks.size(), c.blocks) << c.w << "x" << c.h;
    EXPECT_EQ(blocks[0]->num("CompressMode"), c.mode);
    EXPECT_EQ(blocks[0]->num("BlockHeight"), c.blocks == 1 ? c.h : 128);
    EXPECT_EQ(s.count("BeginImage"), 1u);
    EXPECT_EQ(s.count("EndImage"), 1u);
  }
}

TEST_F(ImageTest, ColourImagesAreConverted) {
  // A BGR image on mono goes out as gray rows; on colour as RGB.
  quality.monochrome = 1;
  beginPage();
  ASSERT_EQ(send(4, 2, 1, 0), 1);
  EXPECT_EQ(XL_BeginImage(sink.s, 0, 2, 1, 1, 1, 1), 0);
  quality.monochrome = 0;
  quality.protocolClass = kClass20;
  beginPage();
  sink.clear();
  ASSERT_EQ(send(2, 1, 3, 0), 1);  // four-byte pixels: RGB, fourth byte dropped
  pclxl::Stream s = sink.ops();
  const pclxl::Operator* block = s.first("ReadImage");
  // PackBits of the row R G B R G B from pixels 0,7,14,(21) 28,35,42,(49).
  EXPECT_EQ(block->data, (Bytes{5, 14, 7, 0, 42, 35, 28}));
  // JPEG on colour gets three components, JPEG on mono one.
  ASSERT_EQ(send(8, 8, 1, 1), 1);
  EXPECT_EQ(jpeg.components, 3);
  quality.monochrome = 1;
  beginPage();
  ASSERT_EQ(send(8, 8, 1, 1), 1);
  EXPECT_EQ(jpeg.components, 1);
}

TEST_F(ImageTest, PackBitsAndDeltaRow) {
  const uint8_t row[] = {1, 1, 1, 2, 3};
  uint8_t out[16];
  ASSERT_EQ(XL_PackBits(row, 5, out), 5u);
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{0xFE, 0x01, 0x01, 0x02, 0x03}));
  const uint8_t single[] = {9};
  ASSERT_EQ(XL_PackBits(single, 1, out), 2u);
  EXPECT_EQ(Bytes(out, out + 2), (Bytes{0x00, 0x09}));

  std::vector<uint8_t> reference;
  const uint8_t two[] = {5, 0, 6, 5, 0, 6};
  XLBand b;
  b.data = two;
  b.width = 3;
  b.rowBytes = 3;
  b.rows = 2;
  b.count = 6;
  b.reference = &reference;
  uint32_t n = XL_ImageCompress(b);
  // First row against zeros: two commands; the identical second row: length 0.
  ASSERT_GT(n, 4u);
  EXPECT_EQ(b.out[0], n - 4);
  EXPECT_EQ(b.out[n - 2], 0);
  EXPECT_EQ(b.out[n - 1], 0);
  EXPECT_EQ(reference, (std::vector<uint8_t>{5, 0, 6}));
  // A changed one-byte row fits (the coder's room covers the worst case).
  std::vector<uint8_t> ref1;
  const uint8_t one[] = {0xAA};
  XLBand narrow;
  narrow.data = one;
  narrow.width = 1;
  narrow.rowBytes = 1;
  narrow.rows = 1;
  narrow.count = 1;
  narrow.reference = &ref1;
  EXPECT_EQ(XL_ImageCompress(narrow), 4u);
  narrow.bitDepth = 9;
  EXPECT_EQ(XL_ImageCompress(narrow), 0u);
}

// Colour rows in delta-row bands: turned to red-green-blue as they are
// coded, runs of equal rows (also rows equal but for their pad bytes) sent
// as nothing, the seed carried from band to band.
TEST_F(ImageTest, DeltaRowColourBandsReadBackAsTheirPictureInRedGreenBlue) {
  quality.protocolClass = kClass30;
  beginPage();
  const uint32_t width = 5, height = 300, stride = 16;
  std::vector<uint8_t> bgr(size_t(stride) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t i = 0; i < stride; ++i)
      bgr[size_t(y) * stride + i] = i < 3 * width ? uint8_t((y / 7) * 31 + i * (y % 50 < 25 ? 1 : 3)) : uint8_t(y);
  info.colourType = 1;
  info.photo = 0;
  XLImageDescriptor d;
  d.width = int32_t(width);
  d.height = int32_t(height);
  d.alignment = 4;
  d.info = &info;
  el().colourSpace = 1;
  ASSERT_EQ(XL_SendImage(g, d, bgr.data(), stride, 0, 0, float(width), float(height)), 1);
  pclxl::Stream s = sink.ops();
  ASSERT_TRUE(s.ok()) << s.errors[0];
  ASSERT_EQ(s.count("ReadImage"), 3u);
  EXPECT_EQ(s.first("ReadImage")->num("CompressMode"), 3);
  std::vector<pclxl::Picture> pictures;
  pclxl::decodePictures(s, [&](const pclxl::Picture& p) { pictures.push_back(p); });
  ASSERT_EQ(pictures.size(), 1u);
  ASSERT_EQ(pictures[0].problem, "");
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c : {2, 1, 0}) rgb.push_back(bgr[size_t(y) * stride + 3 * x + uint32_t(c)]);
  EXPECT_EQ(pictures[0].pixels, rgb);
}

// A band shorter than its rows at the image's width (a record whose sizes
// disagree) is refused before the conversion or the JPEG coder reads it.
TEST_F(ImageTest, BandsShorterThanTheirRowsAreRefused) {
  const struct {
    const char* what;
    int monochrome;
    int photo;
  } cases[] = {
      {"BGR converted to RGB", 0, 0},
      {"BGR converted to gray", 1, 0},
      {"BGR photo to the JPEG coder", 0, 1},
  };
  for (const auto& c : cases) {
    quality.monochrome = c.monochrome;
    quality.protocolClass = kClass30;
    beginPage();
    info.colourType = 1;
    info.photo = c.photo;
    info.quality = 70;
    XLImageDescriptor d;
    d.width = 64;
    d.height = 16;
    d.info = &info;
    g.jpeg = &jpeg;
    XLFilterCreate create;
    create.input = &d;
    ASSERT_EQ(XL_ImageFilter(&g, kFilterCreate, &create), 1) << c.what;
    std::vector<uint8_t> bytes(64 * 3 * 16, 9);
    XLFilterBand band;
    band.filter = create.filter;
    band.rows = 16;
    band.data = bytes.data();
    band.count = uint32_t(bytes.size() - 1);
    EXPECT_EQ(XL_ImageFilter(&g, kFilterBand, &band), 255) << c.what;
    band.count = uint32_t(bytes.size());
    EXPECT_EQ(XL_ImageFilter(&g, kFilterBand, &band), 1) << c.what;
    XL_ImageFilter(&g, kFilterDestroy, create.filter);
  }
}

// A JPEG image fed band by band gives one block of every row fed, the bytes
// of the same rows given as one band (four-byte pixels converted band by
// band); a filter without a fed row refuses to finish.
TEST_F(ImageTest, FedBandsGiveTheWholeImagesBlock) {
  jpeg.streams = true;
  g.jpeg = &jpeg;
  beginPage();
  for (int32_t colourType : {1, 3}) {
    SCOPED_TRACE(colourType);
    info.colourType = colourType;
    info.photo = 1;
    info.quality = 70;
    XLImageDescriptor d;
    d.width = 24;
    d.height = 30;
    d.info = &info;
    const uint32_t row = imageRowBytes(24, 1, 8, uint32_t(XL_BytesPerPixel(colourType)));
    std::vector<uint8_t> bytes(size_t(row) * 30);
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = uint8_t(i * 13 + i / 50);
    }
    XLFilterCreate whole, fed;
    whole.input = fed.input = &d;
    ASSERT_EQ(XL_ImageFilter(&g, kFilterCreate, &whole), 1);
    ASSERT_EQ(XL_ImageFilter(&g, kFilterCreate, &fed), 1);
    EXPECT_EQ(fed.bandHeight, -1);
    EXPECT_TRUE(fed.fedInBands);
    XLFilterBand one;
    one.filter = whole.filter;
    one.startRow = 2;
    one.rows = 30;
    one.count = uint32_t(bytes.size());
    one.data = bytes.data();
    ASSERT_EQ(XL_ImageFilter(&g, kFilterBand, &one), 1);
    XLFilterBand band;
    band.filter = fed.filter;
    EXPECT_EQ(XL_ImageFilter(&g, kFilterFinish, &band), 255);  // nothing fed
    for (int32_t y = 0; y < 30; y += 7) {
      band.startRow = 2 + y;
      band.rows = std::min(7, 30 - y);
      band.count = uint32_t(band.rows) * row;
      band.data = bytes.data() + size_t(y) * row;
      ASSERT_EQ(XL_ImageFilter(&g, kFilterFeed, &band), 1);
      EXPECT_EQ(band.output, nullptr);
    }
    ASSERT_EQ(XL_ImageFilter(&g, kFilterFinish, &band), 1);
    ASSERT_NE(band.output, nullptr);
    EXPECT_EQ(band.output->startRow, 2);
    EXPECT_EQ(band.output->rows, 30);
    EXPECT_EQ(band.output->count, one.output->count);
    EXPECT_EQ(band.output->bytes, one.output->bytes);
    XL_ImageFilter(&g, kFilterDestroy, whole.filter);
    XL_ImageFilter(&g, kFilterDestroy, fed.filter);
  }
}

// A JPEG stream whose coded data the coder gives out as it grows: past a
// piece's worth the data waits in a file, and the ReadImage written from
// the finish's output carries the whole stream; a short one stays in memory.
TEST_F(ImageTest, CodedDataOfAFedJpegWaitsInAFileUntilItsBlockIsWritten) {
  jpeg.inParts = true;
  g.jpeg = &jpeg;
  for (int32_t height : {150, 20}) {
    SCOPED_TRACE(height);
    beginPage();
    sink.clear();
    info.colourType = 1;
    info.photo = 1;
    info.quality = 70;
    XLImageDescriptor d;
    d.width = 200;
    d.height = height;
    d.info = &info;
    const uint32_t row = imageRowBytes(200, 1, 8, 3);
    std::vector<uint8_t> rows(size_t(row) * uint32_t(height));
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i] = uint8_t(i * 7 + i / 333);
    }
    XLFilterCreate fed;
    fed.input = &d;
    ASSERT_EQ(XL_ImageFilter(&g, kFilterCreate, &fed), 1);
    ASSERT_EQ(XL_BeginImageCallback(g, 0, 4, fed.output.compression, fed.output.alignment, 200, uint32_t(height), 0, 0,
                                    200, float(height)),
              1);
    XLFilterBand band;
    band.filter = fed.filter;
    for (int32_t y = 0; y < height; y += band.rows) {
      band.startRow = y;
      band.rows = std::min(7, height - y);
      band.count = uint32_t(band.rows) * row;
      band.data = rows.data() + size_t(y) * row;
      ASSERT_EQ(XL_ImageFilter(&g, kFilterFeed, &band), 1);
      XL_ImageFilter(&g, kFilterRelease, &band);
    }
    ASSERT_EQ(XL_ImageFilter(&g, kFilterFinish, &band), 1);
    ASSERT_NE(band.output, nullptr);
    std::vector<uint8_t> stream = {'H', 'D', 'R'};
    stream.insert(stream.end(), rows.begin(), rows.end());
    stream.insert(stream.end(), {'E', 'N', 'D'});
    EXPECT_EQ(band.output->count, stream.size());
    EXPECT_EQ(band.output->parked != nullptr, rows.size() >= 64 * 1024);
    if (band.output->parked) {
      EXPECT_EQ(band.output->bytes, (std::vector<uint8_t>{'H', 'D', 'R', 'E', 'N', 'D'}));
    } else {
      EXPECT_EQ(band.output->bytes, stream);
    }
    ASSERT_EQ(XL_ReadImageOutput(g, *band.output), 1);
    XL_ImageFilter(&g, kFilterDestroy, fed.filter);
    pclxl::Stream s = sink.ops();
    const pclxl::Operator* block = s.first("ReadImage");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->num("BlockHeight"), height);
    EXPECT_EQ(block->num("CompressMode"), 2);
    EXPECT_EQ(block->data, Bytes(stream.begin(), stream.end()));
  }
}

namespace {

// The outputs of a filter over an image's rows, given a block at a time
// (message 1) or fed in bands of at most `most` rows cut at the blocks'
// edges and finished (messages 3 and 4).
std::vector<XLBandOutput> blocksOf(XLGraphicsContext& g, XLImageFilterRecord* filter, const std::vector<uint8_t>& rows,
                                   uint32_t rowBytes, int32_t height, int32_t most) {
  std::vector<XLBandOutput> blocks;
  XLFilterBand band;
  band.filter = filter;
  for (int32_t y = 0; y < height; y += band.rows) {
    band.startRow = y;
    band.rows = std::min({most, 128 - y % 128, height - y});
    band.count = uint32_t(band.rows) * rowBytes;
    band.data = rows.data() + size_t(y) * rowBytes;
    if (XL_ImageFilter(&g, most == 128 ? kFilterBand : kFilterFeed, &band) != 1) {
      ADD_FAILURE() << "rows " << y << " to " << y + band.rows << " refused";
      return blocks;
    }
    if (band.output) {
      blocks.push_back(*band.output);
    }
    XL_ImageFilter(&g, kFilterRelease, &band);
  }
  if (most != 128) {
    EXPECT_EQ(XL_ImageFilter(&g, kFilterFinish, &band), 1);
    if (band.output) {
      blocks.push_back(*band.output);
    }
  }
  return blocks;
}

}  // namespace

// Rows of an image coded in 128-row blocks may be fed in bands that end
// at the blocks' edges: each block comes when its last row has, with the
// bytes of the same rows given a block at a time (run-length and delta-row
// coding, gray, turned and converted colour rows, runs of equal rows across
// the bands' edges); a band across an edge is refused.
TEST_F(ImageTest, FedBandsOfABlockCodedImageGiveEachBlockWhenItIsWhole) {
  const struct {
    uint32_t protocol;
    int32_t colourType;
    int32_t height;
    size_t blocks;
  } cases[] = {{kClass30, 0, 300, 3}, {kClass30, 1, 300, 3}, {kClass30, 3, 256, 2},
               {kClass20, 0, 256, 2}, {kClass20, 1, 131, 2}, {kClass30, 1, 60, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.protocol << ", colours " << c.colourType << ", " << c.height);
    quality.protocolClass = c.protocol;
    beginPage();
    info.colourType = c.colourType;
    info.photo = 0;
    XLImageDescriptor d;
    d.width = 37;
    d.height = c.height;
    d.info = &info;
    const uint32_t row = imageRowBytes(37, 1, 8, uint32_t(XL_BytesPerPixel(c.colourType)));
    std::vector<uint8_t> rows(size_t(row) * uint32_t(c.height));
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i] = uint8_t((i / row / 3) * 11 + (i % row) * 5);  // rows in runs of three
    }
    XLFilterCreate whole, fed;
    whole.input = fed.input = &d;
    ASSERT_EQ(XL_ImageFilter(&g, kFilterCreate, &whole), 1);
    ASSERT_EQ(XL_ImageFilter(&g, kFilterCreate, &fed), 1);
    EXPECT_EQ(fed.bandHeight, 128);
    EXPECT_TRUE(fed.fedInBands);
    const std::vector<XLBandOutput> expected = blocksOf(g, whole.filter, rows, row, c.height, 128);
    const std::vector<XLBandOutput> got = blocksOf(g, fed.filter, rows, row, c.height, 50);
    ASSERT_EQ(expected.size(), c.blocks);
    ASSERT_EQ(got.size(), c.blocks);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].startRow, expected[i].startRow) << i;
      EXPECT_EQ(got[i].rows, expected[i].rows) << i;
      EXPECT_EQ(got[i].count, expected[i].count) << i;
      EXPECT_EQ(got[i].bytes, expected[i].bytes) << i;
    }
    XL_ImageFilter(&g, kFilterDestroy, whole.filter);
    XL_ImageFilter(&g, kFilterDestroy, fed.filter);
  }
  XLImageDescriptor d;
  d.width = 24;
  d.height = 300;
  d.info = &info;
  XLFilterCreate plain;
  plain.input = &d;
  ASSERT_EQ(XL_ImageFilter(&g, kFilterCreate, &plain), 1);
  std::vector<uint8_t> bytes(24 * 3 * 100, 1);
  XLFilterBand band;
  band.filter = plain.filter;
  band.rows = 100;
  band.count = uint32_t(bytes.size());
  band.data = bytes.data();
  ASSERT_EQ(XL_ImageFilter(&g, kFilterFeed, &band), 1);
  EXPECT_EQ(band.output, nullptr);
  band.startRow = 100;
  band.rows = 29;
  EXPECT_EQ(XL_ImageFilter(&g, kFilterFeed, &band), 255);  // row 128 is in the next block
  XL_ImageFilter(&g, kFilterDestroy, plain.filter);
}

TEST_F(ImageTest, FilterMessagesAndRefusals) {
  EXPECT_EQ(XL_ImageFilter(&g, kFilterNothing, nullptr), 1);
  EXPECT_EQ(XL_ImageFilter(&g, 42, nullptr), 255);
  XLImageDescriptor d;
  d.format = 1;
  d.info = &info;
  XLFilterCreate create;
  create.input = &d;
  EXPECT_EQ(XL_ImageFilter(&g, kFilterCreate, &create), 255);
  // A refused BeginImage leaves no open image behind.
  EXPECT_EQ(send(4, 4, 0, 0, 70, 2), 0);
  EXPECT_EQ(sink.ops().count("BeginImage"), 0u);
  sink.clear();
  EXPECT_EQ(XL_BeginImage(sink.s, 0, 4, 10, 10, 70000, 10), 0);
  EXPECT_EQ(XL_BeginImage(sink.s, 2, 4, 10, 10, 10, 10), 0);
  EXPECT_TRUE(sink.bytes().empty());
}

}  // namespace
