// The watermark preview: where the paper goes, how large the text is and
// where it starts, its colours, what a paint leaves in the bitmap, and when
// the preview asks to be repainted.
#include <cmath>

#include "WatermarkDialogFixture.h"
#include "WatermarkPreviewBox.h"
#include "WatermarkPreviewCoordinator.h"
#include "WatermarkRenderJob.h"
#include "tesnav/Gdi.h"

namespace {

// Records what the preview does to its box. The dc is borrowed from the test and is null until one
// sets it, which stands for no paint in progress.
class CountingBox : public WatermarkPreviewBox {
 public:
  HDC getPaintDC() override { return dc; }
  void drawFromDC(HDC source, int width, int height, bool transparent) override {
    drawn = {width, height};
    keyed = transparent;
    // The copy is a plain SRCCOPY even when transparent is set, so background pixels reach the
    // surface too and the paint test can check them.
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
  }
  void invalidate(bool erase) override {
    ++invalidated;
    erased = erase;
  }
  HDC dc = nullptr;
  SIZE drawn{0, 0};
  bool keyed = false;
  int invalidated = 0;
  // Starts as true, so a false seen later proves that invalidate was called with false.
  bool erased = true;
};

class Preview : public WatermarkDialogTest {
 protected:
  void SetUp() override {
    WatermarkDialogTest::SetUp();
    preview = WatermarkPreviewCoordinator::create(u"preview", model_, nullptr, 200, 150);
    ASSERT_NE(preview, nullptr);
    preview->initialize();
  }
  std::shared_ptr<WatermarkPreviewCoordinator> preview;
};

TEST_F(Preview, PaperFitsTheBitmapKeepingItsAspect) {
  const struct {
    SIZE bitmap, paper;
    RECT expected;
  } cases[] = {
      // Portrait paper in a wide bitmap: 30 pixels shorter, centred across.
      {{200, 150}, {826, 1169}, {57, 10, 142, 130}},
      // A square paper takes the landscape branch.
      {{200, 150}, {500, 500}, {10, -10, 180, 160}},
      {{200, 150}, {1169, 826}, {10, 14, 180, 135}},
      {{200, 150}, {0, 1169}, {0, 0, 0, 0}},
      {{0, 150}, {826, 1169}, {0, 0, 0, 0}},
  };
  // Both branches take 30 pixels off. Portrait A4 becomes 150 - 30 = 120 high and 120 * 826 /
  // 1169, about 85, wide, from 57 to 142. The landscape branch starts from the width, 200 - 30 =
  // 170, so the square paper is 170 high too and its top is (150 - 170) / 2 = -10. A zero width of
  // bitmap or paper gives an empty rectangle.
  for (const auto& c : cases) {
    const RECT r = WatermarkPreviewCoordinator::fitPaper(c.bitmap, c.paper);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
  }
}

TEST_F(Preview, PaperSizeFollowsDocumentSizeAndOrientation) {
  const SIZE a4 = preview->paperSize();
  EXPECT_EQ(a4.cx, 826);  // 8.268 in: thousandths divided down to hundredths
  EXPECT_EQ(a4.cy, 1169);
  set(u"orientation", u"landscape");
  EXPECT_EQ(preview->paperSize().cx, 1169);
  set(u"orientation", u"reverse_landscape");
  // Of the two landscape values only u"landscape" swaps the sides. A missing orientation counts as
  // portrait, and a missing document size gives a width of 0.
  EXPECT_EQ(preview->paperSize().cx, 826);
  caps_.items.erase(u"orientation");
  EXPECT_EQ(preview->paperSize().cx, 826);
  caps_.items.erase(u"documentsize");
  EXPECT_EQ(preview->paperSize().cx, 0);
}

TEST_F(Preview, ScaleCountsWholeInchesAndGuardsPapersUnderAnInch) {
  const RECT paper{39, 10, 163, 130};  // 120 pixels high
  // Heights of 1169 and 1100 hundredths both count as 11 whole inches. A height of 50 holds no
  // whole inch, so the fraction 0.5 is used instead: 120 / 48 = 2.5. A height of 0 gives 0 rather
  // than a division by zero.
  EXPECT_DOUBLE_EQ(WatermarkPreviewCoordinator::scale(paper, {826, 1169}, 96), 120.0 / (96 * 11));
  EXPECT_DOUBLE_EQ(WatermarkPreviewCoordinator::scale(paper, {826, 1100}, 96), 120.0 / (96 * 11));
  EXPECT_DOUBLE_EQ(WatermarkPreviewCoordinator::scale(paper, {40, 50}, 96), 120.0 / (96 * 0.5));
  EXPECT_EQ(WatermarkPreviewCoordinator::scale(paper, {40, 0}, 96), 0.0);
}

TEST_F(Preview, FontTakesHeightAngleStyleAndFace) {
  HDC dc = CreateCompatibleDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  const RECT paper{39, 10, 163, 130};
  WatermarkPreviewText text;
  text.fontSize = 72;
  text.angle = 45;
  text.face = u"Liberation Sans";
  const struct {
    const char16_t* style;
    LONG weight;
    BYTE italic;
  } styles[] = {{u"wmk_fontstyle_regular", 400, 0},
                {u"wmk_fontstyle_bold", 700, 0},
                {u"wmk_fontstyle_italic", 400, 1},
                {u"wmk_fontstyle_bolditalic", 700, 1},
                {u"heavy", 400, 0}};
  for (const auto& s : styles) {
    text.style = s.style;
    // 72 points are one inch, so dpi cancels out: 120 / 11 is about 10.9, which truncates to a
    // height of -10. The negative sign asks for character height, not cell height. The unknown
    // style "heavy" falls back to regular.
    const LOGFONTW font = preview->makeFont(dc, paper, {826, 1169}, text);
    EXPECT_EQ(font.lfWeight, s.weight);
    EXPECT_EQ(font.lfItalic, s.italic);
    // One inch of text on an 11-inch, 120-pixel paper.
    EXPECT_EQ(font.lfHeight, LONG(dpi * 72 / 72.0 * -1.0 * (120.0 / (dpi * 11))));
    EXPECT_EQ(font.lfEscapement, 450);
    EXPECT_EQ(font.lfOrientation, 0);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Liberation Sans");
    EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
  }
  text.fontSize = 0;
  text.face = std::u16string(40, u'F');
  const LOGFONTW tiny = preview->makeFont(dc, paper, {826, 1169}, text);
  // A height of 0 would let GDI pick its default size, so the result stays at -1. The face name is
  // cut to 31 characters because lfFaceName holds 32 with the terminator.
  EXPECT_EQ(tiny.lfHeight, -1);
  EXPECT_EQ(std::u16string(tiny.lfFaceName), std::u16string(31, u'F'));
  DeleteDC(dc);
}

TEST_F(Preview, TextCellTurnsAboutItsCentreOnTheMovedMiddle) {
  HDC dc = CreateCompatibleDC(nullptr);
  const RECT paper{39, 10, 163, 130};  // middle 101, 70
  WatermarkPreviewText text;
  text.text = u"MMMM";
  text.face = u"Liberation Sans";
  text.fontSize = 72;
  LOGFONTW logFont = preview->makeFont(dc, paper, {826, 1169}, text);
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  std::vector<WORD> glyphs(4);
  GetGlyphIndicesW(dc, text.text.c_str(), 4, glyphs.data(), 0);
  GetTextExtentPointI(dc, glyphs.data(), 4, &extent);
  ASSERT_GT(extent.cx, 0);
  const LONG hx = extent.cx / 2, hy = extent.cy / 2;

  POINT start = preview->textOrigin(dc, paper, {826, 1169}, text);
  EXPECT_EQ(start.x, 101 - hx);
  EXPECT_EQ(start.y, 70 - hy);
  // Angle 90: the text runs upward from below the middle, its centre stays
  // on the middle (within the truncation of the start point).
  text.angle = 90;
  // At 90 degrees the width of the text lies along y, so the start is hy to the left of the middle
  // and hx below it.
  start = preview->textOrigin(dc, paper, {826, 1169}, text);
  EXPECT_NEAR(start.x + hy, 101, 1);
  EXPECT_NEAR(start.y - hx, 70, 1);
  // One inch right and half an inch down at 120 / 11 pixels an inch.
  text.angle = 0;
  // The position counts in hundredths of an inch: 100 gives 120 / 11, truncated to 10 pixels, and
  // 50 gives 5.45, truncated to 5.
  text.position = {100, 50};
  start = preview->textOrigin(dc, paper, {826, 1169}, text);
  EXPECT_EQ(start.x, 101 + LONG(120.0 / 11) - hx);
  EXPECT_EQ(start.y, 70 + LONG(0.5 * 120.0 / 11) - hy);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST_F(Preview, ColoursBlendTowardWhiteByDensity) {
  const struct {
    const char16_t* colour;
    int32_t density;
    COLORREF expected;
  } cases[] = {
      {u"wmk_color_red", 100, RGB(255, 0, 0)},      {u"wmk_color_red", 0, RGB(255, 254, 254)},  // the page's blend
      {u"wmk_color_black", 100, RGB(1, 1, 1)},      {u"wmk_color_lightblue", 100, RGB(0, 255, 255)},
      {u"wmk_color_yellow", 150, RGB(255, 255, 0)}, {u"wmk_color_blue", -5, RGB(0, 0, 255)},
      {u"wmk_color_pink", 100, RGB(0, 0, 0)},
  };
  // Densities 150 and -5 lie outside 0 to 100 and give the full colour, as 100 does. The unlisted
  // pink gives 0, 0, 0, while wmk_color_black itself gives 1, 1, 1.
  for (const auto& c : cases) EXPECT_EQ(preview->textColor(c.colour, c.density), c.expected);
  BYTE half = 0;
  // The expected value comes from blendDensity itself, so this checks only that textColor applies
  // it to the two channels at 0 and leaves the 255 alone.
  ASSERT_TRUE(blendDensity(0, 50, half));
  EXPECT_EQ(preview->textColor(u"wmk_color_green", 50), RGB(half, 255, half));
}

TEST_F(Preview, APaintLeavesBackgroundShadowPaperAndClippedText) {
  CountingBox box;
  // No pixel checked below expects 9, 9, 9, so a spot the paint missed would show.
  auto surface = tesnav::gdi::makeSurface(200, 150, RGB(9, 9, 9));
  tesnav::gdi::SurfaceView view;
  view.surface = surface;
  box.dc = tesnav::gdi::createSurfaceDC(view);
  // The box lives on the stack, so the shared pointer gets a deleter that does nothing.
  auto shared = std::shared_ptr<WatermarkPreviewBox>(&box, [](WatermarkPreviewBox*) {});
  preview->setComponent(shared);
  set(u"wmk_text", u"WATERMARK WATERMARK WATERMARK");
  set(u"wmk_font", u"Liberation Sans");
  set(u"wmk_fontsize", u"300");
  set(u"wmk_color", u"wmk_color_red");
  set(u"wmk_density", u"100");
  set(u"wmk_angle", u"0");
  set(u"wmk_positionx_inch", u"0");
  set(u"wmk_positiony_inch", u"0");
  preview->paint();
  EXPECT_EQ(box.drawn.cx, 200);
  EXPECT_EQ(box.drawn.cy, 150);
  EXPECT_TRUE(box.keyed);
  // Paper {57, 10, 142, 130}, its shadow 2 pixels right and down.
  EXPECT_EQ(surface->pixel(0, 0), RGB(254, 254, 254));
  EXPECT_EQ(surface->pixel(57, 50), RGB(1, 1, 1));
  EXPECT_EQ(surface->pixel(142, 131), RGB(127, 127, 127));
  EXPECT_EQ(surface->pixel(60, 13), RGB(250, 250, 250));
  int red = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      // Only pure red counts, so edge pixels blended with the paper are passed over. The bounds
      // below keep the text inside the paper's frame, and the later minimum of red pixels stops
      // the loop from passing with no text drawn.
      if (surface->pixel(x, y) != RGB(255, 0, 0)) continue;
      ++red;
      EXPECT_TRUE(x > 57 && x < 141 && y > 10 && y < 129) << x << "," << y;
    }
  EXPECT_GT(red, 100);
  tesnav::gdi::releaseSurfaceDC(box.dc);
}

TEST_F(Preview, RepaintsOnlyWhenAWatchedValueChanged) {
  preview->initialize();
  // SetUp has already called initialize once; the count of 9 shows that a second call does not
  // list features twice.
  EXPECT_EQ(preview->watchedFeatures().size(), 9u);
  CountingBox box;
  preview->setComponent(std::shared_ptr<WatermarkPreviewBox>(&box, [](WatermarkPreviewBox*) {}));
  preview->setComponent(nullptr);
  EXPECT_EQ(preview->box().get(), &box);
  // The first call has no remembered values to compare with and invalidates; the second finds the
  // same values, so the count stays at 1.
  preview->onValuesChanged();  // nothing seen before
  preview->onValuesChanged();
  EXPECT_EQ(box.invalidated, 1);
  EXPECT_FALSE(box.erased);
  model_->setValue(u"wmk_opaque", u"on", true);  // not watched
  EXPECT_EQ(box.invalidated, 1);
  model_->setValue(u"wmk_text", u"Other", true);  // the model tells its listeners
  EXPECT_EQ(box.invalidated, 2);
  preview->paint();  // no paint in progress: nothing drawn
  EXPECT_EQ(box.drawn.cx, 0);
}

}  // namespace
