// The image-processing interface, its output stage, filters and spools,
// observed through recording outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImagePixelOps.h"
#include "ImageProcessing.h"
#include "IsmFilterChain.h"
#include "ResourceSpool.h"

namespace {

struct Received {
  std::string op;  // "B", "T", "E"
  IsmBeginImage begin;
  IsmExtParam ext;
  bool hasExt = false;
  uint32_t paletteBytes = 0;
  IsmTransferImage block;
  std::vector<uint8_t> rows;
};

struct FedHook;

struct Recorder {
  FedHook* fed = nullptr;
  std::vector<Received> got;
  std::vector<int32_t> events;
  int hookAnswerAtBegin = 1;
  int32_t rowsPerBlock = 0;
  bool refuse = false;

  std::string ops() const {
    std::string s;
    for (const auto& r : got) {
      s += r.op;
    }
    return s;
  }
  std::vector<uint32_t> blockLines() const {
    std::vector<uint32_t> lines;
    for (const auto& r : got) {
      if (r.op == "T") {
        lines.push_back(r.block.lineCount);
      }
    }
    return lines;
  }
  // The rows of every block, in order, each block starting on the line after
  // the one before.
  std::vector<uint8_t> transferredRows() const {
    std::vector<uint8_t> rows;
    uint32_t line = 0;
    for (const auto& r : got) {
      if (r.op != "T") continue;
      EXPECT_EQ(r.block.startLine, line);
      line += r.block.lineCount;
      rows.insert(rows.end(), r.rows.begin(), r.rows.end());
    }
    return rows;
  }
};

int onBegin(void* user, int32_t mapping, int32_t depth, int32_t compression, uint8_t alignment, int32_t w, int32_t h,
            float x, float y, float dw, float dh, uint8_t flag, IsmExtParam* ext) {
  auto rec = static_cast<Recorder*>(user);
  Received r;
  r.op = "B";
  r.begin = IsmBeginImage{mapping, depth, compression, alignment, w, h, x, y, dw, dh, flag, nullptr};
  if (ext) {
    r.hasExt = true;
    r.ext = *ext;
    r.paletteBytes = ext->pucPaletteData ? ext->ulPaletteSize : 0;
  }
  rec->got.push_back(r);
  return rec->refuse ? 0 : 1;
}

int onTransfer(void* user, uint32_t start, uint32_t lines, uint32_t bytes, uint8_t* rows) {
  auto rec = static_cast<Recorder*>(user);
  Received r;
  r.op = "T";
  r.block = IsmTransferImage{start, lines, bytes, nullptr};
  r.rows.assign(rows, rows + bytes);
  rec->got.push_back(r);
  return 1;
}

int onEnd(void* user) {
  static_cast<Recorder*>(user)->got.push_back(Received{"E", {}, {}, false, 0, {}, {}});
  return 1;
}

int hook(void* user, uintptr_t*, int32_t event, void*, void**, int32_t* rows) {
  auto rec = static_cast<Recorder*>(user);
  rec->events.push_back(event);
  if (event == kIsmEventBegin) {
    *rows = rec->rowsPerBlock;
    return rec->hookAnswerAtBegin;
  }
  return 1;
}

// Byte i of a block: short runs of varying length along each row.
uint8_t pattern(uint32_t start, uint8_t value, uint32_t rowBytes, size_t i) {
  const size_t x = i % rowBytes, y = i / rowBytes + start;
  return uint8_t(value + (x / (1 + (x + y) % 4)) * 37);
}

class IsmTest : public ::testing::Test {
 public:
  void TearDown() override {
    if (handle) {
      ISM_Ent_Destroy(handle);
    }
    if (spool) {
      ResourceSpool::destroy(spool);
    }
  }
  IsmHandle create(int32_t mode, bool withHook = true, bool resourceSpool = false) {
    IsmParam p;
    p.mode = mode;
    p.user = &rec;
    p.beginImage = onBegin;
    p.transferImage = onTransfer;
    p.endImage = onEnd;
    p.hook = withHook ? hook : nullptr;
    if (resourceSpool) {
      EXPECT_EQ(ResourceSpool::create(&spool), 1);
      p.resourceSpool = spool;
    }
    handle = ISM_Ent_Create(&p);
    return handle;
  }
  // An 8-bit gray image of w x h at (x, y), drawn at its own size unless dw/dh say otherwise.
  // A fresh interface and recorder, the earlier ones gone.
  IsmHandle recreate(int32_t mode, bool withHook, bool resourceSpool) {
    rec = Recorder();
    if (handle) {
      ISM_Ent_Destroy(handle);
      handle = nullptr;
    }
    if (spool) {
      ResourceSpool::destroy(spool);
      spool = nullptr;
    }
    return create(mode, withHook, resourceSpool);
  }
  int begin(int32_t w, int32_t h, float x, float y, IsmExtParam* ext = nullptr, float dw = 0, float dh = 0) {
    return ISM_Ent_BeginImage(handle, 0, 4, 0, 1, w, h, ISM_FloatBits(x), ISM_FloatBits(y),
                              ISM_FloatBits(dw ? dw : float(w)), ISM_FloatBits(dh ? dh : float(h)), 0, ext);
  }
  int transfer(uint32_t start, uint32_t lines, uint32_t rowBytes, uint8_t value = 0) {
    std::vector<uint8_t> rows(size_t(lines) * rowBytes);
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i] = pattern(start, value, rowBytes, i);
    }
    return ISM_Ent_TransferImage(handle, start, lines, uint32_t(rows.size()), rows.data());
  }

  Recorder rec;
  IsmHandle handle = nullptr;
  ResourceSpool* spool = nullptr;
};

