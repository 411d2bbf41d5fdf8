// The page description read page by page gives what the whole reading gives:
// the same document and pages for every description it takes, the same
// message for every one it refuses, before any page is handed out.
#include "DescriptionStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DescriptionReader.h"
#include "JsonSpanReader.h"
#include "KeptPages.h"
#include "KeptPictures.h"
#include "PageItemsText.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using tesnav::testing::readFile;
using tesnav::testing::tempFolder;
using tesnav::testing::writeFile;

std::string descriptionFile(const std::string& text) {
  const std::string folder = tempFolder("stream") + "/";
  writeFile(folder + "checker.png", readFile(std::string(TESNAV_SOURCE_DIR) + "/data/samples/checker.png"));
  writeFile(folder + "doc.json", text);
  return folder + "doc.json";
}

// The document as the whole reading and as the page-by-page one give it:
// the result, the message, the head and the pages.
struct Reading {
  bool ok = false;
  std::string message;
  Json::Value head;
  std::vector<std::string> pages;
  bool heldWhole = false;
};

Reading whole(const std::string& path) {
  Reading r;
  Json::Value doc;
  r.ok = readDescription(path, doc, r.message);
  if (!r.ok) return r;
  Json::Value pages;
  doc.removeMember("pages", &pages);
  for (const Json::Value& page : pages) {
    PageItems items;
    pageItemsOf(page, items);
    r.pages.push_back(pageItemsText(items));
  }
  r.head = doc;
  return r;
}

Reading streamed(const std::string& path) {
  Reading r;
  DescriptionStream stream;
  r.ok = stream.open(path, r.message);
  if (!r.ok) return r;
  r.head = stream.head();
  r.heldWhole = stream.heldWhole();
  // Twice over, as "repeat" reads them.
  for (int round = 0; round < 2; ++round, stream.rewind()) {
    std::vector<std::string> pages;
    for (size_t i = 0; i < stream.pageCount(); ++i) {
      std::string why;
      const PageItems* page = stream.next(why);
      EXPECT_TRUE(page) << why;
      if (page) pages.push_back(pageItemsText(*page));
    }
    if (round == 0) r.pages = pages;
    EXPECT_EQ(r.pages, pages) << "round " << round;
  }
  return r;
}

// A long page list, so that values cross the reader's pieces.
std::string many(const std::string& page, unsigned count) {
  std::string text = "{\"pages\": [" + page;
  for (unsigned i = 1; i < count; ++i) text += ",\n" + page;
  return text + "]}";
}

// The same, each page told apart by its number, the text of an item put
// before its own.
std::string numbered(const std::string& page, unsigned count) {
  const size_t items = page.find('[') + 1;
  const std::string rest = page.substr(items);
  std::string text = "{\"pages\": [";
  for (unsigned i = 0; i < count; ++i)
    text += (i ? ",\n" : "") + page.substr(0, items) + "{\"type\": \"text\", \"text\": \"" + std::to_string(i) + "\"}" +
            (rest[0] == ']' ? "" : ", ") + rest;
  return text + "]}";
}

// A page of one text item so long.
std::string longPage(size_t size, char c) {
  return "{\"items\": [{\"type\": \"text\", \"text\": \"" + std::string(size, c) + "\"}]}";
}

// Text that many times over.
std::string times(const std::string& text, unsigned count) {
  std::string all;
  for (unsigned i = 0; i < count; ++i) all += text;
  return all;
}

