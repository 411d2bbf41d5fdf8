/*
 * Checks how resource URIs are taken apart and how the type of the value they name is found. The
 * first test runs a table of URIs through the static parser and needs no storage. The second puts
 * a JSON document into a MemoryStorage below a LocalStorage, sets a flag in the temporary document
 * and asks a resolver over that storage for type codes.
 */
#include "ResourceUri.h"

#include <gtest/gtest.h>

#include "LocalStorage.h"
#include "MemoryStorage.h"
#include "tesnav/Paths.h"

namespace {

TEST(ResourceUri, KindsPartsAndPaths) {
  struct Case {
    const char16_t* text;
    int kind;
    std::vector<std::u16string> parts;
    const char16_t* path;
  } cases[] = {
      {u"temp:", ResourceUriNone, {}, u""},
      {u"temp:.a", ResourceUriTempValue, {}, u".a"},
      {u"local:abc", ResourceUriLocalDocument, {u"", u"abc"}, u""},
      {u"local:gui/shortcut/abc?path=.x", ResourceUriLocalValue, {u"gui/shortcut", u"abc"}, u".x"},
      {u"local:gui/shortcut/abc", ResourceUriLocalDocument, {u"gui/shortcut", u"abc"}, u""},
      // The greedy section takes the path when the path holds a "/".
      {u"local:gui/abc?path=.a/b", ResourceUriLocalDocument, {u"gui/abc?path=.a", u"b"}, u""},
      {u"layout:main?path=.a", ResourceUriLayoutValue, {u"main", u""}, u".a"},
      {u"layout:main/mod?path=.a[0]", ResourceUriLayoutModuleValue, {u"main", u"mod"}, u".a[0]"},
      {u"layout:main", ResourceUriNone, {}, u""},
      {u"LOCAL:x", ResourceUriNone, {}, u""},
      {u"local:", ResourceUriNone, {}, u""},
      {u"plain text", ResourceUriNone, {}, u""},
  };
  for (const Case& c : cases) {
    // Both outputs start with stale content, so the rows that expect empty parts or an empty path
    // show that parse clears them, also when it returns ResourceUriNone.
    std::vector<std::u16string> parts = {u"stale"};
    std::u16string path = u"stale";
    EXPECT_EQ(c.kind, ResourceUriResolver::parse(c.text, parts, path)) << tesnav::utf8FromUtf16(c.text);
    EXPECT_EQ(c.parts, parts) << tesnav::utf8FromUtf16(c.text);
    EXPECT_EQ(c.path, path) << tesnav::utf8FromUtf16(c.text);
    EXPECT_EQ(c.kind != ResourceUriNone, ResourceUriResolver::isResourceUri(c.text));
  }
  // The last "/" divides section from name, so a/b/c gives section a/b and name c.
  const LocalUriParts local = ResourceUriResolver::splitLocalUri(u"local:a/b/c?path=.d");
  EXPECT_EQ(u"a/b", local.section);
  EXPECT_EQ(u"c", local.name);
  EXPECT_EQ(u".d", local.path);
  const LocalUriParts none = ResourceUriResolver::splitLocalUri(u"temp:.a");
  EXPECT_TRUE(none.section.empty() && none.name.empty() && none.path.empty());
}

TEST(ResourceUri, ValueTypesFromLocalStorageAndTheTemporaryDocument) {
  MemoryStorage base;
  // The storage key is the URI's section and name with backslashes, behind ".\" and with ".json"
  // added, so local:gui/shortcut/doc leads to this entry.
  base.put(u".\\gui\\shortcut\\doc.json", R"({"n": 1, "s": "x", "o": {}})");
  std::shared_ptr<LocalStorage> storage = LocalStorage::create(u"d", u"p", &base);
  storage->tempDocument["flag"] = true;
  ResourceUriResolver resolver(storage);
  EXPECT_EQ(1, resolver.getValueType(u"local:gui/shortcut/doc?path=.n"));
  EXPECT_EQ(2, resolver.getValueType(u"local:gui/shortcut/doc?path=.s"));
  EXPECT_EQ(5, resolver.getValueType(u"local:gui/shortcut/doc?path=.o"));
  // Zero stands for no value, whatever the reason: a missing member, a missing document, a URI
  // without a path or a resolver without storage.
  EXPECT_EQ(0, resolver.getValueType(u"local:gui/shortcut/doc?path=.missing"));
  EXPECT_EQ(0, resolver.getValueType(u"local:gui/shortcut/absent?path=.n"));
  EXPECT_EQ(0, resolver.getValueType(u"local:gui/shortcut/doc"));
  EXPECT_EQ(0, resolver.getValueType(u"local:../../doc?path=.n"));
  EXPECT_EQ(3, resolver.getValueType(u"temp:.flag"));
  EXPECT_EQ(0, resolver.getValueType(u"layout:main?path=.a"));
  EXPECT_EQ(0, ResourceUriResolver().getValueType(u"temp:.flag"));
}

}  // namespace
