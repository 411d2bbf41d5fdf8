/*
 * Tests the question classes that sit on the library bindings, over SNMP, the device link and the
 * port monitor. Each object is created once, asked for names, sizes, trays or media types, and
 * asked again after the description is rewritten, since the fakes answer from its current text.
 * Many answers come with a status number, where 1 goes with busy, 2 with failure and 3 with a
 * missing address. The tests check both, because false or an empty text can also be a genuine
 * answer.
 */
#include <gtest/gtest.h>

#include "DeviceFixture.h"
#include "DeviceQuery.h"

using namespace capsdb::device;
using capsdb::Text;

using DeviceQueryTest = FakePrinter;

TEST_F(DeviceQueryTest, SnmpQuestions) {
  describeSample();
  // Starting at 9 shows that the status is written on success too.
  uint32_t status = 9;
  auto query = SnmpDeviceQuery::create(u"P1", "tamvor", status, modulePath());
  ASSERT_TRUE(query);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(query->deviceName(status), u"Teska Sample C300");
  EXPECT_TRUE(query->hasPclXl(status));
  EXPECT_TRUE(query->isMakersDevice(status));
  EXPECT_EQ(query->colourType(status), u"color");
  EXPECT_EQ(query->largestMedia(status), u"nota4");
  EXPECT_EQ(status, 0u);

  // Extra lines follow the sample, and a repeated single key replaces the earlier value. Of the
  // colorant counts tried, 4 alone is color. A feed of 296999 gives a4 although the cross size is
  // 420000, whereas the sample's 420000 by 297000 gives nota4. With mediaunit=3 the answer still
  // reads nota4 but the status is 2, so the name alone does not show the failure.
  struct Case {
    const char* extra;
    const char16_t* colour;
    const char16_t* media;
    uint32_t mediaStatus;
  } cases[] = {
      {"colorants=3\n", u"monochrome", u"nota4", 0},
      {"colorants=5\nmediafeed=296999\nmediacross=420000\n", u"monochrome", u"a4", 0},
      {"mediaunit=3\nmediafeed=500000\nmediacross=500000\n", u"color", u"nota4", 2},
  };
  for (const Case& c : cases) {
    describeSample(c.extra);
    uint32_t s = 0;
    EXPECT_EQ(query->colourType(s), c.colour) << c.extra;
    EXPECT_EQ(query->largestMedia(s), c.media) << c.extra;
    EXPECT_EQ(s, c.mediaStatus) << c.extra;
  }
  // Neither entry equals the sample's PCL XL Emulation: one differs in case, the other ends in a
  // blank. The match is exact, and finding none is a valid no with status 0.
  describeSample("interpreters=PCL XL emulation|PCL XL Emulation \n");
  EXPECT_FALSE(query->hasPclXl(status));
  EXPECT_EQ(status, 0u);
}

// A null query does not imply a non-zero status: a refused community gives null with 0. Callers
// have to test the pointer; the status only adds a reason.
TEST_F(DeviceQueryTest, SnmpCreationFailures) {
  struct Case {
    const char* extra;
    uint32_t status;
  } cases[] = {{"", 0},  // refused community: MIB open, probe failed
               {"address.error=50\n", 3},
               {"mib.load=0\n", 2}};
  for (const Case& c : cases) {
    describeSample(c.extra);
    uint32_t status = 9;
    EXPECT_FALSE(SnmpDeviceQuery::create(u"P1", "public", status, modulePath())) << c.extra;
    EXPECT_EQ(status, c.status) << c.extra;
  }
}