std::string nested(unsigned levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(DescriptionStream, ReadsEveryDescriptionAsTheWholeReadingDoes) {
  const std::string page = R"({"items": [{"type": "text", "x": 72, "y": 96, "text": "a \"quoted\" ] } [ {"}]})";
  const std::string image = R"({"items": [{"type": "image", "file": "checker.png", "rect": [0, 0, 10, 10]}]})";
  struct Case {
    std::string text;
    bool pageByPage;
  };
  const std::vector<Case> cases = {
      {"  {\"pages\": [{}]}  ", true},
      {"{\"name\": \"A\", \"settings\": {\"orientation\": \"landscape\"}, \"repeat\": 3, \"pages\": [" + page + ", " +
           image + "]}",
       true},
      {"{\"pages\": [" + page + "], \"settings\": {\"copies\": 2}, \"name\": \"pages after\"}", true},
      {"{\"name\": \"first\", \"name\": \"second\", \"pages\": [{}, {\"items\": []}]}", true},
      {"{\"pages\": [{\"items\": [{\"type\": \"text\", \"text\": \"/* not a comment */ // nor this\"}]}]} \n", true},
      {many(page, 3000), true},
      {numbered(page, 9000), true},
      // beyond the pages kept: read again in runs, each round
      {numbered(page, 16000), true},
      {"{\"pages\": [" + longPage(200000, 'n') + ", " + page + "]}", true},
      // read whole: the outer structure holds what the page walk leaves
      {"{\"pages\": [{}], \"pages\": [" + page + ", {}]}", false},
      {"{\"pa\\u0067es\": [" + page + "]}", false},
      {"\xef\xbb\xbf{\"pages\": [" + page + "]}", false},
  };
  for (const Case& c : cases) {
    const std::string& text = c.text;
    const std::string path = descriptionFile(text);
    const Reading expected = whole(path), got = streamed(path);
    ASSERT_TRUE(expected.ok) << text << "\n" << expected.message;
    EXPECT_EQ(!c.pageByPage, got.heldWhole) << text;
    EXPECT_TRUE(got.ok) << text << "\n" << got.message;
    EXPECT_EQ(expected.head, got.head) << text;
    EXPECT_EQ(expected.pages, got.pages) << text;
  }
}

TEST(DescriptionStream, RefusesEveryFaultWithTheWholeReadingsMessage) {
  const std::string good = R"({"items": [{"type": "rectangle", "rect": [0, 0, 10, 10]}]})";
  const std::string pointOfStrings = R"({"items": [{"type": "line", "points": [["a", 1], [2, 3]]}]})";
  const std::vector<std::string> texts = {
      // a long page list checked in runs, faults in two of them
      "{\"pages\": [" + times(good + ",\n", 3000) + pointOfStrings + ",\n" + times(good + ",\n", 3000) + "7]}",
      "{\"pages\": [" + times(good + ",\n", 6000) + pointOfStrings + "]}",
      "",
      "{\"pages\": [" + good + ", " + good + "]",
      "{\"pages\": [" + good + "], \"name\": }",
      "{\"pages\": [" + good + ", {\"items\": [{\"type\": \"line\", \"points\": [[\"a\", 1], [2, 3]]}]}]}",
      "{\"pages\": [" + good + "], \"repeat\": 0}",
      "{\"pages\": [" + good + ", 7]}",
      "{\"pages\": [{\"items\": [{\"type\": \"image\", \"file\": \"missing.png\", \"rect\": [0, 0, 1, 1]}]}]}",
      "{\"pages\": [{\"items\": [], \"deep\": " + nested(62) + "}]}",
      "{\"extra\": " + nested(64) + ", \"pages\": []}",
      // beyond strict JSON, or keys a description has not
      "{\"pages\": [" + good + "]} trailing words",
      "{\"pages\": [" + good + "]} // a comment after",
      "// a comment first\n{\"pages\": [" + good + "]}",
      "{\"pages\": [{\"items\": [] /* a comment { inside */}]}",
      "{\"pages\": [" + good + ",], \"name\": \"trailing comma\"}",
      "{\"pages\": [" + good + "], \"name\": \"trailing comma\",}",
      "{\"pages\": [{\"items\": [{\"type\": \"text\", \"x\": 01}]}]}",
      "{\"pages\": [" + good + "], \"repeat\": 2.}",
      "{\"pages\": [" + good + "], \"nmae\": \"misspelt\"}",
      "{\"pages\": [" + good + ", {\"itmes\": []}]}",
      "{\"pages\": [{\"items\": [], \"deep\": " + nested(10) + "}]}",
      "{\"pages\": [{\"items\": [{\"type\": \"bezier\", \"points\": [[0, 0], [1, 1]]}]}]}",
      // nothing to print
      "{}",
      "{\"name\": \"empty\", \"pages\": []}",
      "{\"pages\": [{\"items\": [1abc]}]}",
      "{\"pages\": [{\"items\": [\"\\q\"]}]}",
      "{\"pages\": [{\"items\": [] /* never closed }]}",
      std::string(100000, '['),
      "[1, 2]",
  };
  for (const std::string& text : texts) {
    const std::string path = descriptionFile(text);
    const Reading expected = whole(path), got = streamed(path);
    ASSERT_FALSE(expected.ok) << text;
    EXPECT_FALSE(got.ok) << text;
    EXPECT_EQ(expected.message, got.message) << text;
  }
  Reading missing = streamed("/no/such/description.json");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(whole("/no/such/description.json").message, missing.message);
}

