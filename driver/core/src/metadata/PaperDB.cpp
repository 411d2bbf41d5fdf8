/*
 * Answers questions about paper sizes, printable areas, offsets, command numbers and log texts, by
 * paper name or id. The public getters load the table on first use through ensureLoaded, which
 * gives BinaryCacheFile::loadOrBuild one callback that parses a binary buffer and one that builds
 * that buffer from JSON. Builder and parser share one unmarked byte layout, so a change to the
 * order or width of a field must be made in both. After loading, a lookup finds an index in the
 * standard or custom list and uses it for the parallel columns, with the standard list taking
 * precedence. Standard sizes are stored numbers, while custom sizes are read from the current
 * value source at each call.
 */
#include "PaperDB.h"

#include <json/json.h>

#include <cstring>
#include <limits>
#include <new>

#include "BinaryCacheFile.h"
#include "CoreTextHelpers.h"
#include "CurrentValueSource.h"
#include "JsonHelper.h"
#include "StorageBridge.h"
#include "StringUtil.h"

namespace {

constexpr char16_t kSource[] = u"metadata/config/paper_information.json";
constexpr char16_t kCacheName[] = u"paper_information.dat";
// Its length of six is repeated as substr(6) in build, so the two must change together.
constexpr char16_t kPixelPrefix[] = u"pixel:";
// The values are written in this order and read back as raw Geometry bytes, so the order must
// match the field layout of Geometry.
constexpr const char16_t* kGeometryKeys[] = {u"width",   u"height",     u"offsetx",
                                             u"offsety", u"page_width", u"page_height"};

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int32_t clampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A whole decimal integer with an optional sign and nothing else.
bool parseWholeInteger(const char16_t* text, int32_t& out) {
  const std::u16string s(text);
  if (s.empty()) return false;
  size_t i = (s[0] == u'+' || s[0] == u'-') ? 1 : 0;
  // A lone "+" or "-" has i == 1 == size and is refused.
  if (i == s.size()) return false;
  // Checking each character before converting refuses blanks and suffixes such as "12mm", whatever
  // ParseLong itself would accept, and leaves out untouched.
  for (size_t j = i; j < s.size(); ++j)
    if (s[j] < u'0' || s[j] > u'9') return false;
  size_t end = 0;
  out = ParseLong(s, &end, 10);
  return end == s.size();
}

template <typename T>
bool readArray(DataBuffer& buffer, size_t count, std::vector<T>& out) {
  // Dividing the remaining bytes avoids an overflowing product, and testing before resize keeps a
  // damaged count from causing a huge allocation. With 10 bytes left and four-byte elements, 10 /
  // 4 = 2, so a count of 3 is refused.
  if (buffer.remaining() / sizeof(T) < count) return false;
  out.resize(count);
  return count == 0 || buffer.readBytes(out.data(), count * sizeof(T));
}

bool readStrings(DataBuffer& buffer, size_t count, std::vector<const char16_t*>& out) {
  // The smallest string is four bytes: refuse a count the bytes cannot hold.
  if (buffer.remaining() / 4 < count) return false;
  // On failure the entries not yet read stay null, so the caller must discard the column; parse
  // does this through drop.
  out.assign(count, nullptr);
  for (size_t i = 0; i < count; ++i) {
    out[i] = buffer.readString();
    if (!out[i]) return false;
  }
  return true;
}

// Reads the columns in the order appendKind writes them; the && chain keeps that order and stops
// at the first failure. Each column receives count entries, which lets one index address the same
// paper in all of them.
bool readKind(DataBuffer& buffer, PaperInfoTable::Kind& kind, uint16_t count) {
  return readStrings(buffer, count, kind.names) && readArray(buffer, count, kind.ids) &&
         readStrings(buffer, count, kind.jobCommands) && readArray(buffer, count, kind.pdlCommands) &&
         readArray(buffer, count, kind.logIds) && readStrings(buffer, count, kind.logStrings);
}

bool append16(DataBuffer& b, int32_t value) {
  // Keeps the low 16 bits: 70000 is stored as 4464. Kind::find narrows the wanted id the same way,
  // so both sides still match.
  const int16_t v = static_cast<int16_t>(value);
  b.appendWord(&v);
  return true;
}
bool append32(DataBuffer& b, int32_t value) {
  b.appendDword(&value);
  return true;
}

// Names, ids, job commands, page-description numbers, log numbers and log
// texts of one kind of paper; custom log numbers are cut to 16 bits.
bool appendKind(DataBuffer& b, const Json::Value& object, const std::vector<std::u16string>& names, bool custom) {
  // The count fits in 16 bits because build refuses longer name lists before it calls this.
  const uint16_t count = static_cast<uint16_t>(names.size());
  b.appendWord(&count);
  for (const auto& name : names)
    if (!b.writeString(name)) return false;
  // Ids take two bytes each, while the command and log numbers below take four; the element types
  // that readArray fills must have the same widths.
  for (const auto& name : names) append16(b, JsonGetIntAt(object, u".%.id", {name}));
  for (const auto& name : names)
    if (!b.writeString(JsonGetStringAt(object, u".%.jobcmd", {name}))) return false;
  for (const auto& name : names) append32(b, JsonGetIntAt(object, u".%.pdlcmd", {name}));
  for (const auto& name : names) {
    const int32_t logid = JsonGetIntAt(object, u".%.logid", {name});
    // The cut value is sign-extended and still takes four bytes, so both kinds share one layout: a
    // custom 40000 is stored as -25536.
    append32(b, custom ? static_cast<int16_t>(logid) : logid);
  }
  for (const auto& name : names)
    if (!b.writeString(JsonGetStringAt(object, u".%.logstr", {name}))) return false;
  return true;
}

}  // namespace

