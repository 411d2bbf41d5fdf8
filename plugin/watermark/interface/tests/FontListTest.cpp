// The faces a printer offers for the watermark font and the names of their
// styles, from the device's font table.
#include <gtest/gtest.h>

#include "FontList.h"
#include "tesnav/Gdi.h"

namespace {

using tesnav::gdi::DeviceFont;

DeviceFont face(const char16_t* family, const char16_t* full, bool bold, bool italic, std::vector<int> charsets = {0}) {
  DeviceFont f;
  f.family = family;
  f.fullName = full;
  f.bold = bold;
  f.italic = italic;
  f.charsets = std::move(charsets);
  return f;
}

class PrinterFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::gdi::PrinterDevice device;
    device.trueTypeFonts = false;
    // Alpha's styles come bold italic first, as a font folder may list them.
    device.fonts = {face(u"Zeta", u"Zeta", false, false, {0, 128}),
                    face(u"Alpha", u"Alpha Heavy Slanted", true, true),
                    face(u"Alpha", u"Alpha", false, false),
                    face(u"Alpha", u"Alpha Slanted", false, true),
                    face(u"Alpha", u"Alpha Heavy", true, false),
                    face(u"@Alpha", u"@Alpha", false, false),
                    face(u"Kana", u"Kana", false, false, {128}),
                    face(u"Mid", u"Mid Italic", false, true),
                    face(u"Mid", u"Mid Heavy Italic", true, true)};
    tesnav::gdi::registerPrinterDevice(u"Fonts", device);
    dc_ = CreateDCW(nullptr, u"Fonts", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
    tesnav::gdi::unregisterPrinterDevice(u"Fonts");
  }
  HDC dc_ = nullptr;
};

TEST_F(PrinterFonts, TheChoiceListKeepsEachPlainFaceOnceInOrder) {
  // Kana is only in another character set; "@" faces are vertical.
  EXPECT_EQ(FontList::filterForDC(dc_), (std::vector<std::u16string>{u"Alpha", u"Mid", u"Zeta"}));
  EXPECT_TRUE(FontList::filterForDC(nullptr).empty());
}

TEST_F(PrinterFonts, StylesResolveToTheirFullNames) {
  // Each style its own face, whatever the order the styles come in.
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Alpha", 0), u"Alpha");
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Alpha", 1), u"Alpha Heavy");
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Alpha", 2), u"Alpha Slanted");
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Alpha", 3), u"Alpha Heavy Slanted");
  // A face without the style itself: the nearest one it has.
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Mid", 2), u"Mid Italic");
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Mid", 3), u"Mid Heavy Italic");
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Mid", 1), u"Mid Heavy Italic");
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Mid", 0), u"");
  EXPECT_EQ(FontList::resolveForDC(dc_, u"Kana", 0), u"");
  EXPECT_EQ(FontList::resolveForDC(nullptr, u"Alpha", 0), u"");
}

TEST(FontList, TheScreensFacesAndTheirCharacterSets) {
  EXPECT_TRUE(FontList::isAsciiText(u""));
  EXPECT_FALSE(FontList::isAsciiText(u"caf\u00e9"));
  FontList empty;
  EXPECT_FALSE(empty.contains(u"Any", u"plain"));  // not enumerated
  FontList fonts;
  ASSERT_TRUE(fonts.enumerate());
  EXPECT_EQ(fonts.defaultFace(), defaultGuiFaceName());
  EXPECT_TRUE(fonts.containsName(u"Liberation Sans"));
  EXPECT_TRUE(fonts.contains(u"Not Installed", u"plain letters"));
  EXPECT_EQ(fonts.contains(u"Liberation Sans", u"\u00e9"),
            fonts.faceHasCharset(u"Liberation Sans", fonts.screenCharset()));
  EXPECT_FALSE(fonts.contains(u"Not Installed", u"\u00e9"));
}

}  // namespace