// The description's file as one written long before it is read, so that
// pages are kept from it, or as one written as it is read (a later write
// may leave its times as they are), so that none are.
void settle(const std::string& path, bool settled = true) {
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                             (settled ? -std::chrono::hours(1) : std::chrono::hours(1)));
}

TEST(DescriptionStream, AFileChangedAfterTheCheckStopsTheJob) {
  // Long enough that its later pages are read from the file again, beyond
  // the first pages the reading keeps, several runs of them at once. The
  // page changed is the last, or one in the middle while the runs after it
  // are being read. With the pages kept from the check as well, from a
  // file written long before.
  const std::string page = longPage(1100, 'x');
  const size_t count = 8000;
  for (const bool keeping : {false, true})
    for (const size_t changed : {count - 1, count / 2}) {
      const std::string path = descriptionFile(many(page, count));
      settle(path, keeping);
      auto kept = std::make_shared<KeptPages>(tempFolder("stream-kept"));
      DescriptionStream stream;
      std::string message;
      ASSERT_TRUE(stream.open(path, message, nullptr, nullptr, kept)) << message;
      EXPECT_EQ(keeping, kept->kept() > 0);
      {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(std::string("{\"pages\": [").size() + changed * (page.size() + 2)));
        file << "{\"items\": 55";
      }
      for (size_t i = 0; i < changed; ++i) ASSERT_NE(nullptr, stream.next(message)) << i << message;
      EXPECT_EQ(nullptr, stream.next(message)) << changed;
      EXPECT_EQ("the page description " + path + " changed while it was printed", message);
    }
}

// The pages the check parsed beyond those held in memory are read back
// from where they are kept, every round; those that could not be kept, or
// whose kept bytes are gone, are parsed again: the pages are the same.
TEST(DescriptionStream, PagesKeptFromTheCheckPrintAsTheDescriptionsPages) {
  const std::string page = R"({"items": [{"type": "polygon", "points": [[1, 2], [3.5, 4]], "fill": {"hatch": "cross"},
      "clip": {"rects": [[0, 0, 9, 9]]}}, {"type": "text", "x": 1, "text": "t", "face": "Arial"},
      {"type": "text", "text": ")" + std::string(900, 'x') + "\"}]}";
  const std::string path = descriptionFile(numbered(page, 3000));
  settle(path);
  const Reading expected = whole(path);
  ASSERT_TRUE(expected.ok) << expected.message;
  const auto printed = [&](const std::shared_ptr<KeptPages>& kept, const std::function<void()>& meanwhile) {
    DescriptionStream stream;
    std::string message;
    EXPECT_TRUE(stream.open(path, message, nullptr, nullptr, kept)) << message;
    if (meanwhile) meanwhile();
    std::vector<std::string> pages;
    for (int round = 0; round < 2; ++round, stream.rewind())
      for (size_t i = 0; i < stream.pageCount(); ++i) {
        const PageItems* p = stream.next(message);
        EXPECT_TRUE(p) << i << message;
        if (p && round == 1) pages.push_back(pageItemsText(*p));
      }
    return pages;
  };
  const std::string folder = tempFolder("stream-kept");
  auto all = std::make_shared<KeptPages>(folder);
  EXPECT_EQ(expected.pages, printed(all, nullptr));
  // Beyond the first megabyte of pages, held in memory.
  EXPECT_GT(all->kept(), 1500u);
  EXPECT_LT(all->kept(), 3000u);
  auto some = std::make_shared<KeptPages>(folder, 1u << 30, 100);
  EXPECT_EQ(expected.pages, printed(some, nullptr));
  EXPECT_EQ(100u, some->kept());
  auto none = std::make_shared<KeptPages>("/no/such/folder");
  EXPECT_EQ(expected.pages, printed(none, nullptr));
  EXPECT_EQ(0u, none->kept());
  // The kept file cut short after the check.
  const std::string cutFolder = tempFolder("stream-cut");
  auto cut = std::make_shared<KeptPages>(cutFolder);
  bool found = false;
  EXPECT_EQ(expected.pages, printed(cut, [&] {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(fd.path(), error).string().rfind(cutFolder + "/", 0) != 0) continue;
      std::filesystem::resize_file(fd.path(), cut->used() / 2);
      found = true;
    }
  }));
  EXPECT_TRUE(found);
}

