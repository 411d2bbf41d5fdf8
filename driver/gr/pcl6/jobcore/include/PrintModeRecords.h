// Fixed print-mode records: each gathers the job settings of one concern
// (poster, pages per sheet, booklet, device, colour matching, paper, dithering,
// image and text quality, gray reproduction, black overprint, chapter pages)
// into numeric codes, with defaults for settings that are absent. Callers ask
// by the group name and hand the record of that group:
//
//     NupRecord nup;
//     if (!PrintModeRecords().getVariable(&printMode, nullptr, "Nup", nup)) ...
//
// Setting values are compared as whole texts, exactly; an absent setting reads
// as an empty value ("not off", "not on") unless a rule says otherwise. A
// number that is not whole decimal text fails the request. A failed request
// may leave the record partly filled: fields not yet reached hold defaults.
// PrintModeRecords keeps no state; make one where it is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "XLServices.h"

class PaperDB;

// "Poster"
struct PosterRecord {
  int32_t enabled = 0;      // 1 when "poster" is "on"
  int32_t tileCount = 1;    // "posternum"
  int32_t stickingTab = 0;  // "postersticktab"
};

// "Nup"
struct NupRecord {
  int32_t pagesPerSheet = 1;
  int32_t rows = 0;  // 0: the grid comes from the pages-per-sheet count
  int32_t columns = 0;
  int32_t order = 48;       // 48 row first, 49 column first
  int32_t horizontal = 64;  // 64 left to right, 65 right to left
  int32_t vertical = 80;    // 80 top to bottom
  int32_t field7 = 96;
  int32_t field8 = 0, field9 = 0, field10 = 0;
  int32_t layoutKind = 1;  // 113 for a laid-out sheet (layout or booklet)
  int32_t zoomX = 10000;   // hundredths of a percent; 0 fits the cell
  int32_t zoomY = 10000;
  int32_t field14 = 0;
  int32_t field15 = 1;
};

// "BookBinding"
struct BookBindingRecord {
  static constexpr int32_t kNone = 0;
  static constexpr int32_t kCentreStitched = 144;
  int32_t kind = kNone;
  int32_t field2 = 0, field3 = 0;
  int32_t repeatCount = 0;         // no rule sets it
  std::u16string duplex = u"OFF";  // "ON" / "OFF"
  std::u16string edge = u"LEFT";   // "LEFT" / "TOP"
};

// "Device"
struct DeviceRecord {
  int32_t resolution = 600;  // dots per inch
  int32_t gradation = 1;     // fast 1, standard 2, fine 4
  int32_t field3 = 1, field4 = 0, field5 = 0;
  std::u16string switches[4] = {u"OFF", u"OFF", u"OFF", u"OFF"};
  std::u16string tonerSaving = u"OFF";
  std::u16string economyColor = u"OFF";
  std::u16string edgeSmoothing = u"ON";
  int32_t colorMode = 240;    // 241 colour, 240 black and white
  int32_t protocolLevel = 0;  // "pclxlprotocollevel"
};

// "ColorMatching"
struct ColorMatchingRecord {
  int32_t method = 352;    // 353: the system's colour management
  int32_t matching = 370;  // 368 with the system's colour management
  int32_t photo = 373;
  int32_t graphics = 372;
  int32_t graphics2 = 372;
  int32_t text = 374;
  std::u16string strings[4];
};

// "SrcPaperInfo" (the document's paper) and "DestPaperInfo" (the sheet).
struct PaperInfoRecord {
  std::u16string paperName;
  std::u16string orientation;
  int32_t field3 = 18;
  int32_t xResolution = 600, yResolution = 600;
  int32_t paperWidth = 0, paperHeight = 0;  // dots
  int32_t tableWidth = 0, tableHeight = 0;  // the paper table's own unit
  int32_t printableWidth = 0, printableHeight = 0;
  int32_t leftOffset = 0, topOffset = 0;
  int32_t field14 = 0;
};

