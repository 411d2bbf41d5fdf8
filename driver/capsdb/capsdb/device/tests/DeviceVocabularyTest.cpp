/*
 * Pins the lookup tables that turn device codes, dimensions and texts into the driver's names.
 * Most checks call a lookup function with plain values and compare the name, with an empty name or
 * list where no row matches. No printer or database takes part, and the tests share no state.
 */
#include <gtest/gtest.h>

#include "DeviceVocabulary.h"
#include "windows.h"

using namespace capsdb::device;

TEST(VocabularyTables, RowCountsAndKeptSpellings) {
  // The counts catch a row that is lost or added by accident, which the sample lookups below could
  // miss.
  EXPECT_EQ(tbl_mediatype_customcurrent.count, 9u);
  EXPECT_EQ(tbl_papersize_dimension.count, 87u);
  EXPECT_EQ(tbl_tray_displayname.count, 27u);
  EXPECT_EQ(tbl_memorysize.count, 13u);
  EXPECT_EQ(tbl_mediatype_code.count, 65u);
  EXPECT_EQ(tbl_tray_code.count, 16u);
  EXPECT_EQ(tbl_papersize_code.count, 75u);
  EXPECT_EQ(tbl_mediatype_current.count, 26u);
  EXPECT_EQ(tbl_mediatype_current2.count, 39u);
  // Each table keeps its own spelling.
  EXPECT_EQ(mediaTypeByCode(29), "purple");
  const uint8_t puple[] = {0x10};
  EXPECT_EQ(mediaTypeByCodeBytes(puple, 1, tbl_mediatype_current2), "puple");
}

