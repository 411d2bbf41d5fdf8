/*
 * Tests how the language database picks a language and turns a key into a display text. The
 * selection file maps the locale to a language, then the wording files of the model folder and the
 * "common" folder are loaded, each falling back to the default language on its own. A lookup
 * combines those files with the live answers of a WordingSource, then handles accelerators,
 * escapes and limit placeholders. The language is settled when a database is created, so the
 * locale variable must be set before make().
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "LangDB.h"
#include "MetadataFixture.h"
#include "WordingSource.h"

namespace {

using metadatatest::ArchiveTest;

// Answers from plain maps that a test can change at any time, even after the database was created.
// A missing entry returns false and leaves the output untouched.
class FakeWordingSource : public WordingSource {
 public:
  std::u16string model = u"Model/X";
  std::map<std::u16string, std::u16string> displays;  // item -> display
  // Keyed by the joined name, for example "duplex_opentoleft".
  std::map<std::u16string, std::u16string> options;   // item_option -> display
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> limits;
  int limitCalls = 0;
  std::u16string modelName() override { return model; }
  bool itemDisplayName(const std::u16string& item, std::u16string& display) override {
    auto it = displays.find(item);
    if (it == displays.end()) return false;
    display = it->second;
    return true;
  }
  bool optionDisplayName(const std::u16string& item, const std::u16string& option, std::u16string& display) override {
    auto it = options.find(item + u"_" + option);
    if (it == options.end()) return false;
    display = it->second;
    return true;
  }
  bool limitTexts(const std::u16string& item, std::u16string& minimum, std::u16string& maximum) override {
    ++limitCalls;
    auto it = limits.find(item);
    if (it == limits.end()) return false;
    minimum = it->second.first;
    maximum = it->second.second;
    return true;
  }
};

// 0x0411 and 0x0407 both select "ja" and 0x040c selects "fr"; 0x0409 is not listed and so ends at
// "en".
const char kSelection[] = R"J({"mode": "locale", "default": "en",
  "locales": [{"language": "fr", "locale_id": ["0x040c"]},
              {"language": "ja", "locale_id": ["0x0407", "0x0411"]}],
  "users": [{"language": "ja", "login": ["someone"]}]})J";

// The model folder is the escaped model name: "Model/X" -> "Model_2FX".
const char kModelJa[] = R"J({"shared": "model text", "tab_*": "model tab"})J";
// A bar in a key gives several keys one text, and a star makes a pattern. JSON parsing halves the
// doubled backslashes, so "escaped" arrives as \x41\x4a-\q\101\t| and is only then unescaped by
// the wording code to AJ-qA, a tab and a bar.
const char kCommonJa[] = R"J({
  "shared": "common text",
  "portrait|orientation_portrait": "Portrait",
  "copies": "&Copies",
  "print": "Print(&P)",
  "range": "Max $max mm, min $min",
  "escaped": "\\x41\\x4a-\\q\\101\\t|",
  "opentoleft": "Open to Left",
  "tab_*": "not used: the model file has this key",
  "tab_l*": "common tab",
  "*_help": "help text"
})J";
const char kCommonEn[] = R"J({"only_en": "English"})J";

class LangDBTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ::setenv("TESNAV_LCID", "0x0411", 1);
  }
  // The model folder has Japanese only, while "common" has both languages.
  void writeDefault() {
    writeArchive({{"metadata/wording/wording.json", kSelection},
                  {"metadata/wording/Model_2FX/ja.json", kModelJa},
                  {"metadata/wording/common/ja.json", kCommonJa},
                  {"metadata/wording/common/en.json", kCommonEn}});
  }
  // Each call builds a separate database over the same source, which as a fixture member outlives
  // the databases the tests hold.
  std::unique_ptr<LangDB> make() {
    return std::unique_ptr<LangDB>(CreateLangDB(module, nullptr, printer.get(), &source));
  }
  std::u16string word(LangDB& db, const char16_t* key, uint32_t flags = 0) { return db.getWording(key, flags); }
  FakeWordingSource source;
};

TEST_F(LangDBTest, SelectsTheLanguageByLocaleOrLogin) {
  EXPECT_EQ(u"0x0411", GetUILanguageCode());
  writeDefault();
  auto db = make();
  ASSERT_NE(nullptr, db);
  EXPECT_EQ(std::u16string(u"ja"), db->getLanguage());
  EXPECT_EQ(std::u16string(u"en"), db->getDefaultLanguage());

  ::setenv("TESNAV_LCID", "0x0409", 1);  // no entry: the default
  auto other = make();
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(std::u16string(u"en"), other->getLanguage());
  EXPECT_EQ(u"English", word(*other, u"only_en"));
  // A key without a text gives an empty string, not an error or the key itself.
  EXPECT_EQ(u"", word(*other, u"shared"));  // the ja files were not read
}

TEST_F(LangDBTest, WordingsFromTheFilesAndTheDatabase) {
  writeDefault();
  auto db = make();
  ASSERT_NE(nullptr, db);
  // "shared" is in both files; the common text would be "common text".
  EXPECT_EQ(u"model text", word(*db, u"shared"));  // the model file wins
  EXPECT_EQ(u"Portrait", word(*db, u"portrait"));
  EXPECT_EQ(u"Portrait", word(*db, u"orientation_portrait"));
  EXPECT_EQ(u"", word(*db, u"nothing"));
  // Even a null key gives a usable pointer, so callers need no null check on the result.
  EXPECT_NE(nullptr, db->getWording(nullptr, 0));

  // accelerators go unless flag 2 keeps them (cached apart)
  EXPECT_EQ(u"Copies", word(*db, u"copies"));
  // The bracketed form goes as a whole: "Print(&P)" becomes "Print", not "Print(P)".
  EXPECT_EQ(u"Print", word(*db, u"print"));
  EXPECT_EQ(u"&Copies", word(*db, u"copies", LangDB::kKeepAccelerators));
  EXPECT_EQ(u"Print(&P)", word(*db, u"print", LangDB::kKeepAccelerators));
  // Asked once more after the flagged lookup, whose cached "&Copies" must not have replaced this
  // result.
  EXPECT_EQ(u"Copies", word(*db, u"copies"));

  // escapes
  EXPECT_EQ(u"AJ-qA\t|", word(*db, u"escaped"));

  // patterns: the newest loaded wins ("common" after the model); flag 1 skips them
  EXPECT_EQ(u"common tab", word(*db, u"tab_layout"));
  // "tab_l*" does not fit this key, so "tab_*" answers, with the model's text because the first
  // file to define a key keeps it. "tab_layout" above fits both patterns and takes the later one.
  EXPECT_EQ(u"model tab", word(*db, u"tab_other"));
  EXPECT_EQ(u"help text", word(*db, u"copies_help"));
  EXPECT_EQ(u"", word(*db, u"tab_more", LangDB::kSkipPatterns));

  // the database's display name beats the files
  source.displays[u"copies"] = u"";
  source.displays[u"documentsize"] = u"Original Size";
  // The display name was set after the database was made, so the source is asked at lookup time.
  EXPECT_EQ(u"Original Size", word(*db, u"documentsize"));
}

// The files are parsed once while their bytes stay the same: a file changed
// between two loads gives its new texts.
TEST_F(LangDBTest, AWordingFileChangedBetweenLoadsGivesItsNewTexts) {
  writeDefault();
  auto first = make();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(u"Copies", word(*first, u"copies"));
  // Built from unchanged bytes, so the parsed texts may be shared; both spellings of a key must
  // still work.
  auto same = make();
  ASSERT_NE(nullptr, same);
  EXPECT_EQ(u"Portrait", word(*same, u"orientation_portrait"));
  EXPECT_EQ(u"Copies", word(*same, u"copies"));
  writeArchive({{"metadata/wording/wording.json", kSelection},
                {"metadata/wording/common/ja.json", R"J({"copies|copies_again": "&Kopien"})J"}});
  auto changed = make();
  ASSERT_NE(nullptr, changed);
  EXPECT_EQ(u"Kopien", word(*changed, u"copies"));
  EXPECT_EQ(u"Kopien", word(*changed, u"copies_again"));
  // The old key is gone: a changed file replaces the earlier texts and is not merged into them.
  EXPECT_EQ(u"", word(*changed, u"orientation_portrait"));
  EXPECT_EQ(u"Copies", word(*first, u"copies")) << "a loaded database keeps its texts";
}

TEST_F(LangDBTest, RangePlaceholdersFollowTheCurrentLimits) {
  writeDefault();
  auto db = make();
  source.limits[u"range"] = {u"10", u"431.8"};
  // The source's minimum and maximum replace $min and $max, whatever their order in the text.
  EXPECT_EQ(u"Max 431.8 mm, min 10", word(*db, u"range"));
  source.limits[u"range"] = {u"10", u"297"};
  // Had the finished text been cached, the old 431.8 would still show here.
  EXPECT_EQ(u"Max 297 mm, min 10", word(*db, u"range"));  // finished again
}

TEST_F(LangDBTest, OptionFallbacks) {
  writeDefault();
  auto db = make();
  // no text for duplex_opentoleft: the option's display name
  source.options[u"duplex_opentoleft"] = u"Book Style";
  // The plain lookup of a joined key also reaches the option display names, so callers need not
  // split it themselves.
  EXPECT_EQ(u"Book Style", word(*db, u"duplex_opentoleft"));
  // no display name and no text: the option key's own text
  EXPECT_EQ(std::u16string(u"Open to Left"), db->getOptionWording(u"staple", u"opentoleft", 0));
  // With no display name and no text under either key the result is empty, and a null item gives
  // the same.
  EXPECT_EQ(std::u16string(u""), db->getOptionWording(u"staple", u"none", 0));
  EXPECT_EQ(std::u16string(u""), db->getOptionWording(nullptr, u"none", 0));
}

TEST_F(LangDBTest, MissingFilesAndFallbacks) {
  // the model file missing in ja falls back to en; common in ja is there
  writeArchive({{"metadata/wording/wording.json", kSelection},
                {"metadata/wording/Model_2FX/en.json", R"J({"m": "model en"})J"},
                {"metadata/wording/common/ja.json", kCommonJa}});
  auto db = make();
  ASSERT_NE(nullptr, db);
  // The fallback works file by file: this text comes from English although Japanese stays selected
  // for "common".
  EXPECT_EQ(u"model en", word(*db, u"m"));

  // "common" broken in both languages, or no selection file: no database
  writeArchive({{"metadata/wording/wording.json", kSelection},
                {"metadata/wording/common/ja.json", "{ broken"},
                {"metadata/wording/common/en.json", ""}});
  // The empty English file is no more valid JSON than the broken Japanese one, so the fallback
  // fails as well.
  EXPECT_EQ(nullptr, make());
  writeArchive({{"metadata/wording/common/ja.json", kCommonJa}});
  EXPECT_EQ(nullptr, make());
  EXPECT_EQ(nullptr, CreateLangDB(module, nullptr, printer.get(), nullptr));

  // a language that would leave the wording folder is not read
  writeArchive({{"metadata/wording/wording.json", R"J({"mode": "user", "default": "../x", "users": []})J"},
                {"metadata/wording/x.json", kCommonJa}});
  // A file does exist where common/../x.json would lead, so null comes from refusing the name, not
  // from a missing file.
  EXPECT_EQ(nullptr, make());

  // without a model name the selection alone succeeds
  source.model.clear();
  writeDefault();
  auto bare = make();
  ASSERT_NE(nullptr, bare);
  // All files are present again, but without a model name none of their texts are loaded.
  EXPECT_EQ(u"", word(*bare, u"shared"));
}

TEST_F(LangDBTest, UnescapeTable) {
  // \x without digits yields nothing, so \xg leaves "g", while \X414 reads all three digits as
  // U+0414. Octal stops after three digits: \1017 is \101, an "A", followed by a plain 7. An
  // unknown letter stands for itself, and a lone backslash at the end is dropped.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"\\x41", u"A"},
      {u"\\x4a", u"J"},
      {u"\\q", u"q"},
      {u"\\\"\\'\\?\\\\", u"\"'?\\"},
      {u"\\a\\b\\f\\n\\r\\t\\v", u"\a\b\f\n\r\t\v"},
      {u"\\x", u""},
      {u"\\xg", u"g"},
      {u"\\X414", u"\u0414"},
      {u"\\1017", u"A7"},
      {u"\\0", std::u16string(1, u'\0')},
      {u"end\\", u"end"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, UnescapeBackslashes(c.first));
}

TEST_F(LangDBTest, SampleWordingsOfTheDriverArchive) {
  // Replaces the fixture's archive with the driver's own, so the model name set next has to match
  // a folder in it.
  tesnav::testing::writeFile(archive, tesnav::testing::readFile(zipfixture::driverArchivePath()));
  source.model = u"Teska Sample Printer";
  ::setenv("TESNAV_LCID", "0x0409", 1);
  auto db = make();
  ASSERT_NE(nullptr, db);
  EXPECT_EQ(u"Duplex Printing", word(*db, u"duplex"));
  EXPECT_EQ(u"Print", word(*db, u"btn_print"));
  // The \n has become a real line break, while %s is left in place for the caller to fill in.
  EXPECT_EQ(u"The settings could not be saved.\nCheck the folder \"%s\".", word(*db, u"msg_savefailed"));
  ::setenv("TESNAV_LCID", "0x0411", 1);
  auto ja = make();
  ASSERT_NE(nullptr, ja);
  EXPECT_EQ(u"印刷", word(*ja, u"btn_print"));
}

// Every wording the sample data ships in one language is there in each of
// the others: a user of a shipped language never reads a fallback.
std::set<std::string> wordingKeys(const std::filesystem::path& file) {
  std::ifstream in(file);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << file << ": " << errors;
  std::set<std::string> keys;
  for (const auto& name : root.getMemberNames()) keys.insert(name);
  return keys;
}

// Compares languages within one folder by means of the union of their keys. If en has a and b but
// ja only a, the union is a and b, and ja.json is reported as lacking b. No language serves as the
// reference, so a key found only in a translation is reported for the others too.
TEST(ShippedWordings, EveryLanguageHasEveryWording) {
  const std::filesystem::path wording = std::filesystem::path(TESNAV_SOURCE_DIR) / "data/archive/metadata/wording";
  int folders = 0;
  for (const auto& folder : std::filesystem::directory_iterator(wording)) {
    if (!folder.is_directory()) continue;
    std::map<std::string, std::set<std::string>> languages;
    for (const auto& file : std::filesystem::directory_iterator(folder.path()))
      if (file.path().extension() == ".json") languages[file.path().stem().string()] = wordingKeys(file.path());
    std::set<std::string> all;
    for (const auto& [language, keys] : languages) all.insert(keys.begin(), keys.end());
    for (const auto& [language, keys] : languages)
      for (const auto& key : all)
        EXPECT_TRUE(keys.count(key)) << folder.path().filename() << "/" << language << ".json lacks \"" << key << "\"";
    ++folders;
  }
  // Without this an empty wording folder would pass, having compared nothing.
  EXPECT_GT(folders, 0);
}

}  // namespace
