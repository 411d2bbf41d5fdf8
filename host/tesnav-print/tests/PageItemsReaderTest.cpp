// A page's text read the quick way gives the page the whole reading gives
// (the library's tree, checked, then made compact), and every text the quick
// reading declines still gets the whole reading's page or message.
#include "PageItemsReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "DescriptionReader.h"
#include "PageItemsText.h"

namespace {

// Checks two ways of reading a page's text against each other. Each way fills a Reading, with the
// success flag, the page as text and the message, so two readings are compared field by field.
// expectAsTheTree does this for one Case and also checks whether readPageItems alone takes the
// text. The tests feed it a table of written pages and one long page of generated numbers. The
// test of pieces stands apart: it compares readPageItems with itself, on the text held whole and
// on the same text handed over bit by bit.
struct Reading {
  bool ok = false;
  // The page stays empty when the reading fails, so two failed readings differ only in their
  // messages.
  std::string page, why;
};

// The reading before the quick one: the tree, its check, its compact form.
Reading throughTheTree(const std::string& text) {
  Reading r;
  Json::Value value;
  // The check runs only on a text that parsed, so the message comes from the first of the two
  // steps that fails.
  r.ok = parseDescriptionValue(text.data(), text.data() + text.size(), 2, value, r.why) && checkPage(value, 3, r.why);
  // Only a tree that passed checkPage is made compact; a refused one may lack what pageItemsOf
  // reads.
  if (r.ok) {
    PageItems page;
    pageItemsOf(value, page);
    r.page = pageItemsText(page);
  }
  return r;
}

// The counterpart of throughTheTree, through the one call that does the whole work.
Reading throughReadPage(const std::string& text) {
  Reading r;
  PageItems page;
  // The 3 is the number throughTheTree gives checkPage; keep the two alike, since the messages are
  // compared word for word.
  r.ok = readPage(text.data(), text.data() + text.size(), 3, page, r.why);
  if (r.ok) r.page = pageItemsText(page);
  return r;
}

// When quick is false the page may still be good: the flag says only that readPageItems declines
// the text, and the tree decides whether it is a page or a fault.
struct Case {
  std::string text;
  bool quick;  // taken by the quick reading
};

// The expected outcome is not written in the case but taken from the tree each time, so a case
// needs only its text and the quick flag.
void expectAsTheTree(const Case& c) {
  PageItems page;
  // This page is only a place to read into. The values compared below come from readPage, which
  // reads the text anew.
  EXPECT_EQ(c.quick, readPageItems(c.text.data(), c.text.data() + c.text.size(), page)) << c.text;
  const Reading expected = throughTheTree(c.text), got = throughReadPage(c.text);
  EXPECT_EQ(expected.ok, got.ok) << c.text;
  EXPECT_EQ(expected.why, got.why) << c.text;
  EXPECT_EQ(expected.page, got.page) << c.text;
  // Without this, a text that the quick reading takes but both full readings refuse with the same
  // message would pass unnoticed.
  if (c.quick) {
    EXPECT_TRUE(got.ok) << c.text;
  }
}

// Balanced brackets with nothing inside: nested(2) gives [[]].
std::string nested(unsigned levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(PageItemsReader, ReadsPlainPagesAsTheCheckedTreeGivesThem) {
  // Texts holding a zero byte are built with an explicit length, because a plain literal would end
  // at the first zero. The five bytes of the first are two braces, two zeros and a quote. Change
  // the length along with the text.
  const std::vector<Case> cases = {
      {"{}", true},
      {R"( {"items": []} )", true},
      {R"({"items": [{"type": "text", "x": 72, "y": -0, "text": "a \"q\" \\ \n \u00e9 \ud83d\ude00 \u0000 end",
          "face": "Courier New", "size": 9.5, "bold": true, "italic": false, "color": "#0a0B0c"}]})",
       true},
      {R"({"items": [{"type": "polygon", "points": [[1, 2], [3.25, -4e2], [1E+3, 0.5e-3]], "closed": true,
          "winding": false, "fill": {"hatch": "diagcross", "color": "#FF0000", "background": "#00ff00",
          "transparent": true}, "stroke": {"color": "#000001", "width": 0}}]})",
       true},
      {R"({"items": [{"type": "line", "points": [[0, 0], [1, 1]]}, {"type": "bezier", "points": [[0, 0], [1, 1],
          [2, 2], [3, 3], [4, 4], [5, 5], [6, 6]]}, {"type": "rectangle", "rect": [-1000000, 0, 1000000, 84.030000000000001], "fill": {"solid": "#123456"}},
          {"type": "ellipse", "rect": [0, 0, 5, 5], "fill": {}, "stroke": {}, "clip": {}},
          {"type": "image", "file": "a/b.png", "rect": [1, 2, 3, 4], "clip": {"ellipse": [1, 2, 3, 4]}},
          {"type": "polyline", "points": [[0, 0], [1, 1], [2, 2]], "fill": {"pattern": ""}, "clip": {"ellipse":
          [9, 9, 9, 9], "rects": [[0, 0, 1, 1], [2, 2, 3, 3]]}}, {"type": "polygon", "points": [[0, 0], [1, 1]],
          "clip": {"rects": []}}, {"type": "text", "points": [[0, 0]]}]})",
       true},
      // a page holds its items and nothing else
      {R"({"n": 7, "items": [{"type": "text"}]})", false},
      {R"({"items": [{"type": "text"}], "note": {"a": [1, {"b": null}], "c": "d"}})", false},
      {"{\"deep\": " + nested(15) + ", \"items\": []}", false},
      // lines and curves of too few points to draw
      {R"({"items": [{"type": "line", "points": []}]})", false},
      {R"({"items": [{"type": "polyline"}]})", false},
      {R"({"items": [{"type": "polygon", "points": [[0, 0]]}]})", false},
      {R"({"items": [{"type": "bezier", "points": [[0, 0], [1, 1]]}]})", false},
      {R"({"items": [{"type": "bezier", "points": [[0, 0], [1, 1], [2, 2], [3, 3], [4, 4]]}]})", false},
      // beyond the quick reading's form, read the whole way
      {R"({"items": [{"type": "text", "x": 1, "x": 2}]})", false},
      {R"({"items": [], "items": [{"type": "text"}]})", false},
      {R"({"items": [{"type": "text" /* a comment */}]})", false},
      {"{\"items\": [{\"type\": \"text\", \"text\": \"raw \x01 byte\"}]}", false},
      {R"({"items": [{"type": "text", "x": 4.9406564584124654e-320}]})", false},
      {R"({"items": [{"type": "text", "x": 1e-400}]})", false},
      {R"({"note": [0.0000e-999999, 1e-400], "items": []})", false},
      {R"({"items": [{"type": "text", "x": 0.000e-5, "y": -0.0, "size": 1e-300}]})", true},
      {R"({"items": [{"type": "text", "x": 1234567890123456789}]})", false},
      {R"({"items": [{"type": "text", "x": 123456789012345678901}]})", false},
      {"{\"deep\": " + nested(17) + ", \"items\": []}", false},
      // faults: the message of the checks
      {R"({"items": [{"type": "text", "x": "1"}]})", false},
      {R"({"items": [{"type": "text", "colour": "#000000"}]})", false},
      {R"({"items": [{"type": "circle"}]})", false},
      {R"({"items": [{"text": "no type"}]})", false},
      {R"({"items": [{"type": "image", "rect": [0, 0, 1, 1]}]})", false},
      {R"({"items": [{"type": "rectangle", "rect": [0, 0, 1]}]})", false},
      {R"({"items": [{"type": "rectangle", "rect": [0, 0, 1, 1, 1]}]})", false},
      {R"({"items": [{"type": "line", "points": [[0, 0], [1, 1000001]]}]})", false},
      {R"({"items": [{"type": "line", "points": [0, 0]}]})", false},
      {R"({"items": [{"type": "text", "size": 0}]})", false},
      {R"({"items": [{"type": "line", "stroke": {"width": -1}}]})", false},
      {R"({"items": [{"type": "line", "fill": {"hatch": "dots"}}]})", false},
      {R"({"items": [{"type": "line", "fill": {"solid": "#12345"}}]})", false},
      {R"({"items": [{"type": "line", "clip": {"rects": [[0, 0, 1, 1], 5]}}]})", false},
      {R"({"items": [{"type": "line", "bold": 1}]})", false},
      {R"({"items": [{"type": "line"}, 7]})", false},
      {R"({"items": {"type": "line"}})", false},
      {R"({"items": [{"type": "text", "x": 01}]})", false},
      {R"({"items": [{"type": "text", "x": 1.}]})", false},
      {R"({"items": [{"type": "text", "x": .5}]})", false},
      {R"({"items": [{"type": "text", "x": 1e+}]})", false},
      {R"({"items": [{"type": "text", "x": 1.5e3.2}]})", false},
      {R"({"items": [{"type": "text", "x": -}]})", false},
      {R"({"items": [{"type": "text", "x": 1-2}]})", false},
      {R"({"items": [{"type": "text", "x": -1E-2, "y": 0e0, "size": 12E+0}]})", true},
      {R"({"items": [{"type": "text", "x": 1e400}]})", false},
      {R"({"items": [{"type": "text", "text": "\ud83d"}]})", false},
      // escapes anywhere: names, texts, members the drawing does not read
      {R"({"it\u0065ms": [{"\u0074ype": "t\u0065xt", "text": "\t\"\/\b\f\r\uD834\uDD1E", "face": "\u00c9"},
          {"type": "text", "text": "\\", "face": "\n\u0000"}]})",
       true},
      {R"({"items": [{"type": "text", "text": "\ud83d\u0041"}]})", false},
      {R"({"items": [{"type": "text", "text": "\x41"}]})", false},
      {R"({"items": [{"type": "text", "text": "\u00G9"}]})", false},
      {"{\"items\": [{\"type\": \"text\", \"text\": \"tab \\t and raw \t\"}]}", false},
      {R"({"items": [{"type": "text"}]} 5)", false},
      // a zero byte after the page is text after it, not its end
      {std::string("{}\0\0\"", 5), false},
      {std::string("{\"items\": []} \0", 15), false},
      {R"({"items": [{"type": "text"}])", false},
      {"[]", false},
      {"{\"deep\": " + nested(70) + ", \"items\": []}", false},
  };
  for (const Case& c : cases) expectAsTheTree(c);
}