TEST_F(IsmTest, CreationNeedsAllOutputsAndHandlesFailSafely) {
  IsmParam p;
  p.mode = 3;
  p.beginImage = onBegin;
  p.transferImage = onTransfer;
  EXPECT_EQ(ISM_Ent_Create(&p), nullptr);
  EXPECT_STREQ(ISM_LastError(), "Invalid Parameter");
  EXPECT_EQ(ISM_Ent_Create(nullptr), nullptr);

  EXPECT_EQ(ISM_Ent_BeginImage(nullptr, 0, 4, 0, 1, 1, 1, 0, 0, 0, 0, 0, nullptr), 0);
  EXPECT_STREQ(ISM_LastError(), "ISM Handle invalid");
  IsmHandleCell empty;
  EXPECT_EQ(ISM_Ent_Flush(&empty), 0);
  EXPECT_EQ(ISM_Ent_Destroy(&empty), 0);
  EXPECT_STREQ(ISM_LastError(), "CISMInterface instance invalid");

  ASSERT_NE(create(1), nullptr);
  EXPECT_EQ(ISM_Ent_Flush(handle), 1);  // nothing held
}

// The flush before every paint answers at once only while nothing is held:
// a held image, even one not ended, still leaves at the flush.
TEST_F(IsmTest, GroupingIsIdleOnlyWhileNothingIsHeld) {
  ASSERT_NE(create(1), nullptr);
  const IsmFilter& first = *handle->object->chain.first;
  IsmExtParam ext;
  EXPECT_TRUE(first.idle());
  ASSERT_EQ(begin(100, 40, 0, 0, &ext), 1);
  EXPECT_FALSE(first.idle());
  ASSERT_EQ(transfer(0, 40, 100), 1);
  ASSERT_EQ(ISM_Ent_Flush(handle), 1);
  EXPECT_EQ(rec.ops(), "BT");
  EXPECT_TRUE(first.idle());
  ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
  ASSERT_EQ(ISM_Ent_Flush(handle), 1);
  EXPECT_EQ(rec.ops(), "BTE");
}

