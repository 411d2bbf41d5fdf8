/*
 * Checks how print settings, given as pairs of names and text values, turn into the typed records
 * and number lists that the writer works from. Most tests put a settings map behind an
 * XLSettingsPrintMode, ask PrintModeRecords for one group by name and compare what comes back;
 * FakePaper answers for the paper groups. A false result does not mean an untouched record, since
 * fields are filled in turn and those reached before the failing setting keep their new values.
 * The last two tests load JSON text into PMS::PrintMode instead and follow the settings through
 * its layers into the XL_ functions.
 */
#include "PrintModeRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "PrintMode.h"
#include "StringUtil.h"
#include "XLSettingsPrintMode.h"
#include "XLJob.h"
#include "XLMemoryStream.h"
#include "XlTranslator.h"

namespace {

using Settings = std::map<std::u16string, std::u16string>;

// A4 and a custom size at 600 dpi; the table unit is tenths of a millimetre.
class FakePaper : public PaperSizes {
 public:
  // Unit 0 selects the table pair and every other unit the dots pair. The unit is noted before the
  // lookup, so a failed question is recorded too.
  bool paperSize(const std::u16string& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const override {
    asked.push_back(unit);
    return row(paper, unit == 0 ? kTable : kDots, resolution, pair);
  }
  // Ignores the unit and does not note it, so the asked list holds paperSize calls alone.
  bool printableSize(const std::u16string& paper, int32_t, int32_t resolution, int32_t pair[2]) const override {
    return row(paper, kPrintable, resolution, pair);
  }
  bool offset(const std::u16string& paper, int32_t, int32_t resolution, int32_t pair[2]) const override {
    return row(paper, kOffset, resolution, pair);
  }
  // Mutable because the const override paperSize appends to it. It grows over the life of the
  // object, so a test has to compare it before making further reads.
  mutable std::vector<int32_t> asked;

 private:
  // The order must match the column pairs of kRows, because row() turns the enumerator straight
  // into an index.
  enum { kDots, kTable, kPrintable, kOffset };
  // Fills pair from one column pair of the paper's row. On false, pair is left as the caller had
  // it.
  static bool row(const std::u16string& paper, int kind, int32_t resolution, int32_t pair[2]) {
    static const std::map<std::u16string, std::vector<int32_t>> kRows = {
        // dots w,h   table w,h   printable w,h   offset l,t
        {u"a4", {4960, 7016, 2100, 2970, 4760, 6816, 100, 101}},
        {u"a3", {7016, 9920, 2970, 4200, 6816, 9720, 100, 102}},
        {u"custompapersize", {3000, 5000, 1270, 2117, 2800, 4700, 100, 150}},
    };
    // find is needed here: the map is const, and a name without a row has to end in a refusal
    // rather than a new empty row.
    auto it = kRows.find(paper);
    // The rows hold dots at 600 dpi, so any other resolution is refused instead of scaled. The
    // 1200 dpi failure case further down depends on this.
    if (it == kRows.end() || resolution != 600) {
      return false;
    }
    // Kind k sits at positions 2k and 2k+1. For a3 and kPrintable, k is 2, which gives positions 4
    // and 5: 6816 and 9720.
    pair[0] = it->second[size_t(kind * 2)];
    pair[1] = it->second[size_t(kind * 2 + 1)];
    return true;
  }
};

// The record type is deduced from the argument and has to fit the group name, otherwise
// getVariable refuses. Settings source and reader are new on each call, but the record belongs to
// the caller, so one reused between reads can still show earlier values after a failure.
template <typename Record>
bool read(const Settings& settings, const char* group, Record& record, const PaperSizes* paper = nullptr) {
  XLSettingsPrintMode mode(settings);
  return PrintModeRecords().getVariable(&mode, paper, group, record);
}

// Flattens the record so that one comparison covers all fifteen fields. The order here must stay
// in step with the expected list in the Nup test.
std::vector<int32_t> numbers(const NupRecord& r) {
  return {r.pagesPerSheet, r.rows,    r.columns,    r.order, r.horizontal, r.vertical, r.field7, r.field8,
          r.field9,        r.field10, r.layoutKind, r.zoomX, r.zoomY,      r.field14,  r.field15};
}

// Without a layout, kind is 1 and zoom 10000; a layout gives kind 113 and zoom 0. Page order
// drives two codes separately: order is 49 for downthenleft, downthenright and none, else 48,
// while horizontal is 65 for downthenleft, leftthendown and righttoleft, else 64. An unlisted
// layout or page order does not fail the read but falls back to one page, 48 and 64.
TEST(SettingsRecords, NupFromLayoutPageOrderAndBooklet) {
  const struct {
    Settings settings;
    bool ok;
    int32_t pages, order, horizontal, kind, zoom;
  } cases[] = {
      {{{u"booklet", u"off"}}, true, 1, 48, 64, 1, 10000},  // no layout: a page a sheet
      {{{u"booklet", u"off"}, {u"layout", u"4pagespersheet"}}, true, 4, 48, 64, 113, 0},
      {{{u"booklet", u"off"}, {u"layout", u"16pagespersheet"}, {u"pageorder", u"downthenleft"}},
       true,
       16,
       49,
       65,
       113,
       0},
      {{{u"booklet", u"off"}, {u"layout", u"2pagespersheet"}, {u"pageorder", u"downthenright"}},
       true,
       2,
       49,
       64,
       113,
       0},
      {{{u"booklet", u"off"}, {u"layout", u"6pagespersheet"}, {u"pageorder", u"leftthendown"}},
       true,
       6,
       48,
       65,
       113,
       0},
      {{{u"booklet", u"off"}, {u"layout", u"9pagespersheet"}, {u"pageorder", u"righttoleft"}}, true, 9, 48, 65, 113, 0},
      {{{u"booklet", u"off"}, {u"layout", u"1pagepersheet"}, {u"pageorder", u"none"}}, true, 1, 49, 64, 113, 0},
      {{{u"booklet", u"off"}, {u"layout", u"3pagespersheet"}, {u"pageorder", u"diagonal"}},
       true,
       1,
       48,
       64,
       113,
       0},  // outside the tables
      // Booklets the driver imposes (one-sided): layout and page order are not read.
      {{{u"booklet", u"booklet"}, {u"duplex", u"off"}, {u"layout", u"4pagespersheet"}, {u"pageorder", u"downthenleft"}},
       true,
       2,
       48,
       64,
       113,
       0},
      {{{u"booklet", u"nonreductionbooklet"}, {u"duplex", u"off"}}, true, 2, 48, 64, 113, 10000},
      // A booklet the printer imposes (two-sided, or no duplex setting): the
      // pages go as the layout lays them.
      {{{u"booklet", u"booklet"}, {u"duplex", u"opentoleft"}}, true, 1, 48, 64, 1, 10000},
      {{{u"booklet", u"nonreductionbooklet"}, {u"layout", u"1pagepersheet"}}, true, 1, 48, 64, 113, 0},
      // A settings source without "booklet" prints no booklet: its layout counts.
      {{{u"layout", u"4pagespersheet"}}, true, 4, 48, 64, 113, 0},
      {{}, true, 1, 48, 64, 1, 10000},
  };
  for (const auto& c : cases) {
    // A new record for each case, so a field the reader leaves alone cannot pass on the value of
    // the case before.
    NupRecord r;
    EXPECT_EQ(read(c.settings, "Nup", r), c.ok);
    // The literal numbers hold for every case, and both zoom fields share one value. For
    // 4pagespersheet the list is 4, 0, 0, 48, 64, 80, 96, 0, 0, 0, 113, 0, 0, 0, 1.
    std::vector<int32_t> expected = {c.pages, 0, 0,      c.order, c.horizontal, 80, 96, 0,
                                     0,       0, c.kind, c.zoom,  c.zoom,       0,  1};
    EXPECT_EQ(numbers(r), expected) << c.pages << " " << c.order;
  }
}

// "poster" is the one setting this group cannot do without: its absence refuses the read, whereas
// "off" is a successful read with enabled 0.
TEST(SettingsRecords, PosterAndItsNumbers) {
  PosterRecord r;
  EXPECT_FALSE(read({}, "Poster", r));  // no "poster": refused with defaults
  EXPECT_EQ(r.enabled, 0);
  EXPECT_EQ(r.tileCount, 1);
  EXPECT_TRUE(read({{u"poster", u"on"}, {u"posternum", u"4"}, {u"postersticktab", u"12"}}, "Poster", r));
  EXPECT_EQ(r.enabled, 1);
  EXPECT_EQ(r.tileCount, 4);
  EXPECT_EQ(r.stickingTab, 12);
  EXPECT_TRUE(read({{u"poster", u"off"}}, "Poster", r));
  EXPECT_EQ(r.enabled, 0);
  // The whole text has to be a number: a trailing letter, an empty text and a leading blank are
  // all refused, and so is 99999999999, which does not fit in 32 bits.
  for (const char16_t* bad : {u"abc", u"4x", u"", u" 4", u"99999999999"}) {
    EXPECT_FALSE(read({{u"poster", u"on"}, {u"posternum", bad}}, "Poster", r)) << WideToUtf8(bad);
  }
}

// Kind is 144 only when a booklet meets duplex "off". The duplex switch then still reads ON
// although the setting says off, because a booklet needs both sides of the sheet. The edge is TOP
// for opentotop alone, and a missing duplex setting reads as ON with LEFT.
TEST(SettingsRecords, BookBindingKinds) {
  const struct {
    const char16_t* booklet;  // null: absent
    const char16_t* duplex;
    int32_t kind;
    const char16_t* duplexSwitch;
    const char16_t* edge;
  } cases[] = {
      {u"off", u"off", 0, u"OFF", u"LEFT"},
      {u"off", u"opentoleft", 0, u"ON", u"LEFT"},
      {u"off", u"opentotop", 0, u"ON", u"TOP"},
      {u"off", nullptr, 0, u"ON", u"LEFT"},
      {u"booklet", u"off", 144, u"ON", u"LEFT"},
      {u"nonreductionbooklet", u"off", 144, u"ON", u"LEFT"},
      // Printed on both sides, the booklet is the printer's to impose.
      {u"booklet", u"opentotop", 0, u"ON", u"TOP"},
      {u"booklet", u"opentoleft", 0, u"ON", u"LEFT"},
      {u"nonreductionbooklet", nullptr, 0, u"ON", u"LEFT"},
      {nullptr, u"off", 0, u"OFF", u"LEFT"},  // absent booklet counts as off
      {nullptr, u"opentotop", 0, u"ON", u"TOP"},
  };
  for (const auto& c : cases) {
    Settings s;
    // A null leaves the name out of the map altogether. Storing an empty text would test a present
    // but unknown value, which is a different case.
    if (c.booklet) s[u"booklet"] = c.booklet;
    if (c.duplex) s[u"duplex"] = c.duplex;
    BookBindingRecord r;
    EXPECT_TRUE(read(s, "BookBinding", r));
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.duplex, c.duplexSwitch);
    EXPECT_EQ(r.edge, c.edge);
    EXPECT_EQ(r.repeatCount, 0);
  }
}

TEST(SettingsRecords, DeviceDefaultsAndSettings) {
  DeviceRecord r;
  // An empty settings source succeeds here, unlike Poster: each Device field has a default, so
  // only a malformed value can fail the group.
  EXPECT_TRUE(read({}, "Device", r));
  EXPECT_EQ(r.resolution, 600);
  EXPECT_EQ(r.gradation, 1);
  EXPECT_EQ(r.tonerSaving, u"OFF");
  EXPECT_EQ(r.economyColor, u"OFF");
  EXPECT_EQ(r.edgeSmoothing, u"ON");
  EXPECT_EQ(r.colorMode, 240);
  EXPECT_EQ(r.protocolLevel, 0);
  EXPECT_EQ(r.switches[3], u"OFF");

  // Every setting differs from its default, so each field has to change except economyColor: "yes"
  // is not "on" and leaves it OFF.
  EXPECT_TRUE(read({{u"resolution", u"1200"},
                    {u"gradation", u"fine"},
                    {u"tonersaving", u"on"},
                    {u"economycolormode", u"yes"},
                    {u"edgesmoothing", u"off"},
                    {u"colorbw", u"color"},
                    {u"pclxlprotocollevel", u"21"}},
                   "Device", r));
  EXPECT_EQ(r.resolution, 1200);
  EXPECT_EQ(r.gradation, 4);
  EXPECT_EQ(r.tonerSaving, u"ON");
  EXPECT_EQ(r.economyColor, u"OFF");
  EXPECT_EQ(r.edgeSmoothing, u"OFF");
  EXPECT_EQ(r.colorMode, 241);
  EXPECT_EQ(r.protocolLevel, 21);

  // The protocol level has to be a whole number. "21" was accepted above, while "2.1" fails the
  // entire group.
  EXPECT_FALSE(read({{u"colorbw", u"color"}, {u"pclxlprotocollevel", u"2.1"}}, "Device", r));
  EXPECT_EQ(r.colorMode, 241);  // reached before the malformed number
}

// Entry three follows the photo profile, entries four and five both follow graphics, and entry six
// follows text. An unknown or absent profile takes its default: 373, 372 and 374. With
// coloruniversaldesign on, the cud_ names are read and useicm no longer counts, so photo "text"
// gives 381, graphics "photographic" gives 380 twice, and the absent text profile stays at 374.
TEST(SettingsRecords, ColorMatchingByOptionAndUniversalDesign) {
  const struct {
    Settings settings;
    std::vector<int32_t> codes;
  } cases[] = {
      {{}, {352, 370, 373, 372, 372, 374}},
      {{{u"coloroption", u"useicm"}}, {353, 368, 0, 0, 0, 0}},
      {{{u"coloroption", u"auto"}}, {352, 370, 373, 372, 372, 374}},
      {{{u"coloroption", u"manual"},
        {u"photo_colorprofile", u"clpsimulation1"},
        {u"graphics_colorprofile", u"off"},
        {u"text_colorprofile", u"presentation"}},
       {352, 370, 376, 0, 0, 372}},
      {{{u"coloroption", u"manual"}, {u"photo_colorprofile", u"unknown"}}, {352, 370, 373, 372, 372, 374}},
      {{{u"coloruniversaldesign", u"on"},
        {u"coloroption", u"useicm"},
        {u"cud_photo_colorprofile", u"text"},
        {u"cud_graphics_colorprofile", u"photographic"}},
       {352, 370, 381, 380, 380, 374}},
  };
  for (const auto& c : cases) {
    XLSettingsPrintMode mode(c.settings);
    std::vector<int32_t> e;
    EXPECT_TRUE(PrintModeRecords().getNumbers(&mode, "ColorMatching", e));
    EXPECT_EQ(e, c.codes);
  }
}

// Values are compared exactly, so "On" does not switch printalltextasblack on. In BlackOverPrint,
// the first entry is 1 when grayreproduction asks for it and 2 when the blackoverprint setting
// does. Under manual colour, boptype 0 puts 336 into the last three entries and boptype 1 into the
// second; in the last case, without coloroption, those entries stay 0 although the first is still
// 2.
TEST(SettingsRecords, ScreeningQualityGrayAndOverprintCodes) {
  const struct {
    Settings settings;
    const char* group;
    std::vector<int32_t> entries;
  } cases[] = {
      {{}, "Dither", {320, 320, 320, 321, 0, 0, 0, 0}},
      {{{u"coloroption", u"manual"}, {u"photo_dithering", u"photographic"}, {u"text_dithering", u"photographic"}},
       "Dither",
       {320, 321, 321, 320, 0, 0, 0, 0}},
      {{}, "ImageQuality", {0, 0, 0, 288, 200, 0}},
      {{{u"imageprocessing", u"best"}}, "ImageQuality", {0, 0, 0, 290, 200, 0}},
      {{{u"imageprocessing", u"highquality"}}, "ImageQuality", {0, 0, 0, 289, 200, 0}},
      {{{u"printalltextasblack", u"on"}}, "TextQuality", {1, 0, 272, 256}},
      {{{u"printalltextasblack", u"On"}}, "TextQuality", {0, 0, 272, 256}},
      {{}, "GrayMode", {0, 0, 0, 0}},
      {{{u"coloroption", u"auto"}}, "GrayMode", {338, 336, 336, 336}},
      {{{u"coloroption", u"manual"}, {u"grayreproduction", u"kblack"}}, "GrayMode", {338, 336, 336, 336}},
      {{{u"coloroption", u"manual"}, {u"grayreproduction", u"cmy"}}, "GrayMode", {338, 338, 338, 338}},
      {{{u"coloroption", u"manual"}, {u"grayreproduction", u"blackoverprint"}, {u"boptype", u"0"}},
       "GrayMode",
       {338, 336, 336, 336}},
      {{{u"coloroption", u"manual"}, {u"grayreproduction", u"blackoverprint"}, {u"boptype", u"1"}},
       "GrayMode",
       {0, 0, 0, 0}},
      {{{u"coloroption", u"manual"}}, "GrayMode", {0, 0, 0, 0}},
      {{{u"coloroption", u"manual"}, {u"grayreproduction", u"blackoverprint"}},
       "BlackOverPrint",
       {1, 0, 0, 0, 0, 0}},  // no boptype
      {{{u"coloroption", u"manual"}, {u"grayreproduction", u"blackoverprint"}, {u"boptype", u"0"}},
       "BlackOverPrint",
       {1, 0, 0, 336, 336, 336}},
      {{{u"coloroption", u"manual"}, {u"blackoverprint", u"on"}, {u"boptype", u"1"}},
       "BlackOverPrint",
       {2, 336, 0, 0, 0, 0}},
      {{{u"blackoverprint", u"on"}, {u"boptype", u"1"}}, "BlackOverPrint", {2, 0, 0, 0, 0, 0}},
  };
  // getNumbers has to succeed for each row, even with no settings at all: these groups answer with
  // default codes rather than refusing.
  for (const auto& c : cases) {
    XLSettingsPrintMode mode(c.settings);
    std::vector<int32_t> e;
    EXPECT_TRUE(PrintModeRecords().getNumbers(&mode, c.group, e)) << c.group;
    EXPECT_EQ(e, c.entries) << c.group;
  }
}

TEST(SettingsRecords, PaperRecordsFromThePaperSizes) {
  // One object serves the whole test, so its list of asked units keeps growing. That is why the
  // list is compared right after the first read.
  FakePaper paper;
  PaperInfoRecord r;
  ASSERT_TRUE(read({{u"documentsize", u"a4"}, {u"orientation", u"portrait"}, {u"resolution", u"600"}}, "SrcPaperInfo",
                   r, &paper));
  EXPECT_EQ(r.paperName, u"a4");
  EXPECT_EQ(r.orientation, u"portrait");
  EXPECT_EQ(r.field3, 18);
  EXPECT_EQ(
      std::vector<int32_t>({r.xResolution, r.yResolution, r.paperWidth, r.paperHeight, r.tableWidth, r.tableHeight,
                            r.printableWidth, r.printableHeight, r.leftOffset, r.topOffset, r.field14}),
      std::vector<int32_t>({600, 600, 4960, 7016, 2100, 2970, 4760, 6816, 100, 101, 0}));
  // The dots are asked for first with unit 2, then the table size with unit 0. A change in the
  // number or order of paperSize calls shows up here.
  EXPECT_EQ(paper.asked, std::vector<int32_t>({2, 0}));

  // Landscape custom size: dots, printable size and offsets swapped, the
  // table-unit size never.
  ASSERT_TRUE(read({{u"documentsize", u"custompapersize"}, {u"orientation", u"landscape"}}, "SrcPaperInfo", r, &paper));
  // The row holds 3000 by 5000 dots with offsets 100 and 150, which come back as 5000 by 3000 with
  // 150 and 100. The table pair 1270 by 2117 keeps its stored order.
  EXPECT_EQ(std::vector<int32_t>({r.paperWidth, r.paperHeight, r.tableWidth, r.tableHeight, r.printableWidth,
                                  r.printableHeight, r.leftOffset, r.topOffset}),
            std::vector<int32_t>({5000, 3000, 1270, 2117, 4700, 2800, 150, 100}));
  // No orientation reads as landscape; a standard size swaps its table pair too.
  ASSERT_TRUE(read({{u"documentsize", u"a4"}, {u"edgetoedgeprint", u"on"}}, "SrcPaperInfo", r, &paper));
  // Edge-to-edge printing makes the printable size equal to the full sheet, 7016 by 4960 instead
  // of 6816 by 4760, and sets both offsets to 0. No resolution is given, so this read also relies
  // on the 600 default.
  EXPECT_EQ(std::vector<int32_t>({r.paperWidth, r.paperHeight, r.tableWidth, r.tableHeight, r.printableWidth,
                                  r.printableHeight, r.leftOffset, r.topOffset}),
            std::vector<int32_t>({7016, 4960, 2970, 2100, 7016, 4960, 0, 0}));

  // The sheet: the print size, two pages side by side for a non-reduction
  // booklet, the document size for "sameasoriginalsize".
  const struct {
    // FakePaper has no "letter" row, so the second case succeeds only because the sheet comes from
    // the document size: two a4 pages of 4960 dots side by side make 9920, the long side of a3.
    // The third case has no duplex setting, so the printer imposes the booklet and a4 is not
    // doubled.
    Settings settings;
    const char16_t* sheet;
  } sheets[] = {
      {{{u"printsize", u"a3"}, {u"documentsize", u"a4"}}, u"a3"},
      {{{u"printsize", u"letter"}, {u"documentsize", u"a4"}, {u"booklet", u"nonreductionbooklet"}, {u"duplex", u"off"}},
       u"a3"},
      // The printer imposes a two-sided booklet: the pages go on the print size.
      {{{u"printsize", u"sameasoriginalsize"}, {u"documentsize", u"a4"}, {u"booklet", u"nonreductionbooklet"}}, u"a4"},
      {{{u"printsize", u"sameasoriginalsize"}, {u"documentsize", u"a4"}}, u"a4"},
  };
  for (const auto& s : sheets) {
    // A true result means more than a matching name: the chosen sheet was also found in the paper
    // sizes.
    EXPECT_TRUE(read(s.settings, "DestPaperInfo", r, &paper));
    EXPECT_EQ(r.paperName, s.sheet);
  }

  // Failures: no paper sizes, no paper name, a size the sizes lack.
  EXPECT_FALSE(read({{u"documentsize", u"a4"}}, "SrcPaperInfo", r));
  XLSettingsPrintMode a4(Settings{{u"documentsize", u"a4"}});
  EXPECT_FALSE(PrintModeRecords().getVariable(&a4, nullptr, "SrcPaperInfo", r));
  // The cast gives the null the type PaperDB, so this call covers callers that hold a paper
  // database pointer. They get false, as with a plain null.
  EXPECT_FALSE(PrintModeRecords().getVariable(&a4, static_cast<PaperDB*>(nullptr), "SrcPaperInfo", r));
  EXPECT_EQ(r.paperName, u"a4");
  // The source paper comes from documentsize alone; printsize does not stand in for it.
  EXPECT_FALSE(read({{u"printsize", u"a4"}}, "SrcPaperInfo", r, &paper));
  EXPECT_FALSE(read({{u"documentsize", u"b5jis"}}, "SrcPaperInfo", r, &paper));
  // The resolution itself is accepted and stored. The read fails afterwards, because FakePaper
  // answers at 600 dpi only.
  EXPECT_FALSE(read({{u"documentsize", u"a4"}, {u"resolution", u"1200"}}, "SrcPaperInfo", r, &paper));
  EXPECT_EQ(r.xResolution, 1200);  // reached before the paper size failed
}

// The index is the zero-based position of the list entry that matches both print mode and tray:
// bothsides with tray3 is the second entry, so 1. Tray9 matches nothing and still succeeds with
// index 0, so 0 alone does not prove a match. A leadchapterpage succeeds without a tray, while
// oneside without one is refused.
TEST(SettingsRecords, ChapterFromTheChapterList) {
  const Settings list = {{u"chapterpages_setting", u"3:oneside:tray2;10:bothsides:tray3"}};
  const struct {
    Settings extra;
    bool ok;
    const char16_t* mode;
    uint8_t index;
  } cases[] = {
      {{{u"chapterpages_printmode_bypage", u"leadchapterpage"}}, true, u"leadchapterpage", 0},
      {{{u"chapterpages_printmode_bypage", u"bothsides"}, {u"chapterpages_inputtray_bypage", u"tray3"}},
       true,
       u"bothsides",
       1},
      {{{u"chapterpages_printmode_bypage", u"oneside"}, {u"chapterpages_inputtray_bypage", u"tray2"}},
       true,
       u"oneside",
       0},
      {{{u"chapterpages_printmode_bypage", u"oneside"}, {u"chapterpages_inputtray_bypage", u"tray9"}},
       true,
       u"oneside",
       0},
      {{{u"chapterpages_printmode_bypage", u"oneside"}}, false, u"oneside", 0},  // no tray
  };
  for (const auto& c : cases) {
    Settings s = list;
    // insert keeps a name that is already present, so a case cannot replace the shared chapter
    // list; the extra settings must use other names.
    s.insert(c.extra.begin(), c.extra.end());
    // The record is new for each case, so "oneside" in the refused case shows that the print mode
    // is stored before the missing tray ends the read.
    ChapterRecord r;
    EXPECT_EQ(read(s, "Chapter", r), c.ok);
    EXPECT_EQ(r.printMode, c.mode);
    EXPECT_EQ(r.index, c.index);
  }
  ChapterRecord r;
  // Neither this read nor the next gives a print mode for the page. A tray alone is not enough,
  // whether the chapter list is malformed or absent.
  EXPECT_FALSE(
      read({{u"chapterpages_setting", u"garbage"}, {u"chapterpages_inputtray_bypage", u"tray2"}}, "Chapter", r));
  EXPECT_FALSE(read({{u"chapterpages_inputtray_bypage", u"tray2"}}, "Chapter", r));
}

// A group is refused when its name differs in case, when the record is of another group's type, or
// when there is no settings source. The successful "Nup" read shows that the settings themselves
// were not the reason. getNumbers also refuses "Chapter", although that group can be read as a
// record.
TEST(SettingsRecords, GroupNamesAreExactAndMatchTheRecord) {
  XLSettingsPrintMode mode({{u"booklet", u"off"}, {u"layout", u"2pagespersheet"}});
  PrintModeRecords records;
  NupRecord nup;
  EXPECT_FALSE(records.getVariable(&mode, nullptr, "nup", nup));
  EXPECT_FALSE(records.getVariable(&mode, nullptr, "Poster", nup));
  EXPECT_FALSE(records.getVariable(nullptr, nullptr, "Nup", nup));
  EXPECT_TRUE(records.getVariable(&mode, nullptr, "Nup", nup));
  std::vector<int32_t> e;
  EXPECT_FALSE(records.getNumbers(&mode, "Chapter", e));
  EXPECT_FALSE(records.getNumbers(&mode, "device", e));
  // Adding or removing a group means changing this count as well.
  EXPECT_EQ(PrintModeRecords::groupNames().size(), 13u);
}

// Both axes get the same value, so "1200x600" yields 600 twice. Unlike the Device record, this
// lookup has no default: an absent or unlisted resolution is refused.
TEST(SettingsRecords, ResolutionTable) {
  const struct {
    const char16_t* value;
    bool ok;
    int32_t dpi;
  } cases[] = {
      {u"600", true, 600}, {u"1200x600", true, 600}, {u"1200", true, 1200}, {u"300", false, -1}, {nullptr, false, -1}};
  for (const auto& c : cases) {
    XLSettingsPrintMode mode;
    if (c.value) mode.set(u"resolution", c.value);
    // Since -1 is no valid resolution, the refused cases can show that both outputs were left
    // unwritten.
    int32_t x = -1, y = -1;
    EXPECT_EQ(PrintModeRecords().getResolution(&mode, x, y), c.ok);
    EXPECT_EQ(x, c.dpi);
    EXPECT_EQ(y, c.dpi);
  }
}

// The settings are spread over the layers on purpose: resolution and colour in the job, the
// chapter list in the document, the print mode and tray in the page. The getters have to combine
// all three.
TEST(SettingsRecords, PrintModeAnswersTheWriterFromTheRecords) {
  PMS::PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, R"({ "resolution":"1200x600", "colorbw":"color", "coloroption":"useicm" })"));
  ASSERT_TRUE(mode.set(1, 1, R"({ "chapterpages_setting":"3:oneside:tray2;10:bothsides:tray3" })"));
  ASSERT_TRUE(
      mode.set(2, 1, R"({ "chapterpages_printmode_bypage":"bothsides", "chapterpages_inputtray_bypage":"tray3" })"));
  uint32_t x = 0, y = 0;
  ASSERT_TRUE(mode.getResolution(x, y));
  EXPECT_EQ(x, 600u);
  EXPECT_EQ(y, 600u);
  std::vector<int32_t> e;
  ASSERT_TRUE(mode.getGroup("Device", e));
  // The entries are colour mode, resolution, gradation and protocol level. "1200x600" counts as
  // 600, and the last two are defaults.
  EXPECT_EQ(e, std::vector<int32_t>({241, 600, 1, 0}));
  ASSERT_TRUE(mode.getGroup("ColorMatching", e));
  EXPECT_EQ(e, std::vector<int32_t>({353, 368, 0, 0, 0, 0}));
  EXPECT_FALSE(mode.getGroup("Unknown", e));
  std::u16string chapter;
  // Starts at a value the chapter list cannot yield, so the 1 below must have been written. It is
  // the position in the list, not the number in "tray3".
  uint8_t tray = 9;
  ASSERT_TRUE(mode.getChapter(chapter, tray));
  EXPECT_EQ(chapter, u"bothsides");
  EXPECT_EQ(tray, 1);
  // The new page takes the place of page 1 instead of adding to it, so the earlier page's tray no
  // longer answers.
  ASSERT_TRUE(mode.set(2, 2, R"({ "chapterpages_printmode_bypage":"oneside" })"));
  EXPECT_FALSE(mode.getChapter(chapter, tray));  // no tray for this page

  // The translator's JPEG quality from the ImageQuality record.
  EXPECT_EQ(XL_JpegQuality(&mode), 70);
  // Quality follows the imageprocessing setting: 70 when it is absent, 90 for "best" and 85 for
  // "highquality". In the ImageQuality record these cases carry the codes 288, 290 and 289.
  ASSERT_TRUE(mode.set(2, 3, R"({ "imageprocessing":"best" })"));
  EXPECT_EQ(XL_JpegQuality(&mode), 90);
  ASSERT_TRUE(mode.set(2, 4, R"({ "imageprocessing":"highquality" })"));
  EXPECT_EQ(XL_JpegQuality(&mode), 85);
}

