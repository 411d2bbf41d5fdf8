// The names the PCL XL format gives the values of its enumerated
// attributes, for a person reading a stream: "Orientation=1
// (eLandscapeOrientation)". Only the values of the format's own tables
// have names; anything else reads as its number alone.
#include "EnumNames.h"

#include <cmath>
#include <initializer_list>

namespace pclxl {
namespace {

// One attribute's names. The list owns nothing: it refers to a hidden array that lives as long as
// kTable because the rows are initialised in place as aggregates. A constructor taking the list,
// or a function returning a row, would leave byValue pointing at an array that is gone.
struct Names {
  uint8_t attribute;
  std::initializer_list<const char*> byValue;  // index = value; nullptr for a gap
};

// Shared by the rows of PaletteDepth, PrimaryDepth, DitherMatrixDepth and ColorDepth. They pick
// the elements one by one, so a name added here stays unseen until each row lists it too.
constexpr const char* kDepth[] = {"e1Bit", "e4Bit", "e8Bit"};
constexpr const char* kMeasure[] = {"eInch", "eMillimeter", "eTenthsOfAMillimeter"};
constexpr const char* kFill[] = {"eNonZeroWinding", "eEvenOdd"};

// The position in a list is the value itself, so names may be appended but not reordered or closed
// up: ColorSpace keeps four nulls to leave eGray at 1, eRGB at 2 and eSRGB at 6.
const Names kTable[] = {
    {0x02, {kDepth[0], kDepth[1], kDepth[2]}},                                        // PaletteDepth
    {0x03, {nullptr, "eGray", "eRGB", nullptr, nullptr, nullptr, "eSRGB"}},           // ColorSpace
    {0x0F, {kDepth[0], kDepth[1], kDepth[2]}},                                        // PrimaryDepth
    {0x21, {"eDeviceBest", "eDeviceIndependent", "eDeviceSpecific"}},                 // DeviceMatrix
    {0x22, {"eUByte"}},                                                               // DitherMatrixDataType
    {0x24, {"eDefaultDestination", "eFaceDownBin", "eFaceUpBin", "eJobOffsetBin"}},  // MediaDestination
    {0x25,
     {"eLetterPaper", "eLegalPaper", "eA4Paper", "eExecPaper", "eLedgerPaper", "eA3Paper", "eCOM10Envelope",
      "eMonarchEnvelope", "eC5Envelope", "eDLEnvelope", "eJB4Paper", "eJB5Paper", "eB5Envelope", "eB5Paper",
      "eJPostcard", "eJDoublePostcard", "eA5Paper", "eA6Paper", "eJB6Paper", "eJIS8KPaper", "eJIS16KPaper",
      "eJISExecPaper"}},  // MediaSize
    {0x26,
     {"eDefaultSource", "eAutoSelect", "eManualFeed", "eMultiPurposeTray", "eUpperCassette", "eLowerCassette",
      "eEnvelopeTray", "eThirdCassette"}},  // MediaSource
    {0x28,
     {"ePortraitOrientation", "eLandscapeOrientation", "eReversePortrait", "eReverseLandscape"}},  // Orientation
    {0x2D, {"eOpaque", "eTransparent"}},                                                             // TxMode
    {0x30, {kMeasure[0], kMeasure[1], kMeasure[2]}},  // CustomMediaSizeUnits
    {0x33, {kDepth[0], kDepth[1], kDepth[2]}},        // DitherMatrixDepth
    {0x34, {"eSimplexFrontSide"}},                    // SimplexPageMode
    {0x35, {"eDuplexHorizontalBinding", "eDuplexVerticalBinding"}},  // DuplexPageMode
    {0x36, {"eFrontMediaSide", "eBackMediaSide"}},                   // DuplexPageSide
    {0x41, {"eClockWise", "eCounterClockWise"}},                     // ArcDirection
    {0x46, {kFill[0], kFill[1]}},                                    // FillMode
    {0x47, {"eButtCap", "eRoundCap", "eSquareCap", "eTriangleCap"}},  // LineCapStyle
    {0x48, {"eMiterJoin", "eRoundJoin", "eBevelJoin", "eNoJoin"}},    // LineJoinStyle
    {0x50, {"eUByte", "eSByte", "eUInt16", "eSInt16"}},               // PointType
    {0x53, {"eInterior", "eExterior"}},                               // ClipRegion
    {0x54, {kFill[0], kFill[1]}},                                     // ClipMode
    {0x62, {kDepth[0], kDepth[1], kDepth[2]}},                        // ColorDepth
    {0x64, {"eDirectPixel", "eIndexedPixel", "eDirectPlane"}},        // ColorMapping
    {0x65,
     {"eNoCompression", "eRLECompression", "eJPEGCompression", "eDeltaRowCompression"}},  // CompressMode
    {0x68, {"eTempPattern", "ePagePattern", "eSessionPattern"}},                           // PatternPersistence
    {0x82, {"eBinaryHighByteFirst", "eBinaryLowByteFirst"}},                               // DataOrg
    {0x86, {kMeasure[0], kMeasure[1], kMeasure[2]}},                                       // Measure
    {0x88, {"eDefaultDataSource"}},                                                        // SourceType
    {0x8F,
     {"eNoReporting", "eBackChannel", "eErrorPage", "eBackChAndErrPage", "eNWBackChannel", "eNWErrorPage",
      "eNWBackChAndErrPage"}},          // ErrorReport
    {0xAD, {"eHorizontal", "eVertical"}},  // WritingMode
};

}  // namespace

// The result points at a string literal, so it stays valid for the whole run and the caller must
// not free it.
const char* enumName(uint8_t attribute, double value) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is turned
  // away along with -1 and 256. The second half stops fractions such as 1.5, which the cast below
  // would cut to 1 and so give a wrong name.
  if (!(value >= 0 && value < 256) || value != std::trunc(value)) {
    return nullptr;
  }
  const size_t index = size_t(value);
  for (const Names& names : kTable) {
    if (names.attribute == attribute) {
      // Orientation 4 lies past its four names and ColorSpace 3 falls on a gap; both give null.
      // The first row of an attribute decides, so a second one would never be read.
      return index < names.byValue.size() ? names.byValue.begin()[index] : nullptr;
    }
  }
  return nullptr;
}

}  // namespace pclxl
