// Readers of the TrueType tables the download needs. Each reader first
// checks that its table lies inside the font data; every later read is
// bounded by the table (or throws FontReadError at the data's end).
#include <cstring>

#include "TrueTypeFont.h"

namespace {

constexpr uint32_t kVersion1 = 0x00010000;

}  // namespace

// --- TrueTypeTable -----------------------------------------------------------

CByteStreamAccess& TrueTypeTable::at(uint32_t offset) {
  // The sum is taken in 64 bits so that it cannot wrap. The returned reference is the table's one
  // shared stream: a second at() moves the position under a reference obtained earlier, so finish
  // one record before seeking to another.
  stream_.seek(uint64_t(offset_) + offset);
  return stream_;
}

bool TrueTypeTable::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  stream_ = stream;
  offset_ = offset;
  length_ = length;
  // An offset of 0 counts as no table here, just like a length of 0. The loaders that use place()
  // do not share this rule and accept offset 0 if the range fits.
  if (offset == 0 || length == 0) {
    return reject("Invalid font(Table is empty)");
  }
  if (!stream_.contains(offset, length)) {
    return reject("Invalid font(Table lies outside the font data)");
  }
  return true;
}

bool TrueTypeTable::WriteData(std::vector<uint8_t>& out) const {
  if (length_ == 0) {
    return true;
  }
  const uint8_t* p = stream_.at(offset_, length_);
  if (p == nullptr) {
    return false;
  }
  out.insert(out.end(), p, p + length_);
  out.insert(out.end(), paddedLength() - length_, 0);
  return true;
}

// --- fixed-layout tables -------------------------------------------------------

namespace {

// Keeps offset and length and checks the range (an empty table passes).
bool place(CByteStreamAccess& mine, const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  mine = stream;
  return stream.contains(offset, length);
}

}  // namespace

bool MaxpTable::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  offset_ = offset;
  length_ = length;
  // The last field read below starts at byte 30 and takes two bytes, hence the minimum of 32.
  // place() stands first because it also sets stream_, which at() needs.
  if (!place(stream_, stream, offset, length) || length < 32) {
    return reject("Invalid font(Illeagal length)");
  }
  if (at(0).u32() != kVersion1) {
    return reject("Invalid font(Illeagal version)");
  }
  numGlyphs = at(4).u16();
  maxComponentDepth = at(30).u16();
  if (numGlyphs == 0) {
    return reject("Invalid font(NumGlyphs is 0)");
  }
  return true;
}

bool HeadTable::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  offset_ = offset;
  length_ = length;
  if (!place(stream_, stream, offset, length) || length < 54) {
    return reject("Invalid font(Illeagal length)");
  }
  if (at(0).u32() != kVersion1) {
    return reject("Invalid font(Illeagal version)");
  }
  unitsPerEm = at(18).u16();
  indexToLocFormat = at(50).u16();
  // 0 selects 16-bit glyph offsets in the loca table and 1 selects 32-bit ones.
  if (indexToLocFormat > 1) {
    return reject("Invalid font(Illeagal IndexToLocFormat)");
  }
  return true;
}

bool HheaTable::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  offset_ = offset;
  length_ = length;
  if (!place(stream_, stream, offset, length) || length < 36) {
    return reject("Invalid font(Illeagal legth)");
  }
  if (at(0).u32() != kVersion1) {
    return reject("Invalid font(Illeagal version)");
  }
  ascender = at(4).s16();
  descender = at(6).s16();
  numberOfLongMetrics = at(34).u16();
  return true;
}

bool Os2Table::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  offset_ = offset;
  length_ = length;
  if (!place(stream_, stream, offset, length) || length < 78) {
    return reject("Invalid font(Illeagal length)");
  }
  return true;
}