TEST_F(IsmTest, OutputStageHookEvents) {
  ASSERT_NE(create(2), nullptr);  // output stage alone
  rec.hookAnswerAtBegin = kIsmHookFailed;
  EXPECT_EQ(begin(4, 4, 0, 0), 0);
  EXPECT_EQ(rec.ops(), "");                              // BeginImage output suppressed ...
  EXPECT_EQ(rec.events, (std::vector<int32_t>{0, 10}));  // ... event 10 still called

  rec.events.clear();
  EXPECT_EQ(ISM_Ent_TransferImage(handle, 0, 4, 0, nullptr), 1);  // no rows: not forwarded
  EXPECT_EQ(transfer(0, 4, 4), 1);
  EXPECT_EQ(ISM_Ent_EndImage(handle), 1);
  EXPECT_EQ(rec.ops(), "TE");
  EXPECT_EQ(rec.events, (std::vector<int32_t>{1, 11, 1, 11, 2}));
}

TEST_F(IsmTest, ModeZeroNeverCallsTheHookAndPalettesCopyWhole) {
  ASSERT_NE(create(0), nullptr);
  struct {
    int32_t colourSpace, depth;
    uint32_t bytes;
  } cases[] = {{1, 4, 768}, {3, 5, 16384}, {0, 1, 2}};
  for (const auto& c : cases) {
    std::vector<uint8_t> palette(c.bytes, 0x5A);
    IsmExtParam ext;
    ext.colourSpace = c.colourSpace;
    ext.paletteDepth = c.depth;
    ext.pucPaletteData = palette.data();
    rec.got.clear();
    ASSERT_EQ(ISM_Ent_BeginImage(handle, 1, c.depth, 0, 1, 2, 2, 0, 0, 0, 0, 0, &ext), 1);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].paletteBytes, c.bytes) << c.colourSpace << "/" << c.depth;
  }
  EXPECT_TRUE(rec.events.empty());

  IsmExtParam bad;  // a palette whose size works out to 0
  bad.paletteDepth = 0;
  uint8_t entry = 0;
  bad.pucPaletteData = &entry;
  EXPECT_EQ(ISM_Ent_BeginImage(handle, 1, 4, 0, 1, 2, 2, 0, 0, 0, 0, 0, &bad), 0);
  EXPECT_STREQ(ISM_LastError(), "ulPaletteSize is zero.");
}

TEST(IsmAdjacency, CodesAndTolerance) {
  auto image = [](float x, float y, int32_t w = 100, int32_t h = 50, float dw = 100, float dh = 50) {
    IsmBeginImage b;
    b.colourDepth = 4;
    b.sourceWidth = w;
    b.sourceHeight = h;
    b.x = x;
    b.y = y;
    b.width = dw;
    b.height = dh;
    return b;
  };
  const struct {
    IsmBeginImage held, next;
    int32_t code;
  } cases[] = {
      {image(0, 0), image(103, 0), 5},                   // 3-pixel gap at width 100 joins
      {image(0, 0), image(106, 0), 0},                   // 6 does not
      {image(200, 0), image(100, 0), 9},                 // to the left
      {image(0, 0), image(0, 50), 18},                   // below
      {image(0, 100), image(0, 52), 34},                 // above, 2 pixels of overlap
      {image(0, 0), image(100, 0, 50, 50, 100, 50), 0},  // scaled after unscaled never joins
      {image(0, 0, 50, 50, 100, 50), image(100, 0), 5},  // unscaled after scaled can
      {image(0, 0), image(100, 1), 0},                   // different y
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAdjacentImage(c.held, c.next), c.code) << c.next.x << "," << c.next.y;
  }
}

