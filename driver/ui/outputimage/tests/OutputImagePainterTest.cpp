// The painter's vocabulary, settings and geometry.
#include <gtest/gtest.h>

#include "OutputImagePainter.h"
#include "OutputImageTestSupport.h"
#include "PageImageSketch.h"
#include "PageTurnSketch.h"
#include "SketchObject.h"

using namespace outputimage;
using namespace outputimage::testing;

// RECT is a plain struct without comparison. The operator sits outside the unnamed namespace, in
// RECT's own global one, so that gtest's templates can find it.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Lets a failed comparison print the four coordinates instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// The painter after one paint of the settings on a bitmap of the size.
std::shared_ptr<OutputImagePainter> painted(const Settings& settings, int w, int h, PaperSize doc = {2100, 2970},
                                            PaperSize print = {2100, 2970}) {
  auto painter = createOutputImagePainter();
  // The bitmap is gone when this function returns. The callers read only the geometry that the
  // painter keeps from its last paint.
  Target target(w, h);
  painter->setSettings(mapOf(settings));
  painter->setDocumentSize(doc);
  painter->setPrintSize(print);
  EXPECT_TRUE(painter->paint(target.dc()));
  return painter;
}

// Follows next() from the first element to the null at the end and holds a shared pointer to each,
// in chain order.
std::vector<std::shared_ptr<SketchObject>> chainOf(const OutputImagePainter& painter) {
  std::vector<std::shared_ptr<SketchObject>> out;
  for (auto e = painter.sketchObjects().front(); e; e = e->next()) out.push_back(e);
  return out;
}

}  // namespace

TEST(OutputImageVocabulary, SixtyPooledWordsAndOneEmptyEntry) {
  SettingVocabulary v;
  // Before registration every entry already points to an empty text, so reading one is valid.
  for (Word w : v.entries()) EXPECT_EQ(*w, u"");
  v.registerWords();
  const auto& e = v.entries();
  EXPECT_EQ(*e[0], u"orientation");
  EXPECT_EQ(*e[59], u"zoomvalue");
  EXPECT_EQ(*e[60], u"");
  // Compares the words themselves, not their characters. Equal texts share one pooled word, so
  // settings can be tested by identity.
  EXPECT_EQ(e[4], e[8]) << "\"off\" of duplex and staple is one pooled text";
  EXPECT_EQ(v.off, pool(u"off"));
  // Pooling goes by text and not by number, which is why "0100" fails a test for "100" later on.
  EXPECT_NE(pool(u"0100"), pool(u"100"));
  EXPECT_EQ(pool(std::u16string(u"landscape")), v.landscape);
}

TEST(OutputImageGeometry, WorkedExamples) {
  auto wide = painted({{u"layout", u"1pagepersheet"}}, 600, 400);
  // The square takes the shorter side, 400, and is centred on the longer one: (600 - 400) / 2 =
  // 100 on each side.
  EXPECT_EQ(wide->drawingSquare(), (RECT{100, 0, 500, 400}));

  auto a4 = painted({{u"orientation", u"portrait"}}, 400, 400);
  EXPECT_EQ(a4->sheetLandscape(), 0);
  EXPECT_EQ(a4->sheetRect(), (RECT{102, 61, 298, 339}));
  // Without a binding nothing is cut away, so the front is the whole sheet.
  EXPECT_EQ(a4->frontRect(), a4->sheetRect());
  auto landscape = painted({{u"orientation", u"landscape"}}, 400, 400);
  EXPECT_EQ(landscape->sheetLandscape(), 1);
  EXPECT_EQ(landscape->sheetRect(), (RECT{61, 102, 339, 298}));

  auto fit = painted({{u"reduceenlarge", u"fittoprintsize"}}, 400, 400);
  EXPECT_EQ(fit->contentRect(), (RECT{121, 91, 280, 317}));

  auto left = painted({{u"duplex", u"opentoleft"}}, 400, 400);
  EXPECT_TRUE(left->leftBinding());
  // The front keeps 720 thousandths of the width: 196 * 720 / 1000 = 141, and 102 + 141 = 243.
  EXPECT_EQ(left->frontRect(), (RECT{102, 61, 243, 339}));
  // The turn box reaches 17 pixels to each side of the cut at x = 243 and starts 27 rows above the
  // sheet.
  EXPECT_EQ(left->turnRect(), (RECT{226, 34, 260, 339}));

  auto top = painted({{u"duplex", u"opentotop"}}, 400, 400);
  EXPECT_TRUE(top->topBinding());
  EXPECT_EQ(top->frontRect(), (RECT{102, 61, 298, 61 + 278 * 720 / 1000}));
}