// The table starts with n four-byte pairs of advance and side bearing; glyphs from n on have just
// a two-byte bearing and share the last pair's advance. With n = 3, glyph 1 reads its advance at 4
// and its bearing at 6, while glyph 5 reads its advance at 8 and its bearing at 2 * 3 + 2 * 5 =
// 16, the third entry after the 12 bytes of pairs. On false both outputs keep their old values.
bool HmtxTable::GetMetrics(uint16_t g, uint16_t n, int16_t& sideBearing, uint16_t& advance) const {
  if (n == 0) {
    return false;
  }
  uint64_t advanceAt, bearingAt;
  if (g < n) {
    advanceAt = 4ull * g;
    bearingAt = 4ull * g + 2;
  } else {
    advanceAt = 4ull * n - 4;
    bearingAt = 2ull * n + 2ull * g;
  }
  if (advanceAt + 2 > length_ || bearingAt + 2 > length_) {
    return false;
  }
  const uint8_t* a = stream_.at(uint64_t(offset_) + advanceAt, 2);
  const uint8_t* b = stream_.at(uint64_t(offset_) + bearingAt, 2);
  if (a == nullptr || b == nullptr) {
    return false;
  }
  advance = be16(a);
  sideBearing = int16_t(be16(b));
  return true;
}

// --- cmap ----------------------------------------------------------------------

bool CmapTable::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  // Validates the directory and copies the chosen subtable into subtable_, which lookup() and
  // CountChars() then read without going back to the stream.
  offset_ = offset;
  length_ = length;
  if (!place(stream_, stream, offset, length) || length < 4) {
    return reject("Illeagal CMAP( Length is less than 4 bytes).");
  }
  if (at(0).u16() != 0) {
    return reject("Illeagal CMAP( Version is not 0 ).");
  }
  const uint16_t tables = at(2).u16();
  if (tables == 0) {
    return reject("Illeagal CMAP( Table is Nothig ).");
  }
  if (length < 8u * tables + 4u) {
    return reject("Illeagal CMAP( Missmatch Table Count & CMAP size ).");
  }
  // The download maps codes through a Windows format 4 subtable: the
  // Unicode BMP one (3,1) when the font has it, else the last other
  // Windows format 4 subtable (a symbol font's 3,0). Windows subtables of
  // other formats (3,10 format 12 for the codes beyond the BMP) are not
  // read and are left alone, as are the other platforms' subtables (the
  // format 14 variation sequences among them). Every Windows record must
  // still point inside the table, and every Windows format 4 subtable must
  // be well formed, used or not.
  uint32_t chosen = 0, chosenLength = 0;
  bool found = false, unicode = false, otherFormat = false;
  for (uint16_t i = 0; i < tables; ++i) {
    // s and t below are the same stream, so the record's three fields are read before at(sub)
    // moves it, and each pass seeks to its own record again.
    CByteStreamAccess& s = at(4u + 8u * i);
    const uint16_t platform = s.u16();
    const uint16_t encoding = s.u16();
    const uint32_t sub = s.u32();
    if (platform != 3) {
      continue;
    }
    // Six bytes cover the format, length and language words read next; the 64-bit sum keeps an
    // offset near 4 GB from wrapping past the test.
    if (uint64_t(sub) + 6 > length) {
      return reject("Illeagal CMAP( Illeagal Subtable Offset ).");
    }
    CByteStreamAccess& t = at(sub);
    const uint16_t format = t.u16();
    if (format != 4) {
      otherFormat = true;
      continue;
    }
    const uint16_t subLength = t.u16();
    if (subLength < 26) {
      return reject("Illeagal CMAP( Subtable Size is less than 26 bytes ).");
    }
    if (t.u16() != 0) {
      return reject("Illeagal CMAP( Subtaable version is not 0 ).");
    }
    if (uint64_t(sub) + subLength > length) {
      return reject("Illeagal CMAP( Illeagal Subtable Offset ).");
    }
    const bool isUnicode = encoding == 1;
    // With records in the order (3,0), (3,1) the second replaces the first; in the order (3,1),
    // (3,0) the second is passed over because unicode is already set.
    if (isUnicode || !unicode) {  // the last of the preferred kind stays
      chosen = sub;
      chosenLength = subLength;
      unicode = unicode || isUnicode;
      found = true;
    }
  }
  if (!found) {
    // Glyph lookups and the character count need a Windows format 4 subtable.
    return reject(otherFormat ? "Illeagal CMAP( Subtable Format is not 4 )."
                              : "Illeagal CMAP( Windows Subtable is Nothing ).");
  }
  // The format, length and language words are dropped, so offset 0 in subtable_ is segCountX2. The
  // offsets in lookup() and CountChars() count from there.
  const uint8_t* bytes = stream_.at(uint64_t(offset_) + chosen + 6, chosenLength - 6u);
  if (bytes == nullptr) {
    return reject("Illeagal CMAP( Illeagal Subtable Offset ).");
  }
  subtable_.assign(bytes, bytes + (chosenLength - 6u));
  latin_.clear();
  return true;
}