TEST(IsmAnalysis, Classification) {
  auto classify = [](uint32_t w, uint32_t h, auto pixel) {
    std::vector<uint8_t> rows(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        rows[size_t(y) * w + x] = pixel(x, y);
      }
    }
    auto stats = ISM_Ent_ANA_EnableImageType();
    IsmTransferImage block{0, h, uint32_t(rows.size()), rows.data()};
    EXPECT_TRUE(ISM_Ent_ANA_ImageType(stats.get(), block, w, h, 1, 8, 1, false));
    return ISM_Ent_ANA_Classify(*stats);
  };
  EXPECT_EQ(classify(64, 9, [](uint32_t x, uint32_t) { return uint8_t(x * 4); }), 0);  // < 10 rows: no band
  EXPECT_EQ(classify(64, 80, [](uint32_t, uint32_t) { return uint8_t(90); }), 0);      // uniform
  // Short runs of varying length: a photograph.
  EXPECT_EQ(classify(64, 80, [](uint32_t x, uint32_t y) { return uint8_t((x / (1 + (x + y) % 4)) * 37); }), 1);

  // Pixels of three and of four bytes (a pixel is its first three): the runs
  // of the band's row up to its last pixel.
  for (uint32_t components : {3u, 4u}) {
    const uint8_t colours[] = {1, 1, 2, 2, 2, 3, 1, 1, 1, 4, 5, 5};
    std::vector<uint8_t> pixels(sizeof colours * components * 20);
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = uint8_t(colours[i / components % sizeof colours] * 10 + i % components);
    }
    auto band = ISM_Ent_ANA_EnableImageType();
    IsmTransferImage rgb{0, 20, uint32_t(pixels.size()), pixels.data()};
    ASSERT_TRUE(ISM_Ent_ANA_ImageType(band.get(), rgb, sizeof colours, 20, 1, 8, components, false));
    const ImageTypeBand& b = band->bands.at(0);
    EXPECT_EQ(std::vector<uint32_t>({b.runLength, b.breaks, b.sum, b.squares}), std::vector<uint32_t>({2, 5, 10, 24}))
        << components;
  }

  // Bands beyond a short block are not read: a block of 10 rows of a
  // 200-row image leaves nine of its ten bands untouched.
  std::vector<uint8_t> rows(64 * 10, 7);
  auto stats = ISM_Ent_ANA_EnableImageType();
  IsmTransferImage block{0, 10, uint32_t(rows.size()), rows.data()};
  ASSERT_TRUE(ISM_Ent_ANA_ImageType(stats.get(), block, 64, 200, 1, 8, 1, false));
  ASSERT_EQ(stats->bandCount, 10u);
  ASSERT_EQ(stats->bands.size(), 1u);
  EXPECT_EQ(stats->bands.at(0).runLength, 63u);
  // The untouched bands still count when folded: one run of one each.
  ISM_Ent_ANA_Fold(*stats);
  EXPECT_EQ(stats->runs, 1u + 9u);
  EXPECT_EQ(stats->sum, 63u + 9u);
  EXPECT_EQ(stats->squares, 63u * 63u + 9u);

  // An image claiming nearly 2^32 rows costs only the bands its rows reach.
  auto huge = ISM_Ent_ANA_EnableImageType();
  IsmTransferImage tall{4000000000u, 10, uint32_t(rows.size()), rows.data()};
  ASSERT_TRUE(ISM_Ent_ANA_ImageType(huge.get(), tall, 64, 4294967000u, 1, 8, 1, false));
  EXPECT_GT(huge->bandCount, 200000000u);
  EXPECT_EQ(huge->bands.size(), 1u);
}

