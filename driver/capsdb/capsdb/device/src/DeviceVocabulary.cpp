/*
 * Turns the codes, bit flags, sizes and texts a printer reports into the driver's own names by
 * scanning constant tables. Tray lookups gather every matching row; the others settle on one row,
 * and a miss gives an empty name or list, or a default number. Media types may need a second step,
 * because two rows of the bit table hold the name of a further table instead of a medium.
 */
#include "DeviceVocabulary.h"

#include <algorithm>

#include "StringUtil.h"

namespace capsdb::device {
namespace {

constexpr uint32_t kTolerance = 20;  // tenths of a millimetre, exclusive
constexpr size_t kMaxCodeBytes = 256;
constexpr uint32_t kThreadAnsiCodePage = 3;

// Row 2970 takes 2951 to 2989, so whole millimetres from 296 to 298. A row below kTolerance would
// wrap the unsigned subtraction and match nothing.
bool within(uint32_t value, uint32_t row) { return value > row - kTolerance && value < row + kTolerance; }

template <typename Row>
const Row* firstRow(const Table<Row>& table, uint32_t code) {
  for (const Row& row : table)
    if (row.code == code) return &row;
  return nullptr;
}

std::string nameOf(const CodeRow* row) { return row ? row->name : std::string(); }

NameList allNames(const Table<CodeRow>& table, uint32_t code) {
  NameList names;
  for (const CodeRow& row : table)
    if (row.code == code) names.push_back(row.name);
  return names;
}

}  // namespace

std::string paperSizeByDimensions(uint32_t flags, uint32_t first, uint32_t second) {
  if (flags & kCustomPaperFlag) return "custompapersize";
  if (first == UINT32_MAX && second == UINT32_MAX) return std::string();
  // Millimetres become tenths to suit the table: 297 and 210 give 2970 and 2100, which is a4.
  const uint32_t a = first * 10u, b = second * 10u;
  for (const DimensionRow& row : tbl_papersize_dimension)
    if (within(a, row.first) && within(b, row.second)) return row.name;
  return std::string();
}

NameList driverTrayNames(const std::string& deviceName) {
  NameList names;
  for (const PairRow& row : tbl_tray_displayname)
    if (deviceName == row.display) names.push_back(row.tray);
  return names;
}

std::string mediaTypeByBit(uint32_t value) {
  if (value == 0) return std::string();
  return nameOf(firstRow(tbl_mediatype_current, value));
}

// The first non-zero byte that has a row decides. A byte must equal the row's bit as a whole: {0,
// 0x08} gives film from tbl_mediatype_current2, while a byte with two bits set matches nothing and
// the scan moves on.
std::string mediaTypeByCodeBytes(const uint8_t* bytes, size_t size, const Table<BitRow>& table) {
  if (!bytes) return std::string();
  const size_t end = std::min(size, kMaxCodeBytes);
  for (size_t position = 0; position < end; ++position) {
    const uint8_t byte = bytes[position];
    if (byte == 0) continue;
    for (const BitRow& row : table) {
      if (!*row.name) break;  // terminator
      if (row.index == position && row.bit == byte) return row.name;
    }
  }
  return std::string();
}

std::string mediaTypeName(uint32_t bits, const uint8_t* codeBytes, size_t codeSize) {
  std::string name = mediaTypeByBit(bits);
  // The marker for the custom table passes through unresolved; mediaTypeNameWithCustom deals with
  // it.
  if (name == "tbl_mediatype_current2") name = mediaTypeByCodeBytes(codeBytes, codeSize, tbl_mediatype_current2);
  return name;
}

std::string mediaTypeNameWithCustom(uint32_t bits, const uint8_t* codeBytes, size_t codeSize,
                                    const uint8_t* customBytes, size_t customSize) {
  std::string name = mediaTypeName(bits, codeBytes, codeSize);
  if (name == "tbl_mediatype_customcurrent")
    name = mediaTypeByCodeBytes(customBytes, customSize, tbl_mediatype_customcurrent);
  return name;
}

std::string memorySizeLabel(uint32_t bytes) {
  const uint32_t mib = bytes >> 20;
  std::string name;
  for (const CodeRow& row : tbl_memorysize) {
    // Rows must ascend: 200 MiB passes 192 and 196, stops at 256 and stays 196mb.
    if (mib < row.code) break;
    name = row.name;
  }
  return name;
}

std::string mediaTypeByCode(uint32_t code) { return nameOf(firstRow(tbl_mediatype_code, code)); }
std::string paperSizeByCode(uint32_t code) { return nameOf(firstRow(tbl_papersize_code, code)); }
NameList trayNamesByCode(uint32_t code) { return allNames(tbl_tray_code, code); }

uint32_t codePageOfCharset(uint32_t id) {
  for (const NumberRow& row : tbl_charset_codepage)
    if (row.from == id) return row.to;
  return kThreadAnsiCodePage;
}

uint32_t charsetOfMibEnum(uint32_t mibEnum) {
  uint32_t id = 0;
  for (const NumberRow& row : tbl_mibenum_charset)  // the last match wins
    if (row.from == mibEnum) id = row.to;
  return id;
}

// Text ends at its first NUL; without one it is kept whole. An id with no row decodes by the
// thread's ANSI code page.
std::u16string decodeDeviceText(const std::string& text, uint32_t charsetId) {
  const std::string bytes = text.substr(0, text.find('\0'));
  const uint32_t codePage = codePageOfCharset(charsetId);
  if (codePage == kThreadAnsiCodePage) return AnsiToWide(bytes);
  return CodePageToWide(codePage, bytes);
}

}  // namespace capsdb::device