// A round left part way, its pages beyond the kept ones being read, starts
// again from the first page with the pages of the description.
TEST(DescriptionStream, ARoundLeftPartWayStartsAgainWithTheSamePages) {
  const std::string path = descriptionFile(numbered(longPage(1100, 'x'), 6000));
  DescriptionStream stream;
  std::string message;
  ASSERT_TRUE(stream.open(path, message)) << message;
  std::vector<std::string> pages;
  for (size_t i = 0; i < stream.pageCount(); ++i) {
    const PageItems* page = stream.next(message);
    ASSERT_NE(nullptr, page) << i << message;
    pages.push_back(pageItemsText(*page));
  }
  for (const size_t left : {size_t(1500), size_t(1), size_t(3000)}) {
    stream.rewind();
    for (size_t i = 0; i < left; ++i) ASSERT_NE(nullptr, stream.next(message)) << i << message;
    stream.rewind();
    for (size_t i = 0; i < pages.size(); ++i) {
      const PageItems* page = stream.next(message);
      ASSERT_NE(nullptr, page) << left << " " << i << message;
      ASSERT_EQ(pages[i], pageItemsText(*page)) << left << " " << i;
    }
  }
}

// The one page of a description is parsed once, however large: the page
// checked is the page printed, the file not read for it again.
TEST(DescriptionStream, TheOnePageOfALargeDescriptionIsReadOnce) {
  std::string items;
  for (int i = 0; i < 20000; ++i)
    items += std::string(i ? "," : "") + "{\"type\": \"text\", \"x\": 1, \"y\": 2, \"text\": \"t" +
             std::to_string(i) + "\"}";
  const std::string path = descriptionFile("{\"pages\": [{\"items\": [" + items + "]}]}");
  ASSERT_GT(items.size(), 512u << 10);
  DescriptionStream stream;
  std::string message;
  ASSERT_TRUE(stream.open(path, message)) << message;
  writeFile(path, "not a description");
  const PageItems* page = stream.next(message);
  ASSERT_NE(nullptr, page) << message;
  ASSERT_EQ(page->items().size(), 20000u);
  EXPECT_EQ(page->text(page->items()[19999].text), "t19999");
}

TEST(DescriptionStream, ARepeatedDocumentPrintsItsLaterRoundsFromTheFirst) {
  const std::string path = descriptionFile(
      "{\"repeat\": 3, \"pages\": [{\"items\": []}, {\"items\": [{\"type\": \"text\", \"x\": 1, \"y\": 2, "
      "\"size\": 9, \"text\": \"b\"}]}]}");
  DescriptionStream stream;
  std::string message;
  ASSERT_TRUE(stream.open(path, message)) << message;
  std::vector<std::string> first;
  for (size_t i = 0; i < stream.pageCount(); ++i) {
    const PageItems* page = stream.next(message);
    ASSERT_NE(nullptr, page) << message;
    first.push_back(pageItemsText(*page));
  }
  // Not read again: a change after the first round does not reach the job.
  writeFile(path, "not a description");
  for (int round = 1; round < 3; ++round) {
    stream.rewind();
    for (const std::string& page : first) {
      const PageItems* again = stream.next(message);
      ASSERT_NE(nullptr, again) << round << message;
      EXPECT_EQ(page, pageItemsText(*again));
    }
    EXPECT_EQ(nullptr, stream.next(message)) << "the round ends with its pages";
  }
}

// The check keeps the rows of each picture for as many drawings as the
// pages have of it in all the rounds: a picture drawn twice on a page and
// once on another, in two rounds, serves six drawings and then lets its
// file go. Filling as a pattern is no drawing of it.
TEST(DescriptionStream, ThePicturesTheCheckDecodesAreKeptForEachOfTheirDrawings) {
  const std::string image = R"({"type": "image", "file": "checker.png", "rect": [0, 0, 10, 10]})";
  const std::string pattern = R"({"type": "rectangle", "rect": [0, 0, 9, 9], "fill": {"pattern": "checker.png"}})";
  const std::string path = descriptionFile("{\"repeat\": 2, \"pages\": [{\"items\": [" + image + "," + pattern + "," +
                                           image + "]}, {\"items\": [" + pattern + "," + image + "]}]}");
  const std::string folder = path.substr(0, path.find_last_of('/'));
  auto kept = std::make_shared<KeptPictures>(tempFolder("kept"));
  DescriptionStream stream;
  std::string message;
  ASSERT_TRUE(stream.open(path, message, nullptr, kept)) << message;
  ASSERT_EQ(stream.keptPictures(), kept.get());
  for (int drawing = 0; drawing < 6; ++drawing) {
    std::shared_ptr<const KeptPicture> picture = kept->take(folder + "/checker.png");
    ASSERT_NE(picture, nullptr) << "drawing " << drawing;
    EXPECT_EQ(picture->width(), 8u);
    EXPECT_EQ(picture->height(), 8u);
  }
  EXPECT_EQ(kept->take(folder + "/checker.png"), nullptr) << "kept beyond its last drawing";
}