TEST(VocabularyTables, PaperSizeByDimensions) {
  // A4 matches either way round, but envelopes may depend on the order: 235 x 120 is "chou3jenv"
  // and 120 x 235 is "youchou3jenv". Flag 0x100 gives the custom size whatever the dimensions are.
  struct Case {
    uint32_t flags, first, second;
    const char* name;
  } cases[] = {
      {0, 210, 297, "a4"},
      {0, 297, 210, "a4"},
      {0, 212, 297, ""},    // 20 tenths off: outside the tolerance
      {0, 211, 297, "a4"},  // 10 tenths off
      {0, UINT32_MAX, UINT32_MAX, ""},
      {0x100, 1, 2, "custompapersize"},
      {0x100, UINT32_MAX, UINT32_MAX, "custompapersize"},
      {0, 235, 120, "chou3jenv"},
      {0, 120, 235, "youchou3jenv"},
      {0, 241, 105, "com10env"},
      {0, 220, 110, "dlenv"},
      {0, 98, 191, "monarchenv"},
      {0, 162, 114, "c6env"},  // the envelopes' real sizes
      {0, 1, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(paperSizeByDimensions(c.flags, c.first, c.second), c.name) << c.first << "x" << c.second;
}

TEST(VocabularyTables, TrayNames) {
  // One device tray can stand for several driver names, so the result is a list and its order is
  // compared too.
  EXPECT_EQ(driverTrayNames("Tray 3 (LCT)"), (NameList{"tray3", "tray3lct"}));
  EXPECT_EQ(driverTrayNames("Tray 1"), (NameList{"tray1"}));
  // Names match exactly: a different case or a trailing space finds nothing.
  EXPECT_TRUE(driverTrayNames("tray 1").empty());
  EXPECT_TRUE(driverTrayNames("Tray 1 ").empty());
  EXPECT_EQ(trayNamesByCode(13), (NameList{"tray3", "tray3lct"}));
  EXPECT_EQ(trayNamesByCode(11), (NameList{"tray3lct", "largecapacitytray"}));
  EXPECT_EQ(trayNamesByCode(1), (NameList{"bypasstray"}));
  EXPECT_TRUE(trayNamesByCode(0).empty());
}

TEST(VocabularyTables, MediaTypes) {
  // The first argument is a bit mask with one bit per type. With 8388608, which is bit 23, the
  // name comes from these bytes instead, by position and bit.
  uint8_t codes[256] = {};
  EXPECT_EQ(mediaTypeName(1, codes, sizeof codes), "plain");
  EXPECT_EQ(mediaTypeName(3, codes, sizeof codes), "");  // two bits: no row
  EXPECT_EQ(mediaTypeName(0, codes, sizeof codes), "");
  EXPECT_EQ(mediaTypeName(8388608, codes, sizeof codes), "");
  codes[1] = 8;
  EXPECT_EQ(mediaTypeName(8388608, codes, sizeof codes), "film");
  codes[1] = 0x03;  // a byte matches only its single bit
  EXPECT_EQ(mediaTypeName(8388608, codes, sizeof codes), "");
  // Byte 1 still holds 0x03, so the scan has to pass a byte without a match to reach byte 4.
  codes[4] = 0x40;
  EXPECT_EQ(mediaTypeName(8388608, codes, sizeof codes), "plainandrecycled");
  // The scan never reads past what the device delivered.
  EXPECT_EQ(mediaTypeName(8388608, codes, 4), "");

  const uint8_t custom[] = {0, 0};
  const uint8_t custom3[] = {0x04};
  // Bit 24 sends the lookup to the custom bytes: 0x04 is the third bit, hence "+custom3".
  EXPECT_EQ(mediaTypeNameWithCustom(1u << 24, codes, 4, custom3, 1), "+custom3");
  EXPECT_EQ(mediaTypeNameWithCustom(1u << 24, codes, 4, custom, 2), "");
  // Without custom bytes to look in, the result is the name of the table and not a media type.
  EXPECT_EQ(mediaTypeName(1u << 24, codes, 4), "tbl_mediatype_customcurrent");

  struct Case {
    uint32_t code;
    const char* name;
  } byCode[] = {{8, "tabstock"},          {16, "tabstock"}, {1, "plain"}, {107, "+custom8"},
                {59, "plainandrecycled"}, {47, ""},         {0, ""}};
  for (const Case& c : byCode) EXPECT_EQ(mediaTypeByCode(c.code), c.name) << c.code;
}

TEST(VocabularyTables, PaperSizeCodesAndMemory) {
  EXPECT_EQ(paperSizeByCode(8), "a4");
  EXPECT_EQ(paperSizeByCode(9), "a4");
  EXPECT_EQ(paperSizeByCode(2), "custompapersize");
  EXPECT_EQ(paperSizeByCode(133), "youchou3jenv");
  EXPECT_EQ(paperSizeByCode(1), "");

  // Sizes round down to the nearest label: 300 gives "256mb" and 4095 gives "2048mb", while
  // anything below 128 has no label.
  struct Case {
    uint32_t mib;
    const char* name;
  } memory[] = {{100, ""},      {127, ""},        {128, "128mb"},  {300, "256mb"},
                {768, "768mb"}, {2048, "2048mb"}, {4095, "2048mb"}};
  // The shift turns MiB into bytes in 32 bits. 4095 is the largest value that fits; 4096 would
  // wrap to 0.
  for (const Case& c : memory) EXPECT_EQ(memorySizeLabel(c.mib << 20), c.name) << c.mib;
  EXPECT_EQ(memorySizeLabel(805306368u), "768mb");
}

TEST(VocabularyTables, DeviceTexts) {
  EXPECT_EQ(codePageOfCharset(1), 932u);
  // 3 is CP_THREAD_ACP, the Windows constant for the thread's ANSI code page.
  EXPECT_EQ(codePageOfCharset(12), 3u);
  EXPECT_EQ(charsetOfMibEnum(2024), 1u);
  EXPECT_EQ(charsetOfMibEnum(38), 13u);
  // A number without a row gives id 0, which still decodes, through the thread's code page.
  EXPECT_EQ(charsetOfMibEnum(9999), 0u);
  EXPECT_EQ(charsetOfMibEnum(106), 0u);
  // Shift-JIS "テスト".
  EXPECT_EQ(decodeDeviceText("\x83\x65\x83\x58\x83\x67", 1), u"\u30c6\u30b9\u30c8");
  // Id 12 and 0 use the thread's ANSI code page (1252 by default).
  EXPECT_EQ(decodeDeviceText("caf\xe9", 12), u"caf\u00e9");
  EXPECT_EQ(decodeDeviceText("caf\xe9", 0), u"caf\u00e9");
  // The explicit length 5 keeps the NUL inside the string, so the decoder itself has to stop
  // there.
  EXPECT_EQ(decodeDeviceText(std::string("ab\0cd", 5), 2), u"ab");
}