// --- PaperInfoTable ------------------------------------------------------

PaperInfoTable::PaperInfoTable() = default;

PaperInfoTable::~PaperInfoTable() = default;

// The columns are emptied together, since a shorter one would break the shared index.
void PaperInfoTable::Kind::clear() {
  names.clear();
  ids.clear();
  jobCommands.clear();
  pdlCommands.clear();
  logIds.clear();
  logStrings.clear();
}

// Compares the text exactly, including case, and returns the first match. A null or unknown name
// gives -1, which the row lookups refuse and the other getters test for.
int32_t PaperInfoTable::Kind::find(const char16_t* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (std::u16string_view(names[i]) == std::u16string_view(name)) return static_cast<int32_t>(i);
  return -1;
}

int32_t PaperInfoTable::Kind::find(int32_t id) const {
  // The id is narrowed to the stored width, so 65537 finds a paper with id 1. When ids repeat, the
  // first in the list wins.
  const int16_t wanted = static_cast<int16_t>(id);
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == wanted) return static_cast<int32_t>(i);
  return -1;
}

// Maps a unit code to a row of a paper's block: row 0 is millimetres, row 1 inches, and the
// resolutions follow. With resolutions {300, 600}, a pixel request at 600 gives row 3. An unlisted
// resolution gives -1, which standardRow and customRow turn into null.
int32_t PaperInfoTable::findUnitRow(int32_t unit, int16_t resolution) const {
  if (unit == 0) return 0;
  if (unit == 1) return 1;
  for (size_t i = 0; i < resolutions.size(); ++i)
    if (resolutions[i] == resolution) return static_cast<int32_t>(2 + i);
  return -1;
}

const PaperInfoTable::Geometry* PaperInfoTable::standardRow(int32_t paper, int32_t row) const {
  // The signs are tested before the casts, because a negative index cast to size_t would become
  // huge.
  if (paper < 0 || row < 0 || static_cast<size_t>(paper) >= standard.names.size() || static_cast<size_t>(row) >= rows())
    return nullptr;
  // The rows of one paper lie next to each other: with four rows per paper, paper 2 and row 1 give
  // entry 9.
  return &geometry[static_cast<size_t>(paper) * rows() + static_cast<size_t>(row)];
}

// Uses the same flat layout as standardRow. The pointer leads into customRecords and is invalid
// once drop clears it.
const PaperInfoTable::CustomData* PaperInfoTable::customRow(int32_t paper, int32_t row) const {
  if (paper < 0 || row < 0 || static_cast<size_t>(paper) >= custom.names.size() || static_cast<size_t>(row) >= rows())
    return nullptr;
  return &customRecords[static_cast<size_t>(paper) * rows() + static_cast<size_t>(row)];
}

