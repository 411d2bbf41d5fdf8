// Null, stale and foreign handles and arguments: every export answers its
// failure value and changes nothing.
#include "CdbHost.h"

namespace cdbtest {
namespace {

TEST_F(CdbTest, NullAndStaleHandlesGetFailureValues) {
  void* stale = open();
  ASSERT_NE(stale, nullptr);
  // From here on the pointer is stale, though it once was a valid handle. The loop tries it next
  // to null and the address of a plain int.
  cdb.release(stale);
  int foreign = 0;
  for (void* h : {static_cast<void*>(nullptr), stale, static_cast<void*>(&foreign)}) {
    EXPECT_EQ(cdb.extendNames(h), nullptr);
    EXPECT_EQ(cdb.featureNames(h), nullptr);
    EXPECT_EQ(cdb.optionNames(h), nullptr);
    EXPECT_EQ(cdb.attributeNames(h), nullptr);
    EXPECT_EQ(cdb.getItem(h, u"duplex"), nullptr);
    EXPECT_EQ(cdb.getValue(h, u"duplex"), nullptr);
    EXPECT_EQ(cdb.getStaticInfo(h, u"duplex"), nullptr);
    EXPECT_EQ(cdb.getDataItems(h, u"duplex"), nullptr);
    EXPECT_EQ(cdb.getModelName(h), nullptr);
    EXPECT_EQ(cdb.setValue(h, u"duplex", u"opentotop", 0), 0);
    cdb.setMulti(h, u"{\"duplex\": \"opentotop\"}");
    cdb.resetValue(h, u"duplex");
    cdb.resetMulti(h, u"[\"duplex\"]");
    EXPECT_EQ(cdb.updateNow(h), 6);
    // Releasing such a handle must be harmless too; for the stale one this is a second release.
    cdb.release(h);
  }
  // Still zero, so no call wrote through the foreign pointer.
  EXPECT_EQ(foreign, 0);
}

TEST_F(CdbTest, NullArgumentsAndUnknownRecords) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(cdb.getItem(h, nullptr), nullptr);
  EXPECT_EQ(cdb.getValue(h, nullptr), nullptr);
  EXPECT_EQ(cdb.getStaticInfo(h, nullptr), nullptr);
  EXPECT_EQ(cdb.getDataItems(h, nullptr), nullptr);
  EXPECT_EQ(cdb.getDataItems(h, u"nosuchitem"), nullptr);
  EXPECT_EQ(cdb.setValue(h, nullptr, u"on", 0), 0);
  EXPECT_EQ(cdb.setValue(h, u"duplex", nullptr, 0), 0);
  cdb.resetValue(h, nullptr);
  // The refused sets and the reset without a name must have left the item at its default.
  EXPECT_EQ(cdb.value(h, u"duplex"), "off");

  uint32_t unknown[8] = {0x4B4E4E55u};  // "UNNK": nothing is freed
  cdb.releaseList(unknown);
  cdb.releaseList(nullptr);
  cdb.releaseStream(nullptr);
  cdb.release(h);
}

TEST_F(CdbTest, CreationFailsWithoutModelOrNames) {
  CDB_DataAccess_S d = data.record();
  CDB_PrinterInfoAccess_S i = info.record();
  EXPECT_EQ(cdb.create(nullptr, &d, &i, u"alice", 0, 0, nullptr), nullptr);
  // A null account name is refused, whereas the empty one used further down is accepted.
  EXPECT_EQ(cdb.create(kModel.c_str(), &d, &i, nullptr, 0, 0, nullptr), nullptr);
  EXPECT_EQ(cdb.create(u"No Such Model", &d, &i, u"alice", 0, 0, nullptr), nullptr);
  // The quotes must be taken as part of the name, so that it matches no model.
  EXPECT_EQ(cdb.create(u"Teska' or '1'='1", &d, &i, u"alice", 0, 0, nullptr), nullptr);
  // Without any host record the model still loads (nothing to read or write).
  void* bare = cdb.create(kModel.c_str(), nullptr, nullptr, u"", 0, 0, nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(cdb.value(bare, u"duplex"), "off");
  cdb.release(bare);
}

// Fetches three kinds of result, releases the object and reads them afterwards. This holds only if
// the records carry their own copies of the text, and the release functions for them need no
// object handle.
TEST_F(CdbTest, RecordsOutliveTheObject) {
  void* h = open();
  ASSERT_NE(h, nullptr);
  CdbItemRecord* item = cdb.getItem(h, u"duplex");
  CdbNameRecord* names = cdb.featureNames(h);
  char16_t* value = cdb.getValue(h, u"orientation");
  cdb.release(h);
  // Checked before the records are dereferenced below, so a missing record ends the test instead
  // of crashing it.
  ASSERT_NE(item, nullptr);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(std::u16string(item->name), u"duplex");
  EXPECT_EQ(std::u16string(value), u"portrait");
  cdb.releaseList(item);
  cdb.releaseList(names);
  cdb.releaseStream(value);
}

}  // namespace
}  // namespace cdbtest