// Caches lookups for codes below 256. A slot holds glyph + 1 and 0 means not looked up yet, so a
// code without a glyph is remembered as 1 and not searched again. The slots are 32 bits wide
// because glyph 65535 is stored as 65536.
uint16_t CmapTable::remembered(uint16_t code, uint16_t maxGlyph) const {
  if (code >= 256) {
    return lookup(code, maxGlyph);
  }
  // Since lookup() turns glyphs above maxGlyph into 0, results found under another limit cannot be
  // reused.
  if (latin_.empty() || latinMax_ != maxGlyph) {
    latin_.assign(256, 0);
    latinMax_ = maxGlyph;
  }
  uint32_t& glyph = latin_[code];
  if (glyph == 0) {
    glyph = uint32_t(lookup(code, maxGlyph)) + 1;
  }
  return uint16_t(glyph - 1);
}

uint16_t CmapTable::lookup(uint16_t code, uint16_t maxGlyph) const {
  const size_t size = subtable_.size();
  if (size < 2) {
    return 0;
  }
  const uint8_t* p = subtable_.data();
  // The size test below covers the 8 head bytes, the 2 pad bytes and four arrays of 2 bytes per
  // segment, so the array reads in the loop need no test of their own. glyphIdArray lies beyond
  // that and is tested at each use.
  const size_t segments = be16(p) / 2;
  // segCountX2, searchRange, entrySelector, rangeShift, endCode[n], pad,
  // startCode[n], idDelta[n], idRangeOffset[n], glyphIdArray.
  if (size < 8 * segments + 10) {
    return 0;
  }
  const size_t ends = 8, starts = 10 + 2 * segments, deltas = 10 + 4 * segments, ranges = 10 + 6 * segments;
  uint16_t result = 0;
  for (size_t i = 0; i < segments; ++i) {
    const uint16_t end = be16(p + ends + 2 * i);
    // Segments are sorted by end code, so those ending before code are passed over and one
    // starting after it ends the search. A hit does not leave the loop: if segments overlap, a
    // later one that also covers code overrides the result.
    if (end < code) {
      continue;
    }
    const uint16_t start = be16(p + starts + 2 * i);
    if (start > code) {
      break;
    }
    const uint16_t delta = be16(p + deltas + 2 * i);
    const uint16_t range = be16(p + ranges + 2 * i);
    if (range == 0) {
      // The sum wraps at 16 bits, as the format intends: code 0x41 with delta 0xFFE3 gives
      // 0x10024, kept as glyph 0x24.
      result = uint16_t(code + delta);
    } else {
      // idRangeOffset counts from its own position in the table. With 2 segments, ranges is 22;
      // for i = 0, range 4 and the fourth code of the segment the glyph lies at 22 + 0 + 4 + 6 =
      // 32.
      const size_t at = ranges + 2 * i + range + 2 * size_t(code - start);
      if (at + 2 > size) {
        result = 0;
      } else {
        const uint16_t value = be16(p + at);
        // A stored 0 means the missing glyph and must stay 0, so delta is not added.
        result = value != 0 ? uint16_t(value + delta) : 0;
      }
    }
  }
  return result > maxGlyph ? 0 : result;
}

// Sums the segment lengths and keeps the total in countCache_, where 0 stands for not counted yet.
// On failure count is 0 and nothing is cached.
bool CmapTable::CountChars(uint16_t& count) {
  if (countCache_ != 0) {
    count = countCache_;
    return true;
  }
  count = 0;
  const size_t size = subtable_.size();
  if (size < 2) {
    return false;
  }
  const uint8_t* p = subtable_.data();
  const size_t segments = be16(p) / 2;
  if (size < 8 * segments + 10) {
    return false;  // "Invalid font( Mismatch length and segCount )"
  }
  uint16_t total = 0;
  for (size_t i = 0; i < segments; ++i) {
    const uint16_t end = be16(p + 8 + 2 * i);
    const uint16_t start = be16(p + 10 + 2 * segments + 2 * i);
    if (end < start) {
      return false;  // "Invalid font( StartCharCode is larger than EndCharCode )"
    }
    // Both ends belong to the segment: 0x20 to 0x7E adds 95. A closing segment 0xFFFF to 0xFFFF
    // adds one as well.
    total = uint16_t(total + (end - start + 1));
  }
  countCache_ = total;
  count = total;
  return true;
}

