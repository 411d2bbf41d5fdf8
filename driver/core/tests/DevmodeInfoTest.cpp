/*
 * Checks how DevmodeInfo accepts a devmode, validates it and turns it into job and page texts.
 * setDevmode copies a sound devmode of the driver's own directly and sends others through a
 * DevmodeValidator, keeping some converted results in a per-thread list. Collecting settings
 * validates first if that has not happened yet, then gathers public fields, stream values and
 * chapter page values into a JobInfoFormatter. The two validators here make those paths visible,
 * one by counting and one by leaving the settings alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DevmodeInfo.h"
#include "JobInfoFormatter.h"
#include "PackedBlob.h"
#include "ThreadCache.h"

namespace {

// Builds a valid devmode from its input: copies the public part, writes a
// stream naming the printer and a running count, sets both checksums.
class CountingValidator : public DevmodeValidator {
 public:
  explicit CountingValidator(std::string name) : name_(std::move(name)) {}
  int conversions = 0;
  int loads = 0;
  bool fail = false;
  bool validateDevmode(const DrvDevmode_S* in, DrvDevmode_S* out) override {
    if (fail) return false;
    // A null output asks only for the settings to be loaded, so it is counted apart from the
    // conversions.
    if (!out) {
      ++loads;
      return true;
    }
    ++conversions;
    std::memset(out, 0, sizeof *out);
    if (in) out->dmPublic = in->dmPublic;
    // These two sizes, 220 + 4620 = 4840 bytes, mark the result as a devmode of this driver.
    out->dmPublic.dmSize = 220;
    out->dmPublic.dmDriverExtra = 4620;
    const std::string text =
        "{\"printer\":\"" + name_ + "\",\"n\":\"" + std::to_string(conversions) + "\",\"graphicsmode\":\"fine\"}";
    std::vector<uint8_t> blob;
    CompressWithLengthPrefix(text.data(), text.size(), &blob);
    std::memcpy(out->devmodeStream, blob.data(), blob.size());
    // This comes last, since a later change to the covered bytes would make the checksums wrong.
    UpdateDevmodeChecksums(out);
    return true;
  }

 private:
  std::string name_;
};

// Loads the settings as they are: the validated devmode is the input.
class EchoValidator : public DevmodeValidator {
 public:
  // Tests that read their own stream text back need this validator. CountingValidator would
  // replace the stream with its own JSON as soon as collecting settings triggers a validation. A
  // null input fails, as there is nothing to echo.
  bool validateDevmode(const DrvDevmode_S* in, DrvDevmode_S* out) override {
    if (in && out) {
      *out = *in;
      UpdateDevmodeChecksums(out);
    }
    return in != nullptr;
  }
};

// Builds a devmode that passes as the driver's own. With damagePublic a single checksum bit is
// flipped after the checksums are set, so the sizes still look right but setDevmode has to convert
// it.
DrvDevmode_S ownDevmode(int16_t copies, bool damagePublic, const std::string& text = "{\"a\":\"b\"}") {
  DrvDevmode_S dm;
  std::memset(&dm, 0, sizeof dm);
  dm.dmPublic.dmSize = 220;
  dm.dmPublic.dmDriverExtra = 4620;
  dm.dmPublic.dmCopies = copies;
  std::vector<uint8_t> blob;
  CompressWithLengthPrefix(text.data(), text.size(), &blob);
  std::memcpy(dm.devmodeStream, blob.data(), blob.size());
  UpdateDevmodeChecksums(&dm);
  if (damagePublic) dm.publicChecksum ^= 1;
  return dm;
}

class DevmodeInfoTest : public ::testing::Test {
 protected:
  // The list of converted devmodes lives in the thread's record, so without this call nothing
  // would be cached.
  void SetUp() override { tls->attachThread(); }
  void TearDown() override { tls->detachAll(); }
  std::shared_ptr<TlsAccess> tls = std::make_shared<TlsAccess>();
  std::shared_ptr<CountingValidator> first = std::make_shared<CountingValidator>("first");
  std::shared_ptr<CountingValidator> second = std::make_shared<CountingValidator>("second");
  const std::u16string printerA = u"Printer A", printerB = u"Printer B";
};

TEST_F(DevmodeInfoTest, ValidOwnDevmodeIsCopiedAsIs) {
  DevmodeInfo info(tls, first, printerA);
  const DrvDevmode_S dm = ownDevmode(3, false);
  ASSERT_TRUE(info.setDevmode(&dm));
  EXPECT_EQ(0, std::memcmp(&dm, info.devmode(), sizeof dm));
  // No conversion took place, so the devmode counts as neither validated nor loaded until
  // loadIntoDatabase runs, yet values can already be read from its stream.
  EXPECT_EQ(0, first->conversions);
  EXPECT_FALSE(info.isValidated());
  EXPECT_FALSE(info.isLoaded());
  std::u16string value;
  EXPECT_TRUE(info.getValue(u"a", value));
  EXPECT_EQ(u"b", value);
  EXPECT_FALSE(info.getValue(u"missing", value));

  info.loadIntoDatabase();
  EXPECT_TRUE(info.isValidated());
  EXPECT_TRUE(info.isLoaded());
}

TEST_F(DevmodeInfoTest, CacheHitsAndMisses) {
  const DrvDevmode_S damaged = ownDevmode(3, true);
  DevmodeInfo info(tls, first, printerA);
  ASSERT_TRUE(info.setDevmode(&damaged));
  ASSERT_TRUE(info.setDevmode(&damaged));
  EXPECT_EQ(1, first->conversions);  // second time from the list
  EXPECT_TRUE(IsTrustedDriverDevmode(&info.devmode()->dmPublic));

  // A foreign devmode is never stored.
  DrvDevmode_S foreign = damaged;
  // Without driver data the devmode is foreign. Both calls convert it, which brings the count from
  // 1 to 3.
  foreign.dmPublic.dmDriverExtra = 0;
  info.setDevmode(&foreign);
  info.setDevmode(&foreign);
  EXPECT_EQ(3, first->conversions);

  // Five distinct devmodes are kept, the sixth is converted every time.
  for (int16_t c = 10; c < 16; ++c) {
    const DrvDevmode_S dm = ownDevmode(c, true);
    info.setDevmode(&dm);
  }
  const int afterFill = first->conversions;
  // 15 copies was set a moment ago but never stored, so it is converted again and the count
  // becomes 10. The devmode with 10 copies is still in the list, which shows that a full list
  // keeps its entries and turns new ones away.
  const DrvDevmode_S sixth = ownDevmode(15, true);
  info.setDevmode(&sixth);
  EXPECT_EQ(afterFill + 1, first->conversions);
  const DrvDevmode_S stored = ownDevmode(10, true);
  info.setDevmode(&stored);
  EXPECT_EQ(afterFill + 1, first->conversions);
}

TEST_F(DevmodeInfoTest, CacheKeepsPrintersApart) {
  // Both printers get identical bytes, so only the printer name can keep the entries apart. If it
  // were left out of the comparison, printer B would receive the stream written for printer A.
  const DrvDevmode_S damaged = ownDevmode(3, true);
  DevmodeInfo onA(tls, first, printerA);
  DevmodeInfo onB(tls, second, printerB);
  onA.setDevmode(&damaged);
  onB.setDevmode(&damaged);
  EXPECT_EQ(1, first->conversions);
  EXPECT_EQ(1, second->conversions);
  std::u16string value;
  ASSERT_TRUE(onB.getValue(u"printer", value));
  EXPECT_EQ(u"second", value);
}

TEST_F(DevmodeInfoTest, NoThreadRecordNoCacheAndFailuresKeepTheDevmode) {
  // Without a thread record the devmode is still converted correctly, only each time anew: two
  // calls, two conversions.
  tls->detachThread();
  const DrvDevmode_S damaged = ownDevmode(3, true);
  DevmodeInfo info(tls, first, printerA);
  info.setDevmode(&damaged);
  info.setDevmode(&damaged);
  EXPECT_EQ(2, first->conversions);

  DevmodeInfo failing(tls, second, printerB);
  second->fail = true;
  EXPECT_FALSE(failing.setDevmode(&damaged));
  EXPECT_FALSE(failing.isValidated());
  // The failed conversion leaves the devmode as it was, here still zero because none had been set
  // before.
  EXPECT_EQ(0u, failing.devmode()->dmPublic.dmSize);
}

TEST_F(DevmodeInfoTest, StampAdoptAndJobSettings) {
  DevmodeInfo info(tls, first, printerA);
  DrvDevmode_S dm = ownDevmode(2, false);
  dm.dmPublic.dmCollate = 1;
  // dmCollate changed after ownDevmode set the checksums. Without this the devmode would count as
  // damaged and be converted at once.
  UpdateDevmodeChecksums(&dm);
  info.setDevmode(&dm);
  info.setTickStamp(1234);
  // Zero does not overwrite a stamp that is already set.
  info.setTickStamp(0);
  EXPECT_EQ(1234u, info.getTickStamp());

  JobInfoFormatter collector;
  ASSERT_TRUE(info.collectJobSettings(&collector, 0));
  EXPECT_EQ(u"1", collector.pairs().at(u"dmCollate"));
  // The stream set above contains only "a", so "printer" can come only from CountingValidator:
  // collecting the settings validated the devmode first.
  EXPECT_NE(std::string::npos, collector.memberText().find("\"printer\""));
  EXPECT_FALSE(info.collectJobSettings(nullptr, 0));

  // The other object's devmode with this object's page values and graphics mode.
  auto other = std::make_shared<DevmodeInfo>(tls, first, printerA);
  DrvDevmode_S theirs = ownDevmode(9, false);
  theirs.dmPublic.dmColor = 2;
  UpdateDevmodeChecksums(&theirs);
  other->setDevmode(&theirs);
  DevmodeInfo mine(tls, first, printerA);
  const DrvDevmode_S damaged = ownDevmode(4, true);
  mine.setDevmode(&damaged);  // validated: carries graphicsmode "fine"
  mine.adoptDevmode(other);
  // The 4 copies are this object's own, while colour 2 comes from the adopted devmode. The adopted
  // stream has no graphicsmode, so "fine" must have been carried over from this object.
  EXPECT_EQ(4, mine.devmode()->dmPublic.dmCopies);
  EXPECT_EQ(2, mine.devmode()->dmPublic.dmColor);
  std::u16string mode;
  ASSERT_TRUE(mine.getValue(u"graphicsmode", mode));
  EXPECT_EQ(u"fine", mode);
}

TEST_F(DevmodeInfoTest, PageEventsAddTheChapterPageOfThePage) {
  DevmodeInfo info(tls, std::make_shared<EchoValidator>(), printerA);
  // Each entry reads page, print mode, tray, and entries are separated by semicolons.
  const DrvDevmode_S dm = ownDevmode(1, false, "{\"chapterpages_setting\":\"3:oneside:tray2;10:leaveblank:tray3\"}");
  ASSERT_TRUE(info.setDevmode(&dm));
  struct Case {
    uint32_t page;
    const char16_t* tray;  // null: neither value is added
    const char16_t* mode;
  };
  // An entry applies to its exact page only: page 11 follows the chapter starting at 10 and still
  // gets nothing. Page 0 is the document itself and has no chapter values either.
  const Case cases[] = {{0, nullptr, nullptr},
                        {1, nullptr, nullptr},
                        {3, u"tray2", u"oneside"},
                        {10, u"tray3", u"leaveblank"},
                        {11, nullptr, nullptr}};
  for (const Case& c : cases) {
    JobInfoFormatter collector;
    ASSERT_TRUE(info.collectJobSettings(&collector, c.page)) << c.page;
    const auto& pairs = collector.pairs();
    if (!c.tray) {
      EXPECT_EQ(0u, pairs.count(u"chapterpages_inputtray_bypage")) << c.page;
      EXPECT_EQ(0u, pairs.count(u"chapterpages_printmode_bypage")) << c.page;
      continue;
    }
    EXPECT_EQ(c.tray, pairs.at(u"chapterpages_inputtray_bypage")) << c.page;
    EXPECT_EQ(c.mode, pairs.at(u"chapterpages_printmode_bypage")) << c.page;
  }
}

TEST_F(DevmodeInfoTest, ThePageTextNamesEachChapterSettingOnce) {
  DevmodeInfo info(tls, std::make_shared<EchoValidator>(), printerA);
  // The stream already holds job-wide chapter values, which collide with those of page 3. The
  // page's values must replace them, because adding them would put the same name into the JSON
  // twice.
  const DrvDevmode_S dm = ownDevmode(1, false,
                                     "{\"chapterpages_inputtray_bypage\":\"tray1\","
                                     "\"chapterpages_printmode_bypage\":\"oneside\","
                                     "\"chapterpages_setting\":\"3:bothsides:tray2;\"}");
  ASSERT_TRUE(info.setDevmode(&dm));
  JobInfoFormatter chapter;
  ASSERT_TRUE(info.collectJobSettings(&chapter, 3));
  std::string text;
  // The complete text is searched, since the map returned by pairs() holds one value for a name
  // and could not show a duplicate.
  ASSERT_TRUE(chapter.format(text));
  EXPECT_NE(text.find("\"chapterpages_inputtray_bypage\":\"tray2\""), std::string::npos) << text;
  EXPECT_EQ(text.find("tray1"), std::string::npos) << text;
  EXPECT_EQ(text.find("oneside"), std::string::npos) << text;
  // A page that starts no chapter keeps the job's values.
  JobInfoFormatter plain;
  ASSERT_TRUE(info.collectJobSettings(&plain, 2));
  EXPECT_NE(plain.memberText().find("\"chapterpages_inputtray_bypage\":\"tray1\""), std::string::npos);
}

TEST_F(DevmodeInfoTest, ChapterPagesThatDoNotParseAddNothing) {
  // The cases are no setting at all, an entry without its tray, and an empty setting. Collecting
  // still succeeds in each case; only the chapter values are left out.
  for (const char* text :
       {"{\"a\":\"b\"}", "{\"chapterpages_setting\":\"3:oneside\"}", "{\"chapterpages_setting\":\"\"}"}) {
    DevmodeInfo info(tls, std::make_shared<EchoValidator>(), printerA);
    const DrvDevmode_S dm = ownDevmode(1, false, text);
    ASSERT_TRUE(info.setDevmode(&dm));
    JobInfoFormatter collector;
    ASSERT_TRUE(info.collectJobSettings(&collector, 3)) << text;
    EXPECT_EQ(0u, collector.pairs().count(u"chapterpages_inputtray_bypage")) << text;
  }
}

}  // namespace

// An empty job name in the settings must not hide the job's own document name
// in the document and page texts; a name the user set stays.
TEST_F(DevmodeInfoTest, EmptyJobValuesOfTheSettingsAreLeftOut) {
  DevmodeInfo info(tls, std::make_shared<EchoValidator>(), printerA);
  const DrvDevmode_S empty = ownDevmode(1, false, "{\"jobname\":\"\",\"hostmachinename\":\"\",\"duplex\":\"off\"}");
  ASSERT_TRUE(info.setDevmode(&empty));
  JobInfoFormatter collector;
  ASSERT_TRUE(info.collectJobSettings(&collector, 0));
  EXPECT_EQ(std::string::npos, collector.memberText().find("jobname"));
  EXPECT_EQ(std::string::npos, collector.memberText().find("hostmachinename"));
  // Leaving out empty values must not remove filled ones from the same stream.
  EXPECT_NE(std::string::npos, collector.memberText().find("\"duplex\":\"off\""));

  DevmodeInfo named(tls, std::make_shared<EchoValidator>(), printerA);
  const DrvDevmode_S own = ownDevmode(1, false, "{\"jobname\":\"Quarterly\"}");
  ASSERT_TRUE(named.setDevmode(&own));
  JobInfoFormatter kept;
  ASSERT_TRUE(named.collectJobSettings(&kept, 0));
  EXPECT_NE(std::string::npos, kept.memberText().find("\"jobname\":\"Quarterly\""));
}

// The settings text is worked out once per stream: a devmode set between
// pages must show in the next page's text.
TEST_F(DevmodeInfoTest, ThePageTextFollowsTheDevmodeSetBetweenPages) {
  DevmodeInfo info(tls, std::make_shared<EchoValidator>(), printerA);
  uint32_t page = 1;
  // The repeated "off" allows the text to be reused, "long" must displace it, and the last "off"
  // must not bring back "long". The page number rises from 2 to 5, and none of these pages has
  // chapter values.
  for (const std::string duplex : {"off", "off", "long", "off"}) {
    const DrvDevmode_S dm = ownDevmode(1, false, "{\"duplex\":\"" + duplex + "\"}");
    ASSERT_TRUE(info.setDevmode(&dm));
    JobInfoFormatter collector;
    ASSERT_TRUE(info.collectJobSettings(&collector, ++page));
    EXPECT_EQ("\"duplex\":\"" + duplex + "\"", collector.memberText()) << page;
  }
}

// The page event's text is kept between pages: it must still be what the
// page's own settings give when the chapter page or the devmode differs.
TEST_F(DevmodeInfoTest, ThePageEventTextIsThatPagesCollectedSettings) {
  DevmodeInfo info(tls, std::make_shared<EchoValidator>(), printerA);
  const std::string chapters = "{\"chapterpages_setting\":\"3:oneside:tray2;\",\"duplex\":\"";
  struct Step {
    int16_t collate;
    const char* duplex;
    uint32_t page;
  };
  // Each step changes what could make a kept text stale: page 3 adds chapter values, page 4 drops
  // them, page 5 changes only the public collate field and page 6 only the stream. Page 7 repeats
  // the settings of page 6, and page 8 returns to the first ones.
  const Step steps[] = {{1, "off", 1}, {1, "off", 2}, {1, "off", 3}, {1, "off", 4},
                        {2, "off", 5}, {2, "long", 6}, {2, "long", 7}, {1, "off", 8}};
  std::string previous;
  for (const Step& s : steps) {
    DrvDevmode_S dm = ownDevmode(1, false, chapters + s.duplex + "\"}");
    dm.dmPublic.dmCollate = s.collate;
    UpdateDevmodeChecksums(&dm);
    ASSERT_TRUE(info.setDevmode(&dm));
    std::string text;
    ASSERT_TRUE(info.pageSettingsText(s.page, text)) << s.page;
    // A fresh collection for the same page serves as the reference, so the kept text must equal
    // one built from nothing.
    JobInfoFormatter collector;
    ASSERT_TRUE(info.collectJobSettings(&collector, s.page));
    std::string expected;
    ASSERT_TRUE(collector.format(expected));
    EXPECT_EQ(expected, text) << s.page;
    // Pages 3 to 6 each differ from the page before. This guards against both texts being equally
    // stale, which the comparison above would not notice.
    if (s.page >= 3 && s.page <= 6) {
      EXPECT_NE(previous, text) << s.page;
    }
    previous = text;
  }
}