TEST(OutputImageGeometry, SheetOrientationTable) {
  struct Case {
    Settings settings;
    // Two or six pages and a booklet turn the sheet against its pages, while four pages keep it.
    // An orientation that is neither word ends up as landscape.
    int landscape;
  } cases[] = {
      {{{u"orientation", u"portrait"}, {u"layout", u"2pagespersheet"}}, 1},
      {{{u"orientation", u"landscape"}, {u"layout", u"6pagespersheet"}}, 0},
      {{{u"orientation", u"landscape"}, {u"layout", u"4pagespersheet"}}, 1},
      {{{u"orientation", u"portrait"}, {u"booklet", u"on"}}, 1},
      {{{u"orientation", u"landscape"}, {u"booklet", u"on"}}, 0},
      {{{u"orientation", u"sideways"}}, 1},
  };
  for (auto& c : cases) EXPECT_EQ(painted(c.settings, 400, 400)->sheetLandscape(), c.landscape);
}

TEST(OutputImageGeometry, ScaleLimitsAndPaperSizes) {
  // k stays between 630 and 950 thousandths of the inner box (380 px).
  auto small = painted({}, 400, 400, {1000, 1000}, {1000, 1000});
  // Dividing by 2 and multiplying again keeps the extent even: 630 * 380 / 1000 = 239 becomes 238.
  EXPECT_EQ(small->sheetRect().right - small->sheetRect().left, 630 * 380 / 1000 / 2 * 2);
  auto large = painted({}, 400, 400, {6000, 6000}, {6000, 6000});
  EXPECT_EQ(large->sheetRect().right - large->sheetRect().left, 950 * 380 / 1000 / 2 * 2);
  // A huge paper does not overflow the scale.
  auto huge = painted({}, 400, 400, {2100, 2000000000}, {2100, 2000000000});
  // The long side stops at the same upper limit as above, 361 rounded down to 360.
  EXPECT_EQ(huge->sheetRect().bottom - huge->sheetRect().top, 950 * 380 / 1000 / 2 * 2);
  // A print size with one part 0 is replaced as a whole; a document size of {0, 0} is A4.
  auto partial = painted({}, 400, 400, {0, 0}, {0, 2970});
  // The given width was 0, so 2100 shows that the fallback replaced both parts and not just the
  // missing one.
  EXPECT_EQ(partial->printSize().width, 2100);
  EXPECT_EQ(partial->printSize().length, 2970);
  EXPECT_EQ(partial->sheetRect(), (RECT{102, 61, 298, 339}));
}

