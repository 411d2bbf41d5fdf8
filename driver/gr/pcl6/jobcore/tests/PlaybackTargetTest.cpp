// Playing drawing records and page set-up onto the drawing job.
#include <gtest/gtest.h>

#include "PackedBlob.h"
#include "DriverLog.h"
#include "PageOutput.h"
#include "PlaybackTestJob.h"

using namespace playtest;

namespace {

// Plays drawing records and page set-up onto a CgmCommandTarget, then checks the printed stream,
// the plug-in events and the count of records played. A normal job runs StartPage, blocks of
// records through DrawFunction, notifyEndPage, EndPage and EndJob, after which job.read() parses
// what was written. Other cases leave out StartPage, or feed broken records, to see which calls
// are refused and what state the target keeps. The last two put a DirectPageOutput in front of a
// target to check how pages are placed on sheets and counted.
TEST(PlaybackTarget, PlaysARecordBlockOntoTheStream) {
  PlaybackJob job;
  auto target = job.make<CgmCommandTarget>();
  CLogicalPage sheet = a4();
  ASSERT_TRUE(target->StartPage(sheet));
  EXPECT_TRUE(target->ResetPage());
  EXPECT_TRUE(target->SetCoordinateSystem(1, 600, 600));
  records::InnerWriter colour(records::SetBrushColor);
  colour.u8(255).u8(0).u8(0).u8(0);
  auto block = concat({colour.bytes(), box(10, 20, 110, 220)});
  EXPECT_TRUE(target->DrawFunction(block.data(), uint32_t(block.size())));
  // One colour record and the three that box() builds: NewPath, RectanglePath and PaintPath.
  EXPECT_EQ(target->recordsPlayed(), 4u);
  EXPECT_TRUE(target->SetDefaultClipPath());
  EXPECT_TRUE(target->notifyEndPage(1, sheet));
  EXPECT_TRUE(target->EndPage());
  EXPECT_TRUE(target->EndJob());
  EXPECT_FALSE(target->handle());
  // The sheet is numbered 0 and its event says page 1: notifyEndPage numbers pages from 1. The
  // size is written height first.
  EXPECT_EQ(job.events, (std::vector<std::string>{"begin", "event3 page 1 6816x4760 @600/600", "end"}));

  pclxl::Stream s = job.read();
  EXPECT_TRUE(s.ok()) << (s.errors.empty() ? "" : s.errors[0]);
  EXPECT_EQ(s.count("BeginPage"), 1u);
  ASSERT_EQ(s.count("RectanglePath"), 1u);
  EXPECT_EQ(s.count("PaintPath"), 1u);
  EXPECT_EQ(s.count("EndPage"), 1u);
}

TEST(PlaybackTarget, BadBlocksStopAfterTheRecordsBeforeThem) {
  records::InnerWriter rop(records::SetROP);
  rop.u32(204);
  struct Row {
    const char* name;
    std::vector<uint8_t> bad;
  } rows[] = {
      {"code 19", record(records::InnerWriter(19))},
      {"length beyond the block",
       [] {
         auto r = record(records::InnerWriter(records::NewPath));
         // Byte 4 is the low byte of the record's length. 40 reaches past the block even with the
         // second ROP counted: 12 + 8 + 12 = 32 bytes.
         r[4] = 40;
         return r;
       }()},
      {"fewer than 8 bytes", std::vector<uint8_t>{112, 0, 0, 0}},
      {"length below the header",
       [] {
         auto r = record(records::InnerWriter(records::NewPath));
         // A record's code and length alone take 8 bytes, so 4 cannot be a length. A reader that
         // stepped on by it would land inside the same record.
         r[4] = 4;
         return r;
       }()},
      {"fields shorter than the record needs",
       [] {
         records::InnerWriter w(records::LinePath);
         // The length of this record is right, so only a check of the point count against the
         // bytes present can refuse it: a single pair of floats follows.
         w.u8(1).zeros(3).u32(1000).f32(1).f32(2);  // claims 1000 points
         return w.bytes();
       }()},
  };
  for (const Row& row : rows) {
    PlaybackJob job;
    auto target = job.make<CgmCommandTarget>();
    ASSERT_TRUE(target->StartPage(a4()));
    // The bad record stands between two good ones, so the count tells three behaviours apart: 0 if
    // the block were refused as a whole, 2 if the bad record were skipped, 1 if playing stops
    // there.
    auto block = concat({rop.bytes(), row.bad, rop.bytes()});
    EXPECT_FALSE(target->DrawFunction(block.data(), uint32_t(block.size()))) << row.name;
    EXPECT_EQ(target->recordsPlayed(), 1u) << row.name;
  }
}

TEST(PlaybackTarget, IdentityPageSetUpMakesNoCall) {
  // Without a drawing job every drawing call fails: the identity values
  // succeed only because nothing is called.
  PlaybackJob job;
  auto target = job.make<CgmCommandTarget>();
  EXPECT_TRUE(target->SetPageOffset(0, 0));
  EXPECT_TRUE(target->SetPageScale(1, 1));
  EXPECT_TRUE(target->SetPageRotate(0));
  // The comparison with the identity is exact. Even an offset of 1e-30 counts as a change and
  // needs a drawing job, which is not there without StartPage.
  EXPECT_FALSE(target->SetPageOffset(0, 1e-30f));
  EXPECT_FALSE(target->SetPageScale(1, 1.0001f));
  EXPECT_FALSE(target->SetPageRotate(90));
  EXPECT_FALSE(target->ResetPage());
  EXPECT_FALSE(target->EndJob());  // no job to end
}

TEST(PlaybackTarget, CoordinateSystemUnits) {
  PlaybackJob job;
  auto target = job.make<CgmCommandTarget>();
  ASSERT_TRUE(target->StartPage(a4()));
  // All three units are set in turn on the same open page, so a unit may be changed after it has
  // been set.
  for (int32_t unit : {1, 2, 3}) EXPECT_TRUE(target->SetCoordinateSystem(unit, 600, 600)) << unit;
  EXPECT_FALSE(target->SetCoordinateSystem(4, 600, 600));
  EXPECT_FALSE(target->SetCoordinateSystem(0, 600, 600));
  EXPECT_TRUE(target->handle());  // a refused unit destroys nothing
}

TEST(PlaybackTarget, PluginEventsOfPagesAndRecords) {
  PlaybackJob job;
  auto target = job.make<CgmCommandTarget>();
  // Page number 4 appears as page 5 in the events that come from notifyEndPage.
  CLogicalPage page = a4(true, 4);
  // Before the job: nothing to tell.
  EXPECT_TRUE(target->notifyEndPage(1, page));
  EXPECT_TRUE(job.events.empty());
  ASSERT_TRUE(target->StartPage(a4()));
  CLogicalPage blank = page;
  blank.blank = 1;
  // Of the three calls only this one leaves no event: a blank page is passed over for kind 0,
  // which otherwise gives event5, but still reported for kind 1, which gives event3.
  EXPECT_TRUE(target->notifyEndPage(0, blank));
  EXPECT_TRUE(target->notifyEndPage(1, blank));
  EXPECT_TRUE(target->notifyEndPage(0, page));
  records::InnerWriter w(records::PluginPageEvent);
  // The record holds the width before the height, while the event text puts the height first. Its
  // page number 7 is passed on as it is, without the 1 that notifyEndPage adds.
  w.u32(0).u32(7).u32(4760).u32(6816).u32(600).u32(300);
  auto event = w.bytes();
  EXPECT_TRUE(target->DrawFunction(event.data(), uint32_t(event.size())));
  EXPECT_EQ(job.events,
            (std::vector<std::string>{"begin", "event3 page 5 6816x4760 @600/600", "event5 page 5 6816x4760 @600/600",
                                      "event5 page 7 6816x4760 @600/300"}));
}

TEST(PlaybackTarget, FailedDrawingCallEmptiesTheHandle) {
  PlaybackJob job;
  auto target = job.make<CgmCommandTarget>();
  ASSERT_TRUE(target->StartPage(a4()));
  records::InnerWriter miter(records::SetMiterLimit);
  // A miter limit of 0 is well formed as a record, so it gets past the reader and fails in the
  // drawing call itself. That is what costs the target its handle, unlike a refused coordinate
  // unit.
  miter.f32(0.0f);
  auto block = miter.bytes();
  EXPECT_FALSE(target->DrawFunction(block.data(), uint32_t(block.size())));
  EXPECT_FALSE(target->handle());
  EXPECT_FALSE(target->EndPage());
  auto again = box(0, 0, 10, 10);
  EXPECT_FALSE(target->DrawFunction(again.data(), uint32_t(again.size())));
  // No second drawing job starts in the middle of the stream.
  EXPECT_FALSE(target->StartPage(a4()));
  // No "end" follows the "begin": the plug-in host is not told of an end when a drawing call
  // fails.
  EXPECT_EQ(job.events, (std::vector<std::string>{"begin"}));
  EXPECT_LE(pclxl::read(job.memory->bytes(), {false}).count("BeginSession"), 1u);
}

TEST(PlaybackTarget, RasterImageRowsAreUnpacked) {
  for (bool raster : {false, true}) {
    PlaybackJob job(raster ? R"(, "graphicsmode":"raster")" : "");
    auto target = job.make<CgmCommandTarget>();
    EXPECT_EQ(target->IsRasterMode(), raster);
    ASSERT_TRUE(target->StartPage(a4()));
    records::InnerWriter begin(records::BeginImage);
    // The picture is 4 pixels wide and 2 high. At 3 bytes a pixel a row takes 12 bytes, already a
    // multiple of four, so both rows together fill the 24 bytes below.
    begin.u32(0).u32(4).u32(0).u8(4).zeros(3).u32(4).u32(2).f32(0).f32(0).f32(40).f32(20).u8(0).zeros(3);
    std::vector<uint8_t> rows(24, 0x80);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(CompressWithLengthPrefix(rows.data(), rows.size(), &packed));
    // The target expects packed rows in raster mode and plain rows otherwise, so the bytes sent
    // must follow the mode. The length in the record is that of the bytes sent, not of the
    // unpacked rows.
    const std::vector<uint8_t>& sent = raster ? packed : rows;
    records::InnerWriter data(records::ImageData);
    data.u32(0).u32(2).u32(uint32_t(sent.size())).raw(sent.data(), sent.size());
    auto block = concat({begin.bytes(), data.bytes(), record(records::InnerWriter(records::EndImage))});
    EXPECT_TRUE(target->DrawFunction(block.data(), uint32_t(block.size()))) << raster;
    EXPECT_TRUE(target->EndPage());
    EXPECT_TRUE(target->EndJob());
    pclxl::Stream s = job.read();
    EXPECT_EQ(s.count("BeginImage"), 1u) << raster;
    EXPECT_EQ(s.count("ReadImage"), 1u) << raster;
  }
}

}  // namespace

