// The face and style a watermark prints with: the printer's own name for the
// chosen style when it has a font file, else the chosen face or the
// fallback; and a face's font file counts only when it opens as a font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "FontList.h"
#include "TrueTypeFont.h"
#include "WatermarkFeatureDef.h"
#include "WatermarkRenderFontFeatures.h"
#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"

namespace {

using tesnav::gdi::DeviceFont;

DeviceFont face(const char16_t* family, const char16_t* full, bool bold) {
  DeviceFont f;
  f.family = family;
  f.fullName = full;
  f.bold = bold;
  f.charsets = {0};
  return f;
}

class RenderFont : public ::testing::Test {
 protected:
  void SetUp() override {
    // Faces with font files (the installed Liberation and DejaVu files) and
    // faces the printer names without one.
    tesnav::gdi::PrinterDevice device;
    device.trueTypeFonts = false;
    device.fonts = {face(u"Liberation Sans", u"Liberation Sans", false),
                    face(u"Liberation Sans", u"Liberation Sans Bold", true),
                    face(u"Teska Serif", u"DejaVu Serif", false),
                    face(u"Teska Serif", u"Teska Serif Heavy", true),
                    face(u"Teska Gothic", u"Teska Gothic", false),
                    face(u"Teska Gothic", u"Teska Gothic Heavy", true)};
    tesnav::gdi::registerPrinterDevice(u"Watermark Fonts", device);
    definition_->currentValue = u"";
  }
  void TearDown() override { tesnav::gdi::unregisterPrinterDevice(u"Watermark Fonts"); }
  std::pair<std::u16string, std::u16string> resolve(WatermarkRenderFontFeature& feature, const std::u16string& font,
                                                    const std::u16string& style) {
    std::pair<std::u16string, std::u16string> render;
    feature.resolveFont(font, style, render.first, render.second);
    return render;
  }

  WatermarkFeatureDefRef definition_ = std::make_shared<WatermarkFeatureDef>(nullptr);
  WatermarkRenderFontFeature printer_{definition_, nullptr, u"Watermark Fonts", 1};
};

TEST_F(RenderFont, ThePrintersFaceTheChosenFaceOrTheFallback) {
  const std::u16string fallback = defaultGuiFaceName();
  ASSERT_FALSE(fallback.empty());
  struct Case {
    const char16_t* font;
    const char16_t* style;
    std::u16string renderFont;
    const char16_t* renderStyle;
  } cases[] = {
      // the printer's bold face has a file: it prints as it is
      {u"Liberation Sans", u"wmk_fontstyle_bold", u"Liberation Sans Bold", u"wmk_fontstyle_regular"},
      // no italic on the printer: the chosen face, in the chosen style
      {u"Liberation Sans", u"wmk_fontstyle_italic", u"Liberation Sans", u"wmk_fontstyle_italic"},
      // the printer's bold face has no file: its plain face, made bold
      {u"Teska Serif", u"wmk_fontstyle_bold", u"DejaVu Serif", u"wmk_fontstyle_bold"},
      // neither of the printer's faces has a file
      {u"Teska Gothic", u"wmk_fontstyle_bold", fallback, u"wmk_fontstyle_bold"},
      // a face nobody knows, and none chosen at all
      {u"Nowhere", u"wmk_fontstyle_regular", fallback, u"wmk_fontstyle_regular"},
      {u"", u"wmk_fontstyle_regular", fallback, u"wmk_fontstyle_regular"},
  };
  for (const Case& c : cases) {
    const auto render = resolve(printer_, c.font, c.style);
    EXPECT_EQ(c.renderFont, render.first) << std::string(c.font, c.font + std::char_traits<char16_t>::length(c.font));
    EXPECT_EQ(c.renderStyle, render.second);
  }
  // Already printing with the printer's face: the style is worked out
  // again all the same, so a style chosen after it is the one printed.
  definition_->currentValue = u"Liberation Sans Bold";
  EXPECT_EQ(std::make_pair(std::u16string(u"Liberation Sans Bold"), std::u16string(u"wmk_fontstyle_regular")),
            resolve(printer_, u"Liberation Sans", u"wmk_fontstyle_bold"));
  definition_->currentValue = u"Liberation Sans";
  EXPECT_EQ(std::make_pair(std::u16string(u"Liberation Sans"), std::u16string(u"wmk_fontstyle_regular")),
            resolve(printer_, u"Liberation Sans", u"wmk_fontstyle_regular"))
      << "italic printed before, regular chosen now";

  WatermarkRenderFontFeature noPrinter(definition_, nullptr, u"No Such Printer", 1);
  definition_->currentValue = u"";
  EXPECT_EQ(std::make_pair(std::u16string(u"Liberation Sans"), std::u16string(u"wmk_fontstyle_bold")),
            resolve(noPrinter, u"Liberation Sans", u"wmk_fontstyle_bold"))
      << "without a printer the chosen face prints in the chosen style";
}

TEST_F(RenderFont, AFontFileCountsOnlyWhenItOpensAsAFont) {
  const std::u16string name = u"DejaVu Serif Condensed";
  ASSERT_TRUE(printer_.hasFontFile(name));
  EXPECT_FALSE(printer_.hasFontFile(u"Teska Gothic Heavy"));
  EXPECT_FALSE(printer_.hasFontFile(u""));
  // The installed file damaged in place (its link or copy replaced, the
  // packaged font untouched), then put back.
  std::u16string windowsPath;
  ASSERT_TRUE(FontMap::lookup(name, windowsPath));
  const std::string path = tesnav::nativePath(windowsPath);
  char target[4096] = {};
  const ssize_t linked = readlink(path.c_str(), target, sizeof target - 1);
  std::string kept;
  if (linked < 0) {
    std::ifstream in(path, std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_EQ(0, unlink(path.c_str()));
  std::ofstream(path, std::ios::binary) << "not a font at all";
  EXPECT_FALSE(printer_.hasFontFile(name));
  ASSERT_EQ(0, unlink(path.c_str()));
  if (linked >= 0)
    ASSERT_EQ(0, symlink(target, path.c_str()));
  else
    std::ofstream(path, std::ios::binary) << kept;
  EXPECT_TRUE(printer_.hasFontFile(name));
}

}  // namespace