// --- name ----------------------------------------------------------------------

bool NameTable::entryOf(CByteStreamAccess& directory, uint32_t& offset, uint32_t& length) {
  // The directory must stand at the table count, past the 4-byte version of the font header. After
  // the count come 6 bytes of search fields and then 16-byte records of tag, checksum, offset and
  // length.
  const uint16_t tables = directory.u16();
  directory.skip(6);
  for (uint16_t i = 0; i < tables; ++i) {
    const uint32_t tag = directory.u32();
    directory.u32();
    offset = directory.u32();
    length = directory.u32();
    if (tag == 0x6E616D65) {  // "name"
      return true;
    }
  }
  // offset and length may now hold the last record's values, so a caller may use them on true
  // alone.
  return false;
}

std::unique_ptr<NameTable> NameTable::Find(const CByteStreamAccess& stream, uint64_t directoryOffset) {
  auto table = std::make_unique<NameTable>();
  CByteStreamAccess s = stream;
  s.seek(directoryOffset);
  uint32_t offset = 0, length = 0;
  // A font without a usable name table still gets an object, one with nothing loaded, so the
  // caller receives no null pointer.
  if (entryOf(s, offset, length) && !table->load(stream, offset, length)) {
    table = std::make_unique<NameTable>();
  }
  return table;
}

std::unique_ptr<NameTable> NameTable::Find(FontPieces& font, uint64_t directoryOffset) {
  auto table = std::make_unique<NameTable>();
  // The count is fetched first because it sets the size of the directory piece: 12 tables need 8 +
  // 192 = 200 bytes.
  const uint16_t tables = font.piece(directoryOffset, 2).u16();
  CByteStreamAccess s = font.piece(directoryOffset, 8 + 16ull * tables);
  uint32_t offset = 0, length = 0;
  if (entryOf(s, offset, length)) {
    // The table's own piece: its offsets count from the table's start.
    if (!font.contains(offset, length) || !table->load(font.piece(offset, length), 0, length)) {
      table = std::make_unique<NameTable>();
    }
  }
  return table;
}

// Offset 0 is allowed, as the table may arrive as a piece of its own. No name is read yet; Parse()
// does that on the first request.
bool NameTable::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  offset_ = offset;
  length_ = length;
  parsed_ = false;
  if (!place(stream_, stream, offset, length)) {
    // With a length of 0 a later Parse() stops at once instead of reading outside the data.
    offset_ = length_ = 0;
    return reject("Invalid font(Table lies outside the font data)");
  }
  return true;
}

void NameTable::Parse() {
  if (parsed_) {
    return;
  }
  // Set before reading, so that a table that breaks off is not read a second time and its names
  // are not added twice.
  parsed_ = true;
  if (length_ < 6) {
    return;
  }
  try {
    CByteStreamAccess& s = at(0);
    s.u16();  // format
    const uint16_t count = s.u16();
    const uint16_t strings = s.u16();
    for (uint32_t i = 0; i < count; ++i) {
      // A count larger than the table can hold ends the loop at the last whole record: 30 bytes
      // hold two.
      if (6u + 12u * (i + 1) > length_) {
        break;
      }
      CByteStreamAccess& r = at(6u + 12u * i);
      const uint16_t platform = r.u16();
      const uint16_t encoding = r.u16();
      r.u16();  // language
      const uint16_t id = r.u16();
      const uint16_t bytes = r.u16();
      const uint16_t where = r.u16();
      // Only the names kept below are read.
      const bool postScript = id == 6 && (encoding == 0 || encoding == 1) && postScript_.empty();
      if (platform != 3 || !(postScript || ((id == 1 || id == 4) && encoding == 1))) {
        continue;
      }
      // An odd length is rounded up to whole UTF-16 units, 7 bytes to 4 units, and the range test
      // then covers all 8 bytes.
      const uint32_t units = (bytes + 1u) / 2u;
      const uint64_t begin = uint64_t(strings) + where;
      if (begin + 2ull * units > length_) {
        continue;  // a string outside the table is left out
      }
      std::u16string text;
      CByteStreamAccess& t = at(uint32_t(begin));
      for (uint32_t k = 0; k < units; ++k) {
        text.push_back(char16_t(t.u16()));
      }
      if (postScript) {
        for (char16_t c : text) {
          // PostScript names are ASCII, so the low byte carries the character; the first zero one
          // ends the name.
          if (uint8_t(c) == 0) {
            break;
          }
          postScript_.push_back(char(uint8_t(c)));
        }
      } else if ((id == 1 || id == 4) && encoding == 1) {
        text = text.substr(0, text.find(u'\0'));
        (id == 1 ? families_ : fullNames_).push_back(text);
      }
    }
  } catch (const FontReadError&) {
    // The names read so far.
  }
}

