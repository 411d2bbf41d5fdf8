// Stream header and job commands; page set-up and page attributes.
#include "XLJob.h"

#include <stdexcept>

#include "StringUtil.h"
#include "XLAnsiText.h"
#include "XLEncoders.h"
#include "XLSteps.h"
#include "windows.h"

namespace {

using Error = std::runtime_error;

// Job commands of one event (0 start, 1 end), written unchanged.
int jobCommand(XLStreamRef s, const XLPrintMode* mode, XLJobTicket* ticket, const PrintJobRecord* job, int event) {
  // Each failure throws to the single catch below, so callers see only 0 or 1. A null command
  // whose length is not -1 counts as success: the event has nothing to send.
  try {
    if (!s || !mode || !ticket || !job) {
      throw Error("arg is NULL.");
    }
    std::string settings;
    if (!mode->getAll(settings)) {
      throw Error("PMS::PrintMode::getAll() is false.");
    }
    // The slots are untyped, so the compiler cannot catch a changed order; value6 stands ahead of
    // value5.
    void* const info[4] = {const_cast<XLPaperDB*>(job->paperDB), const_cast<XLMediaTypeDB*>(job->mediaTypeDB),
                           job->value6, job->value5};
    int32_t length = 0;
    const uint8_t* command = ticket->createCommand(event, settings, info, length);
    // A length of -1 marks an error even when a buffer came back, so that buffer is released
    // before the throw.
    if (length == -1) {
      if (command) {
        ticket->releaseCommand(command);
      }
      throw Error("JobTicket::CreateCommand() is error.");
    }
    if (command) {
      // The result is kept rather than thrown on at once, so the ticket gets its buffer back
      // whether or not the write worked. A buffer with length zero or less also counts as a failed
      // write.
      bool written = length > 0 && s->write(command, size_t(length));
      ticket->releaseCommand(command);
      if (!written) {
        throw Error("Output error.");
      }
    }
    return 1;
  } catch (const std::exception& e) {
    // What stopped the job's commands, for the debugger output.
    OutputDebugStringA(e.what());
    return 0;
  }
}

// Treatment code of a ColorMatching entry code; false when unknown.
bool treatmentCode(int32_t entry, int32_t& code) {
  static const struct {
    int32_t entry, code;
  } kRows[] = {{0, 0}, {372, 101}, {373, 102}, {374, 103}, {376, 201}, {377, 202}, {379, 301}, {380, 302}, {381, 303}};
  for (const auto& row : kRows) {
    if (row.entry == entry) {
      code = row.code;
      return true;
    }
  }
  return false;
}

// Callers index the entries directly, so count must be at least the highest index they read plus
// one.
bool group(const XLPrintMode* mode, const char* name, std::vector<int32_t>& entries, size_t count) {
  return mode->getGroup(name, entries) && entries.size() >= count;
}

}  // namespace

// A missing mode or an unlisted level still succeeds and leaves kClass30; only a null quality
// fails.
int XLPQ_GetProtocolClass(const XLPrintMode* mode, PrintQuality* quality) {
  static const struct {
    const char16_t* value;
    uint32_t protocol;
  } kRows[] = {{u"10", kClass10}, {u"20", kClass20}, {u"21", kClass21}, {u"30", kClass30}};
  if (!quality) {
    return 0;
  }
  std::u16string level = mode ? XL_Setting(*mode, u"pclxlprotocollevel") : std::u16string();
  quality->protocolClass = kClass30;
  for (const auto& row : kRows) {
    if (level == row.value) {
      quality->protocolClass = row.protocol;
    }
  }
  return 1;
}

int XL_TransPJL(XLStreamRef s, const XLPrintMode* mode, XLJobTicket* ticket, const PrintJobRecord* job, uint32_t,
                uint32_t) {
  return jobCommand(s, mode, ticket, job, 0);
}

int XL_TransEndPJL(XLStreamRef s, const XLPrintMode* mode, XLJobTicket* ticket, const PrintJobRecord* job) {
  return jobCommand(s, mode, ticket, job, 1);
}