// A text that comes in pieces (as from the file) reads as the text held
// whole, wherever the pieces part it.
TEST(PageItemsReader, ReadsATextInPiecesAsTheWholeText) {
  // Names, numbers and escapes are long enough to be parted in the middle: the surrogate pair of
  // the face alone takes twelve bytes, and 12.5e1 can break before its point or its exponent.
  const std::string text =
      R"({"items": [{"ty\u0070e": "text", "x": 12.5e1, "y": -3, "text": "\u00e9 long \\ text b\"c",
      "face": "\ud83d\ude00", "size": 11}, {"type": "polygon", "points": [[1.25, 2], [3, 4.0625]],
      "fill": {"hatch": "cross"}, "clip": {"rects": [[0, 0, 100, 100]]}, "stroke": {"width": 0.5}}]})";
  PageItems whole;
  // An assertion rather than an expectation, since every comparison below rests on this page.
  ASSERT_TRUE(readPageItems(text.data(), text.data() + text.size(), whole));
  // Pieces of one byte part the text at every place; the sizes up to 13 move the cuts about, so
  // that a token may lie whole in one piece or run over two or more.
  for (size_t size = 1; size < 14; ++size) {
    // Declared inside the loop so that each size starts again at the first byte; the lambda
    // advances it by reference.
    size_t at = 0;
    // Hands out the next piece, which begins where the last one ended, and returns false once the
    // text is used up, leaving both pointers alone. No piece is empty, and the pointers stay good
    // because they point into text.
    const PageText pieces = [&](const char*& begin, const char*& end) {
      if (at >= text.size()) return false;
      begin = text.data() + at;
      // The last piece is cut to what is left, so end never passes the text's last byte.
      at = std::min(text.size(), at + size);
      end = text.data() + at;
      return true;
    };
    PageItems page;
    ASSERT_TRUE(readPageItems(pieces, page)) << size;
    // Compared as text, since the two pages need not lay out their arrays alike.
    EXPECT_EQ(pageItemsText(whole), pageItemsText(page)) << size;
  }
}

