#include "PrintMode.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include "JobInfoFormatter.h"
#include "StringUtil.h"

namespace {

using PMS::PrintMode;

std::u16string get(const PrintMode& mode, const char16_t* name) {
  std::u16string value = u"<none>";
  return mode.getVariable(name, value) ? value : u"<none>";
}

std::u16string scoped(const PrintMode& mode, const char16_t* name, int32_t level, int32_t index) {
  std::u16string value;
  return mode.getScopedVariable(name, value, level, index) ? value : u"<none>";
}

Json::Value parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = true;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text << errors;
  return value;
}

TEST(SettingsPrintMode, PageOverDocumentOverJobAndBackOnTheNextPage) {
  PrintMode mode;
  EXPECT_EQ(get(mode, u"copies"), u"<none>");  // nothing set yet
  ASSERT_TRUE(mode.set(0, 1, R"({ "copies":"1", "jobname":"report", "duplex":"off" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "duplex":"opentoleft", "dmCollate":"1" })"));
  ASSERT_TRUE(mode.set(2, 1, R"({ "copies":"3", "chapterpages_printmode_bypage":"oneside" })"));

  const struct {
    const char16_t* name;
    const char16_t* value;
  } firstPage[] = {
      {u"copies", u"3"},           // page over job
      {u"duplex", u"opentoleft"},  // document over job
      {u"jobname", u"report"},     // job alone
      {u"chapterpages_printmode_bypage", u"oneside"},
      {u"missing", u"<none>"},
  };
  for (const auto& c : firstPage) {
    EXPECT_EQ(get(mode, c.name), c.value) << WideToUtf8(c.name);
  }

  // The next page lacks the page values: document and job answer again.
  ASSERT_TRUE(mode.set(2, 2, R"({ "dmCollate":"0" })"));
  EXPECT_EQ(get(mode, u"copies"), u"1");
  EXPECT_EQ(get(mode, u"chapterpages_printmode_bypage"), u"<none>");
  EXPECT_EQ(get(mode, u"dmCollate"), u"0");

  std::u16string value;
  EXPECT_TRUE(mode.getSetting(u"duplex", value));
  EXPECT_EQ(value, u"opentoleft");
  EXPECT_FALSE(mode.getSetting(u"missing", value));
  EXPECT_EQ(value, u"");
}

// A setting reads as its text whatever kind of value the settings text gave
// it; a value with no text of its own reads as nothing, yet still hides the
// job's value of that name.
TEST(SettingsPrintMode, EveryKindOfValueReadsAsItsText) {
  PrintMode mode;
  ASSERT_TRUE(mode.set(0, 0,
                       R"({ "text":"job", "number":"job", "none":"job", "list":"job", "object":"job", "kept":"job" })"));
  ASSERT_TRUE(mode.set(2, 1,
                       "{ \"text\":\"caf\u00e9\", \"number\":42, \"fraction\":1.5, \"yes\":true, \"none\":null, "
                       "\"list\":[1,2], \"object\":{\"a\":1}, \"\":\"empty name\" }"));
  const struct {
    const char16_t* name;
    const char16_t* value;
  } cases[] = {{u"text", u"caf\u00e9"}, {u"number", u"42"}, {u"fraction", u"1.5"}, {u"yes", u"true"},
               {u"none", u""},          {u"list", u""},     {u"object", u""},      {u"", u"empty name"},
               {u"kept", u"job"},       {u"missing", u"<none>"}, {u"Text", u"<none>"}};
  for (const auto& c : cases) EXPECT_EQ(get(mode, c.name), c.value) << WideToUtf8(c.name);
}

TEST(SettingsPrintMode, SecondDocumentReplacesTheFirstAndItsPages) {
  PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, R"({ "a":"job" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "a":"doc1", "b":"doc1" })"));
  ASSERT_TRUE(mode.set(2, 1, R"({ "a":"page1", "c":"page1" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "d":"doc2" })"));

  EXPECT_EQ(get(mode, u"a"), u"job");  // neither doc1 nor its page answers
  EXPECT_EQ(get(mode, u"b"), u"<none>");
  EXPECT_EQ(get(mode, u"c"), u"<none>");
  EXPECT_EQ(get(mode, u"d"), u"doc2");

  ASSERT_TRUE(mode.set(2, 2, R"({ "a":"page2" })"));
  EXPECT_EQ(get(mode, u"a"), u"page2");
  // The replaced layers stay reachable by level and index.
  EXPECT_EQ(scoped(mode, u"c", 2, 1), u"page1");
  EXPECT_EQ(scoped(mode, u"a", 2, 2), u"page2");
  EXPECT_EQ(scoped(mode, u"d", 1, 1), u"<none>");  // the first document holds the key first
  EXPECT_EQ(scoped(mode, u"b", 1, 1), u"doc1");
  EXPECT_EQ(scoped(mode, u"a", 0, 1), u"job");
}

