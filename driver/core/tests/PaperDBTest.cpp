/*
 * Tests the paper database: sizes, printable areas and offsets in three units, custom sizes, the
 * binary cache and broken sources. A test writes the JSON source into an archive, makes a database
 * and queries it; the first query, or ensureLoaded, loads the table from a current cache or else
 * from the archive, and then the cache is written anew. Standard sizes are read from that table,
 * while custom widths and heights are asked from a value source at query time. Failures come back
 * as false or null, and only an interactive owner shows a message box.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "MetadataFixture.h"
#include "PaperDB.h"
#include "tesnav/MessageBoxLog.h"

namespace {

using metadatatest::ArchiveTest;
using metadatatest::FakeValues;

const char kPaperPath[] = "metadata/config/paper_information.json";
const char16_t kCache[] = u"paper_information.dat";

// Rows: width, height, offsetx, offsety, page_width, page_height.
const char kPapers[] = R"J({
  // comments are allowed
  "feature": "documentsize",
  "paperinformation": {
    "a4": {"id": 9, "jobcmd": "A4", "pdlcmd": 2, "logid": 40000, "logstr": "A4 log",
           "mm": {"width": 2100, "height": 2970, "offsetx": 42, "offsety": 43,
                  "page_width": 2016, "page_height": 2884},
           "inch": {"width": 8268, "height": 11693, "offsetx": 165, "offsety": 166,
                    "page_width": 7938, "page_height": 11361},
           "pixel:300": {"width": 2480, "height": 3508, "offsetx": 50, "offsety": 50,
                         "page_width": 2380, "page_height": 3408},
           "pixel:600": {"width": 4960, "height": 7016, "offsetx": 100, "offsety": 100,
                         "page_width": 4760, "page_height": 6816},
           "pixel:1200": {"width": 9920, "height": 14032, "offsetx": 200, "offsety": 200,
                          "page_width": 9520, "page_height": 13632}},
    "big": {"id": 70000, "jobcmd": "BIG", "pdlcmd": 99, "logid": 7, "logstr": "",
            "mm": {"width": 5000, "height": 6000, "offsetx": 1, "offsety": 2,
                   "page_width": 4998, "page_height": 5996}}
  },
  "custompaperinformation": {
    "custom": {"id": 256, "jobcmd": "CUSTOM", "pdlcmd": -1, "logid": 40000, "logstr": "Custom",
               "mm": {"width": "custompapersize_width_mm", "height": "custompapersize_length_mm",
                      "offsetx": 42, "offsety": 42},
               "inch": {"width": "custompapersize_width_inch",
                        "height": "custompapersize_length_inch", "offsetx": 165, "offsety": 165},
               "pixel:600": {"width": "custompapersize_width_inch",
                             "height": "custompapersize_length_inch", "offsetx": 100,
                             "offsety": 100}}
  }
})J";

class PaperDBTest : public ArchiveTest {
 protected:
  // Without arguments the database has no value source and shows no boxes. The caller owns the
  // object, but not the source it was given.
  std::unique_ptr<PaperDB> make(CurrentValueSource* source = nullptr, bool interactive = false) {
    return std::unique_ptr<PaperDB>(PaperDB::create(module, nullptr, printer.get(), source, interactive));
  }
  // The database keeps a pointer to this, so a test may change the values between two queries and
  // see the effect. As a member it outlives the databases made in a test body.
  FakeValues values;
};

// Starts at -1, which no expected result contains, so an output that was never written cannot pass
// for a zero.
struct Pair {
  int32_t v[2] = {-1, -1};
  bool is(int32_t x, int32_t y) const { return v[0] == x && v[1] == y; }
};

TEST_F(PaperDBTest, StandardGeometryByNameAndIdInEveryUnit) {
  writeArchive({{kPaperPath, kPapers}});
  auto db = make();
  ASSERT_NE(nullptr, db);
  Pair p;
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"a4", 0, 0));
  EXPECT_TRUE(p.is(2100, 2970));
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"a4", 7, 0));  // unknown unit = millimetre
  EXPECT_TRUE(p.is(2100, 2970));
  EXPECT_TRUE(db->getPaperSizeById(p.v, 9, 1, 0));
  EXPECT_TRUE(p.is(8268, 11693));
  EXPECT_TRUE(db->getPrintableSizeByName(p.v, u"a4", 2, 600));
  // The page is the paper less the offset on both sides: 4960 - 2 * 100 = 4760 and 7016 - 2 * 100
  // = 6816.
  EXPECT_TRUE(p.is(4760, 6816));
  EXPECT_TRUE(db->getOffsetById(p.v, 9, 2, 1200));
  EXPECT_TRUE(p.is(200, 200));
  EXPECT_TRUE(db->getOffsetByName(p.v, u"a4", 0, 0));
  EXPECT_TRUE(p.is(42, 43));

  // a resolution that is not in the list
  EXPECT_FALSE(db->getPaperSizeByName(p.v, u"a4", 2, 400));
  EXPECT_FALSE(db->getPrintableSizeById(p.v, 9, 2, 400));
  EXPECT_FALSE(db->getOffsetByName(p.v, u"a4", 2, 400));
  // names compare exactly; unknown papers fail
  EXPECT_FALSE(db->getPaperSizeByName(p.v, u"A4", 0, 0));
  EXPECT_FALSE(db->getPaperSizeById(p.v, 12345, 0, 0));
  EXPECT_FALSE(db->getPaperSizeByName(nullptr, u"a4", 0, 0));
  EXPECT_FALSE(db->getPaperSizeByName(p.v, nullptr, 0, 0));

  // the 16-bit id: 70000 is kept as 4464 and found by either
  EXPECT_TRUE(db->getPaperSizeById(p.v, 70000, 0, 0));
  // 70000 - 65536 = 4464. The id in the query is cut in the same way as the stored one, so both
  // numbers meet.
  EXPECT_TRUE(p.is(5000, 6000));
  EXPECT_TRUE(db->getPaperSizeById(p.v, 4464, 0, 0));

  EXPECT_EQ(std::u16string(u"documentsize"), db->getFeatureName());
  EXPECT_EQ(std::u16string(u"A4"), db->getJobCommand(u"a4"));
  // One lookup by name covers the custom papers as well as the standard ones.
  EXPECT_EQ(std::u16string(u"CUSTOM"), db->getJobCommand(u"custom"));
  EXPECT_EQ(nullptr, db->getJobCommand(u"none"));
  EXPECT_EQ(std::u16string(u"Custom"), db->getLogString(u"custom"));
  int32_t n = 0;
  EXPECT_TRUE(db->getPdlCommand(u"big", &n));
  EXPECT_EQ(99, n);
  EXPECT_TRUE(db->getLogId(u"a4", &n));
  EXPECT_EQ(40000, n);  // standard log numbers stay 32-bit
  EXPECT_TRUE(db->getLogId(u"custom", &n));
  // The source has 40000 for both papers; cut to a signed 16-bit number it becomes 40000 - 65536 =
  // -25536.
  EXPECT_EQ(-25536, n);  // custom ones are cut to 16 bits
  EXPECT_FALSE(db->getLogId(u"none", &n));
}

TEST_F(PaperDBTest, ResolutionListFollowsMemberOrder) {
  writeArchive({{kPaperPath, kPapers}});
  auto db = make();
  ASSERT_TRUE(db->ensureLoaded());
  const std::string bytes = cacheBytes(kCache);
  // feature "documentsize" (2 + 13 * 2 bytes), then R = 3 and 1200, 300, 600
  ASSERT_GT(bytes.size(), 36u);
  // Members are ordered as text, so "pixel:1200" comes before "pixel:300" although the source
  // lists 300 first. The feature ends at byte 28; then follow 16-bit numbers, low byte first: 3,
  // 0x04B0 = 1200, 0x012C = 300, 0x0258 = 600.
  EXPECT_EQ(std::string("\x03\x00\xB0\x04\x2C\x01\x58\x02", 8), bytes.substr(28, 8));
  Pair p;
  // 300 is second in the stored list but first in the source. A row picked by its place in the
  // source would give the 1200 size, 9920, here.
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"a4", 2, 300));
  EXPECT_TRUE(p.is(2480, 3508));
  // the second paper lacks the pixel rows: zeros, but the row exists
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"big", 2, 300));
  EXPECT_TRUE(p.is(0, 0));
}

TEST_F(PaperDBTest, CustomSizesComeFromTheCurrentValues) {
  writeArchive({{kPaperPath, kPapers}});
  // The inch values count hundredths of an inch, so 2100 means 21 inches there, while the same
  // number in the millimetre value means 210 mm.
  values.values = {{u"custompapersize_width_mm", u"2100"},
                   {u"custompapersize_length_mm", u"2970"},
                   {u"custompapersize_width_inch", u"2100"},
                   {u"custompapersize_length_inch", u"2970"}};
  auto db = make(&values);
  Pair p;
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"custom", 0, 0));
  EXPECT_TRUE(p.is(2100, 2970));
  EXPECT_TRUE(db->getPaperSizeById(p.v, 256, 1, 0));
  // Hundredths become the thousandths used for inches: 2100 * 10 = 21000.
  EXPECT_TRUE(p.is(21000, 29700));
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"custom", 2, 600));
  // 21 inches * 600 = 12600 and 29.7 inches * 600 = 17820.
  EXPECT_TRUE(p.is(12600, 17820));
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"custom", 2, 1200));  // any resolution
  EXPECT_TRUE(p.is(25200, 35640));
  // printable size and offsets need a row for the resolution
  EXPECT_TRUE(db->getPrintableSizeByName(p.v, u"custom", 2, 600));
  // The custom size less the fixed offset on both sides: 12600 - 2 * 100 = 12400 and 17820 - 2 *
  // 100 = 17620.
  EXPECT_TRUE(p.is(12400, 17620));
  EXPECT_FALSE(db->getPrintableSizeByName(p.v, u"custom", 2, 400));
  EXPECT_TRUE(db->getOffsetByName(p.v, u"custom", 1, 0));
  EXPECT_TRUE(p.is(165, 165));
  EXPECT_FALSE(db->getOffsetByName(p.v, u"custom", 2, 400));
  // Texts lent by the source must be given back. The count is checked again further down, after
  // queries that failed halfway.
  EXPECT_EQ(0, values.outstanding);

  // a missing height: (width, 0) and false; a text that is no integer: false
  values.values = {{u"custompapersize_width_mm", u"2100"}};
  EXPECT_FALSE(db->getPaperSizeByName(p.v, u"custom", 0, 0));
  // A failed query can still write to the output, so a caller has to go by the return value and
  // not by the numbers.
  EXPECT_TRUE(p.is(2100, 0));
  values.values = {{u"custompapersize_width_mm", u"12.5"}, {u"custompapersize_length_mm", u"2970"}};
  EXPECT_FALSE(db->getPaperSizeByName(p.v, u"custom", 0, 0));
  // a value beyond the 32-bit range after scaling is clamped, not wrapped
  values.values = {{u"custompapersize_width_inch", u"2000000000"}, {u"custompapersize_length_inch", u"10"}};
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"custom", 1, 0));
  // 2000000000 * 10 does not fit into 32 bits and stops at 2147483647. The height is scaled on its
  // own: 10 * 10 = 100.
  EXPECT_TRUE(p.is(2147483647, 100));
  EXPECT_EQ(0, values.outstanding);

  // without a value source custom sizes fail, offsets still answer
  auto plain = make();
  EXPECT_FALSE(plain->getPaperSizeByName(p.v, u"custom", 0, 0));
  // The numbers of the previous query are overwritten with zeros and do not linger in the output.
  EXPECT_TRUE(p.is(0, 0));
  EXPECT_FALSE(plain->getPrintableSizeByName(p.v, u"custom", 0, 0));
  // The offsets of this custom paper are plain numbers in the table and need no current value.
  EXPECT_TRUE(plain->getOffsetByName(p.v, u"custom", 0, 0));
}

TEST_F(PaperDBTest, CacheIsReusedWhileTheArchiveTimeHolds) {
  writeArchive({{kPaperPath, kPapers}});
  {
    auto db = make();
    ASSERT_TRUE(db->ensureLoaded());
  }
  const std::string first = cacheBytes(kCache);
  ASSERT_FALSE(first.empty());
  const std::u16string path = cacheFile(kCache);

  // The source goes away but the cache is current: a second database loads it.
  writeArchive({{"other.json", "{}"}});
  {
    auto db = make();
    Pair p;
    EXPECT_TRUE(db->getPaperSizeByName(p.v, u"a4", 0, 0));
    EXPECT_TRUE(p.is(2100, 2970));
  }
  // One second later: stale, rebuilt from the (now changed) source.
  const char kOther[] = R"J({"paperinformation": {"b5": {"id": 13, "mm": {"width": 1820,
      "height": 2570}}}, "custompaperinformation": {}})J";
  writeArchive({{kPaperPath, kOther}}, FileDateTime{2025, 4, 3, 2, 1, 1});
  {
    auto db = make();
    Pair p;
    EXPECT_FALSE(db->getPaperSizeByName(p.v, u"a4", 0, 0));
    EXPECT_TRUE(db->getPaperSizeByName(p.v, u"b5", 0, 0));
    EXPECT_TRUE(p.is(1820, 2570));
    // A table that loaded without a "feature" member gives an empty text; null is the answer when
    // nothing could be loaded.
    EXPECT_EQ(std::u16string(u""), db->getFeatureName());
  }
  EXPECT_NE(first, cacheBytes(kCache));
}

TEST_F(PaperDBTest, DamagedOrUntrustedCachesAreRebuilt) {
  writeArchive({{kPaperPath, kPapers}});
  {
    auto db = make();
    ASSERT_TRUE(db->ensureLoaded());
  }
  const std::string good = cacheBytes(kCache);
  const std::u16string path = cacheFile(kCache);
  const FileDateTime time{2025, 4, 3, 2, 1, 0};
  // Every cut and an extra byte are refused; the rebuilt file is whole again.
  for (size_t cut : {size_t(0), size_t(1), size_t(30), good.size() / 2, good.size() - 1, good.size() + 1}) {
    std::string bytes = cut <= good.size() ? good.substr(0, cut) : good + "x";
    tesnav::testing::writeFile(tesnav::nativePath(path), bytes);
    // Without the archive's time the file would be passed over as stale, and its damage would not
    // be put to the test.
    ASSERT_TRUE(storage_bridge::setTime(path, time));
    auto db = make();
    Pair p;
    EXPECT_TRUE(db->getPaperSizeByName(p.v, u"a4", 0, 0)) << cut;
    EXPECT_TRUE(p.is(2100, 2970)) << cut;
    // Equal bytes show that the refused file was replaced and that building from the same source
    // gives the same cache.
    EXPECT_EQ(good, cacheBytes(kCache)) << cut;
  }
  // A planted cache (another paper set) with the right time but open to
  // others' writes is not trusted.
  std::string planted = good;
  const size_t at = planted.find(std::string("\x34\x08\x00\x00", 4));  // 2100
  ASSERT_NE(std::string::npos, at);
  // 2100 is 0x0834, stored low byte first; 0x35 makes it 2101, so the width would show it if this
  // file were used.
  planted[at] = '\x35';
  tesnav::testing::writeFile(tesnav::nativePath(path), planted);
  ASSERT_TRUE(storage_bridge::setTime(path, time));
  // Time and layout are right by now, so the write permission for others is the one reason left to
  // refuse the file.
  ASSERT_EQ(0, ::chmod(tesnav::nativePath(path).c_str(), 0666));
  {
    auto db = make();
    Pair p;
    EXPECT_TRUE(db->getPaperSizeByName(p.v, u"a4", 0, 0));
    EXPECT_TRUE(p.is(2100, 2970));
  }
}

TEST_F(PaperDBTest, BrokenOrMissingSourcesLoadNothing) {
  Pair p;
  // no archive entry
  writeArchive({{"other.json", "{}"}});
  EXPECT_FALSE(make()->getPaperSizeByName(p.v, u"a4", 0, 0));
  // no custom papers object
  writeArchive({{kPaperPath, R"J({"paperinformation": {"a4": {"id": 9}}})J"}});
  // The object of custom papers has to be present, if only empty as in the b5 source above.
  // Without it the standard papers are not loaded either.
  EXPECT_EQ(nullptr, make()->getFeatureName());

  // A syntax error in a non-interactive owner: no box, the debugger hears it.
  tesnav::msgbox::clearRecords();
  writeArchive({{kPaperPath, "{ \"feature\": "}});
  auto quiet = make();
  EXPECT_EQ(nullptr, quiet->getFeatureName());
  EXPECT_EQ(nullptr, quiet->getJobCommand(u"a4"));
  EXPECT_TRUE(tesnav::msgbox::records().empty());

  // The interface module's property sheets show it, at every attempt.
  tesnav::msgbox::scriptReplies({IDOK, IDOK});
  auto shown = make(nullptr, true);
  EXPECT_EQ(nullptr, shown->getFeatureName());
  EXPECT_EQ(nullptr, shown->getFeatureName());
  const auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ(u"JSON Syntax Error", boxes[0].caption);
  // Searching backwards from position 0 is a test for the beginning: the text must start with the
  // entry's path and a blank line. The rest is not checked.
  EXPECT_EQ(0u, boxes[0].text.rfind(u"metadata/config/paper_information.json\n\n", 0));
  EXPECT_EQ(static_cast<uint32_t>(MB_TOPMOST | MB_ICONWARNING), boxes[0].flags);

  // Once the source is mended the same object loads.
  writeArchive({{kPaperPath, kPapers}}, FileDateTime{2025, 4, 3, 2, 1, 5});
  EXPECT_EQ(std::u16string(u"documentsize"), shown->getFeatureName());
}

TEST_F(PaperDBTest, SamplePapersOfTheDriverArchive) {
  const std::string archiveData = tesnav::testing::readFile(zipfixture::driverArchivePath());
  ASSERT_FALSE(archiveData.empty());
  tesnav::testing::writeFile(archive, archiveData);
  auto db = make();
  Pair p;
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"a4", 0, 0));
  EXPECT_TRUE(p.is(2100, 2970));
  EXPECT_TRUE(db->getPaperSizeByName(p.v, u"letter", 1, 0));
  EXPECT_TRUE(p.is(8500, 11000));
  EXPECT_TRUE(db->getPaperSizeById(p.v, 8, 2, 600));  // a3 at 600 dpi
  // A3 is 297 by 420 mm: 297 / 25.4 * 600 = 7015.7 and 420 / 25.4 * 600 = 9921.3, rounded to 7016
  // and 9921.
  EXPECT_TRUE(p.is(7016, 9921));
  int32_t n = 0;
  EXPECT_TRUE(db->getLogId(u"custompapersize", &n));
  // The cut to 16 bits applies to this custom paper too: 40001 - 65536 = -25535.
  EXPECT_EQ(static_cast<int16_t>(40001), n);
  EXPECT_TRUE(db->getOffsetByName(p.v, u"custompapersize", 0, 0));
}

}  // namespace
