/*
 * Checks the JSON helpers that address values by a path such as .arr[4].x. The readers answer with
 * a neutral value when the path leads nowhere or the kind does not fit, and the writer creates
 * missing parents but refuses to go through a value of the wrong kind. Placeholders in a path are
 * filled from a list of arguments. The last test loads documents from a storage and from bytes,
 * which treat empty input differently.
 */
#include "JsonHelper.h"

#include <gtest/gtest.h>

#include "StorageFileAccess.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// A parse error is reported but does not end the test; the caller then goes on with whatever value
// the parser left.
Json::Value parsed(const std::string& text) {
  Json::Value v;
  std::string errors;
  EXPECT_TRUE(JsonParseText(text, v, errors)) << errors;
  return v;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Holds one value of each kind plus the awkward ones: a whole number written as a real,
// 2147483648, which is one more than an int32_t can hold, and a name containing a dot.
const char* kDoc = R"({
  "i": 7, "neg": -3, "real": 3.0, "big": 2147483648, "s": "h\u00e9", "t": true, "f": false,
  "n": null, "arr": ["a", 5, "b", null, {"x": 1}],
  "obj": {"zeta": 1, "Alpha": 2, "beta": {"deep": "yes"}},
  "a.b": "dotted"
})";

TEST(JsonPath, TypesOfEveryKindAndOfMissingValues) {
  const Json::Value doc = parsed(kDoc);
  // Both the empty path and a single dot mean the root, and the leading dot may be left out. A
  // null value counts as JsonKindNone just like a missing one, and so does a step into a string or
  // a number.
  struct Case {
    const char16_t* path;
    int32_t kind;
  } cases[] = {
      {u".i", JsonKindNumber},     {u".real", JsonKindNumber},
      {u".big", JsonKindNumber},   {u".s", JsonKindString},
      {u".t", JsonKindBool},       {u".n", JsonKindNone},
      {u".arr", JsonKindArray},    {u".obj", JsonKindObject},
      {u".", JsonKindObject},      {u"", JsonKindObject},
      {u".missing", JsonKindNone}, {u".s.x", JsonKindNone},
      {u".i[0]", JsonKindNone},    {u".arr[4].x", JsonKindNumber},
      {u".arr[9]", JsonKindNone},  {u".obj.beta.deep", JsonKindString},
      {u"arr[1]", JsonKindNumber},
  };
  for (const Case& c : cases) EXPECT_EQ(c.kind, JsonGetTypeAt(doc, c.path)) << tesnav::utf8FromUtf16(c.path);
}

TEST(JsonPath, GettersAreStrictAboutKinds) {
  const Json::Value doc = parsed(kDoc);
  EXPECT_EQ(7, JsonGetIntAt(doc, u".i"));
  EXPECT_EQ(-3, JsonGetIntAt(doc, u".neg"));
  // No conversion takes place: 3.0 is not taken as an integer, and a number beyond 2147483647
  // gives 0 rather than a cut-off value.
  EXPECT_EQ(0, JsonGetIntAt(doc, u".real"));
  EXPECT_EQ(0, JsonGetIntAt(doc, u".big"));
  EXPECT_EQ(0, JsonGetIntAt(doc, u".s"));
  EXPECT_EQ(u"h\u00e9", JsonGetStringAt(doc, u".s"));
  EXPECT_EQ(u"", JsonGetStringAt(doc, u".i"));
  EXPECT_EQ(u"", JsonGetStringAt(doc, u".s.deeper"));
  EXPECT_TRUE(JsonGetBoolAt(doc, u".t"));
  EXPECT_FALSE(JsonGetBoolAt(doc, u".f"));
  EXPECT_FALSE(JsonGetBoolAt(doc, u".i"));
  // The size counts elements of every kind, the null included.
  EXPECT_EQ(5u, JsonGetSizeAt(doc, u".arr"));
  EXPECT_EQ(3u, JsonGetSizeAt(doc, u".obj"));
  EXPECT_EQ(0u, JsonGetSizeAt(doc, u".s"));
  EXPECT_EQ(0u, JsonGetSizeAt(doc, u".missing"));
}

TEST(JsonPath, MemberNamesInByteOrderOnlyForObjects) {
  const Json::Value doc = parsed(kDoc);
  // Upper-case letters come before lower-case ones in byte order, so Alpha is first although the
  // text begins with zeta.
  EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"beta", u"zeta"}), JsonGetMemberNamesAt(doc, u".obj"));
  EXPECT_TRUE(JsonGetMemberNamesAt(doc, u".arr").empty());
  EXPECT_TRUE(JsonGetMemberNamesAt(doc, u".missing").empty());
}