// Class 3 with revision 0 begins ") HP-PCL XL;3;0;Comment". The leading parenthesis declares
// low-byte-first binary data, so the multi-byte values that follow in the stream have to keep that
// order.
std::string XL_StreamHeader(uint32_t classNumber, uint32_t revision) {
  // The build year: the four characters after the last blank of the compile date.
  const std::string date = __DATE__;
  const std::string year = date.substr(date.rfind(' ') + 1, 4);
  return ") HP-PCL XL;" + std::to_string(classNumber) + ";" + std::to_string(revision) + ";Comment " +
         "Tesnav printer driver, copyright " + year + " ;" + "Version " TESNAV_PRODUCT_VERSION + "\n";
}

int XL_TransProtocol(XLStreamRef s, uint32_t classNumber, uint32_t revision) {
  const std::string header = XL_StreamHeader(classNumber, revision);
  return s && s->write(header.data(), header.size()) ? 1 : 0;
}

// Resolutions are checked before anything is written, because the casts to 16 bits would wrap:
// 65536 would become 0. The data source opens inside the session, and XL_TransEndJobBody closes
// the two in reverse.
int XL_TransBeginJob(XLStreamRef s, const XLJobParams& params) {
  if (params.xResolution > 65535 || params.yResolution > 65535) {
    return 0;
  }
  return OP_BeginSession(s, uint16_t(params.xResolution), uint16_t(params.yResolution)) && OP_OpenDataSource(s);
}

