// The records the PCL XL writer of one job keeps: the device with its job
// parameters, the print-quality record, the record of the graphics state
// already sent, the image output record, the pattern record and the
// graphics context every drawing step receives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XLServices.h"
#include "XLStream.h"

class ResourceSpool;
struct XL_ResourceEntry;

// Protocol class: class number in the high 16 bits, revision in the low.
enum : uint32_t {
  kClass10 = 0x10000,
  kClass20 = 0x20000,
  kClass21 = 0x20001,
  kClass30 = 0x30000,
};

struct PrintQuality {
  uint32_t protocolClass = 0;
  uint8_t monochrome = 0;
  uint8_t textAsBlack = 0;
  int32_t matchingLevel = 0;
  int32_t matchingMode = 0;
  int32_t textTreatment = 0;
  int32_t vectorTreatment = 0;
  int32_t vectorTreatment2 = 0;
  int32_t rasterTreatment = 0;
};

struct XLJobParams {
  uint32_t unitIndex = 0;
  uint32_t second = 0;
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
};
static_assert(sizeof(XLJobParams) == 16, "four 32-bit values");

struct XLDevice {
  XLStreamRef stream;
  std::unique_ptr<PrintQuality> quality;
  const XLPrintMode* printMode = nullptr;
  std::unique_ptr<XLJobTicket> jobTicket;
  XLJobParams jobParams;
  bool firstPage = false;
  uint32_t pageWidth = 0;
  uint32_t pageHeight = 0;
};

struct XLPatternRecord {
  uint16_t id = 0;
  uint32_t rowBytes = 0;
  uint32_t byteCount = 0;
  int32_t colourMapping = 0;
  int32_t bitDepth = 0;
  int32_t colourType = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t pad = 0;
};

// A pattern the page has defined under an id (0 or 1): painted again on the
// page, it is selected by the id rather than sent again.
struct XLDefinedPattern {
  std::string name;  // empty: the id holds nothing
  float destWidth = 0, destHeight = 0;
};

struct XLSentState {
  int32_t fillMode = 0;
  int32_t clipMode = 0;
  int32_t patternTxMode = 0;
  int32_t sourceTxMode = 0;
  uint8_t rop = 0;
  float penWidth = 0;
  float miterLimit = 0;
  int32_t lineJoin = 0;
  int32_t lineCap = 0;
  int32_t brushKind = 0, brushColourSpace = 0, brushColourArg = 0;
  int32_t brushLength = 0;
  uint8_t brushColour[4] = {};
  int32_t penKind = 0, penColourSpace = 0, penColourArg = 0;
  int32_t penLength = 0;
  uint8_t penColour[4] = {};
  std::shared_ptr<XLPatternRecord> pattern;
  float patternWidth = 0, patternHeight = 0;
  int32_t patternToggle = 0;
  bool solidLine = false;
  int16_t dashCount = 0, dashOffset = 0;
  std::vector<float> dashValues;
  bool cursorKnown = false;
  float cursorX = 0, cursorY = 0;
  bool clipUnknown = false;
  int32_t clipId = 0;
  bool treatmentUnknown = false;
  int32_t treatmentCode = 0;
  bool colourSpaceUnknown = false;
  int32_t colourSpace = 0;
  int32_t colourSpaceColourArg = 0;
  bool colourSpacePalette = false;  // the colour space sent last carries a palette
  std::u16string fontName;          // the font cache: name, length, sizes
  float fontSize = 0, fontSecond = 0;
  float charScale[4] = {};
  int16_t charAngle = 0;
  float charShearY = 0, charShearX = 0;
  float charBold = 0;
  int32_t writingMode = 0;
};

struct XLImageOutput {
  int32_t compression = 0;
  uint8_t pad = 0;
  uint8_t colourOutput = 0;
  int32_t defaultCompression = 10;
  int32_t photoCompression = 7;
  int32_t colourSpaceSent = 0;
  uint8_t paletteCache[768] = {};
  uint16_t paletteLength = 0;
};

struct XLGraphicsContext;
using XLStateWriter = int (*)(XLGraphicsContext&);

struct XLPageRecord {
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  XLStateWriter initGraphics = nullptr;
};

constexpr int kStateWriterCount = 53;

struct XLGraphicsContext {
  XLStreamRef stream;
  PrintQuality* quality = nullptr;
  // Entry 0 of the writer table is the sent state; 1..52 the writers.
  XLSentState sent;
  std::array<XLStateWriter, kStateWriterCount> writers{};
  ResourceSpool* spool = nullptr;
  const XLElementStack* elements = nullptr;
  // The element a run of the writers reads: looked up once for the run,
  // since no writer changes the drawing state it comes from.
  const XLElement* current = nullptr;
  XLPageRecord page;
  XLImageOutput image;
  XLJpegEncoder* jpeg = nullptr;
  // Sent states saved by PushGS, restored by PopGS.
  std::vector<XLSentState> savedStates;
  // The font download entry of the job (XL_ResourceEntry::create).
  XL_ResourceEntry* resources = nullptr;
  // What the page's pattern ids hold (patterns last for a page).
  std::array<XLDefinedPattern, 2> patterns;
};

// Page set-up of the drawing layer (CGM_BeginPage, after XL_StartJob):
// resets the image output record and picks the init-graphics routine.
void XL_ResetImageOutput(XLImageOutput& image, const PrintQuality& quality);