TEST_F(DeviceQueryTest, DeviceLinkTraysAndValues) {
  // Tray lines add to the sample's two. Four entries still come out, because Unknown Tray has no
  // driver name and is dropped, while Tray 3 (LCT) becomes both tray3 and tray3lct. Flag 256 makes
  // Tray 2 custompapersize whatever its measurements.
  describeSample("tray=Tray 2|100|100|1||256|4|2|1\ntray=Unknown Tray|210|297|1||0|3|8|1\n");
  uint32_t status = 9;
  auto holder = DeviceQueryHolder::create(u"P1", status, modulePath());
  ASSERT_TRUE(holder);
  DeviceTrayList trays;
  ASSERT_TRUE(holder->inputTrays(&trays));
  ASSERT_EQ(trays.size(), 4u);
  EXPECT_EQ(trays[0].tray, u"tray1");
  EXPECT_EQ(trays[0].paper, u"a4");
  EXPECT_EQ(trays[0].media, u"plain");
  EXPECT_EQ(trays[1].tray, u"tray3");
  EXPECT_EQ(trays[2].tray, u"tray3lct");
  EXPECT_EQ(trays[2].paper, u"a4");
  // 8388608 is 1u << 23, which sends the lookup on to the code bytes; 1:8 puts 0x08 in byte 1, and
  // that is film.
  EXPECT_EQ(trays[2].media, u"film");
  EXPECT_EQ(trays[3].paper, u"custompapersize");
  EXPECT_EQ(holder->optionCodes(), (capsdb::Int32List{3, 7}));
  EXPECT_EQ(holder->category128Codes(), (capsdb::Int32List{9}));
  EXPECT_EQ(holder->activeEntryNames(), (capsdb::TextList{u"fax"}));
  Text memory;
  EXPECT_TRUE(holder->installedMemoryName(&memory));
  EXPECT_EQ(memory, u"768mb");
  capsdb::device::CustomMediaTypeList none;
  EXPECT_TRUE(holder->mediaTypes(&none));
  EXPECT_TRUE(none.empty());
  Text address;
  EXPECT_TRUE(holder->printerAddress(u"P1", &address));
  EXPECT_EQ(address, u"192.0.2.10");

  struct FlagCase {
    const char* extra;
    bool flag, answered;
  } flags[] = {{"", true, true}, {"function.state=1\n", false, true}, {"info.error=31\n", false, false}};
  for (const FlagCase& c : flags) {
    describeSample(c.extra);
    // Starts as the opposite of what is expected, so the call has to write it. function.state=1 is
    // an answered no, while info.error=31 is no answer.
    bool answered = !c.answered;
    EXPECT_EQ(holder->functionFlag(&answered), c.flag) << c.extra;
    EXPECT_EQ(answered, c.answered) << c.extra;
  }

  // 104857600 bytes are 100 MiB, below the smallest label of 128, so the name is empty although
  // the call succeeds.
  describeSample("memory=104857600\n");
  EXPECT_TRUE(holder->installedMemoryName(&memory));
  EXPECT_EQ(memory, u"");

  // Busy and failing information calls leave the lists empty.
  for (const char* fault : {"info.error=1237\n", "info.error=31\n"}) {
    describeSample(fault);
    trays.clear();
    EXPECT_FALSE(holder->inputTrays(&trays));
    EXPECT_TRUE(trays.empty());
    EXPECT_TRUE(holder->optionCodes().empty());
  }
}

TEST_F(DeviceQueryTest, DeviceLinkModelQuestionsNeverAnswerAnEmptyName) {
  describeSample();
  uint32_t status = 9;
  auto query = LinkedDeviceQuery::create(u"P1", status, modulePath());
  ASSERT_TRUE(query);
  status = 0;
  EXPECT_EQ(query->deviceName(status), u"Teska Sample C300");
  EXPECT_TRUE(query->hasPclXl(status));
  EXPECT_EQ(query->largestMedia(status), u"nota4");
  EXPECT_EQ(status, 0u);
  describeSample("colour=3\n");
  EXPECT_EQ(query->colourType(status), u"monochrome");
  describeSample("colour=7\n");
  EXPECT_EQ(query->colourType(status), u"color");

  // A device that gives no interpreter list does not speak PCL XL; the
  // question itself did not fail.
  describeSample("funcinfo.error=31\n");
  status = 0;
  EXPECT_FALSE(query->hasPclXl(status));
  EXPECT_EQ(status, 0u);
  describeSample("info.error=31\n");
  EXPECT_FALSE(query->hasPclXl(status));
  EXPECT_EQ(status, 2u);
  // Set back by hand so that the 2 below belongs to this call and not to the one before.
  status = 0;
  EXPECT_EQ(query->deviceName(status), u"");
  EXPECT_EQ(status, 2u);
  // An empty model is treated as a failed question, not as a device with an empty name.
  describeSample("model=\n");
  status = 0;
  EXPECT_EQ(query->deviceName(status), u"");
  EXPECT_EQ(status, 2u);
}

TEST_F(DeviceQueryTest, CustomMediaTypesOverTheCommunicationLibrary) {
  // Entries: the device's own plain (1), a custom type on it, one on entry 3
  // (out of a two-entry list... here the third entry), one beyond the list.
  describeSample(
      "mediatype=1|2|Plain|0\n"
      "mediatype=16777216|2024|\\x83\\x65\\x83\\x58|1||0:4\n"
      "mediatype=16777216|106|caf\\xe9|9||0:1\n");
  uint32_t status = 9;
  auto source = PortMonitorMediaTypes::create(u"P1", "tamvor", status, modulePath());
  ASSERT_TRUE(source);
  CustomMediaTypeList types;
  ASSERT_TRUE(source->mediaTypes(&types));
  // One entry of three survives: the first is not custom, and the last refers to base entry 9,
  // past the end of the list. The second has bit 24 set and custom byte 0 equal to 4, hence
  // +custom3. Its number 2024 leads through charset 1 to code page 932, which reads the four bytes
  // as two katakana characters.
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].optionName, u"+custom3");
  EXPECT_EQ(types[0].baseName, u"plain");
  EXPECT_EQ(types[0].displayName, u"\u30c6\u30b9");
  EXPECT_EQ(types[0].number, 0);

  describeSample("mediatypes.error=31\n");
  types.clear();
  EXPECT_FALSE(source->mediaTypes(&types));

  describeSample("address.error=50\n");
  EXPECT_FALSE(PortMonitorMediaTypes::create(u"P1", "tamvor", status, modulePath()));
  EXPECT_EQ(status, 3u);
  // A busy connection yields no object either, but status 1 tells it from the missing address
  // above.
  describeSample("connect=1223\n");
  EXPECT_FALSE(PortMonitorMediaTypes::create(u"P1", "tamvor", status, modulePath()));
  EXPECT_EQ(status, 1u);
}