int XL_TransEndJobBody(XLStreamRef s, const XLPrintMode* mode, XLJobTicket* ticket, const PrintJobRecord* job) {
  // A flush that cannot deliver the job's tail fails the job's end.
  return OP_CloseDataSource(s) && OP_EndSession(s) && XL_TransEndPJL(s, mode, ticket, job) && s->flush() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Page set-up.

int XL_GetQualityParams(const XLPrintMode* mode, PrintQuality* q) {
  // Fields are filled as the groups are read, so a return of 0 can leave the record partly
  // updated.
  if (!mode || !q) {
    return 0;
  }
  std::vector<int32_t> e;
  if (!group(mode, "Device", e, 1)) {
    return 0;
  }
  q->monochrome = e[0] != 241 ? 1 : 0;
  if (!group(mode, "TextQuality", e, 1)) {
    return 0;
  }
  q->textAsBlack = e[0] == 1 ? 1 : 0;
  // Six entries are required because index 5 is read below.
  if (!group(mode, "ColorMatching", e, 6)) {
    return 0;
  }
  q->matchingMode = e[0] == 353 ? 1 : 2;
  q->matchingLevel = e[1] == 368 ? 3 : e[1] == 369 ? 2 : 1;
  // The entries are not in field order: text takes 5, the two vector fields 3 and 4, raster 2. The
  // chain stops at the first unknown code and leaves the later treatments as they were.
  return treatmentCode(e[5], q->textTreatment) && treatmentCode(e[3], q->vectorTreatment) &&
                 treatmentCode(e[4], q->vectorTreatment2) && treatmentCode(e[2], q->rasterTreatment)
             ? 1
             : 0;
}

// Names must match exactly, and some share a code: tray7 and onesheetbypass both give 17. A result
// of 0 means no match, on which XL_TransBeginPage leaves the attribute out.
uint8_t XL_MediaSource(const std::u16string& tray) {
  static const struct {
    const char16_t* value;
    uint8_t source;
  } kTrays[] = {
      {u"autotrayselect", 1},
      {u"tray1", 4},
      {u"tray2", 5},
      {u"tray3", 7},
      {u"tray3lct", 9},
      {u"tray4", 8},
      {u"tray5", 15},
      {u"tray6", 16},
      {u"tray7", 17},
      {u"bypasstray", 2},
      {u"onesheetbypass", 17},
      {u"frontbypasstray", 2},
      {u"largecapacitytray", 9},
  };
  for (const auto& row : kTrays) {
    if (tray == row.value) {
      return row.source;
    }
  }
  return 0;
}

namespace {

int mediaSize(XLStreamRef s, const PrintJobRecord* job, const PagePaperRecord* paper) {
  int32_t code = 0;
  // The lookup comes before the custom-size test, so a custom paper also needs a successful
  // lookup, although its code is not used.
  if (!job || !job->paperDB || !job->paperDB->getPdlCode(paper->paperName, code)) {
    return 0;
  }
  // A paper the format has no size code for (a custom size, or a size code
  // of -1 in the paper table) is sent by its dimensions.
  if (paper->paperName != u"custompapersize" && code >= 0 && code <= 0xFF) {
    return ATTR_MediaSize(s, uint8_t(code));
  }
  return ATTR_CustomMediaSize(s, paper->customWidth, paper->customLength) && ATTR_CustomMediaSizeUnits(s);
}

// An unknown or empty media type does not stop the page. Missing arguments do, as does a command
// that cannot be converted or whose length exceeds the 16-bit length field.
int mediaType(XLStreamRef s, const XLPrintMode* mode, const PrintJobRecord* job, bool slipSheet) {
  if (!s || !mode || !job || !job->mediaTypeDB) {
    return 0;
  }
  std::u16string name = XL_Setting(*mode, slipSheet ? u"transparency_mediatype" : u"standardpages_mediatype");
  std::u16string command;
  if (!job->mediaTypeDB->getPdlCommand(name, command) || command.empty() || command == u"<empty>") {
    return 1;  // nothing to say about the media type; the page goes on
  }
  std::string ansi;
  if (!XL_WideToAnsi(command, ansi) || ansi.empty() || ansi.size() > 65535) {
    return 0;
  }
  return ATTR_MediaType(s, uint16_t(ansi.size()), reinterpret_cast<const uint8_t*>(ansi.data()));
}

// Returns nothing, so chapter settings cannot fail the page. Text outside the table is still sent,
// with mode 0.
void chapter(XLStreamRef s, const XLPrintMode* mode) {
  std::u16string text;
  uint8_t tray = 0;
  if (!mode->getChapter(text, tray)) {
    return;
  }
  static const struct {
    const char16_t* value;
    uint8_t mode;
  } kModes[] = {{u"leadchapterpage", 1}, {u"leaveblank", 2}, {u"oneside", 3}, {u"bothsides", 3}};
  uint8_t chapterMode = 0;
  for (const auto& row : kModes) {
    if (text == row.value) {
      chapterMode = row.mode;
    }
  }
  ATTR_ChapterPrintTray(s, chapterMode, tray);
}

}  // namespace

int XL_TransBeginPage(XLStreamRef s, const XLPrintMode* mode, const PrintJobRecord* job, uint32_t pageWidth,
                      uint32_t pageHeight, const PagePaperRecord* paper) {
  if (!paper || !mode || !s) {
    return 0;
  }
  // This one setting picks both the tray and the media type, so the two describe the same sheet.
  const bool slipSheet = XL_Setting(*mode, u"slipsheet") == u"on";
  if (!mediaSize(s, job, paper)) {
    return 0;
  }
  uint8_t source =
      XL_MediaSource(XL_Setting(*mode, slipSheet ? u"transparency_inputtray" : u"standardpages_inputtray"));
  if (source != 0 && !ATTR_MediaSource(s, source)) {
    return 0;
  }
  if (!mediaType(s, mode, job, slipSheet)) {
    return 0;
  }
  if (XL_Setting(*mode, u"chapterpages") == u"on") {
    chapter(s, mode);
  }
  const bool custom = paper->paperName == u"custompapersize";
  // Custom paper goes by its stored orientation, other paper by its page dimensions; a square page
  // counts as landscape.
  const bool landscape = custom ? paper->orientation != 1 : pageWidth >= pageHeight;
  const bool reverse = XL_Setting(*mode, u"rotated") == u"on";
  // Bit 0 is landscape and bit 1 is rotation: a rotated landscape page gives 1 + 2 = 3, a plain
  // portrait page 0. The operator comes last because PCL XL attributes precede the operator that
  // uses them.
  return OP_BeginPage(s, uint8_t((landscape ? 1 : 0) + (reverse ? 2 : 0)));
}

int XL_TransEndPageBody(XLStreamRef s, const XLPrintMode* mode) {
  if (!s || !mode) {
    return 0;
  }
  std::u16string collate, ignoreApplication, dmCollate, copiesText;
  bool haveCollate = mode->getSetting(u"enablecollate", collate);
  bool haveIgnore = mode->getSetting(u"ignoreapplicationcollate", ignoreApplication);
  bool haveDm = mode->getSetting(u"dmCollate", dmCollate);
  // A missing setting is not "off" (and not "0").
  bool collateOn = !haveCollate || collate != u"off";
  bool ignoreOn = !haveIgnore || ignoreApplication != u"off";
  bool dmOn = !haveDm || dmCollate != u"0";
  uint32_t copies = 1;
  // The copy count is read only when collation does not apply. With enablecollate "off" and copies
  // "3" the page carries 3; with all the settings missing it carries 1.
  if (!(collateOn && (ignoreOn || dmOn)) && mode->getSetting(u"copies", copiesText)) {
    size_t end = 0;
    int64_t value = ParseInt64(copiesText, &end);
    // The whole text must be a number: "12a" fails the page instead of printing 12 copies.
    if (copiesText.empty() || end != copiesText.size()) {
      return 0;
    }
    // Outside 1..65535 the count cannot be carried; it is clamped, not wrapped.
    copies = uint32_t(value < 1 ? 1 : value > 65535 ? 65535 : value);
  }
  return ATTR_PageCopies(s, uint16_t(copies)) && OP_EndPage(s);
}

int XL_TransSetNueTralGrays(XLStreamRef s, const XLPrintMode* mode) {
  std::vector<int32_t> gray, bop;
  if (!mode || !group(mode, "GrayMode", gray, 4)) {
    return 0;
  }
  // This group is optional, unlike GrayMode. Zeros make both black-over-print tests below fail, so
  // the gray codes decide.
  if (!group(mode, "BlackOverPrint", bop, 6)) {
    bop.assign(6, 0);
  }
  auto code = [](int32_t v) -> uint8_t { return v == 336 ? 0 : 1; };
  // Black over print wins over the gray mode: with bop[0] at 1 and bop[5] nonzero the text value
  // is 2, even if gray[3] is 336, which alone would give 0.
  uint8_t text = bop[0] == 1 && bop[5] != 0 ? 2 : code(gray[3]);
  uint8_t vector = bop[0] == 1 && bop[4] != 0 ? 2 : code(gray[2]);
  return OP_SetNeutralAxis(s, text, vector, code(gray[0]));
}

int XL_TransSetHalftoneMethod(XLStreamRef s, const XLPrintMode* mode) {
  std::vector<int32_t> dither;
  if (!mode || !group(mode, "Dither", dither, 4)) {
    return 0;
  }
  uint8_t v[4];
  // All four entries must hold a known code; one unknown value returns 0 before anything is
  // written.
  for (int i = 0; i < 4; ++i) {
    switch (dither[size_t(i)]) {
      case 320:
      case 322:
      case 323:
        v[i] = 2;
        break;
      case 321:
        v[i] = 0;
        break;
      default:
        return 0;
    }
  }
  // The arguments run against the group's order: entry 3 goes first, then 1, then 0.
  return OP_SetHalftoneMethod(s, v[3], v[1], v[0]);
}

int XL_TransPageOffset(XLStreamRef s, int32_t x, int32_t y) {
  // A zero offset writes nothing and counts as success.
  if (x == 0 && y == 0) {
    return 1;
  }
  return XL_SetPageOrigin(s, float(x), float(y));
}