// "Dither"
struct DitherRecord {
  int32_t photo = 320, graphics = 320, graphics2 = 320, text = 321;  // 320 photographic
  int32_t field5 = 0, field6 = 0, field7 = 0, field8 = 0;
};

// "ImageQuality"
struct ImageQualityRecord {
  int32_t field1 = 0, field2 = 0, field3 = 0;
  int32_t processing = 288;  // standard 288, highquality 289, best 290
  int32_t field5 = 200;
  int32_t field6 = 0;
};

// "TextQuality"
struct TextQualityRecord {
  int32_t allTextBlack = 0;
  int32_t field2 = 0, field3 = 272, field4 = 256;
};

// "GrayMode": four gray-reproduction codes.
struct GrayModeRecord {
  int32_t codes[4] = {0, 0, 0, 0};
};

// "BlackOverPrint"
struct BlackOverPrintRecord {
  int32_t type = 1;  // 2 when "boptype" is "1"
  int32_t code = 0;
  int32_t field3 = 0;
  int32_t codes[3] = {0, 0, 0};
};

// "Chapter"
struct ChapterRecord {
  std::u16string printMode;  // "chapterpages_printmode_bypage"
  uint8_t index = 0;         // the chapter list entry's number less one
};

// Paper sizes as the paper records need them (unit code 2: dots at the
// resolution; 0: the table's own unit). The paper database answers them.
class PaperSizes {
 public:
  virtual ~PaperSizes() = default;
  virtual bool paperSize(const std::u16string& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const = 0;
  virtual bool printableSize(const std::u16string& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const = 0;
  virtual bool offset(const std::u16string& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const = 0;
};

// The driver core's paper database as PaperSizes (null database: every
// question fails).
class PaperDBSizes : public PaperSizes {
 public:
  explicit PaperDBSizes(PaperDB* db) : db_(db) {}
  bool paperSize(const std::u16string& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const override;
  bool printableSize(const std::u16string& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const override;
  bool offset(const std::u16string& paper, int32_t unit, int32_t resolution, int32_t pair[2]) const override;

 private:
  PaperDB* db_;
};

class PrintModeRecords {
 public:
  virtual ~PrintModeRecords() = default;

  // Fills the record of the group. False when the settings source is
  // absent, the group name is not exactly that record's group, or the
  // group's rule fails. Only the paper records read the paper sizes;
  // other callers pass none. Nothing is thrown.
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           PosterRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           NupRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           BookBindingRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           DeviceRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           ColorMatchingRecord& record) const;
  // "SrcPaperInfo" or "DestPaperInfo".
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           PaperInfoRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           DitherRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           ImageQualityRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           TextQualityRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           GrayModeRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           BlackOverPrintRecord& record) const;
  virtual bool getVariable(const XLPrintMode* settings, const PaperSizes* paper, const std::string& group,
                           ChapterRecord& record) const;

  // The paper records straight from the paper database.
  bool getVariable(const XLPrintMode* settings, PaperDB* paperDB, const std::string& group,
                   PaperInfoRecord& record) const;
  // A paper record without any paper sizes: always false.
  bool getVariable(const XLPrintMode* settings, std::nullptr_t, const std::string& group,
                   PaperInfoRecord& record) const {
    return getVariable(settings, static_cast<const PaperSizes*>(nullptr), group, record);
  }

  // The numeric records as integer lists in field order (the entries the
  // PCL XL writer reads): "Poster", "Nup", "ColorMatching" (its six codes),
  // "Dither", "ImageQuality", "TextQuality", "GrayMode", "BlackOverPrint",
  // and "Device" as {colour mode, resolution, gradation, protocol level}.
  // False for any other name or when the rule fails.
  bool getNumbers(const XLPrintMode* settings, const std::string& group, std::vector<int32_t>& entries) const;

  // "resolution" through "600" 600, "1200x600" 600, "1200" 1200, both axes
  // alike; false with x and y untouched when absent or another value.
  virtual bool getResolution(const XLPrintMode* settings, int32_t& x, int32_t& y) const;

  // Every group name, in the order of the records above.
  static const std::vector<std::string>& groupNames();
};