// Where a walk of one character at a time finds the end of the array or
// object `text` starts with; npos where it finds none.
size_t walkedEnd(const std::string& text) {
  const size_t none = std::string::npos;
  size_t depth = 0;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i++];
    if (c == '"') {
      for (; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      if (i++ >= text.size()) return none;
    } else if (c == '/') {
      const char kind = i < text.size() ? text[i++] : 0;
      const size_t close = kind == '*' ? text.find("*/", i) : kind == '/' ? text.find_first_of("\r\n", i) : none;
      if (close == none) return none;
      i = close + (kind == '*' ? 2 : 1);
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i;
    }
  }
  return none;
}

// A text of nested arrays and objects, with strings (escapes, brackets and
// slashes in them), comments and numbers; some cut short or broken.
std::string nestedText(std::mt19937& random, size_t size) {
  static const std::vector<std::string> parts = {
      "[", "{", "]", "}", "[1.5,2]", ",", " ", "\n", "\"a}]\"", "\"\\\"]\"", "\"\\\\\"", "\"/*\"",
      "/* ] \" */", "// }\n", "\"" + std::string(70, 'x') + "\"", std::string(90, ' '), "\"{[", "\\", "/", "*"};
  std::string text = random() % 2 ? "[" : "{";
  size_t depth = 1;
  while (text.size() < size) {
    const std::string& part = parts[random() % parts.size()];
    // Mostly balanced, so that long texts end where they should.
    if ((part == "]" || part == "}") && depth < 3 && random() % 8) continue;
    if (part.size() == 1 && std::string("\\/*").find(part) != std::string::npos && random() % 50) continue;
    if (part == "[" || part == "{") ++depth;
    if ((part == "]" || part == "}") && depth) --depth;
    text += part;
  }
  for (; depth > 0; --depth) text += random() % 2 ? "]" : "}";
  return text + " tail";
}

TEST(JsonSpanReader, SkipsAValueWhereAWalkOfEachCharacterEndsIt) {
  std::mt19937 random(51);
  for (int round = 0; round < 3000; ++round) {
    // Short texts, and some longer than the pieces the reader reads.
    const size_t size = round % 100 == 0 ? 300000 : random() % 600;
    const std::string text = nestedText(random, size);
    const size_t end = walkedEnd(text);
    std::istringstream in(text);
    JsonSpanReader reader(in);
    ASSERT_EQ(end != std::string::npos, reader.skip()) << text;
    if (end != std::string::npos) {
      ASSERT_EQ(end, reader.offset()) << text;
    }
  }
}

TEST(JsonSpanReader, HandsOutWholeValuesAndStopsAtTheirEnd) {
  struct Case {
    std::string text, value;
    bool ok;
  };
  // Longer than the pieces the reader reads, so that its buffer grows.
  const std::string longArray = "[\"" + std::string(150000, 'a') + "\", " + std::string(70000, ' ') + "1]";
  const std::vector<Case> cases = {
      {"12.5e3, 4", "12.5e3", true},
      {longArray + " tail", longArray, true},
      {longArray.substr(0, longArray.size() - 1), "", false},
      {"true]", "true", true},
      {R"("a \" ] \\" x)", R"("a \" ] \\")", true},
      {R"({"a": [1, {"b": "}"}], "c": 2} tail)", R"({"a": [1, {"b": "}"}], "c": 2})", true},
      {"[1, /* ] */ 2, // ]\n 3]x", "[1, /* ] */ 2, // ]\n 3]", true},
      {"[1, 2", "", false},
      {R"("never closed)", "", false},
      {"[1 /* never closed ]", "", false},
      {"[1 /x ]", "", false},
      {",", "", false},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    JsonSpanReader reader(in);
    std::string value;
    EXPECT_EQ(c.ok, reader.value(value)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
}

}  // namespace