TEST_F(IsmTest, BlockFilterCutsRows) {
  ASSERT_NE(create(3), nullptr);
  rec.rowsPerBlock = 128;
  ASSERT_EQ(begin(4, 200, 0, 0), 1);
  ASSERT_EQ(transfer(0, 100, 4), 1);
  EXPECT_TRUE(rec.blockLines().empty());  // nothing sent at the first block
  ASSERT_EQ(transfer(100, 100, 4), 1);
  EXPECT_EQ(rec.blockLines(), (std::vector<uint32_t>{128}));  // 72 held
  ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
  EXPECT_EQ(rec.blockLines(), (std::vector<uint32_t>{128, 72}));
  EXPECT_EQ(rec.got[2].block.startLine, 128u);
  // Rows leave unchanged and in order.
  std::vector<uint8_t> expected, got;
  for (uint32_t start : {0u, 100u}) {
    for (uint32_t i = 0; i < 400; ++i) {
      expected.push_back(pattern(start, 0, 4, i));
    }
  }
  for (const auto& r : rec.got) {
    got.insert(got.end(), r.rows.begin(), r.rows.end());
  }
  EXPECT_EQ(got, expected);

  // Rows coming in blocks of any height leave in blocks of the height asked
  // for, each from the line after the one before, with their bytes in order.
  // Rows the hook takes in block by block leave at once, cut at the edges
  // of its blocks.
  const int32_t fed = kIsmRowsFedInBlocks + 128;
  const struct {
    int32_t rowsPerBlock;
    std::vector<uint32_t> in;
    std::vector<uint32_t> lines;
  } cases[] = {{128, {300}, {128, 128, 44}},
               {-1, {300}, {300}},
               {0, {300}, {300}},
               {-1, {70, 70, 70, 70, 70}, {350}},
               {128, {70, 70, 70, 70, 70}, {128, 128, 94}},
               {128, {128, 128}, {128, 128}},
               {128, {20, 300, 30}, {128, 128, 94}},
               {128, {1, 127, 129}, {128, 128, 1}},
               {fed, {70, 70, 70, 70, 70}, {70, 58, 12, 70, 46, 24, 70}},
               {fed, {300}, {128, 128, 44}},
               {fed, {1, 127, 129}, {1, 127, 128, 1}}};
  for (const auto& c : cases) {
    rec.got.clear();
    rec.rowsPerBlock = c.rowsPerBlock;
    ASSERT_EQ(begin(4, 350, 0, 0), 1);
    expected.clear();
    uint32_t start = 0;
    for (uint32_t lines : c.in) {
      ASSERT_EQ(transfer(start, lines, 4, uint8_t(start)), 1);
      for (uint32_t i = 0; i < lines * 4; ++i) expected.push_back(pattern(start, uint8_t(start), 4, i));
      start += lines;
    }
    rec.events.clear();
    ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
    EXPECT_EQ(rec.blockLines(), c.lines) << c.rowsPerBlock << " " << c.in.size();
    // The hook's last block is asked for before the image ends.
    EXPECT_EQ(rec.events.front() == kIsmEventFinish, c.rowsPerBlock == fed) << c.rowsPerBlock;
    EXPECT_EQ(rec.ops().back(), 'E');
    got = rec.transferredRows();
    EXPECT_EQ(got, expected) << c.rowsPerBlock << " " << c.in.size();
  }
}

// A hook that takes the rows in (kIsmRowsFedWhole) gives back blocks
// without rows, and one block of every row taken at the finish.
struct FedHook {
  std::vector<int32_t> events;
  uint32_t first = 0, lines = 0;
  std::vector<uint8_t> rows;
  IsmTransferImage empty, whole;
};

int fedHook(void* user, uintptr_t*, int32_t event, void* record, void** replacement, int32_t* rows) {
  auto fed = static_cast<Recorder*>(user)->fed;
  fed->events.push_back(event);
  if (event == kIsmEventBegin) {
    *rows = kIsmRowsFedWhole;
  } else if (event == kIsmEventTransfer) {
    const auto block = static_cast<const IsmTransferImage*>(record);
    if (fed->lines == 0) {
      fed->first = block->startLine;
    }
    fed->lines += block->lineCount;
    fed->rows.insert(fed->rows.end(), block->pucSourceImageData, block->pucSourceImageData + block->ulBlockByteLength);
    *replacement = &fed->empty;
  } else if (event == kIsmEventFinish) {
    fed->whole = IsmTransferImage{fed->first, fed->lines, uint32_t(fed->rows.size()), fed->rows.data()};
    *replacement = &fed->whole;
  }
  return 1;
}

