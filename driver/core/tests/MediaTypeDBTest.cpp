/*
 * Checks the media type table: lookups by exact name, the binary cache it leaves on disk, and what
 * happens when source or cache cannot be used. A test writes a small archive with the JSON source,
 * makes a database object and asks it for commands or log numbers. The object loads its table on
 * the way, from the cache file if that is current and whole, otherwise from the archive. The
 * archive's time decides whether a cache is current, so a test that plants a cache file sets that
 * time on it afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "MediaTypeDB.h"
#include "MetadataFixture.h"
#include "tesnav/MessageBoxLog.h"

namespace {

using metadatatest::ArchiveTest;

const char kMediaPath[] = "metadata/config/mediatype_information.json";
const char16_t kCache[] = u"mediatype_information.dat";

// The names are not in byte order here, so the sorting in the cache becomes visible. Job and PDL
// commands differ at least in case, so mixing them up would be noticed.
const char kMedia[] = R"J({
  // three media types
  "common": {
    "thick": {"jobcmd": "THICK", "pdlcmd": "Heavy", "logid": [3, 103]},
    "plain": {"jobcmd": "PLAIN", "pdlcmd": "Plain", "logid": [1, 101]},
    "recycled": {"jobcmd": "RECYCLED", "pdlcmd": "Recycled", "logid": [2]}
  }
})J";

class MediaTypeDBTest : public ArchiveTest {
 protected:
  // A new object holds no table from an earlier one, so its answers come from the cache file or
  // the archive. When used as a temporary it lives to the end of the comparison, which the string
  // it returns depends on.
  std::unique_ptr<MediaTypeDB> make() {
    return std::unique_ptr<MediaTypeDB>(MediaTypeDB::create(module, nullptr, printer.get(), 0));
  }
};

TEST_F(MediaTypeDBTest, LooksUpByExactNameAndWritesTheCache) {
  writeArchive({{kMediaPath, kMedia}});
  auto db = make();
  ASSERT_NE(nullptr, db);
  EXPECT_EQ(std::u16string(u"THICK"), db->getJobCommand(u"thick"));
  EXPECT_EQ(std::u16string(u"Plain"), db->getPdlCommand(u"plain"));
  EXPECT_EQ(nullptr, db->getJobCommand(u"Plain"));
  EXPECT_EQ(nullptr, db->getPdlCommand(nullptr));
  int32_t a = -1, b = -1;
  EXPECT_TRUE(db->getLogIds(u"thick", &a, &b));
  EXPECT_EQ(3, a);
  EXPECT_EQ(103, b);
  // a "logid" of one number still gives a pair, the missing one 0
  EXPECT_TRUE(db->getLogIds(u"recycled", &a, &b));
  EXPECT_EQ(2, a);
  EXPECT_EQ(0, b);
  EXPECT_FALSE(db->getLogIds(u"none", &a, &b));
  db->setControllerPlatform(1);
  EXPECT_EQ(1, db->controllerPlatform());

  // count, 9 strings, 24 bytes of numbers; names in byte order
  const std::string bytes = cacheBytes(kCache);
  // A string is a 16-bit length that counts the terminator, then its 16-bit units: "plain" takes 2
  // + 6 * 2 = 14 bytes. Each of the three groups adds up to 48, so the file has 8 + 144 + 24 = 176
  // bytes.
  const size_t strings = (2 + 12) + (2 + 18) + (2 + 12)  // plain recycled thick
                         + (2 + 12) + (2 + 18) + (2 + 12) + (2 + 12) + (2 + 18) + (2 + 12);
  ASSERT_EQ(8 + strings + 24, bytes.size());
  EXPECT_EQ(std::string("\x03\0\0\0\0\0\0\0", 8), bytes.substr(0, 8));
  EXPECT_EQ(std::string("\x06\0p\0l\0a\0i\0n\0\0\0", 14), bytes.substr(8, 14));
  // The last pair belongs to thick, the greatest name: 3 and 103 (0x67), as 32-bit numbers with
  // the low byte first.
  EXPECT_EQ(std::string("\x03\0\0\0\x67\0\0\0", 8), bytes.substr(bytes.size() - 8));

  // a second object reads the cache alone
  writeArchive({{"other.json", "{}"}});
  EXPECT_EQ(std::u16string(u"Recycled"), make()->getPdlCommand(u"recycled"));
}

TEST_F(MediaTypeDBTest, IllegalOrBrokenSourcesLoadNothingSilently) {
  tesnav::msgbox::clearRecords();
  const char* cases[] = {
      R"J({"common": {"plain": {"jobcmd": "P"}}, "extra": {}})J",  // two root members
      "{ \"common\": ",                                            // syntax error
      "[1, 2]",                                                    // not an object
  };
  for (const char* text : cases) {
    writeArchive({{kMediaPath, text}});
    auto db = make();
    EXPECT_EQ(nullptr, db->getJobCommand(u"plain")) << text;
  }
  writeArchive({{"other.json", "{}"}});
  EXPECT_EQ(nullptr, make()->getJobCommand(u"plain"));
  EXPECT_TRUE(tesnav::msgbox::records().empty());
}

TEST_F(MediaTypeDBTest, StaleDamagedOrUntrustedCachesAreRebuilt) {
  writeArchive({{kMediaPath, kMedia}});
  ASSERT_NE(nullptr, make()->getJobCommand(u"plain"));
  const std::string good = cacheBytes(kCache);
  const std::u16string path = cacheFile(kCache);
  const FileDateTime time{2025, 4, 3, 2, 1, 0};

  std::string hugeCount = good;
  // Byte 6 of the count adds 2^48, so the file claims far more rows than its bytes could hold.
  hugeCount[6] = '\x01';
  for (const std::string& bytes : {good.substr(0, 4), good.substr(0, good.size() - 1), good + "x", hugeCount}) {
    tesnav::testing::writeFile(tesnav::nativePath(path), bytes);
    // Writing gives the file the present time. Unless the archive's time is put back, the cache
    // would be refused for its age and not for its damage.
    ASSERT_TRUE(storage_bridge::setTime(path, time));
    EXPECT_EQ(std::u16string(u"PLAIN"), make()->getJobCommand(u"plain")) << bytes.size();
    EXPECT_EQ(good, cacheBytes(kCache));
  }
  // planted with the right time but writable by others: not used
  std::string planted = good;
  // Index 10 is the first letter of the first name, after 8 bytes of count and 2 of length. If
  // this file were used, "plain" would not be found.
  planted[10] = 'q';  // "plain" -> "qlain"
  tesnav::testing::writeFile(tesnav::nativePath(path), planted);
  ASSERT_TRUE(storage_bridge::setTime(path, time));
  ASSERT_EQ(0, ::chmod(tesnav::nativePath(path).c_str(), 0666));
  EXPECT_EQ(std::u16string(u"PLAIN"), make()->getJobCommand(u"plain"));

  // a new archive time: the changed source is read again
  writeArchive({{kMediaPath, R"J({"common": {"plain": {"jobcmd": "NEW"}}})J"}}, FileDateTime{2025, 4, 3, 2, 1, 1});
  EXPECT_EQ(std::u16string(u"NEW"), make()->getJobCommand(u"plain"));
}

TEST_F(MediaTypeDBTest, UnwritableCacheFailsOnceThenServesTheBuiltTable) {
  writeArchive({{kMediaPath, kMedia}});
  // a folder where the cache file should be: the write fails
  const std::u16string path = cacheFile(kCache);
  ASSERT_NE(nullptr, make()->getJobCommand(u"plain"));  // creates the folders
  std::remove(tesnav::nativePath(path).c_str());
  ASSERT_EQ(0, ::mkdir(tesnav::nativePath(path).c_str(), 0755));
  auto db = make();
  // The failed write costs the first lookup its answer, but the table built from the archive stays
  // in the object and answers the second one.
  EXPECT_EQ(nullptr, db->getJobCommand(u"plain"));
  EXPECT_EQ(std::u16string(u"PLAIN"), db->getJobCommand(u"plain"));
}

TEST_F(MediaTypeDBTest, SampleMediaTypesOfTheDriverArchive) {
  tesnav::testing::writeFile(archive, tesnav::testing::readFile(zipfixture::driverArchivePath()));
  auto db = make();
  EXPECT_EQ(std::u16string(u"Heavy"), db->getPdlCommand(u"thick"));
  int32_t a = 0, b = 0;
  EXPECT_TRUE(db->getLogIds(u"recycled", &a, &b));
  EXPECT_EQ(102, b);
}

}  // namespace