// The name, command and log columns hold pointers obtained from the buffer, so they are discarded
// along with it. Used after a failed parse and after a failed build.
void PaperInfoTable::drop() {
  featureName = nullptr;
  resolutions.clear();
  standard.clear();
  geometry.clear();
  custom.clear();
  customRecords.clear();
  buffer_.clear();
  loaded = false;
}

bool PaperInfoTable::parse() {
  bool ok = false;
  try {
    // The lambda gives each failed step a plain return while a single place below drops the
    // half-filled table. Exceptions, such as a failed allocation, take the same path.
    ok = [this] {
      featureName = buffer_.readString();
      if (!featureName) return false;
      uint16_t count = 0;
      // The resolutions must come before the geometry and custom records, because they determine
      // how many rows each paper has.
      if (!buffer_.readValue(count) || !readArray(buffer_, count, resolutions)) return false;
      if (!buffer_.readValue(count) || !readKind(buffer_, standard, count)) return false;
      if (!readArray(buffer_, static_cast<size_t>(count) * rows(), geometry)) return false;
      uint16_t customCount = 0;
      if (!buffer_.readValue(customCount) || !readKind(buffer_, custom, customCount)) return false;
      const size_t records = static_cast<size_t>(customCount) * rows();
      // A custom record needs at least 16 bytes: two strings of four or more and two four-byte
      // offsets. 64 remaining bytes can therefore hold at most four records. The 65536 limit
      // matches the one in build.
      if (records >= 65536 || buffer_.remaining() / 16 < records) return false;
      customRecords.resize(records);
      for (CustomData& record : customRecords) {
        record.widthItem = buffer_.readString();
        record.heightItem = buffer_.readString();
        if (!record.widthItem || !record.heightItem || !buffer_.readValue(record.offsetx) ||
            !buffer_.readValue(record.offsety))
          return false;
      }
      // A file with bytes after its last record is not one this build wrote.
      return buffer_.remaining() == 0;
    }();
  } catch (...) {
    ok = false;
  }
  if (!ok) drop();
  return ok;
}

// Turns the JSON text into the byte layout that parse reads. It fills the buffer alone, not the
// columns, and may leave it half written on failure; ensureLoaded then drops it.
bool PaperInfoTable::build(const std::vector<uint8_t>& source, bool interactive) {
  Json::Value root;
  std::string errors;
  if (!JsonParseText(JsonTextFromBytes(source), root, errors)) {
    // MessageBoxW blocks until it is dismissed, so a non-interactive caller gets the text as debug
    // output instead.
    const std::u16string text = std::u16string(kSource) + u"\n\n" + Utf8ToWide(errors);
    if (interactive)
      MessageBoxW(nullptr, text.c_str(), u"JSON Syntax Error", MB_TOPMOST | MB_ICONWARNING);
    else
      storage_bridge::debugOutput(u"JSON Syntax Error: " + text);
    return false;
  }
  if (!root.isObject()) return false;
  const Json::Value* papers = JsonFindMember(root, u"paperinformation");
  const Json::Value* customs = JsonFindMember(root, u"custompaperinformation");
  // Both sections must be present as objects, though either may be empty.
  if (!papers || !customs || !papers->isObject() || !customs->isObject()) return false;

  const std::vector<std::u16string> names = JsonGetMemberNamesAt(*papers, u"");
  const std::vector<std::u16string> customNames = JsonGetMemberNamesAt(*customs, u"");
  // Larger lists would not fit the 16-bit counts in the buffer.
  if (names.size() > 0xFFFF || customNames.size() > 0xFFFF) return false;

  // The resolution list: the "pixel:" members of the first paper, in member order.
  std::vector<std::u16string> units = {u"mm", u"inch"};
  // units and dpi grow together, so dpi[i] belongs to units[2 + i], the numbering findUnitRow
  // relies on. With no standard papers there are no resolutions, and custom papers get just the
  // millimetre and inch rows.
  std::vector<int16_t> dpi;
  if (!names.empty()) {
    for (const auto& member : JsonGetMemberNamesAt(*papers, u".%", {names.front()})) {
      if (!StartsWith(member, kPixelPrefix)) continue;
      units.push_back(member);
      // "pixel:600" loses its six-character prefix and yields 600.
      dpi.push_back(static_cast<int16_t>(StringToRoundedInt(member.substr(6))));
    }
  }
  // Matches the record limit in parse, which would otherwise refuse the built table. With four
  // units, 16383 custom papers make 65532 records and pass, while 16384 make 65536 and fail.
  if (customNames.size() * units.size() >= 65536) return false;

  buffer_.reserve(8192);
  // A missing feature, or one that is not a string, is written as an empty string, because parse
  // expects a string in this place.
  const std::u16string feature =
      JsonGetTypeAt(root, u".feature") == JsonKindString ? JsonGetStringAt(root, u".feature") : u"";
  if (!buffer_.writeString(feature)) return false;
  const uint16_t r = static_cast<uint16_t>(dpi.size());
  buffer_.appendWord(&r);
  for (int16_t d : dpi) buffer_.appendWord(&d);
  if (!appendKind(buffer_, *papers, names, false)) return false;
  // Nesting paper, unit and key in this order produces the index paper * rows + row that
  // standardRow computes.
  for (const auto& name : names)
    for (const auto& unit : units)
      for (const char16_t* key : kGeometryKeys) append32(buffer_, JsonGetIntAt(*papers, u".%.%.%", {name, unit, key}));
  if (!appendKind(buffer_, *customs, customNames, true)) return false;
  for (const auto& name : customNames)
    for (const auto& unit : units) {
      // For custom papers, width and height are not sizes but the names of items whose current
      // values readCustomSize looks up.
      if (!buffer_.writeString(JsonGetStringAt(*customs, u".%.%.%", {name, unit, u"width"})) ||
          !buffer_.writeString(JsonGetStringAt(*customs, u".%.%.%", {name, unit, u"height"})))
        return false;
      append32(buffer_, JsonGetIntAt(*customs, u".%.%.%", {name, unit, u"offsetx"}));
      append32(buffer_, JsonGetIntAt(*customs, u".%.%.%", {name, unit, u"offsety"}));
    }
  return true;
}

