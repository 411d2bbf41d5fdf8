// Images of every depth through the drawing-level interface (grouping,
// analysis, spool) and the PCL XL level interface (blocks, compression)
// into PCL XL, read back with the stream reader, decoded and compared with
// their source row by row.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DrawingImages.h"
#include "ImagePixelOps.h"
#include "ImagePrimitivesFixture.h"
#include "ImageRowDecode.h"
#include "JpegDecode.h"
#include "JpegEncoder.h"
#include "PclxlReader.h"
#include "ResourceSpool.h"
#include "XLMemoryStream.h"
#include "XLSettingsPrintMode.h"
#include "XlTranslator.h"

namespace {

// A stack with one element, which the tests rewrite before each image to match the image they
// send.
struct FakeElements : XLElementStack {
  XLElement element;
  const XLElement* top() const override { return &element; }
};

// kStripes has flat areas, kPhoto smooth waves, and kBits a pattern that changes from byte to
// byte.
enum Source { kStripes, kPhoto, kBits };

struct ImageCase {
  const char* name;
  int32_t mapping;       // 0 direct, 1 indexed
  int32_t depth;         // depth code: 1, 3, 4 for 1, 4, 8 bits
  int32_t colourSpace;   // 0 gray, 1 BGR, 3 four bytes
  int32_t paletteDepth;  // indexed: depth code of the palette
  int32_t width, height;
  uint8_t alignment;
  Source source;
  const char16_t* protocol;
  bool mono;
  // The mode expected in the output, not an input: send() never reads it. It is a double to
  // compare directly with the reader's numbers.
  double compressMode;  // 1 run length, 2 JPEG, 3 delta row
  const char16_t* imageProcessing = u"standard";
};

// An indexed pixel is a single index whatever its colour space says; only direct pixels have 3 or
// 4 components.
uint32_t componentsOf(const ImageCase& c) {
  return c.mapping == 1 ? 1 : c.colourSpace == 0 ? 1 : c.colourSpace == 3 ? 4 : 3;
}
uint32_t bitsOf(int32_t depth) { return depth == 1 ? 1 : depth == 3 ? 4 : 8; }

// Source rows, padded to the case's alignment (pad bytes 0xEE).
std::vector<uint8_t> makeRows(const ImageCase& c) {
  const uint32_t comps = componentsOf(c), bits = bitsOf(c.depth);
  const uint32_t row = imageRowBytes(uint32_t(c.width), c.alignment, uint8_t(bits), uint8_t(comps));
  // Bytes that hold pixels, rounded up: 77 one-bit pixels need (77 + 7) / 8 = 10. The rest of the
  // row keeps 0xEE, so padding taken for pixels shows up in the comparison.
  const uint32_t used = (uint32_t(c.width) * bits * comps + 7) / 8;
  std::vector<uint8_t> rows(size_t(row) * uint32_t(c.height), 0xEE);
  for (int32_t y = 0; y < c.height; ++y) {
    for (uint32_t i = 0; i < used; ++i) {
      uint8_t v;
      // At 8 bits x is the pixel and k its component. At lower depths several pixels share a byte,
      // so x is simply the byte index and k stays 0.
      const uint32_t x = bits == 8 ? i / comps : i, k = bits == 8 ? i % comps : 0;
      switch (c.source) {
        case kStripes:
          // In rows 0 to 36 component 0 is 40 and component 1 is 200; at row 37 they swap.
          // Neighbouring components differ, so a wrong colour order is noticed.
          v = (y / 37 + k) % 2 ? 200 : 40;
          break;
        case kPhoto: {
          double f = 128 + 100 * std::sin(x / 11.0 + k) * std::cos(y / 13.0);
          // The wave stays within 28 to 228 and so fits a byte. Masking the low three bits leaves
          // steps of 8: 131 becomes 128.
          v = uint8_t(int(f) & 0xF8);
          break;
        }
        default:
          // The division binds tighter than the exclusive or: x = 1, y = 1 gives 36 / 5 = 7, then
          // 7 ^ 3 = 4. Larger results wrap to a byte.
          v = uint8_t((x * 29 + y * 7) / 5 ^ (y * 3));
          break;
      }
      rows[size_t(y) * row + i] = v;
    }
  }
  return rows;
}

// Both vectors must have the same length, since the loop runs over the first and indexes the
// second.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double e = double(a[i]) - double(b[i]);
    sum += e * e;
  }
  const double mse = sum / double(a.size());
  // Equal inputs would divide by zero, so they get a fixed 99. The limit of 30 used below
  // corresponds to a mean squared error of about 65.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

