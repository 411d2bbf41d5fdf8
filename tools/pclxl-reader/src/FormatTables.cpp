/*
 * Holds the vocabulary of PCL XL as constant tables of data types, attributes and operators, and
 * answers lookups in them by a single byte. typeRow, attrRow and opRow go through rowIndex, which
 * on its first call points 256-slot arrays at the rows and folds each attribute's type set into a
 * bit mask. The tables never change after they are built, so the pointers handed out stay good for
 * the rest of the run. opRows copies lists that are built during this file's static
 * initialisation, so the first lookup has to come after that. attrNeeds and blockName work without
 * the index.
 */
#include "FormatTables.h"

namespace pclxl {
namespace format {
namespace {

// ---------------------------------------------------------------------------
// Data types.

constexpr TypeRow kTypes[] = {
    {0xC0, "ubyte", 1, 1, kUnsigned},        {0xC1, "uint16", 2, 1, kUnsigned},
    {0xC2, "uint32", 4, 1, kUnsigned},       {0xC3, "sint16", 2, 1, kSigned},
    {0xC4, "sint32", 4, 1, kSigned},         {0xC5, "real32", 4, 1, kFloat},
    {0xC8, "ubyte_array", 1, 0, kUnsigned},  {0xC9, "uint16_array", 2, 0, kUnsigned},
    {0xCA, "uint32_array", 4, 0, kUnsigned}, {0xCB, "sint16_array", 2, 0, kSigned},
    {0xCC, "sint32_array", 4, 0, kSigned},   {0xCD, "real32_array", 4, 0, kFloat},
    {0xD0, "ubyte_xy", 1, 2, kUnsigned},     {0xD1, "uint16_xy", 2, 2, kUnsigned},
    {0xD2, "uint32_xy", 4, 2, kUnsigned},    {0xD3, "sint16_xy", 2, 2, kSigned},
    {0xD4, "sint32_xy", 4, 2, kSigned},      {0xD5, "real32_xy", 4, 2, kFloat},
    {0xE0, "ubyte_box", 1, 4, kUnsigned},    {0xE1, "uint16_box", 2, 4, kUnsigned},
    {0xE2, "uint32_box", 4, 4, kUnsigned},   {0xE3, "sint16_box", 2, 4, kSigned},
    {0xE4, "sint32_box", 4, 4, kSigned},     {0xE5, "real32_box", 4, 4, kFloat},
};

// Sets of data types an attribute may carry.
constexpr char kUB[] = "\xC0";
// Each character of a set is a tag from kTypes, and the terminating zero ends the set, so no
// length is kept. The order of the tags has no effect on the mask rowIndex makes of them; only
// membership counts.
constexpr char kU16[] = "\xC1";
constexpr char kU32[] = "\xC2";
// Signed only: a pattern identifier sent as uint16 is outside this set even when its value would
// fit in a sint16.
constexpr char kS16[] = "\xC3";
constexpr char kR32[] = "\xC5";
constexpr char kUInt[] = "\xC0\xC1\xC2";
constexpr char kUBorU16[] = "\xC0\xC1";
// The same tags as kUInt under a name of its own. kUInt serves VUDataLength, this one CharDataSize
// and FontHeaderLength, so either can change without touching the other.
constexpr char kLength[] = "\xC0\xC1\xC2";
// For GrayLevel: a byte or a real, with no 16-bit form between them.
constexpr char kUBorR32[] = "\xC0\xC5";
constexpr char kSizeNum[] = "\xC0\xC1\xC5";
// Has no ubyte. PageAngle does not use this set but spells out its own, which also lacks uint16,
// so a change here reaches CharAngle alone.
constexpr char kAngle[] = "\xC1\xC3\xC5";
constexpr char kDash[] = "\xC1\xC3\xC5";
constexpr char kUBA[] = "\xC8";
// Text as bytes or as 16-bit units. TextData, FontName, StreamName and CommentData share this set,
// so a tag added for one is accepted for the others.
constexpr char kTextA[] = "\xC8\xC9";
// Adds sint16_array to the types of kTextA, which lets a spacing be negative; there is no signed
// byte array among the types.
constexpr char kSpacingA[] = "\xC8\xC9\xCB";
constexpr char kDashA[] = "\xC8\xC9\xCB";
// RGBColor comes as bytes or reals, as GrayLevel does, but in the array forms of those types.
constexpr char kColorA[] = "\xC8\xCD";
constexpr char kR32A[] = "\xCD";
// Shared by the cursor point, the start and end points and both Bezier control points. The signed
// form is there for negative coordinates; the 32-bit and real pairs are left out.
constexpr char kPointXY[] = "\xD0\xD1\xD3";
// kPointXY without its signed member: this one is for EllipseDimension, a size rather than a
// position.
constexpr char kUXY[] = "\xD0\xD1";
constexpr char kU16XY[] = "\xD1";
constexpr char kS16XY[] = "\xD3";
constexpr char kOriginXY[] = "\xD0\xD1\xD3";
// Takes real32_xy where kOriginXY takes sint16_xy, so a page scale can be a fraction but not a
// signed 16-bit pair.
constexpr char kScaleXY[] = "\xD0\xD1\xD5";
// Serves both CustomMediaSize and UnitsPerMeasure. A ubyte pair is not in the set, however small
// the numbers are.
constexpr char kMeasureXY[] = "\xD1\xD5";
constexpr char kR32XY[] = "\xD5";
// The box counterpart of kPointXY, with the same three element types, so a bounding box can reach
// into negative coordinates.
constexpr char kBox[] = "\xE0\xE1\xE3";
constexpr char kU16Box[] = "\xE1";
// MediaSize is either a single ubyte, the enumeration's number, or a ubyte_array. It is the one
// set here that mixes a scalar with an array.
constexpr char kMediaSize[] = "\xC0\xC8";

// Both ends are included: range(0, 2) gives 0, 1, 2 and range(1, 4) gives 1, 2, 3, 4. If from is
// above to the result is empty, which in an attribute row looks the same as listing no values at
// all.
std::vector<int> range(int from, int to) {
  std::vector<int> values;
  for (int v = from; v <= to; ++v) {
    values.push_back(v);
  }
  return values;
}

// ---------------------------------------------------------------------------
// Attributes: every identifier of the standard table, with its data types and
// enumeration. Enumerations are ubyte values.

const std::vector<AttrRow>& attrRows() {
  // Built on the first call and const from then on, so the addresses rowIndex takes of the rows
  // stay valid. Rows are found by identifier and not by position, so their order is only for the
  // reader. A row that stops early leaves its last fields at their defaults. An empty value list
  // does not mean the attribute has no named values: MediaSource, MediaDestination and ErrorReport
  // show that names and listed values are kept separately, and the object attributes 0x1D to 0x20
  // get their values from the operator rows.
  static const std::vector<AttrRow> rows = {
      {0x02, "PaletteDepth", kUB, {2}},      // e8Bit
      {0x03, "ColorSpace", kUB, {1, 2, 6}},  // eGray, eRGB, eSRGB
      {0x04, "NullBrush", kUB, {0}},
      {0x05, "NullPen", kUB, {0}},
      {0x06, "PaletteData", kUBA, {}},
      {0x08, "PatternSelectID", kS16, {}},
      {0x09, "GrayLevel", kUBorR32, {}},
      {0x0B, "RGBColor", kColorA, {}},
      {0x0C, "PatternOrigin", kS16XY, {}},
      {0x0D, "NewDestinationSize", kU16XY, {}},
      {0x0E, "PrimaryArray", kUBA, {}, 20},
      {0x0F, "PrimaryDepth", kUB, range(0, 2), 20},  // e1Bit, e4Bit, e8Bit
      {0x11, "ColorimetricColorSpace", kUB, {}, 21},
      {0x12, "XYChromaticities", kR32A, {}, 21},
      {0x13, "WhitePointReference", kUB, {}, 21},
      {0x14, "CRGBMinMax", kR32A, {}, 21},
      {0x15, "GammaGain", kR32A, {}, 21},
      {0x1D, "AllObjectTypes", kUB, {}, 30},
      {0x1E, "TextObjects", kUB, {}, 30},
      {0x1F, "VectorObjects", kUB, {}, 30},
      {0x20, "RasterObjects", kUB, {}, 30},
      {0x21, "DeviceMatrix", kUB, range(0, 2)},  // eDeviceBest, eDeviceIndependent, eDeviceSpecific
      {0x22, "DitherMatrixDataType", kUB, {0}},  // eUByte
      {0x23, "DitherOrigin", kS16XY, {}},
      {0x24, "MediaDestination", kUB, {}},
      {0x25, "MediaSize", kMediaSize, {}},
      {0x26, "MediaSource", kUB, {}},
      {0x27, "MediaType", kUBA, {}},
      {0x28, "Orientation", kUB, range(0, 3)},  // ePortrait .. eReverseLandscape
      {0x29, "PageAngle", "\xC3\xC5", {}},
      {0x2A, "PageOrigin", kOriginXY, {}},
      {0x2B, "PageScale", kScaleXY, {}},
      {0x2C, "ROP3", kUB, {}},
      {0x2D, "TxMode", kUB, {0, 1}},  // eOpaque, eTransparent
      {0x2F, "CustomMediaSize", kMeasureXY, {}},
      {0x30, "CustomMediaSizeUnits", kUB, range(0, 2)},  // eInch, eMillimeter, eTenthsOfAMillimeter
      {0x31, "PageCopies", kU16, {}},
      {0x32, "DitherMatrixSize", kU16XY, {}},
      {0x33, "DitherMatrixDepth", kUB, range(0, 2)},
      {0x34, "SimplexPageMode", kUB, {0}},    // eSimplexFrontSide
      {0x35, "DuplexPageMode", kUB, {0, 1}},  // eDuplexHorizontalBinding, eDuplexVerticalBinding
      {0x36, "DuplexPageSide", kUB, {0, 1}},  // eFrontMediaSide, eBackMediaSide
      {0x41, "ArcDirection", kUB, {0, 1}},
      {0x42, "BoundingBox", kBox, {}},
      {0x43, "DashOffset", kDash, {}},
      {0x44, "EllipseDimension", kUXY, {}},
      {0x45, "EndPoint", kPointXY, {}},
      {0x46, "FillMode", kUB, {0, 1}},  // eNonZeroWinding, eEvenOdd
      {0x47, "LineCapStyle", kUB, range(0, 3)},
      {0x48, "LineJoinStyle", kUB, range(0, 3)},
      {0x49, "MiterLength", kUBorU16, {}},
      {0x4A, "LineDashStyle", kDashA, {}},
      {0x4B, "PenWidth", kUBorU16, {}},
      {0x4C, "Point", kPointXY, {}},
      {0x4D, "NumberOfPoints", kUBorU16, {}},
      {0x4E, "SolidLine", kUB, {0}},
      {0x4F, "StartPoint", kPointXY, {}},
      {0x50, "PointType", kUB, range(0, 3)},  // eUByte, eSByte, eUInt16, eSInt16
      {0x51, "ControlPoint1", kPointXY, {}},
      {0x52, "ControlPoint2", kPointXY, {}},
      {0x53, "ClipRegion", kUB, {0, 1}},  // eInterior, eExterior
      {0x54, "ClipMode", kUB, {0, 1}},
      {0x62, "ColorDepth", kUB, range(0, 2)},  // e1Bit, e4Bit, e8Bit
      {0x63, "BlockHeight", kU16, {}},
      {0x64, "ColorMapping", kUB, range(0, 2)},  // eDirectPixel, eIndexedPixel, eDirectPlane
      {0x65, "CompressMode", kUB, range(0, 3)},  // none, RLE, JPEG, delta row
      {0x66, "DestinationBox", kU16Box, {}},
      {0x67, "DestinationSize", kU16XY, {}},
      {0x68, "PatternPersistence", kUB, range(0, 2)},  // eTempPattern, ePagePattern, eSessionPattern
      {0x69, "PatternDefineID", kS16, {}},
      {0x6B, "SourceHeight", kU16, {}},
      {0x6C, "SourceWidth", kU16, {}},
      {0x6D, "StartLine", kU16, {}},
      {0x6E, "PadBytesMultiple", kUB, range(1, 4), 20},
      {0x6F, "BlockByteLength", kU32, {}, 20},
      {0x73, "NumberOfScanLines", kU16, {}},
      // eNoTreatment, eScreenMatch, eVivid; classes 2.1 and 3.0 add the
      // treatments of text, graphics and photographs up to 9.
      {0x78, "ColorTreatment", kUB, range(0, 9), 20},
      {0x81, "CommentData", kTextA, {}},
      {0x82, "DataOrg", kUB, {0, 1}},  // eBinaryHighByteFirst, eBinaryLowByteFirst
      {0x86, "Measure", kUB, range(0, 2)},
      {0x88, "SourceType", kUB, {0}},  // eDefaultDataSource
      {0x89, "UnitsPerMeasure", kMeasureXY, {}},
      {0x8A, "QueryKey", kUBA, {}, 21},
      {0x8B, "StreamName", kTextA, {}},
      {0x8C, "StreamDataLength", kU32, {}},
      {0x8D, "PCLSelectFont", kUBA, {}, 30},
      {0x8F, "ErrorReport", kUB, range(0, 6)},
      {0x90, "IOReadTimeOut", kU32, {}, 30},
      {0x91, "VUExtension", kU32, {}, 20},
      {0x92, "VUDataLength", kUInt, {}, 20},
      {0xA1, "CharAngle", kAngle, {}},
      {0xA2, "CharCode", kUBorU16, {}},
      {0xA3, "CharDataSize", kLength, {}},
      {0xA4, "CharScale", kR32XY, {}},
      {0xA5, "CharShear", kR32XY, {}},
      {0xA6, "CharSize", kSizeNum, {}},
      {0xA7, "FontHeaderLength", kLength, {}},
      {0xA8, "FontName", kTextA, {}},
      {0xA9, "FontFormat", kUB, {0}},
      {0xAA, "SymbolSet", kU16, {}},
      {0xAB, "TextData", kTextA, {}},
      {0xAC, "CharSubModeArray", kUBA, {}},
      {0xAD, "WritingMode", kUB, {0, 1}, 20},  // eHorizontal, eVertical
      {0xAF, "XSpacingData", kSpacingA, {}},
      {0xB0, "YSpacingData", kSpacingA, {}},
      {0xB1, "CharBoldValue", kR32, {}},
      // Chapter printing of the printer family: mode and tray on BeginPage.
      {0xF0, "ChapterMode", kUB, {}, 11, true},
      {0xF1, "ChapterTray", kUB, {}, 11, true},
  };
  return rows;
}

// ---------------------------------------------------------------------------
// Operators: every operator of the standard with its attributes, embedded
// data, the blocks it may stand in and the blocks it opens or closes.

constexpr unsigned P = kPage;
// Blocks are bits, so one field can name several places. Query joins kSession to this pair and may
// therefore stand in a session, a data source or a page.
constexpr unsigned SP = kSource | kPage;
// No bit set, hence no block. Comment has it in both the opening and the closing field because it
// leaves the nesting as it is; BeginPage has it only in the closing one.
constexpr Block N = Block(0);

// The alternatives for painting a brush, passed to SetBrushSource as one group. PrimaryDepth,
// PatternOrigin and NewDestinationSize are in the operator's attribute list but not here, because
// they accompany a source and are not one themselves.
const std::vector<uint8_t> kSources = {aRGBColor, aGrayLevel, aPrimaryArray, aNullBrush, aPatternSelectID};
// Differs from kSources in one entry, NullPen in place of NullBrush. A new kind of source for both
// operators has to be added to both lists.
const std::vector<uint8_t> kPenSources = {aRGBColor, aGrayLevel, aPrimaryArray, aNullPen, aPatternSelectID};
const std::vector<uint8_t> kPointList = {aNumberOfPoints, aPointType};
// The rows of attributes 0x1D to 0x20 list no values of their own, because what is allowed depends
// on the operator: up to 2 for halftones, neutral axis and color treatment, up to 3 for trapping
// and up to 1 for adaptive halftoning. These lists supply the values per operator.
const std::vector<EnumOverride> kHalftoneObjects = {
    {0x1D, range(0, 2)}, {0x1E, range(0, 2)}, {0x1F, range(0, 2)}, {0x20, range(0, 2)}};
// 2: black overprint, as the writer sends it for black overprinted text and vectors.
const std::vector<EnumOverride> kNeutralObjects = {
    {0x1D, range(0, 2)}, {0x1E, range(0, 2)}, {0x1F, range(0, 2)}, {0x20, range(0, 2)}};
// Equal to the halftone list today, but kept apart so that the values of SetColorTreatment can
// change alone.
const std::vector<EnumOverride> kTreatmentObjects = {
    {0x1D, range(0, 2)}, {0x1E, range(0, 2)}, {0x1F, range(0, 2)}, {0x20, range(0, 2)}};
// One value more than the other lists: 3 is listed for SetColorTrapping and for none of the other
// object operators.
const std::vector<EnumOverride> kTrappingObjects = {
    {0x1D, range(0, 3)}, {0x1E, range(0, 3)}, {0x1F, range(0, 3)}, {0x20, range(0, 3)}};
// Only 0 and 1, so a 2 that is listed for SetNeutralAxis is not listed for SetAdaptiveHalftoning.
const std::vector<EnumOverride> kAdaptiveObjects = {{0x1D, {0, 1}}, {0x1E, {0, 1}}, {0x1F, {0, 1}}, {0x20, {0, 1}}};
// The whole attribute list of SetNeutralAxis, SetColorTrapping and SetAdaptiveHalftoning.
// SetColorTreatment and SetHalftoneMethod take these four beside others and spell them out, so a
// new object attribute has to be added there by hand.
const std::vector<uint8_t> kObjects = {0x1D, 0x1E, 0x1F, 0x20};

// The three block fields of a row say where the operator may stand, what it opens and what it
// closes. BeginPage stands in kSource and opens kPage; EndPage stands in kPage and closes it, so
// the two fit together only while they name the same block. The same holds for the other pairs,
// such as BeginImage and EndImage with kImage.
const std::vector<OpRow>& opRows() {
  // Copies kSources, kPenSources, kObjects and the override lists into the rows, so the first call
  // must not come from a static initialiser that runs before theirs. Attributes named in a choice
  // group also stand in the row's second attribute list, as 0x67 and 0x66 do for BeginImage; a new
  // alternative goes into both. Path-building operators allow kLineCap beside the page, while
  // those that draw at once, such as Ellipse, Pie and Rectangle, do not.
  static const std::vector<OpRow> rows = {
      {0x41, "BeginSession", 11, {0x89, 0x86}, {0x8F}, {}, kNoData, kStreamTop, kSession, N, kCheckSession},
      {0x42, "EndSession", 11, {}, {}, {}, kNoData, kSession, N, kSession},
      {0x43,
       "BeginPage",
       11,
       {0x28},
       {0x24, 0x25, 0x26, 0x27, 0x2F, 0x30, 0x34, 0x35, 0x36, 0xF0, 0xF1},
       {{{0x25, 0x2F}, false}, {{0x34, 0x35}, false}},
       kNoData,
       kSource,
       kPage,
       N,
       kCheckPage},
      {0x44, "EndPage", 11, {}, {0x31}, {}, kNoData, kPage, N, kPage, kCheckPageEnd},
      {0x46, "VendorUnique", 20, {0x91}, {0x92}, {}, kMayHaveData, kAnywhere, N, N},
      {0x47, "Comment", 11, {}, {0x81}, {}, kNoData, kAnywhere, N, N},
      {0x48, "OpenDataSource", 11, {0x88, 0x82}, {}, {}, kNoData, kSession, kSource, N, kCheckSource},
      {0x49, "CloseDataSource", 11, {}, {}, {}, kNoData, kSource, N, kSource},
      {0x4A, "EchoComment", 11, {}, {0x81}, {}, kNoData, kAnywhere, N, N},
      {0x4B, "Query", 21, {0x8A}, {}, {}, kNoData, kSession | SP, N, N},
      {0x4C, "Diagnostic3", 30, {}, {}, {}, kNoData, kAnywhere, N, N},
      {0x4F, "BeginFontHeader", 11, {0xA8, 0xA9}, {}, {}, kNoData, SP, kFontHeader, N, kCheckFontHeaderBegin},
      {0x50, "ReadFontHeader", 11, {0xA7}, {}, {}, kNeedsData, kFontHeader, N, N, kCheckFontHeaderData},
      {0x51, "EndFontHeader", 11, {}, {}, {}, kNoData, kFontHeader, N, kFontHeader, kCheckFontHeaderEnd},
      {0x52, "BeginChar", 11, {0xA8}, {}, {}, kNoData, SP, kChar, N, kCheckCharBegin},
      {0x53, "ReadChar", 11, {0xA2, 0xA3}, {}, {}, kNeedsData, kChar, N, N, kCheckCharData},
      {0x54, "EndChar", 11, {}, {}, {}, kNoData, kChar, N, kChar},
      {0x55, "RemoveFont", 11, {0xA8}, {}, {}, kNoData, SP, N, N, kCheckRemoveFont},
      {0x56, "SetCharAttributes", 20, {0xAD}, {}, {}, kNoData, P, N, N},
      {0x57, "SetDefaultGS", 11, {}, {}, {}, kNoData, P, N, N, kCheckSetDefaultGS},
      {0x58,
       "SetColorTreatment",
       20,
       {},
       {0x78, 0x1D, 0x1E, 0x1F, 0x20},
       {},
       kNoData,
       P,
       N,
       N,
       kNoCheck,
       kTreatmentObjects},
      {0x5B, "BeginStream", 11, {0x8B}, {}, {}, kNoData, SP, kUserStream, N, kCheckStreamBegin},
      {0x5C, "ReadStream", 11, {0x8C}, {}, {}, kNeedsData, kUserStream, N, N, kCheckStreamData},
      {0x5D, "EndStream", 11, {}, {}, {}, kNoData, kUserStream, N, kUserStream},
      {0x5E, "ExecStream", 11, {0x8B}, {}, {}, kNoData, P, N, N, kCheckExecStream},
      {0x5F, "RemoveStream", 20, {0x8B}, {}, {}, kNoData, SP, N, N, kCheckRemoveStream},
      {0x60, "PopGS", 11, {}, {}, {}, kNoData, P, N, N, kCheckPopGS},
      {0x61, "PushGS", 11, {}, {}, {}, kNoData, P, N, N, kCheckPushGS},
      {0x62, "SetClipReplace", 11, {0x53}, {}, {}, kNoData, P, N, N},
      {0x63,
       "SetBrushSource",
       11,
       {},
       {0x0B, 0x09, 0x0E, 0x0F, 0x04, 0x08, 0x0C, 0x0D},
       {{kSources, true}},
       kNoData,
       P,
       N,
       N,
       kCheckColorSource},
      {0x64, "SetCharAngle", 11, {0xA1}, {}, {}, kNoData, P, N, N},
      {0x65, "SetCharScale", 11, {0xA4}, {}, {}, kNoData, P, N, N},
      {0x66, "SetCharShear", 11, {0xA5}, {}, {}, kNoData, P, N, N},
      {0x67, "SetClipIntersect", 11, {0x53}, {}, {}, kNoData, P, N, N},
      {0x68, "SetClipRectangle", 11, {0x53, 0x42}, {}, {}, kNoData, P, N, N},
      {0x69, "SetClipToPage", 11, {}, {}, {}, kNoData, P, N, N},
      {0x6A,
       "SetColorSpace",
       11,
       {},
       {0x03, 0x02, 0x06, 0x11, 0x12, 0x13, 0x14, 0x15},
       {{{0x03, 0x11}, true}},
       kNoData,
       P,
       N,
       N,
       kCheckColorSpace},
      {0x6B, "SetCursor", 11, {0x4C}, {}, {}, kNoData, P, N, N},
      {0x6C, "SetCursorRel", 11, {0x4C}, {}, {}, kNoData, P, N, N},
      {0x6D,
       "SetHalftoneMethod",
       11,
       {},
       {0x23, 0x21, 0x22, 0x32, 0x33, 0x1D, 0x1E, 0x1F, 0x20},
       {{{0x21, 0x22}, false}},
       kMayHaveData,
       P,
       N,
       N,
       kNoCheck,
       kHalftoneObjects},
      {0x6E, "SetFillMode", 11, {0x46}, {}, {}, kNoData, P, N, N},
      {0x6F, "SetFont", 11, {}, {0xA8, 0xA6, 0xAA, 0x8D}, {{{0xA8, 0x8D}, true}}, kNoData, P, N, N, kCheckSetFont},
      {0x70, "SetLineDash", 11, {}, {0x4A, 0x43, 0x4E}, {{{0x4A, 0x4E}, true}}, kNoData, P, N, N, kCheckLineDash},
      {0x71, "SetLineCap", 11, {0x47}, {}, {}, kNoData, P, N, N},
      {0x72, "SetLineJoin", 11, {0x48}, {}, {}, kNoData, P, N, N},
      {0x73, "SetMiterLimit", 11, {0x49}, {}, {}, kNoData, P, N, N},
      {0x74, "SetPageDefaultCTM", 11, {}, {}, {}, kNoData, P, N, N},
      {0x75, "SetPageOrigin", 11, {0x2A}, {}, {}, kNoData, P, N, N},
      {0x76, "SetPageRotation", 11, {0x29}, {}, {}, kNoData, P, N, N},
      {0x77, "SetPageScale", 11, {}, {0x2B, 0x86, 0x89}, {{{0x2B, 0x89}, true}}, kNoData, P, N, N},
      {0x78, "SetPatternTxMode", 11, {0x2D}, {}, {}, kNoData, P, N, N},
      {0x79,
       "SetPenSource",
       11,
       {},
       {0x0B, 0x09, 0x0E, 0x0F, 0x05, 0x08, 0x0C, 0x0D},
       {{kPenSources, true}},
       kNoData,
       P,
       N,
       N,
       kCheckColorSource},
      {0x7A, "SetPenWidth", 11, {0x4B}, {}, {}, kNoData, P, N, N},
      {0x7B, "SetROP", 11, {0x2C}, {}, {}, kNoData, P, N, N},
      {0x7C, "SetSourceTxMode", 11, {0x2D}, {}, {}, kNoData, P, N, N},
      {0x7D, "SetCharBoldValue", 11, {0xB1}, {}, {}, kNoData, P, N, N},
      {0x7E, "SetNeutralAxis", 20, {}, kObjects, {}, kNoData, P, N, N, kNoCheck, kNeutralObjects},
      {0x7F, "SetClipMode", 11, {0x54}, {}, {}, kNoData, P, N, N},
      {0x80, "SetPathToClip", 11, {}, {}, {}, kNoData, P, N, N},
      {0x81, "SetCharSubMode", 11, {0xAC}, {}, {}, kNoData, P, N, N},
      {0x82, "BeginUserDefinedLineCap", 30, {}, {}, {}, kNoData, P, kLineCap, N},
      {0x83, "EndUserDefinedLineCap", 30, {}, {}, {}, kNoData, kLineCap, N, kLineCap},
      {0x84, "CloseSubPath", 11, {}, {}, {}, kNoData, P | kLineCap, N, N},
      {0x85, "NewPath", 11, {}, {}, {}, kNoData, P | kLineCap, N, N},
      {0x86, "PaintPath", 11, {}, {}, {}, kNoData, P | kLineCap, N, N},
      {0x91, "ArcPath", 11, {0x42, 0x4F, 0x45}, {0x41}, {}, kNoData, P | kLineCap, N, N},
      {0x92, "SetColorTrapping", 30, {}, kObjects, {}, kNoData, P, N, N, kNoCheck, kTrappingObjects},
      {0x93, "BezierPath", 11, {}, {0x4D, 0x50, 0x51, 0x52, 0x45}, {}, kPointData, P | kLineCap, N, N},
      {0x94, "SetAdaptiveHalftoning", 30, {}, kObjects, {}, kNoData, P, N, N, kNoCheck, kAdaptiveObjects},
      {0x95, "BezierRelPath", 11, {}, {0x4D, 0x50, 0x51, 0x52, 0x45}, {}, kPointData, P | kLineCap, N, N},
      {0x96, "Chord", 11, {0x42, 0x4F, 0x45}, {}, {}, kNoData, P, N, N},
      {0x97, "ChordPath", 11, {0x42, 0x4F, 0x45}, {}, {}, kNoData, P | kLineCap, N, N},
      {0x98, "Ellipse", 11, {0x42}, {}, {}, kNoData, P, N, N},
      {0x99, "EllipsePath", 11, {0x42}, {}, {}, kNoData, P | kLineCap, N, N},
      {0x9B, "LinePath", 11, {}, {0x4D, 0x50, 0x45}, {}, kPointData, P | kLineCap, N, N},
      {0x9D, "LineRelPath", 11, {}, {0x4D, 0x50, 0x45}, {}, kPointData, P | kLineCap, N, N},
      {0x9E, "Pie", 11, {0x42, 0x4F, 0x45}, {}, {}, kNoData, P, N, N},
      {0x9F, "PiePath", 11, {0x42, 0x4F, 0x45}, {}, {}, kNoData, P | kLineCap, N, N},
      {0xA0, "Rectangle", 11, {0x42}, {}, {}, kNoData, P, N, N},
      {0xA1, "RectanglePath", 11, {0x42}, {}, {}, kNoData, P | kLineCap, N, N},
      {0xA2, "RoundRectangle", 11, {0x42, 0x44}, {}, {}, kNoData, P, N, N},
      {0xA3, "RoundRectanglePath", 11, {0x42, 0x44}, {}, {}, kNoData, P | kLineCap, N, N},
      {0xA8, "Text", 11, {0xAB}, {0xAF, 0xB0}, {}, kNoData, P, N, N, kCheckText},
      {0xA9, "TextPath", 11, {0xAB}, {0xAF, 0xB0}, {}, kNoData, P, N, N, kCheckText},
      {0xB0,
       "BeginImage",
       11,
       {0x64, 0x62, 0x6C, 0x6B},
       {0x67, 0x66},
       {{{0x67, 0x66}, true}},
       kNoData,
       P,
       kImage,
       N,
       kCheckImageBegin},
      {0xB1, "ReadImage", 11, {0x6D, 0x63, 0x65}, {0x6E, 0x6F}, {}, kNeedsData, kImage, N, N, kCheckRasterBlock},
      {0xB2, "EndImage", 11, {}, {}, {}, kNoData, kImage, N, kImage, kCheckRasterEnd},
      {0xB3,
       "BeginRastPattern",
       11,
       {0x64, 0x62, 0x6C, 0x6B, 0x67, 0x69, 0x68},
       {},
       {},
       kNoData,
       P,
       kPattern,
       N,
       kCheckPatternBegin},
      {0xB4,
       "ReadRastPattern",
       11,
       {0x6D, 0x63, 0x65},
       {0x6E, 0x6F},
       {},
       kNeedsData,
       kPattern,
       N,
       N,
       kCheckRasterBlock},
      {0xB5, "EndRastPattern", 11, {}, {}, {}, kNoData, kPattern, N, kPattern, kCheckRasterEnd},
      {0xB6, "BeginScan", 11, {}, {}, {}, kNoData, P, kScan, N},
      {0xB8, "EndScan", 11, {}, {}, {}, kNoData, kScan, N, kScan},
      {0xB9, "ScanLineRel", 11, {}, {0x73}, {}, kNeedsData, kScan, N, N, kCheckScanLine},
      {0xBF, "PassThrough", 30, {}, {}, {}, kNeedsData, P, N, N},
  };
  return rows;
}

// The first row of a key holds it.
template <typename Row, typename Rows, typename Key>
void indexRows(const Row* (&at)[256], const Rows& rows, Key key) {
  // Taken by reference because the address is stored: a copy of the row would be gone at the end
  // of each turn and leave the slot dangling.
  for (const Row& row : rows) {
    // Null marks a free slot, so the array has to start out as nulls. A later row with a key
    // already taken stays in its table but no lookup reaches it, so an added row needs a key of
    // its own.
    if (at[key(row)] == nullptr) {
      at[key(row)] = &row;
    }
  }
}

}  // namespace

// Everything a lookup needs, made in one go. Later calls return the same object, so a lookup costs
// one array access instead of a search through the rows.
const RowIndex& rowIndex() {
  // A function-local static is initialised once even if several threads arrive together; the
  // others wait until the lambda has returned. It also has attrRows and opRows built before their
  // rows are indexed.
  static const RowIndex index = [] {
    RowIndex i;
    indexRows(i.types, kTypes, [](const TypeRow& row) { return row.tag; });
    // Has to come before the mask loop below, which reads the type sets through i.attrs.
    indexRows(i.attrs, attrRows(), [](const AttrRow& row) { return row.id; });
    indexRows(i.ops, opRows(), [](const OpRow& row) { return row.code; });
    // Packs each attribute's type set into one 64-bit word, so that asking whether it carries a
    // type is a single bit test instead of a walk along the string.
    for (unsigned id = 0; id < 256; ++id) {
      // An identifier without a row gets the empty string, so the loop body does not run and no
      // bit is set for it.
      for (const char* t = i.attrs[id] ? i.attrs[id]->types : ""; *t != 0; ++t) {
        // Plain char may be signed, and then the tag 0xC8 reads as -56. The cast brings back 200
        // before it is compared and subtracted.
        const uint8_t tag = uint8_t(*t);
        // Tag 0xC0 becomes bit 0, so GrayLevel with 0xC0 and 0xC5 gets bits 0 and 5, or 0x21. The
        // box tags reach bit 37 (0xE5), which is why the 1 is widened before the shift. The lower
        // bound keeps the shift from going negative, and a byte can go no higher than bit 63.
        if (tag >= 0xC0) i.carries[id] |= uint64_t(1) << (tag - 0xC0);
      }
    }
    // The index may be moved or copied out, because its pointers lead to the row tables and not
    // into the index itself.
    return i;
  }();
  return index;
}

// Null for a tag that no row holds, such as 0xC6, so callers test the result before using it. The
// parameter is a byte and the array has 256 slots, so no bounds check is needed; the next two
// lookups work the same way.
const TypeRow* typeRow(uint8_t tag) { return rowIndex().types[tag]; }

// Identifiers have gaps: 0x2E, for example, has no row and gives null.
const AttrRow* attrRow(uint8_t id) { return rowIndex().attrs[id]; }

// Null for a code without a row, such as 0x45 between EndPage and VendorUnique.
const OpRow* opRow(uint8_t code) { return rowIndex().ops[code]; }

// Gives a mask of blocks a wording for messages. The result is never null and points at a literal,
// so it can go straight into a text.
const char* blockName(unsigned block) {
  struct Name {
    unsigned block;
    const char* name;
  };
  // The last entry is a combination with a wording of its own. Any other operator mask that should
  // read better than the fallback needs an entry like it.
  static const Name names[] = {
      {kStreamTop, "stream"},
      {kSession, "session"},
      {kSource, "data source"},
      {kPage, "page"},
      {kImage, "image"},
      {kPattern, "raster pattern"},
      {kFontHeader, "font header"},
      {kChar, "character"},
      {kScan, "scan-line block"},
      {kUserStream, "stream definition"},
      {kLineCap, "line-cap definition"},
      {kSource | kPage, "data source or page"},
  };
  for (const Name& n : names) {
    // Compares the whole mask and not single bits. A page joined with a line-cap definition
    // therefore matches neither of the two entries and falls through to the general wording.
    if (n.block == block) {
      return n.name;
    }
  }
  // Worded to fit into a sentence where a block's name would stand.
  return "its block";
}

}  // namespace format
}  // namespace pclxl

namespace pclxl {
namespace format {

// Pairs in which the first attribute calls for the second. Where the tie holds both ways it takes
// two entries, as for PrimaryArray and PrimaryDepth.
const std::vector<AttrNeed>& attrNeeds() {
  // CustomMediaSize and DashOffset appear in one direction only: a dash offset calls for a dash
  // style, but a dash style may come without an offset. Adding the reverse entry would make the
  // offset compulsory.
  static const std::vector<AttrNeed> needs = {
      {aPrimaryArray, aPrimaryDepth},
      {aPrimaryDepth, aPrimaryArray},
      {aPaletteData, aPaletteDepth},
      {aPaletteDepth, aPaletteData},
      {aCustomMediaSize, aCustomMediaSizeUnits},
      {aNumberOfPoints, aPointType},
      {aPointType, aNumberOfPoints},
      {aDashOffset, aLineDashStyle},
  };
  return needs;
}

}  // namespace format
}  // namespace pclxl
