/*
 * Follows a help topic from its name to the recorded call of the HTML Help viewer. The topic is
 * looked up in the archive's help map, the help file of the selected language is extracted to the
 * cache, and the viewer gets that file joined with the page. The fixture fixes the locale and
 * empties the call log, and each test must write its archive before makeDatabases, because the
 * language is chosen from it. Rewriting the archive later tests how the living objects react.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "CriticalSection.h"
#include "HelpDB.h"
#include "LangDB.h"
#include "MetadataFixture.h"
#include "WordingSource.h"
#include "tesnav/HtmlHelpLog.h"

namespace {

using metadatatest::ArchiveTest;

// Answers each lookup with a failure and gives an empty model name. The language database then
// needs only its selection file, so the archives here carry no wording files.
class NoWordings : public WordingSource {
 public:
  std::u16string modelName() override { return u""; }
  bool itemDisplayName(const std::u16string&, std::u16string&) override { return false; }
  bool optionDisplayName(const std::u16string&, const std::u16string&, std::u16string&) override { return false; }
  bool limitTexts(const std::u16string&, std::u16string&, std::u16string&) override { return false; }
};

// Locale 0x0411 selects "ja"; a locale without an entry gets "en".
const char kSelection[] = R"J({"mode": "locale", "default": "en",
  "locales": [{"language": "ja", "locale_id": ["0x0411"]}]})J";
// A key ending in * is a pattern and counts only when showHelp is called with true; "duplex"
// matches exactly in either case.
const char kMap[] = R"J({"duplex": "duplex.htm", "tab_*": "tabs.htm", "custom*": "custom.htm"})J";

class HelpDBTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ::setenv("TESNAV_LCID", "0x0411", 1);
    tesnav::htmlhelp::clearCalls();
  }
  // The language database comes first, because HelpDB::create takes a plain pointer to it and
  // refuses null.
  void makeDatabases() {
    lang.reset(CreateLangDB(module, nullptr, printer.get(), &wordings));
    ASSERT_NE(nullptr, lang);
    help.reset(HelpDB::create(module, &lock, printer.get(), u"Metadata Printer", u"Teska Metadata Driver", lang.get()));
    ASSERT_NE(nullptr, help);
  }
  std::u16string extracted(const char16_t* language) { return cacheFile(std::u16string(language) + u".chm"); }
  NoWordings wordings;
  CriticalSection lock;
  // Declared before help, so it is destroyed after it and the pointer held there stays valid.
  std::unique_ptr<LangDB> lang;
  std::unique_ptr<HelpDB> help;
};

TEST_F(HelpDBTest, OpensTheTopicInTheSelectedLanguagesFile) {
  writeArchive({{"metadata/wording/wording.json", kSelection},
                {"metadata/help/help.json", kMap},
                {"metadata/help/ja.chm", "ja help"},
                {"metadata/help/en.chm", "en help"}});
  makeDatabases();
  EXPECT_FALSE(help->showHelp(u"", true));
  EXPECT_FALSE(help->showHelp(nullptr, true));
  EXPECT_TRUE(tesnav::htmlhelp::calls().empty());

  EXPECT_TRUE(help->showHelp(u"duplex", false));
  auto calls = tesnav::htmlhelp::calls();
  ASSERT_EQ(1u, calls.size());
  // The viewer's argument is the extracted file, then "::", then the page from the map.
  EXPECT_EQ(extracted(u"ja") + u"::duplex.htm", calls[0].file);
  EXPECT_EQ(static_cast<uint32_t>(HH_DISPLAY_TOPIC), calls[0].command);
  EXPECT_TRUE(calls[0].opened);
  EXPECT_EQ("ja help", tesnav::testing::readFile(tesnav::nativePath(extracted(u"ja"))));
  // the default language's file is never extracted
  EXPECT_FALSE(storage_bridge::exists(extracted(u"en")));

  // patterns only with the flag; no topic, no call
  EXPECT_FALSE(help->showHelp(u"tab_layout", false));
  EXPECT_TRUE(help->showHelp(u"tab_layout", true));
  EXPECT_EQ(u"::tabs.htm",
            tesnav::htmlhelp::calls().back().file.substr(tesnav::htmlhelp::calls().back().file.size() - 10));
  EXPECT_FALSE(help->showHelp(u"nothing", true));
  // Still the two calls for "duplex" and "tab_layout": a topic that is not found never reaches the
  // viewer.
  EXPECT_EQ(2u, tesnav::htmlhelp::calls().size());
}

TEST_F(HelpDBTest, FallsBackToTheDefaultLanguageAndReExtractsOnANewArchive) {
  writeArchive({{"metadata/wording/wording.json", kSelection},
                {"metadata/help/help.json", kMap},
                {"metadata/help/en.chm", "en help"}});
  makeDatabases();
  // The locale still selects "ja", but the archive holds no ja.chm, so the file of the default
  // language is used.
  EXPECT_TRUE(help->showHelp(u"duplex", false));
  EXPECT_EQ(extracted(u"en") + u"::duplex.htm", tesnav::htmlhelp::calls().back().file);

  writeArchive({{"metadata/wording/wording.json", kSelection},
                {"metadata/help/help.json", kMap},
                {"metadata/help/en.chm", "en help, new"}},
               FileDateTime{2025, 4, 3, 2, 1, 9});
  // The same HelpDB object is asked again, so a changed archive has to be noticed at the call and
  // not just at creation.
  EXPECT_TRUE(help->showHelp(u"duplex", false));
  EXPECT_EQ("en help, new", tesnav::testing::readFile(tesnav::nativePath(extracted(u"en"))));
}

TEST_F(HelpDBTest, AReplacedExtractedFileIsNeverOpened) {
  writeArchive({{"metadata/wording/wording.json", kSelection},
                {"metadata/help/help.json", kMap},
                {"metadata/help/ja.chm", "ja help"}});
  makeDatabases();
  ASSERT_TRUE(help->showHelp(u"duplex", false));
  // another user plants a file with the archive's time stamp
  const std::u16string path = extracted(u"ja");
  // The file gets other bytes and then the matching stamp, so a comparison of times alone would
  // accept it. The archive's bytes must be back once showHelp returns.
  tesnav::testing::writeFile(tesnav::nativePath(path), "planted script");
  ASSERT_TRUE(storage_bridge::setTime(path, FileDateTime{2025, 4, 3, 2, 1, 0}));
  ASSERT_TRUE(help->showHelp(u"duplex", false));
  EXPECT_EQ("ja help", tesnav::testing::readFile(tesnav::nativePath(path)));
}

TEST_F(HelpDBTest, NoHelpFileOrNoMapGivesFalse) {
  writeArchive({{"metadata/wording/wording.json", kSelection}, {"metadata/help/help.json", kMap}});
  makeDatabases();
  EXPECT_FALSE(help->showHelp(u"duplex", false));  // no file in either language
  EXPECT_TRUE(tesnav::htmlhelp::calls().empty());

  // Now the help file is there and the map is not; either one missing is enough for false.
  writeArchive({{"metadata/wording/wording.json", kSelection}, {"metadata/help/ja.chm", "ja help"}});
  EXPECT_FALSE(help->showHelp(u"duplex", false));  // no map
  EXPECT_EQ(nullptr, HelpDB::create(module, &lock, printer.get(), u"p", u"d", nullptr));
}

TEST_F(HelpDBTest, SampleHelpOfTheDriverArchive) {
  // Puts the driver's own archive in place of the fixture's, so its map and help files are the
  // ones read.
  tesnav::testing::writeFile(archive, tesnav::testing::readFile(zipfixture::driverArchivePath()));
  makeDatabases();
  EXPECT_TRUE(help->showHelp(u"custompapersize_width_mm", true));
  // kMap would give custom.htm for this topic; customsize.htm shows that the answer comes from the
  // driver archive's map.
  EXPECT_EQ(extracted(u"ja") + u"::customsize.htm", tesnav::htmlhelp::calls().back().file);
}

}  // namespace