TEST(JsonPath, PlaceholdersTakeArgumentsInOrder) {
  const Json::Value doc = parsed(kDoc);
  EXPECT_EQ(u"yes", JsonGetStringAt(doc, u".%.%.%", {u"obj", u"beta", u"deep"}));
  EXPECT_EQ(u"b", JsonGetStringAt(doc, u".arr[%]", {2}));
  // The arguments are used from left to right, text for a member name and a number for an index:
  // this resolves to .arr[4].x.
  EXPECT_EQ(1, JsonGetIntAt(doc, u".%[%].x", {u"arr", 4}));
  // A member whose name holds "." is reached only through a placeholder.
  EXPECT_EQ(u"dotted", JsonGetStringAt(doc, u".%", {u"a.b"}));
  EXPECT_EQ(u"", JsonGetStringAt(doc, u".a.b"));
  // A placeholder without an argument of its kind addresses nothing (never the parent).
  EXPECT_EQ(JsonKindNone, JsonGetTypeAt(doc, u".%"));
  EXPECT_EQ(JsonKindNone, JsonGetTypeAt(doc, u".arr[%]", {u"x"}));
  EXPECT_EQ(JsonKindNone, JsonGetTypeAt(doc, u".arr[%]", {-1}));
  // Only five arguments are used.
  Json::Value deep = parsed(R"({"a":{"b":{"c":{"d":{"e":{"f":1}}}}}})");
  // Five placeholders reach the object that holds f. The sixth in the next check finds no
  // argument, so the whole path gives nothing instead of stopping at the parent.
  EXPECT_EQ(JsonKindObject, JsonGetTypeAt(deep, u".%.%.%.%.%", {u"a", u"b", u"c", u"d", u"e"}));
  EXPECT_EQ(JsonKindNone, JsonGetTypeAt(deep, u".%.%.%.%.%.%", {u"a", u"b", u"c", u"d", u"e", u"f"}));
  // The library's own path object resolves the same text.
  EXPECT_EQ("yes", MakeJsonPath(u".%.%.%", {u"obj", u"beta", u"deep"}).resolve(doc).asString());
}

TEST(JsonPath, RemoveMemberAndFindMember) {
  Json::Value doc = parsed(kDoc);
  JsonRemoveMemberAt(doc, u".obj", u"zeta");
  EXPECT_EQ(2u, JsonGetSizeAt(doc, u".obj"));
  // Removing a name that is not there, or from an array, changes nothing and raises no error.
  JsonRemoveMemberAt(doc, u".obj", u"nothing");
  JsonRemoveMemberAt(doc, u".arr", u"0");
  EXPECT_EQ(2u, JsonGetSizeAt(doc, u".obj"));
  EXPECT_EQ(5u, JsonGetSizeAt(doc, u".arr"));
  ASSERT_NE(nullptr, JsonFindMember(doc, u"s"));
  EXPECT_EQ(nullptr, JsonFindMember(doc, u"zz"));
  EXPECT_EQ(nullptr, JsonFindMember(doc[std::string("arr")], u"s"));
  EXPECT_EQ(u"h\u00e9", JsonGetMemberString(doc, u"s"));
  EXPECT_EQ(u"", JsonGetMemberString(doc, u"i"));
}

TEST(JsonPath, MemberStringsAgreeWithNamesAndLookups) {
  // Mixed kinds, and names that are no valid UTF-8 (one alone, one beside
  // the name it converts to).
  for (const std::string& text : {std::string(kDoc), std::string("{\"\xff\": \"raw\", \"ok\": \"x\"}"),
                                  std::string("{\"\xef\xbf\xbd\": \"one\", \"\xff\": \"two\"}")}) {
    const Json::Value doc = parsed(text);
    // The expected list is built the long way, by taking the names and looking up each one. The
    // direct reader must agree even where two raw names convert to the same text.
    std::vector<std::pair<std::u16string, std::u16string>> expected;
    for (const std::u16string& name : JsonGetMemberNamesAt(doc, u"."))
      expected.emplace_back(name, JsonGetMemberString(doc, name));
    EXPECT_EQ(expected, JsonGetMemberStrings(doc)) << text;
  }
  EXPECT_TRUE(JsonGetMemberStrings(parsed(kDoc)[std::string("arr")]).empty());
}