TEST_F(IsmTest, RowsTakenInLeaveAsOneBlockAtTheEnd) {
  FedHook fed;
  rec.fed = &fed;
  IsmParam p;
  p.mode = 3;
  p.user = &rec;
  p.beginImage = onBegin;
  p.transferImage = onTransfer;
  p.endImage = onEnd;
  p.hook = fedHook;
  handle = ISM_Ent_Create(&p);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(begin(4, 300, 0, 0), 1);
  ASSERT_EQ(transfer(0, 100, 4), 1);
  ASSERT_EQ(transfer(100, 170, 4, 3), 1);
  EXPECT_EQ(rec.ops(), "B");  // the blocks went to the hook as they came
  EXPECT_EQ(fed.lines, 270u);
  ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
  EXPECT_EQ(rec.ops(), "BTE");
  EXPECT_EQ(rec.blockLines(), (std::vector<uint32_t>{270}));
  EXPECT_EQ(rec.got[1].rows, fed.rows);
  EXPECT_EQ(fed.events, (std::vector<int32_t>{0, 10, 1, 11, 1, 11, 3, 11, 2}));

  // An image without rows has nothing to finish.
  fed.events.clear();
  rec.got.clear();
  ASSERT_EQ(begin(4, 300, 0, 0), 1);
  ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
  EXPECT_EQ(rec.ops(), "BE");
  EXPECT_EQ(fed.events, (std::vector<int32_t>{0, 10, 2}));
}

TEST(IsmSpool, CountsAndInMemoryFlush) {
  IsmParam p;
  IsmSpoolFilter spool(&p, nullptr);
  IsmBeginImage b;
  uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  IsmTransferImage t{0, 2, 8, rows};
  EXPECT_EQ(spool.count(nullptr), 0u);
  ASSERT_TRUE(spool.BeginImage(&b));
  ASSERT_TRUE(spool.TransferImage(&t));
  ASSERT_TRUE(spool.TransferImage(&t));
  ASSERT_TRUE(spool.EndImage());
  EXPECT_FALSE(spool.TransferImage(nullptr));
  EXPECT_EQ(spool.count(nullptr), 4u);
  EXPECT_EQ(spool.count("TransferImage"), 2u);
  auto copy = spool.transferImageAt(1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->rows, std::vector<uint8_t>(rows, rows + 8));
  EXPECT_TRUE(spool.Flush());  // no next element: discards
  EXPECT_EQ(spool.count(nullptr), 0u);
}

TEST_F(IsmTest, PlayWithoutExtensionRecordAndRefusedOutput) {
  ASSERT_NE(create(3, false), nullptr);
  IsmSpoolFilter held(&handle->object->chain.param, handle->object->chain.first);
  IsmBeginImage b;
  b.sourceWidth = 3;
  b.sourceHeight = 1;
  ASSERT_TRUE(held.BeginImage(&b));
  ASSERT_TRUE(held.EndImage());
  ASSERT_TRUE(held.play(nullptr, 1));
  ASSERT_EQ(rec.ops(), "BE");
  EXPECT_FALSE(rec.got[0].hasExt);
  EXPECT_EQ(rec.got[0].begin.sourceWidth, 3);

  rec.refuse = true;
  EXPECT_EQ(begin(4, 4, 0, 0), 0);
  EXPECT_STREQ(ISM_LastError(), "Next Filte call error");
  EXPECT_NE(handle->object, nullptr);  // a refusal leaves the interface usable
}

// Two tiles side by side are held until the run ends, then leave together
// with one image type; a far image ends the run.
TEST_F(IsmTest, GroupingHoldsRunsAndStampsImageType) {
  for (bool resources : {false, true}) {
    ASSERT_NE(recreate(1, false, resources), nullptr);
    IsmExtParam ext;
    ext.imageType = 7;
    ASSERT_EQ(begin(100, 40, 0, 0, &ext), 1);
    ASSERT_EQ(transfer(0, 40, 100), 1);
    ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
    ASSERT_EQ(begin(100, 40, 102, 0, &ext), 1);
    ASSERT_EQ(transfer(0, 40, 100, 50), 1);
    ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
    EXPECT_EQ(rec.ops(), "") << resources;
    ASSERT_EQ(begin(10, 9, 900, 900, &ext), 1);  // not adjacent: the run leaves
    EXPECT_EQ(rec.ops(), "BTEBTE");
    EXPECT_TRUE(rec.got[0].hasExt);
    EXPECT_EQ(rec.got[0].ext.imageType, 1);  // the rows above vary in short runs
    EXPECT_EQ(rec.got[3].ext.imageType, 1);
    // The rows replay equal.
    for (size_t i = 0; i < 4000; ++i) {
      ASSERT_EQ(rec.got[1].rows[i], pattern(0, 0, 100, i));
      ASSERT_EQ(rec.got[4].rows[i], pattern(0, 50, 100, i));
    }
    ASSERT_EQ(transfer(0, 9, 10), 1);
    ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
    ASSERT_EQ(ISM_Ent_Flush(handle), 1);
    EXPECT_EQ(rec.ops(), "BTEBTEBTE");
    EXPECT_EQ(rec.got[6].ext.imageType, 0);  // fewer than 10 rows
  }
}