class ImagePipelineTest : public ImagePrimitivesTest {
 protected:
  void SetUp() override {
    ImagePrimitivesTest::SetUp();
    ASSERT_EQ(ResourceSpool::create(&spool), 1);
    settings.set(u"resolution", u"600");
  }
  void TearDown() override {
    // Drawing level and translator were given the spool's pointer, so they are taken down before
    // the spool is destroyed.
    stop();
    ResourceSpool::destroy(spool);
    ImagePrimitivesTest::TearDown();
  }
  // The drawing interface was created on top of the translator and goes first. Nulling both
  // pointers lets TearDown call this again after start() already has.
  void stop() {
    if (drawing) {
      ISM_Ent_Destroy(drawing);
      drawing = nullptr;
    }
    XL_DestroyTranslator(translator);
    translator = nullptr;
  }
  // Builds a fresh pipeline for one set of settings. The flag affects only the drawing level,
  // which gets the spool or null; the translator has the spool in either case. An ASSERT failing
  // in here leaves this helper, not the test that called it.
  void start(const char16_t* protocol, bool mono, const char16_t* imageProcessing, bool resourceSpool = true) {
    stop();
    settings.set(u"pclxlprotocollevel", protocol);
    settings.set(u"imageprocessing", imageProcessing);
    ASSERT_EQ(XL_CreateTranslator(nullptr, sink, &settings, spool, &translator), 1);
    // The protocol class has to be in the quality record before XL_BeginPageWriter, which picks
    // the restore routine and the compression from it.
    ASSERT_EQ(XLPQ_GetProtocolClass(&settings, translator->device->quality.get()), 1);
    translator->device->quality->monochrome = mono ? 1 : 0;
    ASSERT_EQ(XL_BeginPageWriter(translator->writer, &elements, 600, 600), 1);
    drawing = XL_CreateDrawingImages(translator, resourceSpool ? spool : nullptr);
    ASSERT_NE(drawing, nullptr);
    // Drops whatever the set-up wrote, so the tests find only image output in the sink.
    sink->clear();
  }