// --- PaperDB ---------------------------------------------------------------

PaperDB::PaperDB(HMODULE module, void* moduleLock, PrinterHandle* printer, CurrentValueSource* values, bool interactive)
    : module_(module),
      moduleLock_(moduleLock),
      printer_(printer),
      values_(values),
      interactive_(interactive),
      table_() {}

PaperDB::~PaperDB() = default;

// Returns null instead of throwing. The new object is owned by the caller and has not loaded its
// table yet; the first query does that.
PaperDB* PaperDB::create(HMODULE module, void* moduleLock, PrinterHandle* printer, CurrentValueSource* values,
                         bool interactive) {
  try {
    return new PaperDB(module, moduleLock, printer, values, interactive);
  } catch (...) {
    return nullptr;  // "Bad Allocation : PaperDB"
  }
}

// Any code other than 1 or 2 is treated as 0, millimetres: a unit of 5 becomes 0.
int32_t PaperDB::checkUnitCode(int32_t unit) { return (unit == 1 || unit == 2) ? unit : 0; }

// A successful load is kept for later calls. After a failure loaded stays false, so the next query
// tries again. Exceptions pass through to the getters, which catch them.
bool PaperDB::ensureLoaded() {
  if (table_.loaded) return true;
  const BinaryCacheFile::TableSource source{module_, moduleLock_, printer_, kSource, kCacheName};
  const bool ok = BinaryCacheFile::loadOrBuild(
      source, table_.buffer(), [this] { return table_.parse(); },
      [this](const std::vector<uint8_t>& json) {
        if (table_.build(json, interactive_)) return true;
        table_.drop();
        return false;
      });
  table_.loaded = ok;
  return ok;
}