// Strips of one picture, each starting on the row where the one before ends
// at the same scale and in the same form, leave as one image of all their
// rows; a strip at another scale or in another form stays an image of its own.
TEST_F(IsmTest, GroupingJoinsTheStripsOfOnePicture) {
  for (bool resources : {false, true}) {
    ASSERT_NE(recreate(1, false, resources), nullptr);
    IsmExtParam ext, clipped;
    clipped.clipRight = 5;
    const struct {
      int32_t rows;
      float y, dh;
      IsmExtParam* form;
    } strips[] = {
        {40, 0, 20, &ext},        // three strips at half the size: one picture
        {40, 20, 20, &ext},       //
        {8, 40, 4, &ext},         //
        {10, 44, 10, &ext},       // below it at its own size: an image of its own
        {10, 100, 10, &ext},      // far below: a run of its own
        {10, 110, 10, &clipped},  // touching, clipped otherwise: an image of its own
    };
    uint8_t value = 0;
    for (const auto& strip : strips) {
      ASSERT_EQ(begin(100, strip.rows, 0, strip.y, strip.form, strip.rows == 10 ? 0 : 50, strip.dh), 1);
      ASSERT_EQ(transfer(0, uint32_t(strip.rows), 100, value++), 1);
      ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
    }
    ASSERT_EQ(ISM_Ent_Flush(handle), 1);
    ASSERT_EQ(rec.ops(), "BTTTEBTEBTEBTE") << resources;
    EXPECT_EQ(rec.got[0].begin.sourceHeight, 88);
    EXPECT_EQ(rec.got[0].begin.y, 0);
    EXPECT_EQ(rec.got[0].begin.width, 50);
    EXPECT_EQ(rec.got[0].begin.height, 44);
    const uint32_t starts[] = {0, 40, 80};
    for (uint8_t k = 0; k < 3; ++k) {
      const Received& block = rec.got[1 + k];
      EXPECT_EQ(block.block.startLine, starts[k]);
      ASSERT_EQ(block.rows.size(), size_t(strips[k].rows) * 100);
      for (size_t i = 0; i < block.rows.size(); ++i) {
        ASSERT_EQ(block.rows[i], pattern(0, k, 100, i)) << "strip " << int(k) << " byte " << i;
      }
    }
    for (size_t b : {5u, 8u, 11u}) {
      EXPECT_EQ(rec.got[b].begin.sourceHeight, 10);
      EXPECT_EQ(rec.got[b + 1].block.startLine, 0u);
    }
  }
}