TEST(JsonPath, WriteStorageValueCreatesParentsButNeverBreaksScalars) {
  Json::Value doc = parsed(kDoc);
  // Neither new nor k exists yet; both are created as objects on the way.
  writeStorageValue(doc, u".new.%.x", u"v", {u"k"});
  EXPECT_EQ(u"v", JsonGetStringAt(doc, u".new.k.x"));
  writeStorageValue(doc, u".list[%]", u"first", {0});
  EXPECT_EQ(u"first", JsonGetStringAt(doc, u".list[0]"));
  // A scalar at the end of the path may be replaced; what is refused below is a path that passes
  // through one.
  writeStorageValue(doc, u".i", u"replaced");
  EXPECT_EQ(u"replaced", JsonGetStringAt(doc, u".i"));
  // Comparing with a full copy also catches parents that a refused write might have created before
  // giving up.
  const Json::Value before = doc;
  writeStorageValue(doc, u".s.inner", u"x");       // through a string
  writeStorageValue(doc, u".obj[0]", u"x");        // index into an object
  writeStorageValue(doc, u".%", u"x");             // no argument
  writeStorageValue(doc, u".arr[%]", u"x", {-5});  // negative index
  writeStorageValue(doc, u".arr[4000000000]", u"x");
  EXPECT_EQ(before, doc);
  // Only the integer of the mixed array is returned; the strings, the null and the object are
  // skipped.
  EXPECT_EQ((std::vector<int32_t>{5}), readStorageIntArray(doc, u".arr"));
  EXPECT_TRUE(readStorageIntArray(doc, u".obj").empty());
}

TEST(JsonEscapeString, EscapesTheJsonSpecialsOnly) {
  EXPECT_EQ(u"a\\/b", JsonEscapeString(u"a/b"));
  EXPECT_EQ(u"\\\"q\\\" \\\\ \\b\\t\\n\\f\\r", JsonEscapeString(u"\"q\" \\ \b\t\n\f\r"));
  // The length 5 is given so that the final NUL belongs to the string and its escape can be
  // checked.
  EXPECT_EQ(u"x\\u0001y\\u001f\\u0000", JsonEscapeString(std::u16string(u"x\u0001y\u001F\0", 5)));
  EXPECT_EQ(u"", JsonEscapeString(u""));
}

TEST(JsonHelper, LoadsFromStorageAndBytes) {
  const std::string folder = tesnav::testing::tempFolder();
  tesnav::testing::writeFile(folder + "/ok.json", "// note\n{\"a\": 1}");
  tesnav::testing::writeFile(folder + "/empty.json", "");
  // The length covers the 8 bytes of the document, the zero byte and the 7 letters after it.
  // Reading must stop at the zero byte.
  tesnav::testing::writeFile(folder + "/nul.json", std::string("{\"a\": 2}\0garbage", 16));
  tesnav::testing::writeFile(folder + "/bad.json", "{\"a\": ");
  FolderStorageFileAccess storage;
  const std::u16string base = tesnav::windowsPath(folder) + u"\\";

  auto ok = JsonHelper::createFromStorage(&storage, base + u"ok.json");
  ASSERT_NE(nullptr, ok);
  EXPECT_EQ(1, JsonGetIntAt(ok->root(), u".a"));
  // An empty file is a document with a null root, whereas empty bytes further down give no
  // document at all.
  auto empty = JsonHelper::createFromStorage(&storage, base + u"empty.json");
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(empty->root().isNull());
  auto nul = JsonHelper::createFromStorage(&storage, base + u"nul.json");
  ASSERT_NE(nullptr, nul);
  EXPECT_EQ(2, JsonGetIntAt(nul->root(), u".a"));
  EXPECT_EQ(nullptr, JsonHelper::createFromStorage(&storage, base + u"bad.json"));
  EXPECT_EQ(nullptr, JsonHelper::createFromStorage(&storage, base + u"missing.json"));
  EXPECT_EQ(nullptr, JsonHelper::createFromStorage(nullptr, base + u"ok.json"));
  EXPECT_EQ(nullptr, JsonHelper::createFromStorage(&storage, u""));

  EXPECT_EQ(nullptr, JsonHelper::createFromBytes({}, u"x"));
  EXPECT_EQ(nullptr, JsonHelper::createFromBytes(bytesOf("[1,"), u"x"));
  auto fromBytes = JsonHelper::createFromBytes(bytesOf("[1,2]"), u"x");
  ASSERT_NE(nullptr, fromBytes);
  EXPECT_EQ(2u, JsonGetSizeAt(fromBytes->root(), u"."));
}

}  // namespace