  // Sends the image in blocks of blockRows through the drawing level.
  void send(const ImageCase& c, const std::vector<uint8_t>& rows, std::vector<uint8_t>& palette, uint32_t blockRows) {
    XLElement& e = elements.element;
    // The element on the stack and the extended parameters describe the same image, so the colour
    // space is set alike in both.
    e.colourSpace = c.mapping == 1 ? 1 : c.colourSpace;
    e.paletteDepth = c.mapping == 1 ? c.depth : 0;
    ext = IsmExtParam();
    ext.colourSpace = c.mapping == 1 ? 1 : c.colourSpace;
    if (c.mapping == 1) {
      ext.paletteDepth = c.paletteDepth;
      // Three bytes for each of 2^bits entries: 48 bytes for a 4-bit palette, 768 for an 8-bit
      // one.
      palette.assign(size_t(3) << bitsOf(c.paletteDepth), 0);
      for (size_t i = 0; i < palette.size(); ++i) {
        // Wraps past 255: byte 52 would be 260 and becomes 4.
        palette[i] = uint8_t(i * 5);
      }
      // The parameters point into the caller's vector. That is why it comes in by reference and
      // must not be resized while the image is being sent.
      ext.pucPaletteData = palette.data();
      e.palette = palette;
    }
    // Positions and sizes travel as the bit patterns of floats. The target size equals the source
    // size, so one source pixel covers one unit.
    ASSERT_EQ(
        ISM_Ent_BeginImage(drawing, c.mapping, c.depth, 0, c.alignment, c.width, c.height, ISM_FloatBits(100),
                           ISM_FloatBits(200), ISM_FloatBits(float(c.width)), ISM_FloatBits(float(c.height)), 0, &ext),
        1);
    const uint32_t row = uint32_t(rows.size()) / uint32_t(c.height);
    for (uint32_t y = 0; y < uint32_t(c.height); y += blockRows) {
      // The last block may be shorter: 130 rows in blocks of 50 go out as 50, 50 and 30.
      const uint32_t n = std::min(blockRows, uint32_t(c.height) - y);
      ASSERT_EQ(ISM_Ent_TransferImage(drawing, y, n, n * row, const_cast<uint8_t*>(rows.data()) + size_t(y) * row), 1);
    }
    ASSERT_EQ(ISM_Ent_EndImage(drawing), 1);
    // The drawing level may hold an image back to group it with the next ones; the flush forces it
    // into the sink before the test reads it.
    ASSERT_EQ(ISM_Ent_Flush(drawing), 1);
  }

  // Shared with the writer and the device, which keep their own references while a translator
  // exists.
  std::shared_ptr<XLMemoryStream> sink = std::make_shared<XLMemoryStream>();
  XLSettingsPrintMode settings;
  ResourceSpool* spool = nullptr;
  XlTranslator* translator = nullptr;
  IsmHandle drawing = nullptr;
  // The writer stores this object's address at page begin, so it is a member that outlives the
  // translator.
  FakeElements elements;
  IsmExtParam ext;
};

// What the printer should see of a source row: gray and indexed rows as
// they are, colour rows as red, green, blue, or gray on a mono device.
std::vector<uint8_t> expectedRow(const ImageCase& c, const uint8_t* src, uint32_t& comps) {
  const uint32_t in = componentsOf(c), bits = bitsOf(c.depth);
  if (in == 1) {
    comps = 1;
    // Cuts the row after its last used byte: 51 four-bit pixels give (204 + 7) / 8 = 26 bytes.
    return std::vector<uint8_t>(src, src + (uint32_t(c.width) * bits + 7) / 8);
  }
  comps = c.mono ? 1 : 3;
  std::vector<uint8_t> out;
  for (int32_t x = 0; x < c.width; ++x) {
    // Steps by the full pixel size but uses three bytes, so the fourth byte of a four-byte pixel
    // is not expected in the output.
    const uint8_t* p = src + size_t(x) * in;
    if (c.mono) {
      // Source bytes run blue, green, red, and the added 0.5 rounds. The stripe pixel 40, 200, 40
      // gives 4.56 + 117.4 + 11.96 + 0.5 = 134.42, stored as 134.
      out.push_back(uint8_t(0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2] + 0.5));
    } else {
      out.insert(out.end(), {p[2], p[1], p[0]});
    }
  }
  return out;
}

