#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DialogUnitScale.h"
#include "tesnav/Gdi.h"
#include "tesnav/Windows.h"

namespace {

INT_PTR CALLBACK quietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A child page template (DLGTEMPLATEEX, Tahoma 8 pt, no items).
HWND makePage(HWND parent) {
  static std::vector<BYTE> t;
  t.assign(52, 0);
  const WORD ver = 1, sig = 0xFFFF, cx = 200, cy = 100, pt = 8, weight = 400;
  const DWORD style = 0x50000048;
  std::memcpy(&t[0], &ver, 2);
  std::memcpy(&t[2], &sig, 2);
  std::memcpy(&t[12], &style, 4);
  std::memcpy(&t[22], &cx, 2);
  std::memcpy(&t[24], &cy, 2);
  std::memcpy(&t[32], &pt, 2);
  std::memcpy(&t[34], &weight, 2);
  t[37] = 1;
  std::memcpy(&t[38], u"Tahoma", 14);
  return CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), parent, quietProc, 0);
}

// The module measures once: each test starts from a module that has not
// measured yet, with the base units of the dialog font, and leaves it so.
class DialogUnitScaleTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    ModuleDialogUnitScale() = DialogUnitScale();
    tesnav::ui::setDialogBaseUnits(0, 0);
  }
};

TEST_F(DialogUnitScaleTest, OneToOneUntilMeasuredThenOnlyTheFirstMeasurementCounts) {
  EXPECT_EQ(12, ScaleDialogX(12));
  EXPECT_EQ(26, ScaleDialogY(26));
  tesnav::ui::setDialogBaseUnits(8, 16);
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  MeasureDialogUnits(makePage(frame));
  EXPECT_EQ(8, ScaleDialogX(6));
  EXPECT_EQ(16, ScaleDialogY(13));
  tesnav::ui::setDialogBaseUnits(12, 24);
  MeasureDialogUnits(makePage(frame));  // another window: not measured again
  EXPECT_EQ(8, ScaleDialogX(6));
  DestroyWindow(frame);
}

TEST_F(DialogUnitScaleTest, NullWindowKeepsTheDesignValues) {
  MeasureDialogUnits(nullptr);
  EXPECT_TRUE(ModuleDialogUnitScale().measured);
  EXPECT_EQ(6, ScaleDialogX(6));
  EXPECT_EQ(13, ScaleDialogY(13));
}

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed metrics: each character is half the font height wide.
    tesnav::gdi::setFixedTextMetrics(true);
    window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    font = CreateFontW(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  void TearDown() override {
    DestroyWindow(window);
    DeleteObject(font);
    tesnav::gdi::setFixedTextMetrics(false);
  }
  int charWidth() { return GetTextWidth(u"x", window, false).width; }
  HWND window = nullptr;
  HFONT font = nullptr;
};

TEST_F(TextLayout, MultiLineExtentIsTheWidestLineAndTheSumOfHeights) {
  const int w = charWidth();
  ASSERT_GT(w, 0);
  const TextExtent one = GetTextWidth(u"abc", window, false);
  const TextExtent two = GetTextWidth(u"abc\nabcdef\n", window, true);
  EXPECT_EQ(6 * w, two.width);
  EXPECT_EQ(2 * one.height, two.height);
  const TextExtent none = GetTextWidth(u"", window, true);
  EXPECT_EQ(0, none.width);
}

TEST_F(TextLayout, WrapTextCases) {
  const int w = charWidth();
  struct Case {
    const char16_t* text;
    int maxChars;
    const char16_t* wrapped;
  };
  const Case cases[] = {
      {u"short", 10, u"short"},
      {u"abcdefgh", 3, u"abc\ndef\ngh"},         // a word wider than the line
      {u"one two three", 8, u"one two\nthree"},  // break at the last blank, blank dropped
      {u"text\n", 10, u"text"},                  // the final line feed goes
      {u"", 10, u""},
      {u"a\nb", 10, u"a\nb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::u16string(c.wrapped), WrapText(c.text, c.maxChars * w, window)) << c.maxChars;
}

}  // namespace