// Numbers of every form, each read to the double the tree's reading gives.
TEST(PageItemsReader, ReadsEveryNumberToTheTreesDouble) {
  // A fixed seed, so that a number that fails comes again on the next run.
  std::mt19937_64 random(51);
  // The bounds are those of the table above, where 1000000 is read and 1000001 is declined; a
  // wider range would break the quick flag below.
  std::uniform_real_distribution<double> coordinate(-1e6, 1e6);
  // From fewer digits than a double needs to more than it holds: %.3f drops most of the fraction,
  // %.17g names the double exactly, and %.25f writes up to 32 digits.
  const char* const forms[] = {"%.17g", "%.15g", "%.3f", "%.20e", "%.25f", "%.0f"};
  std::string points;
  for (int i = 0; i < 6000; ++i) {
    char x[64], y[64];
    std::snprintf(x, sizeof x, forms[i % 6], coordinate(random));
    // The next form in turn, on a value between -1 and 1, so x and y of a point are never written
    // alike. With %.0f a small negative value such as -0.3 becomes -0.
    std::snprintf(y, sizeof y, forms[(i + 1) % 6], coordinate(random) / 1e6);
    points += std::string(i ? ", [" : "[") + x + ", " + y + "]";
  }
  // One line item of 6000 points, which the quick reading must take. pageItemsText prints 17
  // digits, enough to tell any two doubles apart, so a number wrong in its last bit fails.
  expectAsTheTree({"{\"items\": [{\"type\": \"line\", \"points\": [" + points + "]}]}", true});
}

}  // namespace