// Reads the current width and height of a custom paper and scales them to the unit. The result is
// true when both are nonzero.
bool PaperDB::readCustomSize(int32_t paper, int32_t unit, int16_t resolution, int32_t* pair) {
  if (!values_) return false;
  // Pixels have no items of their own here: they are computed from the inch row, so a resolution
  // missing from the table still works.
  const PaperInfoTable::CustomData* record = table_.customRow(paper, unit == 0 ? 0 : 1);
  if (!record) return false;
  int32_t size[2] = {0, 0};
  const char16_t* items[2] = {record->widthItem, record->heightItem};
  bool numbers = true;
  for (int i = 0; i < 2; ++i) {
    char16_t* text = values_->getItemCurrentValue(items[i]);
    // A missing value stays 0 and leads to a false result at the end, but pair is still written;
    // text that is not a number returns earlier and leaves pair alone.
    if (!text) continue;
    if (!parseWholeInteger(text, size[i])) numbers = false;
    values_->releaseStream(text);
  }
  if (!numbers) return false;
  // An inch item of 850 becomes 850 * 600 / 100 = 5100 pixels at resolution 600, or 8500 for unit
  // 1. The 64-bit products cannot overflow before they are clamped.
  for (int32_t& v : size) {
    if (unit == 2)
      v = clampToInt32(static_cast<int64_t>(v) * resolution / 100);
    else if (unit == 1)
      v = clampToInt32(static_cast<int64_t>(v) * 10);
  }
  pair[0] = size[0];
  pair[1] = size[1];
  return size[0] != 0 && size[1] != 0;
}

// Tries the standard paper first and falls back to the custom one, also when the standard paper
// exists but lacks the requested row. A false result leaves pair zeroed, or holding a custom size
// with a zero side.
bool PaperDB::sizeOf(int32_t standardIndex, int32_t customIndex, int32_t* pair, int32_t unit, int16_t resolution) {
  unit = checkUnitCode(unit);
  const int32_t row = table_.findUnitRow(unit, resolution);
  if (const PaperInfoTable::Geometry* g = table_.standardRow(standardIndex, row)) {
    pair[0] = g->width;
    pair[1] = g->height;
    return true;
  }
  pair[0] = pair[1] = 0;
  if (customIndex < 0 || !values_) return false;
  return readCustomSize(customIndex, unit, resolution, pair);
}

// Unlike sizeOf, this needs the custom row for the requested unit, since the margins come from it;
// a pixel request at an unlisted resolution therefore fails.
bool PaperDB::printableOf(int32_t standardIndex, int32_t customIndex, int32_t* pair, int32_t unit, int16_t resolution) {
  unit = checkUnitCode(unit);
  const int32_t row = table_.findUnitRow(unit, resolution);
  if (const PaperInfoTable::Geometry* g = table_.standardRow(standardIndex, row)) {
    pair[0] = g->pageWidth;
    pair[1] = g->pageHeight;
    return true;
  }
  const PaperInfoTable::CustomData* record = table_.customRow(customIndex, row);
  if (!record) return false;
  int32_t size[2] = {0, 0};
  const bool known = readCustomSize(customIndex, unit, resolution, size);
  if (!values_) return false;
  // The offset is taken off both opposite edges: a width of 5100 with an offset of 100 leaves
  // 4900. The subtraction runs even if the size is not known, so callers must go by the return
  // value and not by pair.
  pair[0] = clampToInt32(static_cast<int64_t>(size[0]) - 2 * static_cast<int64_t>(record->offsetx));
  pair[1] = clampToInt32(static_cast<int64_t>(size[1]) - 2 * static_cast<int64_t>(record->offsety));
  return known;
}

// Offsets are stored for both kinds of paper, so no value source is needed. On failure pair is
// left untouched.
bool PaperDB::offsetOf(int32_t standardIndex, int32_t customIndex, int32_t* pair, int32_t unit, int16_t resolution) {
  const int32_t row = table_.findUnitRow(checkUnitCode(unit), resolution);
  if (const PaperInfoTable::Geometry* g = table_.standardRow(standardIndex, row)) {
    pair[0] = g->offsetx;
    pair[1] = g->offsety;
    return true;
  }
  if (const PaperInfoTable::CustomData* record = table_.customRow(customIndex, row)) {
    pair[0] = record->offsetx;
    pair[1] = record->offsety;
    return true;
  }
  return false;
}

// Refuses bad arguments before any loading, then opens a try block that PAPERDB_END closes; the
// two must be used as a pair in one function.
#define PAPERDB_GUARD(cond)  \
  if (!(cond)) return false; \
  try {                      \
    if (!ensureLoaded()) return false;

#define PAPERDB_END \
  }                 \
  catch (...) {     \
    return false;   \
  }

