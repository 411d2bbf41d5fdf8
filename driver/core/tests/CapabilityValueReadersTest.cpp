/*
 * Checks the functions that turn capability records into option names, numbers, limit texts and
 * public devmode fields. Each test fills an in-memory FakeCapsDB, takes a record from it, passes
 * the record to a reader and gives it back. The fake counts the records handed out, and a final
 * zero in caps.outstanding shows that neither the test nor a reader kept one. FakeDeviceDB stands
 * beside it as the source of a printer's default devmode.
 */
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <cstring>

#include "CapabilityValueReaders.h"
#include "DeviceDBIF.h"
#include "FakeCapsDB.h"
#include "windows.h"

namespace {

class FakeDeviceDB : public DeviceDBIF {
 public:
  bool hasDefault = false;
  uint32_t fields = 0;
  uint32_t getDevmodeSize() override { return kDrvDevmodeSize; }
  bool getPrinterDevmode(DrvDevmode_S*) override { return false; }
  // On failure the buffer stays untouched. On success only dmFields is non-zero, so the result of
  // ComputePublicFields can be traced back to that one value.
  bool getDefaultDevmode(DrvDevmode_S* dm) override {
    if (!hasDefault) return false;
    std::memset(dm, 0, sizeof *dm);
    dm->dmPublic.dmFields = fields;
    return true;
  }
};

TEST(CapabilityValueReaders, OptionNamesAndNumbers) {
  FakeCapsDB caps;
  // "letter" and "again" both carry the value 1, so a lookup by number must settle a tie: the
  // earlier option wins. "nodata" has no value to compare and must be passed over without an
  // error.
  caps.pickOne(u"papersize", {{u"a4", {u"9"}}, {u"letter", {u"1"}}, {u"nodata", {}}, {u"again", {u"1"}}});
  CdbItemStaticInfoRecord* info = caps.getItemStaticInfo(u"papersize");
  EXPECT_EQ(u"letter", GetOptionNameByNumber(info, 1));
  EXPECT_EQ(u"a4", GetOptionNameByNumber(info, 9));
  EXPECT_EQ(u"", GetOptionNameByNumber(info, 5));
  EXPECT_EQ(1, GetOptionNumberByName(info, u"letter"));
  EXPECT_EQ(0, GetOptionNumberByName(info, u"tabloid"));
  // An option without data gives 0, the same answer as an unknown name, so a caller cannot tell
  // the two apart by the number.
  EXPECT_EQ(0, GetOptionNumberByName(info, u"nodata"));
  EXPECT_EQ(0, GetOptionNumberByName(info, u""));
  EXPECT_EQ(u"", GetOptionNameByNumber(nullptr, 1));
  EXPECT_EQ(0, GetOptionNumberByName(nullptr, u"a4"));
  caps.releaseInfo(info);

  caps.pickOne(u"broken", {{u"x", {u"12abc"}}});
  info = caps.getItemStaticInfo(u"broken");
  // "12abc" is not cut down to 12: a value that is not wholly a number throws in both directions
  // of the lookup, even when the number asked for is 12.
  EXPECT_THROW(GetOptionNumberByName(info, u"x"), boost::bad_lexical_cast);
  EXPECT_THROW(GetOptionNameByNumber(info, 12), boost::bad_lexical_cast);
  caps.releaseInfo(info);
  EXPECT_EQ(0, caps.outstanding);
}

TEST(CapabilityValueReaders, LexicalConversion) {
  EXPECT_EQ(42, LexicalToInt32(u"  42"));
  EXPECT_EQ(-7, LexicalToInt16(u"-7"));
  // Leading blanks are accepted above, but trailing ones are not. 2147483648 is one more than an
  // int32_t can hold and throws instead of wrapping, as 32768 does for int16_t below.
  for (const char16_t* bad : {u"", u"4 2", u"42 ", u"1.5", u"+", u"x", u"2147483648"})
    EXPECT_THROW(LexicalToInt32(bad), boost::bad_lexical_cast);
  EXPECT_THROW(LexicalToInt16(u"32768"), boost::bad_lexical_cast);
  EXPECT_THROW(LexicalToInt32(nullptr), boost::bad_lexical_cast);
}

TEST(CapabilityValueReaders, ResolutionCandidates) {
  FakeCapsDB caps;
  caps.pickOne(
      u"resolution",
      {{u"fine", {u"600", u"600", u"1"}}, {u"coarse", {u"300", u"300", u"1"}}, {u"smooth", {u"600", u"600", u"2"}}});
  CdbItemStaticInfoRecord* info = caps.getItemStaticInfo(u"resolution");
  EXPECT_EQ((std::vector<std::u16string>{u"fine", u"smooth"}), GetResolutionOptionNames(info, 600, 600));
  // Both axes must match: 600 by 0 finds nothing although the first axis fits two options.
  EXPECT_TRUE(GetResolutionOptionNames(info, 600, 0).empty());
  EXPECT_TRUE(GetResolutionOptionNames(info, 1200, 1200).empty());
  caps.releaseInfo(info);

  caps.pickOne(u"quality", {{u"fine", {u"600", u"600"}}});
  info = caps.getItemStaticInfo(u"quality");
  EXPECT_TRUE(GetResolutionOptionNames(info, 600, 600).empty());  // not the item "resolution"
  caps.releaseInfo(info);

  caps.pickOne(u"resolution", {{u"fine", {u"600", u"600"}}, {u"bad", {u"x"}}});
  info = caps.getItemStaticInfo(u"resolution");
  EXPECT_TRUE(GetResolutionOptionNames(info, 600, 600).empty());  // a failure empties the list
  caps.releaseInfo(info);
}

TEST(CapabilityValueReaders, LimitTexts) {
  FakeCapsDB caps;
  // The last argument is a divisor for the text: 4318 with 10 reads "431.8", and the minimum 0
  // still shows its decimal as "0.0". "copies" has no divisor and prints whole numbers.
  caps.range(u"width", 0, 4318, 10);
  caps.range(u"copies", 1, 9999);
  caps.items[u"name"].kind = u"string";
  caps.items[u"name"].min = 1;
  caps.items[u"name"].max = 32;
  caps.pickOne(u"duplex", {{u"off", {}}});
  struct Case {
    const char16_t* item;
    const char16_t* min;
    const char16_t* max;
  };
  for (const Case& c : {Case{u"width", u"0.0", u"431.8"}, Case{u"copies", u"1", u"9999"}, Case{u"name", u"1", u"32"},
                        Case{u"duplex", u"", u""}}) {
    CdbItemRecord* item = caps.getItem(c.item);
    EXPECT_EQ(c.min, GetItemMinimumText(item));
    EXPECT_EQ(c.max, GetItemMaximumText(item));
    caps.releaseItem(item);
  }
  EXPECT_EQ(u"", GetItemMinimumText(nullptr));
  EXPECT_EQ(0, caps.outstanding);
}

TEST(CapabilityValueReaders, CurrentValuesAndPublicFields) {
  FakeCapsDB caps;
  caps.setValue(u"duplexable", u"on");
  caps.setValue(u"collatable", u"off");
  caps.setValue(u"colorspec", u"monochrome");
  EXPECT_EQ(u"on", GetItemCurrentValueString(&caps, u"duplexable"));
  EXPECT_EQ(u"", GetItemCurrentValueString(&caps, u"missing"));
  EXPECT_EQ(u"", GetItemCurrentValueString(nullptr, u"duplexable"));
  EXPECT_EQ(0, caps.outstanding);

  // The two results differ by 0x1000, the duplex bit, which needs a named item whose value is
  // "on". "collatable" is "off" here and adds nothing.
  EXPECT_EQ(0x3F0Fu, ComputePublicFields(&caps, nullptr, u"duplexable", u"collatable"));
  EXPECT_EQ(0x2F0Fu, ComputePublicFields(&caps, nullptr, u"", u""));
  FakeDeviceDB device;
  device.hasDefault = true;
  device.fields = 0x3;
  caps.setValue(u"colorspec", u"color");
  caps.setValue(u"collatable", u"on");
  // The device's 0x3 replaces the built-in field set. Duplex adds 0x1000, collate 0x8000, and the
  // remaining 0x3800000 was absent while colorspec was monochrome.
  EXPECT_EQ(0x3809003u, ComputePublicFields(&caps, &device, u"duplexable", u"collatable"));
  EXPECT_EQ(0x3u, ComputePublicFields(nullptr, &device, u"duplexable", u"collatable"));
}

TEST(CapabilityValueReaders, NameListsAndLastError) {
  char16_t a[] = u"first";
  char16_t b[] = u"third";
  CdbNameRecord third{kTagName, nullptr, b};
  // The middle record has no name. It must be skipped without ending the walk, so "third" is still
  // reached, and the names are appended behind what the vector already held.
  CdbNameRecord second{kTagName, &third, nullptr};
  CdbNameRecord first{kTagName, &second, a};
  std::vector<std::u16string> out{u"kept"};
  EXPECT_TRUE(NameListToVector(&first, out));
  EXPECT_EQ((std::vector<std::u16string>{u"kept", u"first", u"third"}), out);

  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(GetLastErrorMessage().empty());
}

}  // namespace