TEST_F(DeviceQueryTest, PortMonitorInformation) {
  describeSample(
      "tray=Tray 5|0|0|0||0|7|9|6\n"
      "mediatype=0|2024|\\x83\\x65|0||0|100|1\n"
      "mediatype=0|9999|caf\\xe9|0||0|101|6\n"
      "mediatype=0|2252|line1\\x0aline2|0||0|102|1\n");
  auto dll = CommDll::create(modulePath());
  ASSERT_TRUE(dll);
  uint32_t state = 0;
  // The port has to be opened before the binding is moved into PortMonitorDeviceInfo, since dll is
  // empty afterwards.
  ASSERT_EQ(dll->openPort("P1", "tamvor", &state), 0u);
  PortMonitorDeviceInfo port(std::move(dll));
  uint32_t status = 9;
  EXPECT_TRUE(port.hasPclXl(status));
  EXPECT_EQ(port.deviceName(status), u"Teska Sample C300");
  EXPECT_EQ(port.getOptionIds(), (capsdb::Int32List{3, 7}));
  Text memory;
  EXPECT_EQ(port.getMemory(memory), 0u);
  EXPECT_EQ(memory, u"768mb");
  // Here the last three numbers of a tray line decide, not its size: Tray 5 reports zero
  // dimensions, yet 7, 9 and 6 give tray5, a4 and thick.
  DeviceTrayList trays;
  EXPECT_TRUE(port.listTrays(trays));
  ASSERT_EQ(trays.size(), 4u);  // tray1, tray3 + tray3lct, tray5
  EXPECT_EQ(trays[1].tray, u"tray3");
  EXPECT_EQ(trays[2].tray, u"tray3lct");
  EXPECT_EQ(trays[2].paper, u"a4");
  EXPECT_EQ(trays[2].media, u"film");
  EXPECT_EQ(trays[3].tray, u"tray5");
  EXPECT_EQ(trays[3].paper, u"a4");
  EXPECT_EQ(trays[3].media, u"thick");
  CustomMediaTypeList types;
  EXPECT_EQ(port.getMediaTypes(types), 1);
  ASSERT_EQ(types.size(), 3u);
  // Code 100 is +custom1, and the base code 1 after it is plain.
  EXPECT_EQ(types[0].optionName, u"+custom1");
  EXPECT_EQ(types[0].baseName, u"plain");
  EXPECT_EQ(types[0].displayName, u"\u30c6");
  EXPECT_EQ(types[0].number, 1);
  // 9999 has no row, so the text falls back to charset 0 and the thread's ANSI code page, which
  // must read byte e9 as an accented e for this to hold.
  EXPECT_EQ(types[1].displayName, u"caf\u00e9");
  EXPECT_EQ(types[1].number, 0);
  EXPECT_EQ(types[2].displayName, u"line1");  // a device text adds no line
  // borderline is left out because its flag is 0.
  EXPECT_EQ(port.getPluginFunctions(), (capsdb::TextList{u"watermark"}));
  bool supported = false;
  EXPECT_TRUE(port.getSecurityPrint(supported));
  EXPECT_TRUE(supported);

  // Without 17 among the languages there is no PCL XL, a valid answer with status 0. An empty
  // securityprint is no answer, so that call itself returns false.
  describeSample("languages=5,6\nsecurityprint=\n");
  EXPECT_FALSE(port.hasPclXl(status));
  EXPECT_EQ(status, 0u);
  EXPECT_FALSE(port.getSecurityPrint(supported));
  describeSample("request.error=56\n");
  EXPECT_FALSE(port.hasPclXl(status));
  EXPECT_EQ(status, 1u);
  trays.clear();
  EXPECT_FALSE(port.listTrays(trays));  // a failed request is no answer
  types.clear();
  EXPECT_EQ(port.getMediaTypes(types), 0);
  // The request works this time and reading the values fails; the result must again be 0, with no
  // half-read entries in the list.
  describeSample("value.error=83\n");
  EXPECT_EQ(port.getMediaTypes(types), 0);
  EXPECT_TRUE(types.empty());
}
