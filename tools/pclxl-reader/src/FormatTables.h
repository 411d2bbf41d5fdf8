// The rules of the PCL XL stream format as tables: one row per data type,
// per attribute and per operator. The reader walks these rows; nothing here
// knows what a particular writer emits.
#pragma once

#include <cstdint>
#include <vector>

namespace pclxl {
namespace format {

enum Kind { kUnsigned, kSigned, kFloat };

struct TypeRow {
  uint8_t tag;
  const char* name;
  int size;      // bytes per element
  int elements;  // 1 scalar, 2 xy, 4 box, 0 array
  Kind kind;
};

// Protocol classes as ten times their number (1.1 -> 11, 3.0 -> 30).
using ProtocolClass = int;

struct AttrRow {
  uint8_t id;
  const char* name;
  const char* types;         // data-type tags the attribute may carry
  std::vector<int> allowed;  // enumeration values; empty: any number
  ProtocolClass since = 11;
  bool vendor = false;  // an extension of the printer family, outside the standard table
};

// Blocks of the stream, as bits so an operator can stand in several.
enum Block : unsigned {
  kStreamTop = 1u << 0,
  kSession = 1u << 1,
  kSource = 1u << 2,
  kPage = 1u << 3,
  kImage = 1u << 4,
  kPattern = 1u << 5,
  kFontHeader = 1u << 6,
  kChar = 1u << 7,
  kScan = 1u << 8,
  kUserStream = 1u << 9,
  kLineCap = 1u << 10,
  kAnywhere = 0x7FFu,
};

enum Data {
  kNoData,       // never carries embedded data
  kNeedsData,    // always carries embedded data
  kMayHaveData,  // data when its attributes say so
  kPointData,    // a point list when NumberOfPoints is given
};

// At most one of `ids` may be present; when `needed`, exactly one.
struct Choice {
  std::vector<uint8_t> ids;
  bool needed;
};

// An enumeration that differs for one operator (the object-type attributes
// mean halftones in one operator and neutral axes in another).
struct EnumOverride {
  uint8_t id;
  std::vector<int> allowed;
};

// Semantic checks that need the stream's state; run after the table checks.
enum Check {
  kNoCheck,
  kCheckSession,
  kCheckPage,
  kCheckColorSpace,
  kCheckSource,
  kCheckImageBegin,
  kCheckPatternBegin,
  kCheckRasterBlock,
  kCheckRasterEnd,
  kCheckFontHeaderBegin,
  kCheckFontHeaderData,
  kCheckFontHeaderEnd,
  kCheckCharBegin,
  kCheckCharData,
  kCheckRemoveFont,
  kCheckSetFont,
  kCheckText,
  kCheckPushGS,
  kCheckPopGS,
  kCheckPageEnd,
  kCheckLineDash,
  kCheckStreamBegin,
  kCheckStreamData,
  kCheckExecStream,
  kCheckRemoveStream,
  kCheckSetDefaultGS,
  kCheckScanLine,
  kCheckColorSource,
};

struct OpRow {
  uint8_t code;
  const char* name;
  ProtocolClass since;
  std::vector<uint8_t> required;
  std::vector<uint8_t> optional;
  std::vector<Choice> choices;
  Data data;
  unsigned within;  // blocks it may stand in
  Block opens;      // 0 when it opens none
  Block closes;     // 0 when it closes none
  Check check = kNoCheck;
  std::vector<EnumOverride> enums = {};
};

const TypeRow* typeRow(uint8_t tag);
const AttrRow* attrRow(uint8_t id);
const OpRow* opRow(uint8_t code);
// The rows by their byte, for a reader that looks one up for every byte it
// reads; nullptr where no row has the byte. `carries`: the data types an
// attribute may carry, bit (tag - 0xC0) for each.
struct RowIndex {
  const TypeRow* types[256] = {};
  const AttrRow* attrs[256] = {};
  const OpRow* ops[256] = {};
  uint64_t carries[256] = {};
  bool mayCarry(uint8_t id, uint8_t tag) const { return tag >= 0xC0 && (carries[id] >> (tag - 0xC0) & 1) != 0; }
};
const RowIndex& rowIndex();
const char* blockName(unsigned block);

// Attribute identifiers the checks name.
enum AttrId : uint8_t {
  aPaletteDepth = 0x02,
  aColorSpace = 0x03,
  aNullBrush = 0x04,
  aNullPen = 0x05,
  aPaletteData = 0x06,
  aPatternSelectID = 0x08,
  aGrayLevel = 0x09,
  aRGBColor = 0x0B,
  aPrimaryArray = 0x0E,
  aPrimaryDepth = 0x0F,
  aMediaSize = 0x25,
  aCustomMediaSize = 0x2F,
  aCustomMediaSizeUnits = 0x30,
  aLineDashStyle = 0x4A,
  aDashOffset = 0x43,
  aNumberOfPoints = 0x4D,
  aPointType = 0x50,
  aColorDepth = 0x62,
  aBlockHeight = 0x63,
  aColorMapping = 0x64,
  aCompressMode = 0x65,
  aPatternPersistence = 0x68,
  aPatternDefineID = 0x69,
  aSourceHeight = 0x6B,
  aSourceWidth = 0x6C,
  aStartLine = 0x6D,
  aPadBytesMultiple = 0x6E,
  aBlockByteLength = 0x6F,
  aNumberOfScanLines = 0x73,
  aStreamName = 0x8B,
  aStreamDataLength = 0x8C,
  aVUDataLength = 0x92,
  aDitherMatrixDataType = 0x22,
  aCharCode = 0xA2,
  aCharDataSize = 0xA3,
  aFontHeaderLength = 0xA7,
  aFontName = 0xA8,
  aTextData = 0xAB,
  aXSpacingData = 0xAF,
  aYSpacingData = 0xB0,
};

}  // namespace format
}  // namespace pclxl

namespace pclxl {
namespace format {

// Attributes that never come alone: the first needs the second beside it.
struct AttrNeed {
  uint8_t id;
  uint8_t needs;
};
const std::vector<AttrNeed>& attrNeeds();

}  // namespace format
}  // namespace pclxl
