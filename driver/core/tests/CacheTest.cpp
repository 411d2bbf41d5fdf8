/*
 * Checks the binary buffer, the string hash with its cache file, and archive access through the
 * module's ini file. Exact byte strings pin the stored formats, so a change of layout shows up
 * here even if reading and writing still agree with each other. The cache tests share a fixture
 * that supplies one path and one archive time, the stamp by which a cache file counts as fresh.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "CfzAccess.h"
#include "ModuleConfig.h"
#include "PrinterHandle.h"
#include "tesnav/Spooler.h"
#include "DataBuffer.h"
#include "StorageBridge.h"
#include "StringHash.h"
#include "ZipFixture.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

std::string bytesOf(const DataBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

TEST(DataBuffer, StringFormAndGrowth) {
  DataBuffer b;
  b.reserve(8192);
  b.writeString(u"");
  // The leading 16-bit count includes the terminating zero, so an empty string has count 1 and
  // takes four bytes. The explicit length is needed because the literal contains zeros.
  EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), bytesOf(b));
  b.reserve(8192);
  b.writeString(u"abc");
  // Three letters and the zero give count 4 and 2 + 4 * 2 = 10 bytes. The literal is split because
  // the letters are hex digits and would otherwise extend the escape before them.
  EXPECT_EQ(std::string("\x04\x00"
                        "a\x00"
                        "b\x00"
                        "c\x00"
                        "\x00\x00",
                        10),
            bytesOf(b));

  b.reserve(8192);
  // 8190 bytes leave two free, so the eight-byte value does not fit: the size becomes 8198 and the
  // capacity doubles to 16384.
  const std::string filler(8190, 'x');
  for (size_t i = 0; i < filler.size(); i += 2) b.appendWord(filler.data() + i);
  EXPECT_EQ(8192u, b.capacity());
  const uint64_t eight = 8;
  b.appendQword(&eight);
  EXPECT_EQ(16384u, b.capacity());
  EXPECT_EQ(8198u, b.size());
  // A null pointer appends nothing and leaves the size alone.
  b.appendDword(nullptr);
  EXPECT_EQ(8198u, b.size());

  // Reserving again empties the buffer, which is why each step above starts from a clean size.
  b.reserve(16);
  EXPECT_EQ(0u, b.size());
  // 65535 letters plus the zero make 65536 units, one more than the 16-bit count can express.
  EXPECT_FALSE(b.writeString(std::u16string(65535, u'a')));
}

TEST(DataBuffer, ReadsStopAtTheEnd) {
  DataBuffer b;
  const char partial[] =
      "\x05\x00"
      "a\x00"
      "b\x00";
  // The count asks for five units, or ten bytes, but four bytes follow. The length of 6 leaves out
  // the zero that the compiler adds to the literal.
  b.assign(partial, 6);
  EXPECT_EQ(nullptr, b.readString());
  EXPECT_EQ(4u, b.remaining());  // the cursor stays after the count

  const char whole[] =
      "\x02\x00"
      "a\x00\x00\x00"
      "\x01\x00";
  // The string uses six of the eight bytes. The two left are too few for a dword, and the failed
  // read must not move the cursor.
  b.assign(whole, 8);
  const char16_t* units = b.readString();
  ASSERT_NE(nullptr, units);
  EXPECT_EQ(u'a', units[0]);
  EXPECT_EQ(2u, b.remaining());
  uint32_t dword = 0;
  EXPECT_FALSE(b.readValue(dword));
  EXPECT_EQ(2u, b.remaining());

  const char unterminated[] =
      "\x02\x00"
      "a\x00"
      "b\x00";
  b.assign(unterminated, 6);
  std::u16string text;
  // Unlike readString above, a failed readText puts the cursor back before the count, so all six
  // bytes remain.
  EXPECT_FALSE(b.readText(text));
  EXPECT_EQ(6u, b.remaining());
}

TEST(StringHash, HashBucketsAndInsertions) {
  // Fixed results pin the hash function itself; for a single small character, hash and bucket are
  // both the character code.
  EXPECT_EQ(97u, StringHash::hash(u"a"));
  EXPECT_EQ(97u, StringHash::bucketOf(u"a"));
  EXPECT_EQ(13387u, StringHash::hash(u"ab"));
  EXPECT_EQ(1465u, StringHash::bucketOf(u"ab"));

  StringHash table(true);
  EXPECT_TRUE(table.insert(u"key", u"one"));
  // Inserting an existing key replaces its value, so the count stays at 1. Lookups distinguish
  // case.
  EXPECT_TRUE(table.insert(u"key", u"two"));
  EXPECT_EQ(1u, table.count());
  EXPECT_EQ(std::u16string(u"two"), table.find(u"key"));
  EXPECT_EQ(nullptr, table.find(u"Key"));
  EXPECT_EQ(nullptr, table.find(nullptr));
  EXPECT_FALSE(table.insert(nullptr, u"x"));
  EXPECT_FALSE(table.insert(u"x", nullptr));

  // Many keys share buckets: chains keep them all findable.
  for (int i = 0; i < 5000; ++i) {
    // The last character differs for each i, which makes the keys unique. For i = 123 the key is
    // "k3", twelve 'z' and the character 0x4E7B.
    const std::u16string k = u"k" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                             std::u16string(static_cast<size_t>(i / 10 % 50), u'z') +
                             std::u16string(1, static_cast<char16_t>(0x4E00 + i));
    ASSERT_TRUE(table.insert(k.c_str(), k.c_str()));
    ASSERT_EQ(k, table.find(k.c_str()));
  }
  // The 5000 keys of the loop plus "key" from above.
  EXPECT_EQ(5001u, table.count());

  // A table constructed with false offers no element list, even after an insert; the cache writer
  // refuses such a table, as a later test shows.
  StringHash noList(false);
  noList.insert(u"a", u"b");
  EXPECT_EQ(nullptr, noList.getElementList());
  EXPECT_EQ(nullptr, noList.getExtraList());
}

class StringHashCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = StringHashCache::cachePath(u"Teska Driver", u"stream_filter.dat");
    archiveTime = FileDateTime{2024, 5, 6, 7, 8, 9};
  }
  std::string fileBytes() { return tesnav::testing::readFile(tesnav::nativePath(path)); }
  // Restores the expected time after writing, so that a refused file is refused for its contents
  // and not for being stale.
  void setFileBytes(const std::string& bytes) {
    tesnav::testing::writeFile(tesnav::nativePath(path), bytes);
    storage_bridge::setTime(path, archiveTime);
  }
  std::u16string path;
  FileDateTime archiveTime;
};

TEST_F(StringHashCacheTest, WritesNewestFirstAndIsReusedWhileFresh) {
  EXPECT_NE(std::u16string::npos, path.find(u"\\TESKA\\Teska Driver\\_common\\stream_filter.dat"));
  StringHash table(true);
  table.insert(u"a", u"1");
  table.insert(u"b", u"2");
  table.insert(u"c", u"3");
  // Updating "b" changes its value but not its place: the file lists c, b, a, with 4 stored for b.
  table.insert(u"b", u"4");
  ASSERT_TRUE(StringHashCache::writeFile(path, table, 8192, archiveTime));
  // An eight-byte little-endian entry count comes first. Each entry then takes 12 bytes: key and
  // value, each a two-byte count, one letter and a zero.
  const std::string expected = std::string("\x03\0\0\0\0\0\0\0", 8) +
                               std::string(
                                   "\x02\0c\0\0\0\x02\0"
                                   "3\0\0\0",
                                   12) +
                               std::string(
                                   "\x02\0b\0\0\0\x02\0"
                                   "4\0\0\0",
                                   12) +
                               std::string(
                                   "\x02\0a\0\0\0\x02\0"
                                   "1\0\0\0",
                                   12);
  EXPECT_EQ(expected, fileBytes());
  // The file carries the time of the archive and not the time of writing; reading compares against
  // that stamp.
  EXPECT_TRUE(FileTimeEquals(archiveTime, storage_bridge::getTime(path)));

  StringHash loaded(true);
  ASSERT_TRUE(StringHashCache::readFile(path, loaded, archiveTime));
  EXPECT_EQ(3u, loaded.count());
  EXPECT_EQ(std::u16string(u"4"), loaded.find(u"b"));

  // One second off: stale, not read.
  FileDateTime newer = archiveTime;
  newer.second += 1;
  StringHash stale(true);
  EXPECT_FALSE(StringHashCache::readFile(path, stale, newer));
  EXPECT_EQ(0u, stale.count());

  StringHash unlisted(false);
  unlisted.insert(u"a", u"b");
  EXPECT_FALSE(StringHashCache::writeFile(path, unlisted, 8192, archiveTime));
}

TEST_F(StringHashCacheTest, FiveUnitStrings) {
  StringHash table(true);
  table.insert(u"abcde", u"vwxyz");
  ASSERT_TRUE(StringHashCache::writeFile(path, table, 1024, archiveTime));
  const std::string bytes = fileBytes();
  // Eight bytes of count, then two strings of 2 + 6 * 2 = 14 bytes, with no padding between them.
  ASSERT_EQ(8u + 2 * 14, bytes.size());
  EXPECT_EQ(std::string("\x06\0a\0b\0c\0d\0e\0\0\0", 14), bytes.substr(8, 14));
}

TEST_F(StringHashCacheTest, DamagedFilesAreNotTrusted) {
  StringHash table(true);
  table.insert(u"key", u"value");
  ASSERT_TRUE(StringHashCache::writeFile(path, table, 8192, archiveTime));
  const std::string good = fileBytes();
  std::string hugeCount = good;
  // Byte 7 is the highest byte of the little-endian count, so one entry turns into
  // 0x7F00000000000001.
  hugeCount[7] = '\x7F';
  std::string unterminated = good;
  // The last two bytes are the zero that ends "value"; changing the lower one removes the
  // terminator without changing the file size.
  unterminated[good.size() - 2] = 'x';
  const std::string cases[] = {
      "",                               // empty
      good.substr(0, 5),                // shorter than the count
      good.substr(0, good.size() - 3),  // entry cut short
      good + "extra",                   // trailing bytes
      hugeCount,                        // count beyond the file
      unterminated,                     // a string without its zero
  };
  // Each case must fail and leave the table empty, with no entries kept from before the damage.
  // The printed size tells which case failed.
  for (const std::string& bytes : cases) {
    setFileBytes(bytes);
    StringHash loaded(true);
    EXPECT_FALSE(StringHashCache::readFile(path, loaded, archiveTime)) << bytes.size();
    EXPECT_EQ(0u, loaded.count());
  }
  // A damaged cache is simply rebuilt by writing it again.
  ASSERT_TRUE(StringHashCache::writeFile(path, table, 8192, archiveTime));
  StringHash loaded(true);
  EXPECT_TRUE(StringHashCache::readFile(path, loaded, archiveTime));
  EXPECT_EQ(std::u16string(u"value"), loaded.find(u"key"));
}

TEST_F(StringHashCacheTest, ThroughThePrintersDriverName) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Cache Printer";
  // The same driver name as in SetUp, so the printer-based calls reach the file that fileBytes
  // reads.
  config.driverName = u"Teska Driver";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Cache Printer", 0);
  ASSERT_NE(nullptr, printer);
  StringHash table(true);
  table.insert(u"copies", u"registory");
  ASSERT_TRUE(StringHashCache::write(u"stream_filter.dat", printer.get(), table, 8192, archiveTime));
  EXPECT_FALSE(fileBytes().empty());  // the same file as cachePath(driver, name)
  StringHash loaded(true);
  EXPECT_TRUE(StringHashCache::read(u"stream_filter.dat", printer.get(), loaded, archiveTime));
  EXPECT_EQ(std::u16string(u"registory"), loaded.find(u"copies"));
  // Without a printer there is no driver name to build the path from, so reading fails.
  EXPECT_FALSE(StringHashCache::read(u"stream_filter.dat", nullptr, loaded, archiveTime));
}

TEST(CfzAccess, FindsTheArchiveThroughTheModulesIni) {
  HMODULE self = GetModuleHandleW(nullptr);
  const std::string ini = tesnav::nativePath(GetModuleIniPath(self));
  ASSERT_FALSE(ini.empty());
  const std::string folder = tesnav::nativePath(GetModuleFolder(self));
  ASSERT_TRUE(zipfixture::writeZip(folder + "cfz-test/data.cfz", {{"metadata/config/paper_information.json", "{}"}}));
  // The archive name is relative, and the file was placed below the module folder, so this also
  // tests how the path is resolved.
  tesnav::testing::writeFile(ini, "[common_scope]\r\nArchive_FileName=cfz-test\\data.cfz\r\n");
  {
    // The block ends the life of this object before the ini file is rewritten; the second half
    // creates a new one that reads the changed setting.
    std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(self, nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(cfz->read(u"metadata/config/paper_information.json", bytes));
    EXPECT_EQ("{}", std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(cfz->read(u"", bytes));
    // The entry was stored with forward slashes, so the listing must also accept a backslash in
    // the prefix.
    EXPECT_EQ(1u, cfz->list(u"metadata\\").size());
    EXPECT_EQ(2024, cfz->fileTime(u"metadata/config/paper_information.json").year);
    // With an open archive an empty name still gives a real time; the test without a module
    // expects the default time for the same call.
    EXPECT_FALSE(FileTimeEquals(FileDateTime(), cfz->fileTime(u"")));
    EXPECT_FALSE(cfz->write(u"metadata/x.json", {1, 2}));
  }
  // Without the key only the module folder is named: no archive opens there.
  tesnav::testing::writeFile(ini, "[common_scope]\r\nOther=1\r\n");
  {
    std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(self, nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(cfz->read(u"metadata/config/paper_information.json", bytes));
    EXPECT_TRUE(cfz->list(u"").empty());
  }
  // The ini file belongs to the test program itself, so leaving it behind would affect later tests
  // and runs.
  std::remove(ini.c_str());
}

// A null module still yields a usable object. Reads and writes return false, the listing is empty
// and the time is the default, so callers need no separate null check.
TEST(CfzAccess, WithoutAModuleEverythingFailsSoftly) {
  std::unique_ptr<CfzAccess> cfz = CreateCfzAccess(nullptr, nullptr);
  ASSERT_NE(nullptr, cfz);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(cfz->read(u"metadata/config/paper_information.json", bytes));
  EXPECT_TRUE(cfz->list(u"").empty());
  EXPECT_TRUE(FileTimeEquals(FileDateTime(), cfz->fileTime(u"")));
  EXPECT_FALSE(cfz->write(u"x", {1}));
  EXPECT_FALSE(cfz->write(u"x", {}));
}

}  // namespace