TEST(SettingsPrintMode, ScopedLookupReadsEarlierPagesAndOnlyThatLayer) {
  PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, R"({ "tray":"job" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "doc":"1" })"));
  for (int page = 1; page <= 5; ++page) {
    const std::string text = R"({ "tray":"tray)" + std::to_string(page) + R"(" })";
    ASSERT_TRUE(mode.set(2, page, text));
  }
  EXPECT_EQ(scoped(mode, u"tray", 2, 3), u"tray3");
  EXPECT_EQ(scoped(mode, u"tray", 2, 5), u"tray5");
  EXPECT_EQ(scoped(mode, u"doc", 2, 3), u"<none>");   // only the page layer is consulted
  EXPECT_EQ(scoped(mode, u"tray", 2, 6), u"<none>");  // no page had that index
  EXPECT_EQ(scoped(mode, u"tray", 3, 1), u"<none>");
  EXPECT_EQ(get(mode, u"tray"), u"tray5");
}

TEST(SettingsPrintMode, RepeatedIndexAnswersAsTheChainIsWalked) {
  // Two documents whose pages restart at 1: walking from the root meets
  // the newer document's pages first, and within one document the first
  // page given that index.
  PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, "{}"));
  ASSERT_TRUE(mode.set(1, 1, "{}"));
  ASSERT_TRUE(mode.set(2, 1, R"({ "p":"doc1 page1" })"));
  ASSERT_TRUE(mode.set(2, 1, R"({ "p":"doc1 page1 again" })"));
  ASSERT_TRUE(mode.set(1, 1, "{}"));
  ASSERT_TRUE(mode.set(2, 1, R"({ "p":"doc2 page1" })"));
  EXPECT_EQ(scoped(mode, u"p", 2, 1), u"doc2 page1");

  PrintMode single;
  ASSERT_TRUE(single.set(0, 1, "{}"));
  ASSERT_TRUE(single.set(2, 4, R"({ "p":"first" })"));
  ASSERT_TRUE(single.set(2, 4, R"({ "p":"second" })"));
  EXPECT_EQ(scoped(single, u"p", 2, 4), u"first");
  EXPECT_EQ(get(single, u"p"), u"second");
}

TEST(SettingsPrintMode, RefusedTextsChangeNothing) {
  PrintMode mode;
  const char* refused[] = {"", "{", "not json", "[\"a\"]", "42", "\"text\""};
  for (const char* text : refused) {
    EXPECT_FALSE(mode.set(0, 1, text)) << text;
  }
  EXPECT_EQ(mode.layerCount(), 0u);
  ASSERT_TRUE(mode.set(0, 1, R"({ "a":"1" })"));
  EXPECT_FALSE(mode.set(2, 1, "{ \"a\": "));
  EXPECT_FALSE(mode.set(3, 1, R"({ "a":"2" })"));  // no such level
  EXPECT_FALSE(mode.set(-1, 1, R"({ "a":"2" })"));
  EXPECT_EQ(mode.layerCount(), 1u);
  EXPECT_EQ(get(mode, u"a"), u"1");
  std::string all;
  ASSERT_TRUE(mode.getAll(all));
  EXPECT_EQ(all, R"({"a":"1"})");
}

TEST(SettingsPrintMode, GetAllGivesEachNameOnceWithTheDeepestValue) {
  PrintMode mode;
  std::string all;
  ASSERT_TRUE(mode.getAll(all));
  EXPECT_EQ(all, "{}");
  ASSERT_TRUE(mode.set(0, 1, R"({ "same":"job", "j":"1" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "same":"doc", "d":"2" })"));
  ASSERT_TRUE(mode.set(2, 1, R"({ "same":"page1", "p":"3" })"));
  ASSERT_TRUE(mode.set(2, 2, R"({ "same":"page2" })"));
  ASSERT_TRUE(mode.getAll(all));
  EXPECT_EQ(all.find('\n'), std::string::npos);
  const Json::Value v = parse(all);
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(v["same"].asString(), "page2");
  EXPECT_EQ(v["j"].asString(), "1");
  EXPECT_EQ(v["d"].asString(), "2");
  EXPECT_FALSE(v.isMember("p"));  // the replaced page is not current
}