TEST_F(ImagePipelineTest, EveryDepthRoundTripsThroughPclXl) {
  const ImageCase cases[] = {
      {"gray 1-bit, delta row", 0, 1, 0, 0, 77, 300, 4, kBits, u"30", false, 3},
      {"gray 4-bit, run length", 0, 3, 0, 0, 51, 140, 1, kBits, u"20", false, 1},
      {"gray 8-bit, delta row", 0, 4, 0, 0, 64, 200, 4, kStripes, u"21", false, 3},
      {"gray 8-bit photo, JPEG", 0, 4, 0, 0, 64, 64, 4, kPhoto, u"30", false, 2},
      {"BGR, delta row", 0, 4, 1, 0, 41, 150, 4, kStripes, u"30", false, 3},
      {"BGR, run length", 0, 4, 1, 0, 41, 150, 1, kStripes, u"20", false, 1},
      {"BGR photo, JPEG", 0, 4, 1, 0, 96, 80, 4, kPhoto, u"30", false, 2},
      {"BGR photo at best quality, delta row", 0, 4, 1, 0, 96, 80, 4, kPhoto, u"30", false, 3, u"best"},
      {"BGR photo on mono, JPEG", 0, 4, 1, 0, 48, 48, 4, kPhoto, u"30", true, 2},
      {"BGR on mono, delta row", 0, 4, 1, 0, 41, 150, 4, kStripes, u"30", true, 3},
      {"four-byte pixels, delta row", 0, 4, 3, 0, 33, 130, 4, kStripes, u"30", false, 3},
      {"indexed 8-bit, delta row", 1, 4, 1, 4, 60, 140, 4, kBits, u"30", false, 3},
      {"indexed 4-bit, run length", 1, 3, 1, 3, 61, 40, 1, kBits, u"20", false, 1},
      {"indexed 1-bit, delta row", 1, 1, 1, 1, 90, 30, 4, kBits, u"30", false, 3},
  };
  for (const ImageCase& c : cases) {
    // Each case runs once as a single block and once in blocks of 50. Images of 48, 40 and 30 rows
    // are one block both times, but the second run still differs by giving the drawing level a
    // spool.
    for (uint32_t blockRows : {uint32_t(c.height), 50u}) {
      SCOPED_TRACE(std::string(c.name) + " in blocks of " + std::to_string(blockRows));
      start(c.protocol, c.mono, c.imageProcessing, blockRows == 50);
      const std::vector<uint8_t> rows = makeRows(c);
      std::vector<uint8_t> palette;
      send(c, rows, palette, blockRows);

      const pclxl::Stream s = pclxl::readFragment(sink->bytes());
      ASSERT_TRUE(s.ok()) << s.errors[0];
      ASSERT_EQ(s.count("BeginImage"), 1u);
      ASSERT_EQ(s.count("EndImage"), 1u);
      const pclxl::Operator* begin = s.first("BeginImage");
      EXPECT_EQ(begin->num("SourceWidth"), c.width);
      EXPECT_EQ(begin->num("SourceHeight"), c.height);
      // Depth codes 1, 3 and 4 of the interface appear in the stream as 0, 1 and 2.
      EXPECT_EQ(begin->num("ColorDepth"), c.depth == 1 ? 0 : c.depth == 3 ? 1 : 2);
      EXPECT_EQ(begin->num("ColorMapping"), c.mapping);

      const uint32_t srcRow = uint32_t(rows.size()) / uint32_t(c.height);
      const auto blocks = s.all("ReadImage");
      ASSERT_FALSE(blocks.empty());
      uint32_t comps = 1;
      // Called only for the component count, which on a mono device is 1 even for colour sources.
      expectedRow(c, rows.data(), comps);
      const uint32_t bits = bitsOf(c.depth);
      if (c.compressMode == 2) {
        // A JPEG image must leave as one block, no matter in how many blocks its rows arrived.
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_EQ(blocks[0]->num("CompressMode"), 2);
        DecodedJpeg d = decodeJpeg(blocks[0]->data);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.width, c.width);
        ASSERT_EQ(d.height, c.height);
        ASSERT_EQ(uint32_t(d.components), comps);
        std::vector<uint8_t> expected;
        for (int32_t y = 0; y < c.height; ++y) {
          uint32_t n;
          auto r = expectedRow(c, rows.data() + size_t(y) * srcRow, n);
          // Rows are joined without their padding, since the decoded picture has none.
          expected.insert(expected.end(), r.begin(), r.end());
        }
        // JPEG is lossy, so closeness is tested instead of equality.
        EXPECT_GT(psnr(expected, d.pixels), 30.0);
        // Coded band by band as the blocks come: the bytes of the whole
        // picture coded at once.
        if (!c.mono) {
          // Mono cases are left out because their source rows are colour, while the picture coded
          // is gray. The buffer has spare room for headers and is then cut to the length the
          // encoder returned; a returned 0 would leave it empty and fail the comparison.
          std::vector<uint8_t> once(rows.size() + 4096);
          once.resize(JpegEncoder::encode(once.data(), uint32_t(once.size()), rows.data(), uint32_t(c.width),
                                          uint32_t(c.height), c.alignment, 8, 0, comps, translator->jpegQuality));
          EXPECT_EQ(blocks[0]->data, once);
        }
        continue;
      }
      // Run length and delta row, row by row; blocks follow each other.
      std::vector<uint8_t> seed;
      // Both this counter and the seed row live across the blocks of one image: the seed is passed
      // to each delta row call, and the counter proves that no line is skipped or repeated.
      uint32_t nextLine = 0;
      for (const pclxl::Operator* b : blocks) {
        ASSERT_EQ(b->num("CompressMode"), c.compressMode);
        ASSERT_EQ(b->num("StartLine"), nextLine);
        const uint32_t lines = uint32_t(b->num("BlockHeight"));
        // Holds also when the source came as one block of up to 300 rows, so the output has to be
        // divided again.
        EXPECT_LE(lines, 128u);
        // The padding is taken from the stream and not from the case, because the filter chooses
        // the output alignment itself.
        const uint32_t pad = uint32_t(b->num("PadBytesMultiple"));
        const size_t rowBytes = imageRowBytes(uint32_t(c.width), uint8_t(pad), uint8_t(bits), uint8_t(comps));
        std::vector<uint8_t> out;
        const bool decoded = c.compressMode == 1 ? imagedecode::decodeRunLength(b->data, rowBytes, lines, out)
                                                 : imagedecode::decodeDeltaRow(b->data, rowBytes, lines, seed, out);
        ASSERT_TRUE(decoded) << "block at " << nextLine;
        for (uint32_t r = 0; r < lines; ++r) {
          uint32_t n;
          const auto want = expectedRow(c, rows.data() + size_t(nextLine + r) * srcRow, n);
          // Compares only the bytes that carry pixels; the padding of the output row may hold
          // anything.
          const std::vector<uint8_t> got(out.begin() + std::ptrdiff_t(r * rowBytes),
                                         out.begin() + std::ptrdiff_t(r * rowBytes + want.size()));
          // The gray conversion may round differently from the formula in expectedRow, so a
          // difference of 1 is accepted. All other rows must match exactly.
          if (c.mono && componentsOf(c) > 1) {
            for (size_t i = 0; i < want.size(); ++i) {
              ASSERT_NEAR(got[i], want[i], 1) << "row " << nextLine + r;
            }
          } else {
            ASSERT_EQ(got, want) << "row " << nextLine + r;
          }
        }
        nextLine += lines;
      }
      // Together with the start line check, this proves that the blocks cover the whole image.
      EXPECT_EQ(nextLine, uint32_t(c.height));
    }
  }
}

