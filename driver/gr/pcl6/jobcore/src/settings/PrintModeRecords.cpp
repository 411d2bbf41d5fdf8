// The rule of every print-mode record: defaults first, then the settings in
// the order of the record's fields, so a failure part-way leaves defaults in
// the fields not reached.
#include "PrintModeRecords.h"

#include <stdexcept>

#include "BookletSheet.h"
#include "ChapterPageList.h"
#include "PaperDB.h"
#include "StringUtil.h"

namespace {

using Text = std::u16string;

// Lets a helper deep inside a rule give up the whole request; run catches it and answers false.
struct RuleFailed : std::runtime_error {
  RuleFailed() : std::runtime_error("print-mode record rule failed") {}
};

struct CodeRow {
  const char16_t* value;
  int32_t code;
};

// The settings of one request.
class Settings {
 public:
  // Keeps a reference, so the source must outlive this object. run creates one for a single rule
  // call.
  explicit Settings(const XLPrintMode& source) : source_(source) {}

  // Presence is not the same as having text: PrintMode reports a setting whose JSON value is null
  // as present with an empty text, so has() is true there while get() gives nothing.
  bool has(const char16_t* name) const {
    Text value;
    return source_.getSetting(name, value);
  }
  // Empty when absent.
  Text get(const char16_t* name) const {
    Text value;
    if (!source_.getSetting(name, value)) {
      value.clear();
    }
    return value;
  }
  // An absent setting compares as empty text, so it equals no non-empty value. A rule that tests
  // duplex for "off" therefore treats a missing duplex like any other value.
  bool is(const char16_t* name, const char16_t* value) const { return get(name) == value; }
  // Whole decimal text, else the request fails; the fallback when absent.
  int32_t number(const char16_t* name, int32_t fallback) const {
    Text value;
    if (!source_.getSetting(name, value)) {
      return fallback;
    }
    // The first character must be a sign or a digit, which refuses leading blanks before the
    // parser sees them. A setting that is present but empty fails too; the fallback serves absence
    // alone.
    const bool signOk = !value.empty() && (value[0] == u'-' || value[0] == u'+');
    if (value.empty() || (!signOk && (value[0] < u'0' || value[0] > u'9'))) {
      throw RuleFailed();
    }
    size_t end = 0;
    const int64_t parsed = ParseInt64(value, &end);
    // The parse must use up the whole text and fit 32 bits, so "12a" and "2147483648" both fail
    // the request instead of being cut short.
    if (end != value.size() || parsed < INT32_MIN || parsed > INT32_MAX) {
      throw RuleFailed();
    }
    return int32_t(parsed);
  }
  // The table's code for the setting's value; the fallback when the
  // setting is absent or outside the table.
  int32_t code(const char16_t* name, const CodeRow* rows, size_t count, int32_t fallback) const {
    Text value;
    if (!source_.getSetting(name, value)) {
      return fallback;
    }
    // The comparison is exact, including case. Unlike number(), an unknown text is no failure and
    // quietly yields the fallback.
    for (size_t i = 0; i < count; ++i) {
      if (value == rows[i].value) {
        return rows[i].code;
      }
    }
    return fallback;
  }
  template <size_t N>
  int32_t code(const char16_t* name, const CodeRow (&rows)[N], int32_t fallback) const {
    // The row count comes from the array type, so rows can be added to a table without touching
    // its callers.
    return code(name, rows, N, fallback);
  }
  // "ON" when the setting is "on", "OFF" otherwise; absentValue when absent.
  Text onOff(const char16_t* name, const char16_t* absentValue) const {
    Text value;
    if (!source_.getSetting(name, value)) {
      return absentValue;
    }
    // Exactly "on" counts. For edgesmoothing, whose absentValue is "ON", a missing setting gives
    // "ON" but an unexpected text gives "OFF".
    return value == u"on" ? u"ON" : u"OFF";
  }