TEST(SettingsPrintMode, LongJobKeepsOneChainAndSharesEqualTexts) {
  // 10,000 pages with three alternating page texts: each page costs a
  // layer entry, the parsed texts are shared, and lookups go straight to
  // the newest page (a walk over every earlier page would make this test
  // take minutes).
  PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, R"({ "jobname":"long" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "dmCollate":"1" })"));
  const std::string texts[] = {R"({ "p":"a" })", R"({ "p":"b" })", R"({ "p":"c" })"};
  for (int page = 1; page <= 10000; ++page) {
    ASSERT_TRUE(mode.set(2, page, texts[page % 3]));
    std::u16string value;
    ASSERT_TRUE(mode.getVariable(u"jobname", value));
  }
  EXPECT_EQ(mode.layerCount(), 10002u);
  EXPECT_EQ(mode.distinctTextCount(), 5u);
  EXPECT_EQ(get(mode, u"p"), u"b");  // 10000 % 3 == 1
  EXPECT_EQ(scoped(mode, u"p", 2, 9999), u"a");
  EXPECT_EQ(scoped(mode, u"p", 2, 1), u"b");
}

// Pages that repeat the page before keep the settings' revision, and the
// answers kept for it; any change answers from the new settings.
TEST(SettingsPrintMode, KeptAnswersLastUntilTheSettingsChange) {
  const auto device = [](const PrintMode& mode) {
    std::vector<int32_t> entries;
    return mode.getGroup("Device", entries) ? entries : std::vector<int32_t>{-1};
  };
  const auto all = [](const PrintMode& mode) {
    std::string text;
    EXPECT_TRUE(mode.getAll(text));
    return text;
  };
  PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, R"({ "colorbw":"color", "resolution":"600" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "duplex":"off" })"));
  const std::string page = R"({ "pclxlprotocollevel":"30" })";
  ASSERT_TRUE(mode.set(2, 1, page));
  EXPECT_EQ(device(mode), (std::vector<int32_t>{241, 600, 1, 30}));
  const std::string first = all(mode);
  const uint64_t revision = mode.revision();

  ASSERT_TRUE(mode.set(2, 2, page));
  EXPECT_EQ(mode.revision(), revision);
  EXPECT_EQ(device(mode), (std::vector<int32_t>{241, 600, 1, 30}));
  EXPECT_EQ(all(mode), first);

  // A page of its own colour, then a page whose rule fails, then back.
  ASSERT_TRUE(mode.set(2, 3, R"({ "colorbw":"blackandwhite", "pclxlprotocollevel":"21" })"));
  EXPECT_NE(mode.revision(), revision);
  EXPECT_EQ(device(mode), (std::vector<int32_t>{240, 600, 1, 21}));
  EXPECT_EQ(parse(all(mode))["colorbw"].asString(), "blackandwhite");
  ASSERT_TRUE(mode.set(2, 4, R"({ "pclxlprotocollevel":"high" })"));
  EXPECT_EQ(device(mode), (std::vector<int32_t>{-1}));
  ASSERT_TRUE(mode.set(2, 5, page));
  EXPECT_EQ(device(mode), (std::vector<int32_t>{241, 600, 1, 30}));
  EXPECT_EQ(all(mode), first);

  // The same document text again drops the pages: that is a change too.
  const uint64_t beforeDocument = mode.revision();
  ASSERT_TRUE(mode.set(1, 1, R"({ "duplex":"off" })"));
  EXPECT_NE(mode.revision(), beforeDocument);
  EXPECT_EQ(device(mode), (std::vector<int32_t>{241, 600, 1, 0}));
  EXPECT_EQ(parse(all(mode)).isMember("pclxlprotocollevel"), false);
  // A refused text changes nothing.
  const uint64_t beforeRefusal = mode.revision();
  EXPECT_FALSE(mode.set(2, 6, "not json"));
  EXPECT_EQ(mode.revision(), beforeRefusal);
}

TEST(SettingsPrintMode, FormattedTextsRoundTripWithControlCharactersAndPairs) {
  // The settings text as the device settings write it: a document name
  // with a control character and a character outside the basic plane.
  const std::u16string name = u"Quarterly \U0001F600 \u0001report\u001F \"draft\" a/b \u00E9";
  JobInfoFormatter formatter;
  ASSERT_TRUE(formatter.add(u"jobname", name));
  ASSERT_TRUE(formatter.add(u"tab\there", u"line\nbreak"));
  std::string text;
  ASSERT_TRUE(formatter.format(text));
  parse(text);
  for (char byte : text) {
    EXPECT_GE(uint8_t(byte), 0x20) << "raw control character in " << text;
  }

  PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, text));
  EXPECT_EQ(get(mode, u"jobname"), name);
  EXPECT_EQ(get(mode, u"tab\there"), u"line\nbreak");

  std::string all;
  ASSERT_TRUE(mode.getAll(all));
  PrintMode again;
  ASSERT_TRUE(again.set(0, 1, all));
  EXPECT_EQ(get(again, u"jobname"), name);
}

}  // namespace