TEST(OutputImagePainter, ChainOrderAndSettingsThatPersist) {
  auto painter = createOutputImagePainter();
  ASSERT_TRUE(painter);
  auto chain = chainOf(*painter);
  // A fatal check, because the lines below index into the chain.
  ASSERT_EQ(chain.size(), 5u);
  EXPECT_NE(dynamic_cast<PageImageSketch*>(chain[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<PageTurnSketch*>(chain[2].get()), nullptr);

  painter->setSettings(mapOf({{u"layout", u"4pagespersheet"},
                              {u"duplex", u"opentoleft"},
                              {u"orientation", u"landscape"},
                              {u"zoomvalue", u"150"}}));
  auto* page = static_cast<PageImageSketch*>(chain[1].get());
  EXPECT_EQ(page->zoom(), 150);
  EXPECT_EQ(painter->sheetLandscape(), 1);
  // Only booklet named: the stored values stay, the orientation test starts
  // from portrait and the page zoom from 100.
  painter->setSettings(mapOf({{u"booklet", u"on"}}));
  EXPECT_EQ(*painter->booklet(), u"on");
  // The painter hands each setting on to all its elements, so they must agree with it after a
  // change.
  for (auto& e : chain) EXPECT_EQ(*e->booklet(), u"on");
  EXPECT_EQ(*painter->layout(), u"4pagespersheet");
  EXPECT_EQ(*painter->duplex(), u"opentoleft");
  // The stored orientation was landscape, which for a booklet would give 0.
  EXPECT_EQ(painter->sheetLandscape(), 1) << "a booklet of pages taken as portrait";
  EXPECT_EQ(page->zoom(), 100);
  // An unknown duplex value is kept and fails every test.
  painter->setSettings(mapOf({{u"duplex", u"sideways"}, {u"booklet", u"off"}}));
  EXPECT_EQ(*painter->duplex(), u"sideways");
  Target target(400, 400);
  painter->setDocumentSize({0, 0});
  painter->setPrintSize({0, 0});
  ASSERT_TRUE(painter->paint(target.dc()));
  EXPECT_FALSE(painter->leftBinding());
  EXPECT_FALSE(painter->topBinding());
  // Without a DC the paint reports failure.
  EXPECT_FALSE(painter->paint(nullptr));
}

TEST(OutputImagePainter, ZoomTextsAndTurnedContent) {
  // A leading zero or space and a trailing percent sign do no harm. A negative number gives 100, a
  // text without digits 0, and large numbers stop at 1000.
  EXPECT_EQ(PageImageSketch::parseZoom(u"0100"), 100);
  EXPECT_EQ(PageImageSketch::parseZoom(u" 50%"), 50);
  EXPECT_EQ(PageImageSketch::parseZoom(u"-20"), 100);
  EXPECT_EQ(PageImageSketch::parseZoom(u"abc"), 0);
  EXPECT_EQ(PageImageSketch::parseZoom(u"99999999"), 1000);
  struct Case {
    // The turned page shows its content only for one page per sheet at full size. That test
    // compares the text, so "0100" fails although it parses to 100, and zoomvalue counts only
    // while reduceenlarge is "zoom".
    Settings settings;
    bool shows;
  } cases[] = {
      {{{u"reduceenlarge", u"zoom"}, {u"zoomvalue", u"100"}}, true},
      {{{u"reduceenlarge", u"zoom"}, {u"zoomvalue", u"0100"}}, false},
      {{{u"reduceenlarge", u"zoom"}, {u"zoomvalue", u"120"}}, false},
      {{{u"reduceenlarge", u"off"}, {u"zoomvalue", u"120"}}, true},
      {{{u"layout", u"2pagespersheet"}}, false},
  };
  for (auto& c : cases) {
    auto painter = createOutputImagePainter();
    // No paint is needed, since the answer depends on the settings alone.
    painter->setSettings(mapOf(c.settings));
    auto turn = std::static_pointer_cast<PageTurnSketch>(chainOf(*painter)[2]);
    EXPECT_EQ(turn->showsTurnedContent(), c.shows);
  }
}

TEST(OutputImagePainter, PaintLeavesNoGdiObjectsBehind) {
  // The report gathers entries across tests, so it is emptied first to judge this test alone.
  tesnav::gdi::resetObjectReport();
  int before = tesnav::gdi::liveObjects();
  {
    auto painter = createOutputImagePainter();
    Target target(300, 300);
    const Settings all[] = {
        {{u"duplex", u"opentoleft"}, {u"staple", u"topright"}, {u"punch", u"3atright"}},
        {{u"booklet", u"on"}, {u"orientation", u"landscape"}, {u"rotated", u"on"}},
        {{u"layout", u"16pagespersheet"}, {u"drawframeborder", u"on"}, {u"colorbw", u"color"}},
        {{u"layout", u"1pagepersheet"}, {u"rotated", u"on"}, {u"zoomvalue", u"150"}},
    };
    // One painter runs all four, and settings that are not named persist. The later pictures
    // therefore still carry the duplex, staple and punch of the first.
    for (auto& s : all) {
      painter->setSettings(mapOf(s));
      painter->setDocumentSize({2100, 2970});
      painter->setPrintSize({0, 0});
      EXPECT_TRUE(painter->paint(target.dc()));
    }
  }
  auto report = tesnav::gdi::objectReport();
  EXPECT_TRUE(report.deletedWhileSelected.empty()) << report.text();
  EXPECT_TRUE(report.dcsDeletedWithSelections.empty()) << report.text();
  // Checked after the inner block, when painter and bitmap are gone, so the count must be back
  // where it started.
  EXPECT_EQ(tesnav::gdi::liveObjects(), before) << report.text();
}

TEST(OutputImagePainter, ColourBarOfASixPixelPage) {
  // Step 165, two strips per run: the bar ends after the third run with six strips.
  const std::vector<COLORREF> expected = {RGB(255, 255, 50), RGB(255, 90, 90),  RGB(255, 90, 90),
                                          RGB(255, 90, 255), RGB(255, 90, 255), RGB(90, 90, 255)};
  EXPECT_EQ(PageImageSketch::colorBarColors(6, true), expected);
  auto grey = PageImageSketch::colorBarColors(6, false);
  ASSERT_EQ(grey.size(), 6u);
  // Weighted with 0.299, 0.587 and 0.114, the first colour RGB(255, 255, 50) comes to 231.6, which
  // cut to a whole number is this grey.
  EXPECT_EQ(grey[0], RGB(231, 231, 231));
  EXPECT_EQ(PageImageSketch::colorBarColors(0, true).size(), 0u);
  // Six runs of 101 make 606 strips, so the bar has to stop at the page width.
  EXPECT_EQ(PageImageSketch::colorBarColors(600, true).size(), 600u) << "six runs of 101 would pass the edge";
}