// Tiles of one picture are held at the drawing level until the run ends
// and leave as images of the same type, their rows unchanged.
TEST_F(ImagePipelineTest, HeldTilesReplayEqual) {
  start(u"30", false, u"standard");
  const ImageCase tile = {"tile", 0, 4, 1, 0, 96, 80, 4, kPhoto, u"30", false, 2};
  const std::vector<uint8_t> rows = makeRows(tile);
  const uint32_t row = uint32_t(rows.size()) / 80;
  // The steps equal the tile width of 96 and y stays 0, so the three tiles join into one strip.
  for (float x : {0.0f, 96.0f, 192.0f}) {
    ext = IsmExtParam();
    ext.colourSpace = 1;
    elements.element.colourSpace = 1;
    ASSERT_EQ(ISM_Ent_BeginImage(drawing, 0, 4, 0, 4, 96, 80, ISM_FloatBits(x), 0, ISM_FloatBits(96), ISM_FloatBits(80),
                                 0, &ext),
              1);
    // Every tile sends the same rows, which is what lets the outputs be compared with each other
    // below.
    ASSERT_EQ(ISM_Ent_TransferImage(drawing, 0, 80, 80 * row, const_cast<uint8_t*>(rows.data())), 1);
    ASSERT_EQ(ISM_Ent_EndImage(drawing), 1);
  }
  EXPECT_TRUE(sink->bytes().empty());  // all three held
  // The flush ends the run, and the three held tiles are replayed as three separate images.
  ASSERT_EQ(ISM_Ent_Flush(drawing), 1);
  const pclxl::Stream s = pclxl::readFragment(sink->bytes());
  ASSERT_TRUE(s.ok()) << s.errors[0];
  const auto blocks = s.all("ReadImage");
  ASSERT_EQ(blocks.size(), 3u);
  for (const pclxl::Operator* b : blocks) {
    EXPECT_EQ(b->num("CompressMode"), 2);  // one type for the run: photographic
    EXPECT_EQ(b->data, blocks[0]->data);   // equal tiles, equal output
  }
  // The writer uses the spool it was created with, the same one that was passed to the drawing
  // level.
  EXPECT_EQ(translator->writer->g.spool, spool);
}