namespace {

TEST(PlaybackTarget, TwoUpLayoutOntoTheDrawingJob) {
  PlaybackJob job(R"(, "duplex":"off", "booklet":"off", "layout":"2pagespersheet")");
  auto target = job.make<CgmCommandTarget>();
  {
    // The output lives in a scope of its own because its destructor finishes the last sheet. It
    // must be gone before EndJob, while the target it draws on is still there.
    DirectPageOutput output(&job.mode);
    NupParam nup;
    nup.rows = 1;
    nup.columns = 2;
    nup.order = 2;
    ASSERT_TRUE(output.SetNupParam(nup));
    ASSERT_TRUE(output.SetDrawCommand(target.get()));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(output.StartLogicalPage(a4(true, i), a4()));
      auto page = box(100, 100, 2000, 3000);
      ASSERT_TRUE(output.Draw(page.data(), uint32_t(page.size())));
      ASSERT_TRUE(output.EndLogicalPage());
    }
  }  // the half-filled second sheet ends with the document
  ASSERT_TRUE(target->EndJob());
  pclxl::Stream s = job.read();
  EXPECT_TRUE(s.ok()) << (s.errors.empty() ? "" : s.errors[0]);
  // Three pages at two to a sheet need two sheets, the second holding one page.
  ASSERT_EQ(s.count("BeginPage"), 2u);
  EXPECT_EQ(s.first("BeginPage")->num("Orientation"), 1.0);  // landscape
  EXPECT_EQ(s.count("RectanglePath"), 3u);
  // Each placed page gives an event5 with its own portrait size, and each sheet an event3 with the
  // turned size once its pages are done. So page 3 is reported before sheet 2.
  EXPECT_EQ(job.events,
            (std::vector<std::string>{"begin", "event5 page 1 6816x4760 @600/600", "event5 page 2 6816x4760 @600/600",
                                      "event3 page 1 4760x6816 @600/600", "event5 page 3 6816x4760 @600/600",
                                      "event3 page 2 4760x6816 @600/600", "end"}));
}