// Both lists are searched up front and sizeOf chooses between them; the other size, printable and
// offset getters follow the same pattern.
bool PaperDB::getPaperSizeByName(int32_t* pair, const char16_t* name, int32_t unit, int16_t resolution) {
  PAPERDB_GUARD(pair && name)
  return sizeOf(table_.standard.find(name), table_.custom.find(name), pair, unit, resolution);
  PAPERDB_END
}

bool PaperDB::getPaperSizeById(int32_t* pair, int32_t id, int32_t unit, int16_t resolution) {
  PAPERDB_GUARD(pair)
  return sizeOf(table_.standard.find(id), table_.custom.find(id), pair, unit, resolution);
  PAPERDB_END
}

bool PaperDB::getPrintableSizeByName(int32_t* pair, const char16_t* name, int32_t unit, int16_t resolution) {
  PAPERDB_GUARD(pair && name)
  return printableOf(table_.standard.find(name), table_.custom.find(name), pair, unit, resolution);
  PAPERDB_END
}

bool PaperDB::getPrintableSizeById(int32_t* pair, int32_t id, int32_t unit, int16_t resolution) {
  PAPERDB_GUARD(pair)
  return printableOf(table_.standard.find(id), table_.custom.find(id), pair, unit, resolution);
  PAPERDB_END
}

bool PaperDB::getOffsetByName(int32_t* pair, const char16_t* name, int32_t unit, int16_t resolution) {
  PAPERDB_GUARD(pair && name)
  return offsetOf(table_.standard.find(name), table_.custom.find(name), pair, unit, resolution);
  PAPERDB_END
}

bool PaperDB::getOffsetById(int32_t* pair, int32_t id, int32_t unit, int16_t resolution) {
  PAPERDB_GUARD(pair)
  return offsetOf(table_.standard.find(id), table_.custom.find(id), pair, unit, resolution);
  PAPERDB_END
}

bool PaperDB::getPdlCommand(const char16_t* name, int32_t* out) {
  PAPERDB_GUARD(name && out)
  int32_t i = table_.standard.find(name);
  // The comma expression stores the value and then returns true. out is not written when the name
  // is in neither list.
  if (i >= 0) return *out = table_.standard.pdlCommands[i], true;
  i = table_.custom.find(name);
  if (i >= 0) return *out = table_.custom.pdlCommands[i], true;
  return false;
  PAPERDB_END
}

bool PaperDB::getLogId(const char16_t* name, int32_t* out) {
  PAPERDB_GUARD(name && out)
  int32_t i = table_.standard.find(name);
  if (i >= 0) return *out = table_.standard.logIds[i], true;
  i = table_.custom.find(name);
  if (i >= 0) return *out = table_.custom.logIds[i], true;
  return false;
  PAPERDB_END
}

#undef PAPERDB_GUARD
#undef PAPERDB_END

// The text belongs to the table and must not be freed by the caller; null means the table could
// not be loaded.
const char16_t* PaperDB::getFeatureName() {
  try {
    return ensureLoaded() ? table_.featureName : nullptr;
  } catch (...) {
    return nullptr;
  }
}

namespace {
// The member pointer selects which text column to read, so job commands and log strings share one
// search with the standard list first.
const char16_t* findText(const PaperInfoTable& table, const char16_t* name,
                         std::vector<const char16_t*> PaperInfoTable::Kind::*column) {
  int32_t i = table.standard.find(name);
  if (i >= 0) return (table.standard.*column)[i];
  i = table.custom.find(name);
  if (i >= 0) return (table.custom.*column)[i];
  return nullptr;
}
}  // namespace

const char16_t* PaperDB::getJobCommand(const char16_t* name) {
  if (!name) return nullptr;
  try {
    return ensureLoaded() ? findText(table_, name, &PaperInfoTable::Kind::jobCommands) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

const char16_t* PaperDB::getLogString(const char16_t* name) {
  if (!name) return nullptr;
  try {
    return ensureLoaded() ? findText(table_, name, &PaperInfoTable::Kind::logStrings) : nullptr;
  } catch (...) {
    return nullptr;
  }
}
