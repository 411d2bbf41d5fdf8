/*
 * Checks how a serializer sorts the settings of a caps database into packed JSON streams, guided
 * by a filter file, and how that filter is cached. FilterArchive serves the filter text from
 * memory, and the fixture fills the caps database with features, attributes and options. Each test
 * creates a serializer from the two, then asks it for the stream of a name or for a whole stream.
 * The cache comes into play in the one test that passes a printer handle.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "FakeCapsDB.h"
#include "PackedBlob.h"
#include "PrinterHandle.h"
#include "Serialize.h"
#include "StorageFileAccess.h"
#include "StringHash.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

namespace {

class FilterArchive : public StorageFileAccess {
 public:
  std::string filter;
  FileDateTime time;
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    // An empty filter string plays the part of a missing file, which lets a test take the file
    // away with filter.clear().
    if (path != u"metadata/config/stream_filter.json" || filter.empty()) return false;
    bytes.assign(filter.begin(), filter.end());
    return true;
  }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return time; }
};

std::string unpacked(const std::vector<uint8_t>& blob) {
  std::vector<uint8_t> out;
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
  EXPECT_TRUE(DecompressVectorWithLengthPrefix(blob, &out));
  return std::string(out.begin(), out.end());
}

class SerializeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is deliberately untidy: "a" is in two lists, one list holds the number 5 and "odd"
    // is no list at all. Loading must still succeed.
    archive.filter = "{\"devmode\":[\"a\",\"b\",\"q\",5],\"plugin\":[\"c\"],\"registory\":[\"a\",\"r\"],\"odd\":\"x\"}";
    // "q" is a feature but gets no value in the loop below.
    caps.features = {u"a", u"b", u"c", u"q"};
    caps.attributes = {u"r", u"z"};
    caps.options = {u"duplexunit", u"tray3"};
    for (const char16_t* n : {u"a", u"b", u"c", u"r", u"z", u"duplexunit", u"tray3"})
      caps.setValue(n, std::u16string(n) + u"1");
    // Replaces "b1" with a quote, a backslash and a newline, so the collected stream shows the
    // escaping.
    caps.setValue(u"b", u"say \"hi\"\\\n");
  }
  FilterArchive archive;
  FakeCapsDB caps;
};

TEST_F(SerializeTest, FilterDecidesTheStream) {
  auto s = CreateSerialize(nullptr, nullptr, nullptr, &caps, &archive);
  ASSERT_NE(nullptr, s);
  // "a" is listed under devmode as well; registory wins, so the devmode text below must not
  // contain it.
  EXPECT_EQ(u"registory", s->streamOf(u"a"));
  EXPECT_EQ(u"devmode", s->streamOf(u"b"));
  EXPECT_EQ(u"plugin", s->streamOf(u"c"));
  EXPECT_EQ(u"", s->streamOf(u"x"));

  std::vector<uint8_t> out;
  ASSERT_TRUE(s->collectDevmodeStream(out));
  // "q" has no value: the text ends right after the previous member.
  EXPECT_EQ("{\"b\":\"say \\\"hi\\\"\\\\\\n\"}", unpacked(out));
  ASSERT_TRUE(s->collectRegistoryStream(out));
  // The options duplexunit and tray3 are not in the filter, yet they follow its names here. The
  // attribute "z" is not in the filter either and has a value, but appears in no stream.
  EXPECT_EQ("{\"a\":\"a1\",\"r\":\"r1\",\"duplexunit\":\"duplexunit1\",\"tray3\":\"tray31\"}", unpacked(out));
  ASSERT_TRUE(s->collectPluginStream(out));
  EXPECT_EQ("{\"c\":\"c1\"}", unpacked(out));
  // No list in the filter is for job codes. The call fails and also empties the vector, which
  // still held the plugin stream.
  EXPECT_FALSE(s->collectJobcodeStream(out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(0, caps.outstanding);

  caps.listsAvailable = false;
  EXPECT_FALSE(s->collectDevmodeStream(out));
}

TEST_F(SerializeTest, FilterFailures) {
  // In order: a file that cannot be read, broken JSON, an empty list, and a string where a list
  // belongs.
  for (const char* text : {"", "{broken", "{\"devmode\":[]}", "{\"devmode\":\"a\"}"}) {
    archive.filter = text;
    EXPECT_EQ(nullptr, CreateSerialize(nullptr, nullptr, nullptr, &caps, &archive)) << text;
  }
  EXPECT_EQ(nullptr, CreateSerialize(nullptr, nullptr, nullptr, nullptr, &archive));
}

// The filter's cache keeps only a filter that loaded: after a failed load
// (and over an empty cache an older build left) the next object reads the
// filter file again.
TEST_F(SerializeTest, OnlyALoadedFilterIsCached) {
  tesnav::spool::PrinterConfig config;
  config.name = u"Filter Printer";
  config.driverName = u"Teska Driver";
  ASSERT_TRUE(tesnav::spool::addPrinter(config));
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Filter Printer", 0);
  ASSERT_NE(nullptr, printer);
  const std::string cache = tesnav::nativePath(StringHashCache::cachePath(u"Teska Driver", u"stream_filter.dat"));
  const std::string good = archive.filter;
  // The same time goes into the empty cache written below, so that cache is not out of date; it
  // must be passed over because it is empty.
  archive.time = FileDateTime{2024, 5, 6, 7, 8, 9};
  for (const std::string& failed :
       {std::string("{}"), std::string("{\"devmode\":[]}"), std::string(1, '\0'), std::string("empty cache")}) {
    SCOPED_TRACE(failed);
    // Without this, the cache from the previous round would serve the bad filter and hide its
    // failure.
    std::remove(cache.c_str());
    if (failed == "empty cache") {
      ASSERT_TRUE(StringHashCache::write(u"stream_filter.dat", printer.get(), StringHash(true), 8192, archive.time));
    } else {
      archive.filter = failed;
      EXPECT_EQ(nullptr, CreateSerialize(nullptr, nullptr, printer.get(), &caps, &archive));
      EXPECT_FALSE(std::ifstream(cache).good());
    }
    archive.filter = good;
    auto s = CreateSerialize(nullptr, nullptr, printer.get(), &caps, &archive);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(u"devmode", s->streamOf(u"b"));
    // Now cached, it serves without the file.
    archive.filter.clear();
    s = CreateSerialize(nullptr, nullptr, printer.get(), &caps, &archive);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(u"devmode", s->streamOf(u"b"));
  }
}

TEST_F(SerializeTest, SampleModelFilter) {
  // Reads the sample filter from the source tree, so the test also guards that data file.
  std::ifstream in(std::string(TESNAV_SOURCE_DIR) + "/data/archive/metadata/config/stream_filter.json");
  ASSERT_TRUE(in.good());
  archive.filter = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto s = CreateSerialize(nullptr, nullptr, nullptr, &caps, &archive);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(u"devmode", s->streamOf(u"orientation"));
  EXPECT_EQ(u"jobcode", s->streamOf(u"jobtype"));
}

}  // namespace