TEST_F(ImagePipelineTest, TranslatorPicksQualityAndCompression) {
  const struct {
    const char16_t* imageProcessing;
    uint8_t quality;
  } qualities[] = {{u"best", 90}, {u"highquality", 85}, {u"standard", 70}, {u"", 70}};
  for (const auto& q : qualities) {
    // The quality is read from the settings only while a translator is created, so each value
    // needs a new one.
    start(u"30", false, q.imageProcessing);
    EXPECT_EQ(translator->jpegQuality, q.quality);
  }
  // Hides just the one group and passes the others on. Even with "best" set, the quality must then
  // fall back to 70.
  struct NoImageQuality : XLSettingsPrintMode {
    bool getGroup(const std::string& group, std::vector<int32_t>& e) const override {
      return group != "ImageQuality" && XLSettingsPrintMode::getGroup(group, e);
    }
  } none;
  none.set(u"imageprocessing", u"best");
  EXPECT_EQ(XL_JpegQuality(&none), 70);
  EXPECT_EQ(XL_JpegQuality(nullptr), 70);

  const struct {
    const char16_t* protocol;
    int32_t code;
  } classes[] = {{u"20", 6}, {u"21", 10}, {u"30", 10}};
  for (const auto& c : classes) {
    start(c.protocol, false, u"standard");
    // Only protocol 20 gets a different default code; the photo code is 7 for each of the three.
    EXPECT_EQ(translator->writer->g.image.defaultCompression, c.code);
    EXPECT_EQ(translator->writer->g.image.photoCompression, 7);
  }

  // Fonts: per-page flag 0 writes nothing and succeeds.
  EXPECT_EQ(XL_EndPageFonts(translator->writer), 1);
  // The job-end call does not look at the flag, so the empty sink also shows that an empty
  // download list writes nothing.
  EXPECT_EQ(XL_EndJobFonts(translator->writer), 1);
  EXPECT_TRUE(sink->bytes().empty());

  auto other = std::make_shared<XLMemoryStream>();
  EXPECT_EQ(XL_SetOutputStream(translator, other), 1);
  // Both holders are checked, as changing only one would split the job's output.
  EXPECT_EQ(translator->writer->g.stream, other);
  EXPECT_EQ(translator->device->stream, other);

  XlTranslator* failed = nullptr;
  // The failed creation has to clean up after itself and leave the caller's pointer null, so there
  // is nothing to destroy here.
  EXPECT_EQ(XL_CreateTranslator(nullptr, sink, nullptr, spool, &failed), 0);  // no settings
  EXPECT_EQ(failed, nullptr);
}

}  // namespace
