// The booklet and poster page outputs over their temporary files.
#include <gtest/gtest.h>

#include <filesystem>

#include "PageOutput.h"
#include "PlaybackTestSupport.h"
#include "tesnav/Paths.h"

using namespace playtest;

namespace {

NupParam twoUp() {
  NupParam nup;
  nup.rows = 1;
  nup.columns = 2;
  nup.order = 2;
  return nup;
}

struct Booklet {
  std::shared_ptr<TableSettings> settings = std::make_shared<TableSettings>();
  RecordingTarget target;
  std::unique_ptr<BookletPageOutput> output;

  Booklet() {
    settings->binding.kind = 144;
    settings->binding.duplex = u"ON";
    settings->nupRecord.pagesPerSheet = 2;
    output = std::make_unique<BookletPageOutput>(settings, "BookletCenter");
    EXPECT_TRUE(output->SetNupParam(twoUp()));
    EXPECT_TRUE(output->SetDrawCommand(&target));
  }
  void pages(int count, int fontPage = 0) {
    for (int i = 1; i <= count; ++i) {
      ASSERT_TRUE(output->StartLogicalPage(a4(true, i - 1), a4()));
      std::vector<uint8_t> block = rop(uint32_t(i));
      if (i == fontPage) {
        records::InnerWriter font(records::BeginFontHeader);
        font.u32(0).wide(u"Face");
        block = concat({font.bytes(), block, records::InnerWriter(records::EndFontHeader).bytes()});
      }
      ASSERT_TRUE(output->Draw(block.data(), uint32_t(block.size())));
      ASSERT_TRUE(output->EndLogicalPage());
    }
  }
  // What each printed logical page showed, in print order ("-" for a blank).
  std::vector<std::string> printed() const {
    std::vector<std::string> out;
    std::string last = "-";
    for (const std::string& c : target.calls) {
      if (c.compare(0, 4, "ROP ") == 0) last = c.substr(4);
      if (c.compare(0, 8, "Notify 0") == 0) {
        out.push_back(c == "Notify 0 blank" ? "-" : last);
        last = "-";
      }
    }
    return out;
  }
};

TEST(LayoutBooklet, ImpositionOrderWithBlanksAtTheBack) {
  struct Row {
    int pages;
    std::vector<std::string> printed;
  } rows[] = {
      {8, {"8", "1", "2", "7", "6", "3", "4", "5"}},
      {5, {"-", "1", "2", "-", "-", "3", "4", "5"}},
      {1, {"-", "1", "-", "-"}},
      {4, {"4", "1", "2", "3"}},
  };
  for (const Row& row : rows) {
    Booklet b;
    b.pages(row.pages);
    EXPECT_TRUE(b.target.calls.empty());  // pages wait for the end of the document
    b.output.reset();
    EXPECT_EQ(b.printed(), row.printed) << row.pages;
    // Two pages a sheet side, every side the first sheet's size.
    EXPECT_EQ(b.target.count("StartPage"), row.printed.size() / 2);
    for (const CLogicalPage& s : b.target.sheets) EXPECT_EQ(s.orientation, 2);
  }
}

TEST(LayoutBooklet, FontRecordsGoBeforeTheFirstPrintedPage) {
  Booklet b;
  b.pages(8, 3);
  b.output.reset();
  // Page 8 prints first: the fonts of page 3 come right after its set-up.
  auto first = std::find(b.target.calls.begin(), b.target.calls.end(), "ROP 8");
  ASSERT_NE(first, b.target.calls.end());
  EXPECT_EQ(*(first - 1), "Record 21");
  EXPECT_EQ(*(first - 2), "Record 20");
  EXPECT_EQ(b.target.count("Record 20"), 1u);
  EXPECT_EQ(b.target.count("Record 21"), 1u);
  EXPECT_EQ(b.printed(), (std::vector<std::string>{"8", "1", "2", "7", "6", "3", "4", "5"}));
}

TEST(LayoutBooklet, NonReductionBookletPrintsAtFullSize) {
  Booklet b;
  b.settings->nupRecord.zoomX = b.settings->nupRecord.zoomY = 10000;
  b.output = std::make_unique<BookletPageOutput>(b.settings, "BookletCenter");
  ASSERT_TRUE(b.output->SetNupParam(twoUp()));
  ASSERT_TRUE(b.output->SetDrawCommand(&b.target));
  b.pages(2);
  b.output.reset();
  EXPECT_EQ(b.target.count("Scale 1,1"), 4u);
  // Reduced: the A4 pages shrink to half a landscape A4.
  Booklet reduced;
  reduced.pages(2);
  reduced.output.reset();
  EXPECT_EQ(reduced.target.count("Scale 1,1"), 0u);
}

size_t filesIn(const std::string& nativeFolder) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(nativeFolder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

std::string folderOf(const PageStoreFile& file) {
  return std::filesystem::path(tesnav::nativePath(std::u16string(file.path().begin(), file.path().end())))
      .parent_path()
      .string();
}

TEST(LayoutBooklet, TemporaryFilesAreUniqueAndRemoved) {
  Booklet one, two;
  one.pages(2);
  two.pages(1);
  EXPECT_NE(one.output->pageFile().path(), two.output->pageFile().path());
  EXPECT_NE(one.output->fontFile().path(), two.output->fontFile().path());
  const std::string folder = folderOf(one.output->pageFile());
  // The stores are removed with their handles: their names go as they are
  // opened, so that a job that is killed leaves nothing behind.
  EXPECT_EQ(filesIn(folder), 0u);
  one.output.reset();
  EXPECT_EQ(filesIn(folder), 0u);
  EXPECT_EQ(one.printed(), (std::vector<std::string>{"-", "1", "2", "-"}));
  // A page that cannot be printed stops the booklet; the files still go.
  two.target.failStartPage = true;
  EXPECT_FALSE(two.output->flush());
  EXPECT_EQ(filesIn(folder), 0u);
}

TEST(LayoutBooklet, RecordsThatDoNotFitTheirBlockAreRefused) {
  Booklet b;
  ASSERT_TRUE(b.output->StartLogicalPage(a4(), a4()));
  auto bad = rop(1);
  bad[4] = 200;  // longer than the block
  EXPECT_FALSE(b.output->Draw(bad.data(), uint32_t(bad.size())));
  EXPECT_EQ(b.output->pageFile().size(), 0u);
}

struct Poster {
  std::shared_ptr<TableSettings> settings = std::make_shared<TableSettings>();
  RecordingTarget target;
  std::unique_ptr<RepeatPageOutput> output;

  Poster(int32_t rows, int32_t columns, int32_t tiles, int32_t overlap) {
    output = std::make_unique<RepeatPageOutput>(settings, tiles);
    NupParam nup;
    nup.mode = 2;
    nup.rows = rows;
    nup.columns = columns;
    nup.order = 2;
    nup.overlap = overlap;
    EXPECT_TRUE(output->SetNupParam(nup));
    EXPECT_TRUE(output->SetDrawCommand(&target));
  }
  void page(uint32_t i) {
    ASSERT_TRUE(output->StartLogicalPage(a4(true, int32_t(i)), a4()));
    auto block = rop(i);
    ASSERT_TRUE(output->Draw(block.data(), uint32_t(block.size())));
    ASSERT_TRUE(output->EndLogicalPage());
  }
};

TEST(LayoutPoster, EveryTileIsAPageOfItsOwn) {
  Poster p(2, 2, 4, 10);
  p.page(1);
  EXPECT_EQ(p.target.count("StartPage"), 4u);
  EXPECT_EQ(p.target.count("EndPage"), 4u);
  EXPECT_EQ(p.target.count("ROP 1"), 4u);
  EXPECT_EQ(p.target.count("Notify 1"), 1u);
  // The tile positions: (0,0), (0,1), (1,0), (1,1) of a 2 x 2 poster with overlap 10.
  std::vector<std::string> places;
  for (size_t i = 0; i + 1 < p.target.calls.size(); ++i)
    if (p.target.calls[i] == "Reset" && p.target.calls[i + 1].compare(0, 7, "Offset ") == 0)
      places.push_back(p.target.calls[i + 1]);
  EXPECT_EQ(places, (std::vector<std::string>{"Offset 0,0", "Offset -4750,0", "Offset 0,-6806", "Offset -4750,-6806"}));
  // The next page fills the next poster's tiles.
  p.page(2);
  EXPECT_EQ(p.target.count("StartPage"), 8u);
  EXPECT_EQ(p.target.count("ROP 2"), 4u);
  EXPECT_EQ(filesIn(folderOf(p.output->repeatFile())), 0u);
}

TEST(LayoutPoster, TileCountOutsideTheGridPrintsOnce) {
  // A tile count the grid table does not know gives a 1 x 1 grid: the page
  // prints once, fitted to the sheet, not three times on top of each other.
  Poster p(1, 1, 3, 0);
  EXPECT_EQ(p.output->repeats(), 1);
  p.page(1);
  EXPECT_EQ(p.target.count("StartPage"), 1u);
  EXPECT_EQ(p.target.count("ROP 1"), 1u);
  EXPECT_EQ(p.target.count("Scale 1,1"), 1u);
}

TEST(LayoutPoster, FailingTileStopsAndRemovesTheFile) {
  Poster p(2, 2, 4, 0);
  ASSERT_TRUE(p.output->StartLogicalPage(a4(), a4()));
  const std::string folder = folderOf(p.output->repeatFile());
  EXPECT_TRUE(p.output->repeatFile().isOpen());
  EXPECT_EQ(filesIn(folder), 0u);  // its name went when it was opened
  auto block = rop(1);
  ASSERT_TRUE(p.output->Draw(block.data(), uint32_t(block.size())));
  p.target.failStartPage = true;
  EXPECT_FALSE(p.output->EndLogicalPage());
  EXPECT_EQ(p.target.count("StartPage"), 1u);
  EXPECT_EQ(filesIn(folder), 0u);
}

}  // namespace

namespace {

TEST(LayoutPageStoreFile, RecordsReadBackAreCheckedAgainstTheFile) {
  PageStoreFile file("sortpage");
  ASSERT_TRUE(file.create());
  auto good = rop(1);
  auto claims = rop(2);
  claims[4] = 100;  // more than the file holds
  ASSERT_TRUE(file.append(good.data(), good.size()));
  ASSERT_TRUE(file.append(claims.data(), claims.size()));
  std::vector<std::string> drawn;
  auto draw = [&](const uint8_t* bytes, uint32_t n) {
    drawn.push_back(std::to_string(n));
    return bytes != nullptr;
  };
  EXPECT_FALSE(file.play(0, file.size(), draw));
  EXPECT_EQ(drawn, (std::vector<std::string>{"12"}));  // the whole record before it
  drawn.clear();
  EXPECT_FALSE(file.play(8, 24, draw));  // beyond the end of the file
  EXPECT_FALSE(file.play(0, 10, draw));  // a record cut by the size asked for
  EXPECT_TRUE(file.play(0, 12, draw));
  uint8_t byte = 0;
  EXPECT_FALSE(file.read(file.size(), &byte, 1));
  // A record longer than a piece of the playback is handed over whole.
  records::InnerWriter big(records::ImageData);
  std::vector<uint8_t> rows(3u << 20, 7);
  big.u32(0).u32(1).u32(uint32_t(rows.size())).raw(rows.data(), rows.size());
  const uint64_t at = file.size();
  ASSERT_TRUE(file.append(big.bytes().data(), big.bytes().size()));
  drawn.clear();
  EXPECT_TRUE(file.play(at, big.bytes().size(), draw));
  EXPECT_EQ(drawn, (std::vector<std::string>{std::to_string(big.bytes().size())}));
  const std::string path = file.path();
  file.remove();
  EXPECT_FALSE(std::filesystem::exists(tesnav::nativePath(std::u16string(path.begin(), path.end()))));
}

}  // namespace
