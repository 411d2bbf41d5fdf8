// The reverse-order page store: sheets stored in per-job temporary files and
// played last first, fonts once in front.
#include <gtest/gtest.h>

#include "PlaybackTestJob.h"
#include <algorithm>
#include <filesystem>

#include "tesnav/Paths.h"

using namespace playtest;

namespace {

// Without "booklet" the settings ask for a booklet, and with it for duplex.
const char kSimplex[] = R"(, "duplex":"off", "booklet":"off")";

std::vector<uint8_t> mark(uint32_t page) { return rop(page); }

std::vector<uint8_t> fontHeader(const std::u16string& name) {
  records::InnerWriter begin(records::BeginFontHeader);
  begin.u32(0).wide(name);
  records::InnerWriter data(records::ReadFontHeader);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  data.u32(4).raw(bytes, 4);
  return concat({begin.bytes(), data.bytes(), record(records::InnerWriter(records::EndFontHeader))});
}

// Stores the sheets; each draws its mark, and the listed ones download a font.
void storeSheets(PaperSortOutput& store, int count, std::initializer_list<int> withFont = {}) {
  for (int i = 1; i <= count; ++i) {
    CLogicalPage sheet = a4(true, i - 1);
    ASSERT_TRUE(store.StartPage(sheet));
    ASSERT_TRUE(store.ResetPage());
    ASSERT_TRUE(store.SetCoordinateSystem(1, 600, 600));
    std::vector<uint8_t> block = mark(uint32_t(i));
    for (int f : withFont)
      if (f == i) block = concat({fontHeader(u"Face" + std::u16string(1, char16_t(u'0' + i))), block});
    ASSERT_TRUE(store.DrawFunction(block.data(), uint32_t(block.size())));
    ASSERT_TRUE(store.notifyEndPage(1, sheet));
    ASSERT_TRUE(store.EndPage());
  }
}

size_t filesIn(const std::string& folder) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

TEST(PlaybackSort, PlaysLastSheetFirstWithABlankForOddDuplex) {
  struct Row {
    const char* duplex;
    int sheets;
    std::vector<std::string> order;
  } rows[] = {
      {"on",
       3,
       {"StartPage", "EndPage", "StartPage", "record 48:3", "EndPage", "StartPage", "record 48:2", "EndPage",
        "StartPage", "record 48:1", "EndPage"}},
      {"on", 2, {"StartPage", "record 48:2", "EndPage", "StartPage", "record 48:1", "EndPage"}},
      {"off",
       3,
       {"StartPage", "record 48:3", "EndPage", "StartPage", "record 48:2", "EndPage", "StartPage", "record 48:1",
        "EndPage"}},
  };
  for (const Row& row : rows) {
    PlaybackJob job(std::string(R"(, "duplex":")") + row.duplex + R"(", "booklet":"off")");
    auto store = job.make<PaperSortOutput>();
    storeSheets(*store, row.sheets);
    EXPECT_TRUE(job.trace.empty());  // nothing played before the end of the job
    EXPECT_EQ(store->storedPages(), size_t(row.sheets));
    ASSERT_TRUE(store->EndJob());
    EXPECT_EQ(job.pages(), row.order) << row.duplex << " " << row.sheets;
    pclxl::Stream s = job.read();
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.count("BeginPage"), size_t(std::count(row.order.begin(), row.order.end(), "StartPage")));
    // The stored plug-in event plays as event 3 of each sheet.
    EXPECT_EQ(std::count(job.events.begin(), job.events.end(), std::string("event3 page 1 6816x4760 @600/600")), 1);
  }
}

TEST(PlaybackSort, FontRecordsOnceBeforeTheFirstPlayedSheet) {
  PlaybackJob job(kSimplex);
  auto store = job.make<PaperSortOutput>();
  storeSheets(*store, 3, {1, 2});
  ASSERT_TRUE(store->EndJob());
  EXPECT_EQ(job.pages(),
            (std::vector<std::string>{"StartPage", "record 20:0", "record 20:0", "record 48:3", "EndPage", "StartPage",
                                      "record 48:2", "EndPage", "StartPage", "record 48:1", "EndPage"}));
}

TEST(PlaybackSort, StoredRecordsOfThePageSetUp) {
  PlaybackJob job;
  auto store = job.make<PaperSortOutput>();
  ASSERT_TRUE(store->StartPage(a4()));
  EXPECT_TRUE(store->SetCoordinateSystem(2, 10, 10));
  EXPECT_FALSE(store->SetCoordinateSystem(4, 10, 10));
  EXPECT_TRUE(store->SetPageOffset(0, 0));
  EXPECT_TRUE(store->SetPageScale(1, 1));
  EXPECT_TRUE(store->SetPageRotate(90));
  CLogicalPage blank = a4();
  blank.blank = 1;
  const uint64_t before = store->pageFile().size();
  EXPECT_TRUE(store->notifyEndPage(0, blank));
  EXPECT_EQ(store->pageFile().size(), before);  // a blank logical page: nothing written
  // 24 + 16 + 16 + 12 bytes: coordinate system, origin, scale, rotation.
  EXPECT_EQ(before, 68u);
  std::vector<uint8_t> bytes(24);
  ASSERT_TRUE(const_cast<PageStoreFile&>(store->pageFile()).read(0, bytes.data(), bytes.size()));
  EXPECT_EQ(bytes[0], 38);
  EXPECT_EQ(bytes[8], 1);  // millimetre
  // Outside a page nothing is stored.
  EXPECT_TRUE(store->EndPage());
  EXPECT_FALSE(store->ResetPage());
}

TEST(PlaybackSort, TemporaryFilesAreUniqueAndRemoved) {
  PlaybackJob first(kSimplex), second(kSimplex);
  auto a = first.make<PaperSortOutput>();
  auto b = second.make<PaperSortOutput>();
  storeSheets(*a, 2);
  storeSheets(*b, 1);
  ASSERT_TRUE(a->pageFile().isOpen());
  EXPECT_NE(a->pageFile().path(), b->pageFile().path());
  EXPECT_NE(a->fontFile().path(), b->fontFile().path());
  EXPECT_NE(a->pageFile().path().find("sortpaper"), std::string::npos);
  const std::string folder = std::filesystem::path(tesnav::nativePath(std::u16string(a->pageFile().path().begin(),
                                                                                     a->pageFile().path().end())))
                                 .parent_path()
                                 .string();
  // The stores are removed with their handles: their names go as they are
  // opened, so that a job that is killed leaves nothing behind.
  EXPECT_EQ(filesIn(folder), 0u);
  ASSERT_TRUE(a->EndJob());
  ASSERT_TRUE(b->EndJob());
  // Each job played its own sheets.
  EXPECT_EQ(first.pages(),
            (std::vector<std::string>{"StartPage", "record 48:2", "EndPage", "StartPage", "record 48:1", "EndPage"}));
  EXPECT_EQ(second.pages(), (std::vector<std::string>{"StartPage", "record 48:1", "EndPage"}));
  EXPECT_EQ(filesIn(folder), 0u);

  // A job that fails (no sheet stored) and one that is dropped without its
  // end leave nothing behind either.
  PlaybackJob third;
  auto c = third.make<PaperSortOutput>();
  EXPECT_FALSE(c->EndJob());
  auto d = third.make<PaperSortOutput>();
  storeSheets(*d, 1);
  ASSERT_TRUE(d->pageFile().isOpen());
  EXPECT_EQ(filesIn(folder), 0u);
  d.reset();
  EXPECT_EQ(filesIn(folder), 0u);
}

}  // namespace