// Both counters append to one list, so the test can check their order as well as their number.
class CountingLog : public DriverLogInterface {
 public:
  std::vector<std::string> counts;
  void countPaper(const std::u16string& paper) override {
    counts.push_back("paper " + std::string(paper.begin(), paper.end()));
  }
  void countEvent() override { counts.push_back("page"); }
  void writeJobRecord(const XLPrintMode*, PaperDB*, MediaTypeDB*, TrackIDProvider*) override {}
};

TEST(PlaybackTarget, DriverLogCountsSheetsAndPlacedPages) {
  auto settings = std::make_shared<TableSettings>();
  RecordingTarget target;
  CountingLog log;
  DirectPageOutput output(settings);
  NupParam nup;
  nup.rows = nup.columns = 2;
  ASSERT_TRUE(output.SetNupParam(nup));
  ASSERT_TRUE(output.SetDrawCommand(&target));
  output.SetDriverLog(&log);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(output.StartLogicalPage(a4(true, i), a4()));
    ASSERT_TRUE(output.EndLogicalPage());
  }
  // Five pages at four to a sheet take two sheets. Each paper is counted ahead of its pages, and
  // the second is already counted here, though its sheet is still unfinished because output has
  // not been destroyed.
  EXPECT_EQ(log.counts, (std::vector<std::string>{"paper a4", "page", "page", "page", "page", "paper a4", "page"}));
}

}  // namespace