// Here the XL_ functions take the print mode itself, with no record in between. They report
// success as 1 and failure as 0.
TEST(SettingsRecords, TheWriterReadsThePrintModeDirectly) {
  PMS::PrintMode mode;
  ASSERT_TRUE(mode.set(0, 1, R"({ "colorbw":"color", "coloroption":"manual", "photo_colorprofile":"clpsimulation2",
                                   "graphics_colorprofile":"presentation", "text_colorprofile":"text",
                                   "printalltextasblack":"on", "grayreproduction":"cmyk",
                                   "photo_dithering":"photographic" })"));
  PrintQuality q;
  ASSERT_EQ(XL_GetQualityParams(&mode, &q), 1);
  EXPECT_EQ(q.monochrome, 0);
  EXPECT_EQ(q.textAsBlack, 1);
  EXPECT_EQ(q.matchingMode, 2);
  EXPECT_EQ(q.rasterTreatment, 202);  // clpsimulation2
  EXPECT_EQ(q.vectorTreatment, 101);  // presentation
  EXPECT_EQ(q.textTreatment, 103);    // text
  auto stream = std::make_shared<XLMemoryStream>();
  EXPECT_EQ(XL_TransSetNueTralGrays(stream, &mode), 1);
  EXPECT_EQ(XL_TransSetHalftoneMethod(stream, &mode), 1);
  // Only the presence of output is checked. Both calls share the stream, so this does not tell
  // which of them wrote the bytes.
  EXPECT_FALSE(stream->bytes().empty());

  // A malformed protocol level fails the Device record, and the writer with it.
  ASSERT_TRUE(mode.set(1, 1, R"({ "pclxlprotocollevel":"2x" })"));
  // The job layer still holds the settings that gave 1 above, so the 0 comes from the document's
  // protocol level alone.
  EXPECT_EQ(XL_GetQualityParams(&mode, &q), 0);
}

}  // namespace
