#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "FakeCapsDB.h"
#include "PackedBlob.h"
#include "Serialize.h"
#include "StorageFileAccess.h"

namespace {

class FilterArchive : public StorageFileAccess {
 public:
  std::string filter;
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    if (path != u"metadata/config/stream_filter.json" || filter.empty()) return false;
    bytes.assign(filter.begin(), filter.end());
    return true;
  }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return FileDateTime(); }
};

std::string unpacked(const std::vector<uint8_t>& blob) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(DecompressVectorWithLengthPrefix(blob, &out));
  return std::string(out.begin(), out.end());
}

class SerializeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive.filter = "{\"devmode\":[\"a\",\"b\",\"q\",5],\"plugin\":[\"c\"],\"registory\":[\"a\",\"r\"],\"odd\":\"x\"}";
    caps.features = {u"a", u"b", u"c", u"q"};
    caps.attributes = {u"r", u"z"};
    caps.options = {u"duplexunit", u"tray3"};
    for (const char16_t* n : {u"a", u"b", u"c", u"r", u"z", u"duplexunit", u"tray3"})
      caps.setValue(n, std::u16string(n) + u"1");
    caps.setValue(u"b", u"say \"hi\"\\\n");
  }
  FilterArchive archive;
  FakeCapsDB caps;
};

TEST_F(SerializeTest, FilterDecidesTheStream) {
  auto s = CreateSerialize(nullptr, nullptr, nullptr, &caps, &archive);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(u"registory", s->streamOf(u"a"));
  EXPECT_EQ(u"devmode", s->streamOf(u"b"));
  EXPECT_EQ(u"plugin", s->streamOf(u"c"));
  EXPECT_EQ(u"", s->streamOf(u"x"));

  std::vector<uint8_t> out;
  ASSERT_TRUE(s->collectDevmodeStream(out));
  // "q" has no value: the text ends right after the previous member.
  EXPECT_EQ("{\"b\":\"say \\\"hi\\\"\\\\\\n\"}", unpacked(out));
  ASSERT_TRUE(s->collectRegistoryStream(out));
  EXPECT_EQ("{\"a\":\"a1\",\"r\":\"r1\",\"duplexunit\":\"duplexunit1\",\"tray3\":\"tray31\"}", unpacked(out));
  ASSERT_TRUE(s->collectPluginStream(out));
  EXPECT_EQ("{\"c\":\"c1\"}", unpacked(out));
  EXPECT_FALSE(s->collectJobcodeStream(out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(0, caps.outstanding);

  caps.listsAvailable = false;
  EXPECT_FALSE(s->collectDevmodeStream(out));
}

TEST_F(SerializeTest, FilterFailures) {
  for (const char* text : {"", "{broken", "{\"devmode\":[]}", "{\"devmode\":\"a\"}"}) {
    archive.filter = text;
    EXPECT_EQ(nullptr, CreateSerialize(nullptr, nullptr, nullptr, &caps, &archive)) << text;
  }
  EXPECT_EQ(nullptr, CreateSerialize(nullptr, nullptr, nullptr, nullptr, &archive));
}

TEST_F(SerializeTest, SampleModelFilter) {
  std::ifstream in(std::string(TESNAV_SOURCE_DIR) + "/data/archive/metadata/config/stream_filter.json");
  ASSERT_TRUE(in.good());
  archive.filter = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto s = CreateSerialize(nullptr, nullptr, nullptr, &caps, &archive);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(u"devmode", s->streamOf(u"orientation"));
  EXPECT_EQ(u"jobcode", s->streamOf(u"jobtype"));
}

}  // namespace
