// The database's typed access to the host's printer data: the size protocol
// of blobs, the single fixed read of texts, texts written without their
// terminator, and a host that gives no write callback.
#include <gtest/gtest.h>

#include <map>

#include "PrinterDataAccessor.h"

using capsdb::Bytes;
using capsdb::PrinterDataAccessor;
using capsdb::Text;

namespace {

// A host store that answers as the spooler does: the needed size always, the
// bytes only into a buffer that holds them.
struct HostStore {
  std::map<Text, Bytes> values;
  int reads = 0;
  int failReadNumber = 0;  // this read (1, 2, ...) fails
  static int32_t read(void* ctx, const char16_t* name, void* buffer, uint32_t size, uint32_t* needed) {
    auto* self = static_cast<HostStore*>(ctx);
    const int number = ++self->reads;
    auto it = self->values.find(name);
    if (it == self->values.end()) return 0;
    if (needed) *needed = uint32_t(it->second.size());
    if (number == self->failReadNumber) return 0;
    if (size < it->second.size() || (!buffer && !it->second.empty())) return 0;
    if (!it->second.empty()) std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(buffer));
    return 1;
  }
  static int32_t write(void* ctx, const char16_t* name, const void* data, uint32_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    static_cast<HostStore*>(ctx)->values[name] = Bytes(p, p + size);
    return 1;
  }
  PrinterDataAccessor accessor(bool writable = true) {
    return PrinterDataAccessor(CDB_DataAccess_S{this, &read, writable ? &write : nullptr});
  }
  void putText(const Text& name, const Text& text) {
    Bytes b;
    for (char16_t c : text) b.insert(b.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)});
    b.insert(b.end(), {0, 0});
    values[name] = b;
  }
};

TEST(PrinterDataAccessor, BlobsAskTheSizeFirstThenReadWhole) {
  HostStore host;
  host.values[u"CDB_Model"] = Bytes(3000, 0x5A);
  Bytes out;
  ASSERT_TRUE(host.accessor().readBlob("CDB_Model", out));
  EXPECT_EQ(out, Bytes(3000, 0x5A));
  EXPECT_EQ(host.reads, 2);

  // An empty value: the size query's own answer, and no bytes.
  host.values[u"Empty"] = Bytes();
  host.reads = 0;
  out.clear();
  EXPECT_TRUE(host.accessor().readBlob("Empty", out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(host.reads, 1);

  // The second read refused: false, the list keeps the size it was given.
  host.reads = 0;
  host.failReadNumber = 2;
  out.clear();
  EXPECT_FALSE(host.accessor().readBlob("CDB_Model", out));
  EXPECT_EQ(out.size(), 3000u);
  EXPECT_FALSE(host.accessor().readBlob("Missing", out));
}

TEST(PrinterDataAccessor, TextsAreReadOnceIntoTheirFixedRoom) {
  HostStore host;
  host.putText(u"Fits", Text(511, u'x'));  // 1024 bytes with the terminator
  host.putText(u"TooLong", Text(512, u'x'));
  Text value = u"kept";
  ASSERT_TRUE(host.accessor().readString(u"Fits", &value));
  EXPECT_EQ(value, Text(511, u'x'));
  host.reads = 0;
  value = u"kept";
  EXPECT_FALSE(host.accessor().readString(u"TooLong", &value));
  EXPECT_EQ(value, u"kept");
  EXPECT_EQ(host.reads, 1);  // no second attempt with more room
  EXPECT_FALSE(host.accessor().readString(u"Fits", nullptr));
}

TEST(PrinterDataAccessor, WritesAndNumbers) {
  HostStore host;
  PrinterDataAccessor data = host.accessor();
  ASSERT_TRUE(data.writeString(u"Text", u"ab"));
  EXPECT_EQ(host.values[u"Text"], (Bytes{'a', 0, 'b', 0}));  // no terminator
  ASSERT_TRUE(data.writeString(u"Empty", Text()));
  EXPECT_TRUE(host.values[u"Empty"].empty());
  ASSERT_TRUE(data.writeInt("Number", -2));
  int32_t number = 0;
  ASSERT_TRUE(data.readInt("Number", &number));
  EXPECT_EQ(number, -2);
  EXPECT_FALSE(data.readInt("Number", nullptr));
  EXPECT_FALSE(data.writeBlob("Blob", nullptr, 4));

  // Without a write callback every write is refused and nothing changes.
  PrinterDataAccessor readOnly = host.accessor(false);
  EXPECT_FALSE(readOnly.canWrite());
  const uint8_t bytes[2] = {1, 2};
  EXPECT_FALSE(readOnly.writeBlob("Blob", bytes, 2));
  EXPECT_FALSE(readOnly.writeInt("Number", 7));
  EXPECT_FALSE(readOnly.writeString(u"Text", u"zz"));
  EXPECT_EQ(host.values.count(u"Blob"), 0u);
  ASSERT_TRUE(readOnly.readInt("Number", &number));
  EXPECT_EQ(number, -2);
  EXPECT_EQ(host.values[u"Text"], (Bytes{'a', 0, 'b', 0}));
}

}  // namespace