std::vector<std::u16string> NameTable::GetFamilyNames() {
  Parse();
  return families_;
}

std::vector<std::u16string> NameTable::GetFullNames() {
  Parse();
  return fullNames_;
}

// --- mort ----------------------------------------------------------------------

namespace {

// The 76-byte head of a vertical substitution table; -1 marks bytes that
// are not compared.
const int16_t kMortTemplate[76] = {
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,  // version, chains, flags
    -1,   -1,   -1,   -1,                                                    // chain length
    0x00, 0x03, 0x00, 0x01,                                                  // features, subtables
    0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,  // type 3 setting 0
    0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE,  // type 3 setting 1
    0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // type 8 setting 0
    -1,   -1,                                                                // subtable length
    0x80, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x04,              // coverage, flags, format, unit
    -1,   -1,                                                                // nUnits (read)
    -1,   -1,   -1,   -1,   -1,   -1,                                        // search fields
};

}  // namespace

bool MortTable::load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) {
  offset_ = offset;
  length_ = length;
  if (!place(stream_, stream, offset, length) || length <= 76) {
    return reject("Invalid font(Illeagal length)");
  }
  const uint8_t* p = stream_.at(offset, length);
  for (size_t i = 0; i < 76; ++i) {
    if (kMortTemplate[i] >= 0 && p[i] != uint8_t(kMortTemplate[i])) {
      return reject("Invalid font(Illeagal MORT header)");
    }
  }
  const uint16_t units = be16(p + 68);
  // 4 x units + 4 must stay within 16 bits.
  if (units == 0 || units > 16382 || length < 76u + 4u * units) {
    return reject("Invalid font(MORT entry is 0 or size mismatch)");
  }
  pairs_ = units;
  // Counts the pairs and the 4-byte end mark. 16382 pairs give 65532; one more would give 65536
  // and be stored as 0.
  size_ = uint16_t(4u * units + 4u);
  data_.assign(p + 76, p + 76 + 4u * units);
  // A pair of 0xFFFF glyphs closes the list. It counts in size_ but not in pairs_, so substitute()
  // does not compare it.
  data_.insert(data_.end(), 4, 0xFF);
  return true;
}

bool MortTable::WriteSubstitutions(std::vector<uint8_t>& out) const {
  out.insert(out.end(), data_.begin(), data_.end());
  return true;
}

// Scans the pairs in order; when a glyph is listed twice the last pair wins. out is left untouched
// on false.
bool MortTable::substitute(uint16_t g, uint16_t& out) const {
  bool found = false;
  for (size_t i = 0; i < pairs_; ++i) {
    if (be16(&data_[4 * i]) == g) {
      out = be16(&data_[4 * i + 2]);
      found = true;
    }
  }
  return found;
}

// --- DownloadedGlyphs ------------------------------------------------------------

const DownloadedGlyphs::Entry* DownloadedGlyphs::find(const std::u16string& name) const {
  // Compared as bytes: the text comparison goes one character at a time.
  if (last_ && last_->first.size() == name.size() &&
      std::memcmp(last_->first.data(), name.data(), name.size() * sizeof(char16_t)) == 0) {
    return last_;
  }
  auto it = map_.find(name);
  if (it == map_.end()) {
    return nullptr;
  }
  // Remembers the hit for the next call with the same name. last_ points into map_, so code that
  // removes that entry must clear it too.
  last_ = &*it;
  return last_;
}

// Does not create entries: a name that is not in map_ yet is refused and the glyph is not
// recorded.
bool DownloadedGlyphs::add(const std::u16string& name, uint16_t index) {
  auto it = map_.find(name);
  if (it == map_.end()) {
    return false;
  }
  it->second.add(index);
  return true;
}

bool DownloadedGlyphs::contains(const std::u16string& name, uint16_t index) const {
  const Entry* entry = find(name);
  return entry && entry->second.contains(index);
}
