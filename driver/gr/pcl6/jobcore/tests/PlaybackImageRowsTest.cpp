// Image rows handed to a target where the caller holds them draw what their
// ImageData record draws, at once or from the page store, packed or not.
#include <gtest/gtest.h>

#include "PackedBlob.h"

#include "PlaybackTestJob.h"

using namespace playtest;

namespace {

struct Played {
  std::vector<uint8_t> stream;
  std::vector<std::string> trace;
};

// One page with a 4 x 2 picture of 24-bit rows, given as their record or as
// they are.
// Raster rows are packed by the caller, or given as they are to be packed
// when their record is written (packLater).
template <typename Target>
Played play(bool raster, bool asRecord, bool packLater = false) {
  PlaybackJob job(raster ? R"(, "duplex":"off", "booklet":"off", "graphicsmode":"raster")"
                         : R"(, "duplex":"off", "booklet":"off")");
  auto target = job.make<Target>();
  const CLogicalPage sheet = a4();
  EXPECT_TRUE(target->StartPage(sheet));
  records::InnerWriter begin(records::BeginImage);
  begin.u32(0).u32(4).u32(0).u8(4).zeros(3).u32(4).u32(2).f32(0).f32(0).f32(40).f32(20).u8(0).zeros(3);
  EXPECT_TRUE(target->DrawFunction(begin.bytes().data(), uint32_t(begin.bytes().size())));
  std::vector<uint8_t> rows(24);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 11);
  std::vector<uint8_t> packed;
  EXPECT_TRUE(CompressWithLengthPrefix(rows.data(), rows.size(), &packed));
  const std::vector<uint8_t>& sent = raster && !packLater ? packed : rows;
  const records::ImageRows given{0, 2, sent.data(), uint32_t(sent.size()), raster && packLater};
  const std::vector<uint8_t> data = records::imageRowsRecord(given);
  EXPECT_TRUE(asRecord ? target->DrawFunction(data.data(), uint32_t(data.size())) : target->DrawImageRows(given));
  const std::vector<uint8_t> end = record(records::InnerWriter(records::EndImage));
  EXPECT_TRUE(target->DrawFunction(end.data(), uint32_t(end.size())));
  EXPECT_TRUE(target->notifyEndPage(1, sheet));
  EXPECT_TRUE(target->EndPage());
  EXPECT_TRUE(target->EndJob());
  EXPECT_EQ(1u, job.read().count("ReadImage"));
  return {job.memory->bytes(), job.trace};
}

TEST(PlaybackImageRows, DrawWhatTheirRecordDraws) {
  for (bool raster : {false, true}) {
    const Played direct = play<CgmCommandTarget>(raster, true), given = play<CgmCommandTarget>(raster, false);
    EXPECT_EQ(direct.stream, given.stream) << raster;
    EXPECT_EQ(direct.trace, given.trace) << raster;
    const Played stored = play<PaperSortOutput>(raster, true), storedGiven = play<PaperSortOutput>(raster, false);
    EXPECT_EQ(stored.stream, storedGiven.stream) << "from the page store, " << raster;
    EXPECT_EQ(direct.stream, stored.stream) << "one sheet prints alike, stored or not, " << raster;
  }
  // Rows packed only when their record is written print as rows packed before.
  const Played packed = play<CgmCommandTarget>(true, true);
  for (bool asRecord : {false, true}) {
    EXPECT_EQ(play<CgmCommandTarget>(true, asRecord, true).stream, packed.stream) << asRecord;
    EXPECT_EQ(play<PaperSortOutput>(true, asRecord, true).stream, packed.stream) << "stored, " << asRecord;
  }
  const std::vector<uint8_t> rows(5000, 0xFF);
  const std::vector<uint8_t> record = records::imageRowsRecord(records::ImageRows{0, 50, rows.data(), 5000, true});
  EXPECT_LT(record.size(), 200u) << "the record holds the packed rows";
}

TEST(PlaybackImageRows, RowsWithoutTheirBytesAreRefused) {
  PlaybackJob job;
  auto target = job.make<CgmCommandTarget>();
  ASSERT_TRUE(target->StartPage(a4()));
  EXPECT_FALSE(target->DrawImageRows(records::ImageRows{0, 2, nullptr, 24}));
  EXPECT_EQ(0u, target->recordsPlayed());
}

}  // namespace