// Rows held in the resource spool play back in pieces of whole rows of at
// most kPlayedPieceBytes, one row when a row is longer, in order and at
// their lines in the joined picture; pieces of 16 rows or more end on the
// picture's lines that are multiples of 16.
TEST_F(IsmTest, HeldRowsPlayBackInPiecesOfWholeRows) {
  const uint32_t piece = IsmResourceSpoolFilter::kPlayedPieceBytes;
  const struct {
    uint32_t rowBytes, rows;
    std::vector<uint32_t> lines;
  } cases[] = {{1000, 300, {256, 44, 244, 56}},
               {piece / 16, 40, {16, 16, 8, 8, 16, 16}},
               {piece / 16 + 1, 40, {15, 15, 10, 15, 15, 10}},
               {piece + 1, 2, {1, 1, 1, 1}},
               {piece / 4, 4, {4, 4}}};
  for (const auto& c : cases) {
    ASSERT_NE(recreate(1, false, true), nullptr);
    IsmExtParam ext;
    for (uint32_t strip = 0; strip < 2; ++strip) {
      ASSERT_EQ(begin(int32_t(c.rowBytes), int32_t(c.rows), 0, float(strip * c.rows), &ext), 1);
      ASSERT_EQ(transfer(0, c.rows, c.rowBytes, uint8_t(strip)), 1);
      ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
    }
    ASSERT_EQ(ISM_Ent_Flush(handle), 1);
    EXPECT_EQ(rec.blockLines(), c.lines) << c.rowBytes;
    std::vector<uint8_t> expected;
    for (uint32_t strip = 0; strip < 2; ++strip) {
      for (size_t i = 0; i < size_t(c.rows) * c.rowBytes; ++i)
        expected.push_back(pattern(0, uint8_t(strip), c.rowBytes, i));
    }
    EXPECT_EQ(rec.transferredRows(), expected) << c.rowBytes;
  }
}

// Images still held when the interface goes are dropped: the output stage
// they would reach is destroyed with them.
TEST_F(IsmTest, DestroyDropsHeldImages) {
  ASSERT_NE(create(1, true, true), nullptr);
  IsmExtParam ext;
  ASSERT_EQ(begin(16, 16, 0, 0, &ext), 1);
  ASSERT_EQ(transfer(0, 16, 16), 1);
  ASSERT_EQ(ISM_Ent_EndImage(handle), 1);
  ASSERT_EQ(ISM_Ent_Destroy(handle), 1);
  handle = nullptr;
  EXPECT_EQ(rec.ops(), "");
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(RS_OpenResource(spool, ResourceSpool::kindOfType(2), "TransferImage0.res"), nullptr);
}

// Held rows go to the job's resource spool under names that are never
// handed out twice, and leave it when played.
TEST_F(IsmTest, ResourceSpoolNamesAndReplay) {
  ASSERT_EQ(ResourceSpool::create(&spool), 1);
  IsmParam p;
  p.resourceSpool = spool;
  IsmParam none;
  {
    IsmResourceSpoolFilter held(&none, nullptr);
    uint8_t row[4] = {1, 2, 3, 4};
    IsmTransferImage t{0, 1, 4, row};
    EXPECT_FALSE(held.TransferImage(&t));  // no resource spool: reported, nothing held
    EXPECT_EQ(held.count(nullptr), 0u);
  }
  ASSERT_NE(create(2, false), nullptr);
  IsmResourceSpoolFilter s(&p, handle->object->chain.output.get());
  std::vector<std::vector<uint8_t>> blocks = {std::vector<uint8_t>(64, 0x11), std::vector<uint8_t>(64, 0x22)};
  IsmBeginImage b;
  b.sourceWidth = 8;
  b.sourceHeight = 16;
  ASSERT_TRUE(s.BeginImage(&b));
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(s.nextName(), "TransferImage" + std::to_string(i) + ".res");
    IsmTransferImage t{i * 8, 8, 64, blocks[i].data()};
    ASSERT_TRUE(s.TransferImage(&t));
  }
  ASSERT_TRUE(s.EndImage());
  EXPECT_EQ(s.heldResources(), 2u);
  SpoolResource* reader = RS_OpenResource(spool, ResourceSpool::kindOfType(2), "TransferImage1.res");
  ASSERT_NE(reader, nullptr);
  ResourceSpool::closeReader(reader);
  auto back = s.transferImageAt(1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rows, blocks[1]);

  ASSERT_TRUE(s.play(nullptr, 0));
  EXPECT_EQ(rec.ops(), "BTTE");
  EXPECT_EQ(rec.got[1].rows, blocks[0]);
  EXPECT_EQ(rec.got[2].rows, blocks[1]);
  EXPECT_EQ(s.heldResources(), 0u);
  EXPECT_EQ(RS_OpenResource(spool, ResourceSpool::kindOfType(2), "TransferImage0.res"), nullptr);
  EXPECT_EQ(s.nextName(), "TransferImage2.res");
}

}  // namespace