 private:
  const XLPrintMode& source_;
};

// Runs a rule and turns every failure into false.
template <typename Rule>
bool run(const XLPrintMode* settings, Rule rule) {
  // A null source is refused before any record is touched, so the caller's record keeps its old
  // content, whereas a rule that fails later has already reset it.
  if (!settings) {
    return false;
  }
  try {
    return rule(Settings(*settings));
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------
// Nup

const CodeRow kPagesPerSheet[] = {
    {u"1pagepersheet", 1},  {u"2pagespersheet", 2}, {u"4pagespersheet", 4},
    {u"6pagespersheet", 6}, {u"9pagespersheet", 9}, {u"16pagespersheet", 16},
};
// This table and kPageDirection are both looked up with the "pageorder" setting and must list the
// same values. "downthenleft" gives 49 here and 65 there. Note that "none" is 49 while an absent
// setting falls back to 48.
const CodeRow kPageOrder[] = {
    {u"rightthendown", 48}, {u"downthenright", 49}, {u"leftthendown", 48}, {u"downthenleft", 49},
    {u"lefttoright", 48},   {u"righttoleft", 48},   {u"none", 49},
};
const CodeRow kPageDirection[] = {
    {u"none", 64},         {u"rightthendown", 64}, {u"downthenright", 64}, {u"leftthendown", 65},
    {u"downthenleft", 65}, {u"lefttoright", 64},   {u"righttoleft", 65},
};

// A booklet is asked only by a "booklet" value other than "off": a settings
// source without it (a model or a job that knows no booklets) prints its
// pages as they are.
bool bookletAsked(const Settings& s) { return s.has(u"booklet") && !s.is(u"booklet", u"off"); }

// The driver imposes a booklet itself only on sheets printed on one side.
// With "duplex" anything but "off" (also absent) the printer imposes it: the
// pages go to it as they are and the job commands ask it for the booklet.
bool bookletImposed(const Settings& s) { return bookletAsked(s) && s.is(u"duplex", u"off"); }

// ---------------------------------------------------------------------------
// Colour matching, dithering and the rest

const CodeRow kUniversalProfiles[] = {{u"text", 381}, {u"presentation", 379}, {u"photographic", 380}};
// Here "off" is a real choice with code 0. It differs from an unknown text, which leaves the
// record's default code in place.
const CodeRow kManualProfiles[] = {
    {u"off", 0},
    {u"text", 374},
    {u"presentation", 372},
    {u"photographic", 373},
    {u"clpsimulation1", 376},
    {u"clpsimulation2", 377},
};
const CodeRow kGradation[] = {{u"fast", 1}, {u"standard", 2}, {u"fine", 4}};
const CodeRow kColorMode[] = {{u"color", 241}, {u"blackandwhite", 240}};
const CodeRow kImageProcessing[] = {{u"standard", 288}, {u"highquality", 289}, {u"best", 290}};
// One code serves both axes, so "1200x600" is reported as 600 by 600.
const CodeRow kResolutions[] = {{u"600", 600}, {u"1200x600", 600}, {u"1200", 1200}};

// Works in three steps: choose the paper name, look up its sizes at the resolution, then turn the
// pairs to the orientation. A false answer after the first step still leaves the name, orientation
// and any resolution found in the record, with the sizes at their defaults.
bool paperRecord(const PrintModeRecords& records, const Settings& s, const XLPrintMode& source, const PaperSizes* paper,
                 bool destination, PaperInfoRecord& r) {
  r = PaperInfoRecord{};
  if (destination) {
    r.paperName = s.get(u"printsize");
    // The booklet test comes first, so a non-reduction booklet takes its sheet from the document
    // size whatever "printsize" says. Other booklets keep the print size.
    if (bookletImposed(s) && s.is(u"booklet", u"nonreductionbooklet")) {
      r.paperName = NonReductionBookletSheet(s.get(u"documentsize"));
    } else if (r.paperName == u"sameasoriginalsize") {
      r.paperName = s.get(u"documentsize");
    }
  } else {
    r.paperName = s.get(u"documentsize");
  }
  r.orientation = s.get(u"orientation");
  int32_t x = 0, y = 0;
  // A missing or unknown resolution is not refused here; the record's defaults stay and the zero
  // test below decides.
  if (records.getResolution(&source, x, y)) {
    r.xResolution = x;
    r.yResolution = y;
  }
  if (!paper || r.paperName.empty() || r.xResolution == 0 || r.yResolution == 0) {
    return false;
  }
  int32_t size[2] = {0, 0}, table[2] = {0, 0}, printable[2] = {0, 0}, offset[2] = {0, 0};
  // The horizontal resolution alone goes into the lookups. That is enough because getResolution
  // gives both axes the same value.
  if (!paper->paperSize(r.paperName, 2, r.xResolution, size) ||
      !paper->paperSize(r.paperName, 0, r.xResolution, table)) {
    return false;
  }
  // Edge-to-edge printing makes the whole sheet printable and leaves the offsets at zero, so the
  // paper's margins are not looked up at all.
  if (s.is(u"edgetoedgeprint", u"on")) {
    printable[0] = size[0];
    printable[1] = size[1];
  } else if (!paper->printableSize(r.paperName, 2, r.xResolution, printable) ||
             !paper->offset(r.paperName, 2, r.xResolution, offset)) {
    return false;
  }
  // Anything other than "portrait", an absent orientation included, is turned. A size pair of 4960
  // and 7016 then gives paperWidth 7016 and paperHeight 4960, and the printable size and offsets
  // swap in the same way.
  const bool portrait = r.orientation == u"portrait";
  // The table pair of a custom paper is kept in its own order even when the sheet is turned; its
  // other pairs still swap.
  const bool swapTable = !portrait && r.paperName != u"custompapersize";
  const int w = portrait ? 0 : 1, h = 1 - w;
  r.paperWidth = size[w];
  r.paperHeight = size[h];
  r.tableWidth = table[swapTable ? 1 : 0];
  r.tableHeight = table[swapTable ? 0 : 1];
  r.printableWidth = printable[w];
  r.printableHeight = printable[h];
  r.leftOffset = offset[w];
  r.topOffset = offset[h];
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The paper database as paper sizes.

bool PaperDBSizes::paperSize(const Text& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const {
  // Without a database every lookup fails. The resolution is narrowed to 16 bits, so it must stay
  // below 32768; 600 and 1200 do.
  return db_ && db_->getPaperSizeByName(pair, paper.c_str(), unit, int16_t(resolution));
}

bool PaperDBSizes::printableSize(const Text& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const {
  return db_ && db_->getPrintableSizeByName(pair, paper.c_str(), unit, int16_t(resolution));
}

bool PaperDBSizes::offset(const Text& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const {
  return db_ && db_->getOffsetByName(pair, paper.c_str(), unit, int16_t(resolution));
}

// ---------------------------------------------------------------------------
// The records.

const std::vector<std::string>& PrintModeRecords::groupNames() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. A new group needs its name here as well as its own getVariable; getNumbers covers just
  // a part of these names.
  static const std::vector<std::string> kNames = {
      "Poster", "Nup",          "BookBinding", "Device",   "ColorMatching",  "SrcPaperInfo", "DestPaperInfo",
      "Dither", "ImageQuality", "TextQuality", "GrayMode", "BlackOverPrint", "Chapter",
  };
  return kNames;
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   PosterRecord& r) const {
  // The group name is compared before the rule runs, so a record type asked under another group's
  // name gives false and leaves r untouched. The other records follow the same pattern.
  return group == "Poster" && run(settings, [&](const Settings& s) {
           r = PosterRecord{};
           if (!s.has(u"poster")) {
             return false;
           }
           r.enabled = s.is(u"poster", u"on") ? 1 : 0;
           // A malformed "posternum" fails the request with enabled already set and stickingTab
           // still at its default. A "poster" value other than "on" is no failure: it succeeds
           // with enabled 0.
           r.tileCount = s.number(u"posternum", 1);
           r.stickingTab = s.number(u"postersticktab", 0);
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   NupRecord& r) const {
  return group == "Nup" && run(settings, [&](const Settings& s) {
           r = NupRecord{};
           // An imposed booklet is decided before "layout" is read, so it puts two pages on a
           // sheet and ignores any layout or page order in the settings. The zoom is cleared
           // except for a non-reduction booklet, which keeps the record's default.
           if (bookletImposed(s)) {
             r.pagesPerSheet = 2;
             r.layoutKind = 113;
             if (!s.is(u"booklet", u"nonreductionbooklet")) {
               r.zoomX = r.zoomY = 0;
             }
             return true;
           }
           // Without "layout" each page has a sheet of its own.
           if (!s.has(u"layout")) {
             return true;
           }
           // "4pagespersheet" with "downthenleft" gives 4, order 49 and horizontal 65. An unknown
           // layout gives one page per sheet but, unlike an absent one, still sets layoutKind and
           // clears the zoom.
           r.pagesPerSheet = s.code(u"layout", kPagesPerSheet, 1);
           r.order = s.code(u"pageorder", kPageOrder, 48);
           r.horizontal = s.code(u"pageorder", kPageDirection, 64);
           r.layoutKind = 113;
           r.zoomX = r.zoomY = 0;
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   BookBindingRecord& r) const {
  return group == "BookBinding" && run(settings, [&](const Settings& s) {
           r = BookBindingRecord{};
           const bool duplexOff = s.is(u"duplex", u"off");
           if (bookletImposed(s)) {
             r.kind = BookBindingRecord::kCentreStitched;
           }
           // duplexOff is false for a missing "duplex" as well, so that case gives "ON". An
           // imposed booklet requires "duplex" to be "off", yet it is also reported as "ON"
           // because of its kind.
           if (!duplexOff || r.kind == BookBindingRecord::kCentreStitched) {
             r.duplex = u"ON";
           }
           if (s.is(u"duplex", u"opentotop")) {
             r.edge = u"TOP";
           }
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   DeviceRecord& r) const {
  return group == "Device" && run(settings, [&](const Settings& s) {
           r = DeviceRecord{};
           int32_t x = 0, y = 0;
           // An unknown resolution keeps the default here and does not fail the record, whereas
           // the paper records need a non-zero one.
           if (getResolution(settings, x, y)) {
             r.resolution = x;
           }
           r.gradation = s.code(u"gradation", kGradation, 1);
           r.tonerSaving = s.onOff(u"tonersaving", u"OFF");
           r.economyColor = s.onOff(u"economycolormode", u"OFF");
           r.edgeSmoothing = s.onOff(u"edgesmoothing", u"ON");
           r.colorMode = s.code(u"colorbw", kColorMode, 240);
           // The one field of this record that can be malformed is read last, so a failure here
           // leaves the fields above already filled.
           r.protocolLevel = s.number(u"pclxlprotocollevel", 0);
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   ColorMatchingRecord& r) const {
  return group == "ColorMatching" && run(settings, [&](const Settings& s) {
           r = ColorMatchingRecord{};
           // The fallback of each lookup is the code already in the record, so an absent or
           // unknown profile changes nothing. graphics2 follows graphics. The row count is passed
           // by hand and must match the table: 3 for the universal profiles, 6 for the manual
           // ones.
           auto profiles = [&](const CodeRow* rows, size_t count, const char16_t* photo, const char16_t* graphics,
                               const char16_t* text) {
             r.photo = s.code(photo, rows, count, r.photo);
             r.graphics = r.graphics2 = s.code(graphics, rows, count, r.graphics);
             r.text = s.code(text, rows, count, r.text);
           };
           // The universal design setting wins over "coloroption", so manual profiles are not read
           // while it is on. With neither it nor a "manual" or "useicm" option, the defaults
           // stand.
           if (s.is(u"coloruniversaldesign", u"on")) {
             profiles(kUniversalProfiles, 3, u"cud_photo_colorprofile", u"cud_graphics_colorprofile",
                      u"cud_text_colorprofile");
           } else if (s.is(u"coloroption", u"manual")) {
             profiles(kManualProfiles, 6, u"photo_colorprofile", u"graphics_colorprofile", u"text_colorprofile");
           } else if (s.is(u"coloroption", u"useicm")) {
             // With this option the matching codes are fixed and the profile codes are cleared to
             // 0; no profile setting is read.
             r.method = 353;
             r.matching = 368;
             r.photo = r.graphics = r.graphics2 = r.text = 0;
           }
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                                   PaperInfoRecord& r) const {
  const bool destination = group == "DestPaperInfo";
  return (destination || group == "SrcPaperInfo") &&
         run(settings, [&](const Settings& s) { return paperRecord(*this, s, *settings, paper, destination, r); });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, PaperDB* paperDB, const std::string& group,
                                   PaperInfoRecord& record) const {
  // The adapter lives on this stack frame, which suffices because the rule runs to its end inside
  // the call. Without a database a null goes on, so the request fails after the name and
  // orientation are filled.
  const PaperDBSizes sizes(paperDB);
  return getVariable(settings, paperDB ? &sizes : nullptr, group, record);
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   DitherRecord& r) const {
  return group == "Dither" && run(settings, [&](const Settings& s) {
           r = DitherRecord{};
           if (s.is(u"coloroption", u"manual")) {
             // Any text but "photographic", an absent one included, counts as 321. The settings
             // are read for the manual option alone; otherwise the record's defaults stay.
             auto code = [&](const char16_t* name) { return s.is(name, u"photographic") ? 320 : 321; };
             r.photo = code(u"photo_dithering");
             r.graphics = r.graphics2 = code(u"graphics_dithering");
             r.text = code(u"text_dithering");
           }
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   ImageQualityRecord& r) const {
  return group == "ImageQuality" && run(settings, [&](const Settings& s) {
           r = ImageQualityRecord{};
           // An absent or unknown value gives 288, the same code as "standard".
           r.processing = s.code(u"imageprocessing", kImageProcessing, 288);
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   TextQualityRecord& r) const {
  return group == "TextQuality" && run(settings, [&](const Settings& s) {
           r = TextQualityRecord{};
           r.allTextBlack = s.is(u"printalltextasblack", u"on") ? 1 : 0;
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   GrayModeRecord& r) const {
  return group == "GrayMode" && run(settings, [&](const Settings& s) {
           r = GrayModeRecord{};
           // The first code stands apart and the other three share one value, so setCodes(338,
           // 336) gives 338, 336, 336, 336.
           auto setCodes = [&](int32_t a, int32_t b) {
             r.codes[0] = a;
             r.codes[1] = r.codes[2] = r.codes[3] = b;
           };
           if (!s.has(u"coloroption")) {
             return true;
           }
           // A "coloroption" that is present but not manual gets fixed codes without a look at the
           // gray setting. An absent one has already returned with the defaults.
           if (!s.is(u"coloroption", u"manual")) {
             setCodes(338, 336);
             return true;
           }
           const Text gray = s.get(u"grayreproduction");
           // "blackoverprint" counts as "kblack" only while "boptype" is "0"; with another or no
           // type it matches neither branch and the default codes stay.
           if (gray == u"kblack" || (gray == u"blackoverprint" && s.is(u"boptype", u"0"))) {
             setCodes(338, 336);
           } else if (gray == u"cmyk" || gray == u"cmy") {
             setCodes(338, 338);
           }
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   BlackOverPrintRecord& r) const {
  return group == "BlackOverPrint" && run(settings, [&](const Settings& s) {
           r = BlackOverPrintRecord{};
           if (!s.has(u"boptype")) {
             return true;
           }
           const bool manual = s.is(u"coloroption", u"manual");
           // Type "1" sets r.type for every colour option, but the 336 code also needs manual
           // colour and "blackoverprint" on.
           if (s.is(u"boptype", u"1")) {
             r.type = 2;
             if (manual && s.is(u"blackoverprint", u"on")) {
               r.code = 336;
             }
           } else if (manual && s.is(u"grayreproduction", u"blackoverprint")) {
             // Reached with any "boptype" other than "1", not just "0"; r.type keeps its default.
             r.codes[0] = r.codes[1] = r.codes[2] = 336;
           }
           return true;
         });
}

bool PrintModeRecords::getVariable(const XLPrintMode* settings, const PaperSizes*, const std::string& group,
                                   ChapterRecord& r) const {
  return group == "Chapter" && run(settings, [&](const Settings& s) {
           r = ChapterRecord{};
           r.printMode = s.get(u"chapterpages_printmode_bypage");
           // A lead chapter page needs neither the chapter list nor a tray, so it succeeds with
           // the default index. For other modes a missing setting gives false, with the mode text
           // already in the record.
           if (r.printMode == u"leadchapterpage") {
             return true;
           }
           if (!s.has(u"chapterpages_setting") || !s.has(u"chapterpages_inputtray_bypage")) {
             return false;
           }
           std::unique_ptr<ChapterPageList> list = ParseChapterPages(s.get(u"chapterpages_setting"));
           if (!list) {
             return false;
           }
           const uint8_t number = list->findTrayAndMode(s.get(u"chapterpages_inputtray_bypage"), r.printMode);
           // The list counts from 1 and the record from 0, so 3 becomes 2. Both 0 and 1 become 0,
           // which means the index alone cannot tell a result of 0 from the first entry.
           r.index = number > 0 ? uint8_t(number - 1) : 0;
           return true;
         });
}

// On false x and y are left as they were, so callers set them beforehand. This does not go through
// run: an exception from the source reaches the caller.
bool PrintModeRecords::getResolution(const XLPrintMode* settings, int32_t& x, int32_t& y) const {
  Text value;
  if (!settings || !settings->getSetting(u"resolution", value)) {
    return false;
  }
  for (const CodeRow& row : kResolutions) {
    if (value == row.value) {
      x = y = row.code;
      return true;
    }
  }
  return false;
}

// Flattens a record into bare numbers whose position is their only label, so the order within each
// list must not change. On false e is untouched. "poster" on with "posternum" 4 and no tab setting
// gives 1, 4, 0.
bool PrintModeRecords::getNumbers(const XLPrintMode* settings, const std::string& group,
                                  std::vector<int32_t>& e) const {
  if (group == "Poster") {
    PosterRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    e = {r.enabled, r.tileCount, r.stickingTab};
  } else if (group == "Nup") {
    NupRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    // The positions count from 0, so layoutKind is e[10], the two zooms are e[11] and e[12], and
    // field7 is e[6].
    e = {r.pagesPerSheet, r.rows,    r.columns,    r.order, r.horizontal, r.vertical, r.field7, r.field8,
         r.field9,        r.field10, r.layoutKind, r.zoomX, r.zoomY,      r.field14,  r.field15};
  } else if (group == "Device") {
    DeviceRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    // The toner, economy and smoothing fields are texts and have no place in this list; they are
    // reached through the record itself.
    e = {r.colorMode, r.resolution, r.gradation, r.protocolLevel};
  } else if (group == "ColorMatching") {
    ColorMatchingRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    e = {r.method, r.matching, r.photo, r.graphics, r.graphics2, r.text};
  } else if (group == "Dither") {
    DitherRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    e = {r.photo, r.graphics, r.graphics2, r.text, r.field5, r.field6, r.field7, r.field8};
  } else if (group == "ImageQuality") {
    ImageQualityRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    e = {r.field1, r.field2, r.field3, r.processing, r.field5, r.field6};
  } else if (group == "TextQuality") {
    TextQualityRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    e = {r.allTextBlack, r.field2, r.field3, r.field4};
  } else if (group == "GrayMode") {
    GrayModeRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    e.assign(r.codes, r.codes + 4);
  } else if (group == "BlackOverPrint") {
    BlackOverPrintRecord r;
    if (!getVariable(settings, nullptr, group, r)) return false;
    e = {r.type, r.code, r.field3, r.codes[0], r.codes[1], r.codes[2]};
  } else {
    // Besides unknown names, this answers for BookBinding, Chapter and the two paper groups, which
    // are read as records instead.
    return false;
  }
  return true;
}
