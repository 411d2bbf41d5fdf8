// TrueType font files and tables: the map of installed fonts, the mapped
// font file, a big-endian reader over font data, one reader per table the
// download needs, and the loaded face (CTrueTypeGlyph) from which glyphs,
// metrics, the soft-font header and character data are taken.
//
// Font data is outside input (a file of the fonts folder or the bytes an
// application hands over): every read is bounded by the size of the data,
// and a read past it rejects the table, the font or the glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "GlyphCodeSet.h"

// ---------------------------------------------------------------------------
// Big-endian read cursor over font data {data start, size, cursor}.

class CByteStreamAccess {
 public:
  CByteStreamAccess() = default;
  CByteStreamAccess(const uint8_t* start, size_t size) { attach(start, size); }

  void attach(const uint8_t* start, size_t size) {
    start_ = start;
    size_ = start ? size : 0;
    cursor_ = 0;
  }
  const uint8_t* start() const { return start_; }
  size_t size() const { return size_; }
  size_t cursor() const { return cursor_; }
  // Positions the cursor at data start + offset (may equal the size).
  void seek(uint64_t offset);
  void skip(uint64_t count) { seek(uint64_t(cursor_) + count); }

  // An unsigned 8, 16 or 32-bit value at the cursor; the cursor advances.
  // A read past the end throws FontReadError (and notes it on the
  // debugger output).
  template <typename T>
  T ReadData();
  uint8_t u8() { return ReadData<uint8_t>(); }
  uint16_t u16() { return ReadData<uint16_t>(); }
  uint32_t u32() { return ReadData<uint32_t>(); }
  int16_t s16() { return int16_t(ReadData<uint16_t>()); }

  // Whether offset..offset+length lies inside the data.
  bool contains(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  // The bytes at offset, or null when the range leaves the data.
  const uint8_t* at(uint64_t offset, uint64_t length) const {
    return contains(offset, length) && start_ ? start_ + offset : nullptr;
  }

 private:
  const uint8_t* start_ = nullptr;
  size_t size_ = 0;
  size_t cursor_ = 0;
};

struct FontReadError : std::runtime_error {
  FontReadError() : std::runtime_error("font data ends before the value") {}
};

// Big-endian values of a byte array (bounds are the caller's).
inline uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void putBe16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
inline void putBe32(std::vector<uint8_t>& v, uint32_t x) {
  putBe16(v, uint16_t(x >> 16));
  putBe16(v, uint16_t(x));
}

// ---------------------------------------------------------------------------
// Font data read piece by piece, so that a reader that walks a few tables
// reads only those (the map of installed faces needs a few hundred bytes of
// each file).

class FontPieces {
 public:
  virtual ~FontPieces() = default;
  // The size of the whole data.
  virtual uint64_t size() const = 0;
  // Whether offset..offset+length lies inside the data.
  bool contains(uint64_t offset, uint64_t length) const { return offset <= size() && length <= size() - offset; }
  // A reader over the data from offset on, at most length bytes of it
  // (fewer where the data ends, none from past its end); the reader's
  // offsets count from the piece's start. It stays valid while this object
  // lives.
  virtual CByteStreamAccess piece(uint64_t offset, uint64_t length) = 0;
};

// The pieces of data held in memory by the caller.
class FontPiecesInMemory : public FontPieces {
 public:
  FontPiecesInMemory(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  uint64_t size() const override { return size_; }
  CByteStreamAccess piece(uint64_t offset, uint64_t length) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// The pieces of a font file, each read when it is asked for. The file's
// first block, read on opening, holds the header and table directory of
// most fonts.
class FontFilePieces : public FontPieces {
 public:
  FontFilePieces() = default;
  ~FontFilePieces() override;
  FontFilePieces(const FontFilePieces&) = delete;
  FontFilePieces& operator=(const FontFilePieces&) = delete;

  // Opens the file (Windows path); false when it cannot be read or is empty.
  bool open(const std::u16string& path);
  uint64_t size() const override { return size_; }
  CByteStreamAccess piece(uint64_t offset, uint64_t length) override;

 private:
  // Up to length bytes at offset; fewer when the file ends sooner.
  std::vector<uint8_t> read(uint64_t offset, uint64_t length) const;

  void* file_ = reinterpret_cast<void*>(intptr_t(-1));
  uint64_t size_ = 0;
  std::vector<uint8_t> first_;
  std::deque<std::vector<uint8_t>> pieces_;  // a deque: the readers handed out stay valid
};

// ---------------------------------------------------------------------------
// A read-only mapping of one whole file.

class FontFile {
 public:
  FontFile() = default;
  virtual ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  // Closes an earlier mapping, then maps the file (Windows path); the view
  // or null.
  virtual const uint8_t* map(const std::u16string& path);
  virtual const uint8_t* data() const { return view_; }
  virtual void unmap();
  size_t size() const { return size_; }

 private:
  void* file_ = reinterpret_cast<void*>(intptr_t(-1));
  void* mapping_ = reinterpret_cast<void*>(intptr_t(-1));
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
};

// ---------------------------------------------------------------------------
// The process's map of installed faces: full name -> font file path.
// Built on the first request that finds it empty or made for another
// Windows folder; shared by every thread of the process, so every access
// takes its lock.

class FontMap {
 public:
  // The path of the face of that full name (exact, case-sensitive); the
  // map is built first when it is not yet made. False when there is none.
  static bool lookup(const std::u16string& fullName, std::u16string& path);
  // A copy of the whole map (building it when not yet made).
  static std::map<std::u16string, std::u16string> entries();
  // Full names of every face of a font file or collection; a failure
  // while reading gives the names gathered so far.
  static std::vector<std::u16string> collectEntries(const uint8_t* data, size_t size);
  static std::vector<std::u16string> collectEntries(FontPieces& font);

 private:
  // The map of the current Windows folder (the lock held).
  static std::map<std::u16string, std::u16string>& current();
  // The faces of the fonts of that Windows folder.
  static void build(const std::u16string& windowsFolder, std::map<std::u16string, std::u16string>& map);
  static void scanFolder(const std::u16string& pattern, std::map<std::u16string, std::u16string>& map);
};

// ---------------------------------------------------------------------------
// Table readers.

class TrueTypeTable {
 public:
  virtual ~TrueTypeTable() = default;
  virtual void AttachStream(const CByteStreamAccess& stream) { stream_ = stream; }
  // Keeps offset and length and reads what the reader keeps; false (and
  // a reason) when the table is rejected. Every reader first checks that
  // the table lies inside the font data.
  virtual bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length);

  uint32_t offset() const { return offset_; }
  uint32_t length() const { return length_; }
  const std::string& reason() const { return reason_; }
  // The table's bytes followed by zero bytes up to a multiple of 4;
  // false when they cannot be read.
  bool WriteData(std::vector<uint8_t>& out) const;
  // The padded length: the smallest multiple of 4 not below the length.
  uint32_t paddedLength() const { return (length_ + 3u) & ~3u; }

 protected:
  // Reader over the whole font data, cursor at table offset + offset.
  CByteStreamAccess& at(uint32_t offset);
  bool reject(const char* reason) {
    reason_ = reason;
    return false;
  }

  uint32_t offset_ = 0;
  uint32_t length_ = 0;
  CByteStreamAccess stream_;
  std::string reason_;
};

class MaxpTable : public TrueTypeTable {
 public:
  bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) override;
  uint16_t numGlyphs = 0;
  uint16_t maxComponentDepth = 0;
};

class HeadTable : public TrueTypeTable {
 public:
  bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) override;
  uint16_t unitsPerEm = 0;
  uint16_t indexToLocFormat = 0;
};

class HheaTable : public TrueTypeTable {
 public:
  bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) override;
  int16_t ascender = 0;
  int16_t descender = 0;
  uint16_t numberOfLongMetrics = 0;
};

class HmtxTable : public TrueTypeTable {
 public:
  // Advance and side bearing of glyph g with n long metrics; false when
  // the entry lies outside the table.
  bool GetMetrics(uint16_t g, uint16_t n, int16_t& sideBearing, uint16_t& advance) const;
};

class Os2Table : public TrueTypeTable {
 public:
  bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) override;
};

// Keeps a Windows format 4 subtable: the Unicode BMP one (3,1), else another
// (a symbol font's 3,0). Subtables of other formats and platforms are left
// alone; malformed Windows records reject the table.
class CmapTable : public TrueTypeTable {
 public:
  bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) override;
  // Glyph of a character code through the Windows format 4 subtable; 0
  // for unmapped codes, glyphs above maxGlyph and lookups outside it.
  uint16_t GetGlyphIndex(uint16_t code, uint16_t maxGlyph) const {
    if (code < latin_.size() && latinMax_ == maxGlyph && latin_[code] != 0) {
      return uint16_t(latin_[code] - 1);
    }
    return remembered(code, maxGlyph);
  }
  // Characters of all segments (wrapping in 16 bits), cached; false when
  // the subtable is malformed (the count stays 0).
  bool CountChars(uint16_t& count);
  const std::vector<uint8_t>& subtable() const { return subtable_; }
  uint16_t mapping() const { return mapping_; }

 private:
  // The lookup, kept for the first 256 codes.
  uint16_t remembered(uint16_t code, uint16_t maxGlyph) const;
  uint16_t lookup(uint16_t code, uint16_t maxGlyph) const;

  std::vector<uint8_t> subtable_;  // from segCountX2 to the subtable's end
  uint16_t countCache_ = 0;
  uint16_t mapping_ = 621;
  // The glyphs of the first 256 codes as looked up for latinMax_ (glyph + 1,
  // 0 before the first lookup): text asks for the same few again and again.
  mutable std::vector<uint32_t> latin_;
  mutable uint16_t latinMax_ = 0;
};

class NameTable : public TrueTypeTable {
 public:
  // A reader of the first "name" entry of the table directory at the given
  // offset (offset and length 0 when there is none).
  static std::unique_ptr<NameTable> Find(const CByteStreamAccess& stream, uint64_t directoryOffset);
  // The same, reading only the directory and the table.
  static std::unique_ptr<NameTable> Find(FontPieces& font, uint64_t directoryOffset);
  bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) override;
  virtual void Parse();
  std::vector<std::u16string> GetFamilyNames();
  std::vector<std::u16string> GetFullNames();
  const std::string& postScriptName() {
    Parse();
    return postScript_;
  }

 private:
  // The "name" entry of the directory at the reader's cursor (at its table
  // count); false when there is none. A directory cut short throws.
  static bool entryOf(CByteStreamAccess& directory, uint32_t& offset, uint32_t& length);

  std::string postScript_;
  std::vector<std::u16string> families_;
  std::vector<std::u16string> fullNames_;
  bool parsed_ = false;
};

class MortTable : public TrueTypeTable {
 public:
  bool load(const CByteStreamAccess& stream, uint32_t offset, uint32_t length) override;
  uint16_t pairCount() const { return pairs_; }
  uint16_t substitutionSize() const { return size_; }
  // The pairs as stored in the font, then FF FF FF FF.
  const std::vector<uint8_t>& substitutions() const { return data_; }
  bool WriteSubstitutions(std::vector<uint8_t>& out) const;
  // The last pair's substitute of glyph g; false when g has none.
  bool substitute(uint16_t g, uint16_t& out) const;

 private:
  uint16_t pairs_ = 0;
  uint16_t size_ = 0;
  std::vector<uint8_t> data_;
};

// ---------------------------------------------------------------------------
// Glyphs sent under a font name (16-bit glyph indices).

class DownloadedGlyphs {
 public:
  DownloadedGlyphs() = default;
  DownloadedGlyphs(const DownloadedGlyphs& other) : map_(other.map_) {}
  DownloadedGlyphs& operator=(const DownloadedGlyphs& other) {
    map_ = other.map_;
    last_ = nullptr;
    return *this;
  }

  void reset(const std::u16string& name) { map_[name].clear(); }
  bool add(const std::u16string& name, uint16_t index);
  bool contains(const std::u16string& name, uint16_t index) const;
  bool has(const std::u16string& name) const { return map_.count(name) != 0; }
  // The codes sent for the name, or null; the set stays in place while this
  // object lives (an entry is never erased).
  GlyphCodeSet* codes(const std::u16string& name) {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : &it->second;
  }

 private:
  using Entry = std::pair<const std::u16string, GlyphCodeSet>;
  // The codes sent for the name, or null; the glyphs of a run ask for one
  // name after another, so the entry found last is tried first.
  const Entry* find(const std::u16string& name) const;

  std::unordered_map<std::u16string, GlyphCodeSet> map_;
  mutable const Entry* last_ = nullptr;  // entries stay in place: none is erased
};

struct GlyphData {
  uint16_t index = 0;
  std::vector<uint8_t> bytes;  // PCL XL character data (class 1 or 2)
};

// ---------------------------------------------------------------------------
// One loaded TrueType face.

class CTrueTypeGlyph {
 public:
  CTrueTypeGlyph() = default;
  virtual ~CTrueTypeGlyph();
  CTrueTypeGlyph(const CTrueTypeGlyph&) = delete;
  CTrueTypeGlyph& operator=(const CTrueTypeGlyph&) = delete;

  // An installed face by full name; null when it is not installed or not
  // loadable.
  static std::unique_ptr<CTrueTypeGlyph> CreateFromName(const std::u16string& fullName);
  // A face of font data owned by the caller (it must outlive the font or
  // be replaced through SetFontData); null when the data is not loadable.
  static std::unique_ptr<CTrueTypeGlyph> CreateFromData(const uint8_t* data, size_t size,
                                                        const std::u16string& faceName, const std::u16string& fontName);
  // Reads the tables; throws std::runtime_error with the reason.
  void LoadFont(const uint8_t* data, size_t size, const std::u16string& faceName, const std::u16string& fontName);
  // Points the font at a new copy of the same file.
  void SetFontData(const uint8_t* data, size_t size);
  static uint32_t GetFaceIndex(const uint8_t* data, size_t size, const std::u16string& faceName);

  // Glyph data of g with what it needs (components, vertical substitute).
  bool DownloadGlyph(uint16_t g, uint16_t depth, std::vector<GlyphData>& list);
  // DownloadGlyph at depth 0, whole or not at all: when the build fails the
  // list is left as it was and what the build had emitted counts as not
  // emitted, so that a later glyph builds it again.
  bool DownloadWholeGlyph(uint16_t g, std::vector<GlyphData>& list);
  // 0: the vector holds the soft-font header; 1: built before under the
  // font name (the vector is empty); -1: the font data could not be read.
  int buildFontHeader(std::vector<uint8_t>& out);
  // Appends one 16-byte table entry (nothing when offset is non-zero and
  // length 0); the next offset.
  static uint32_t WriteTableEntry(const char* tag, uint32_t offset, uint32_t length, std::vector<uint8_t>& out);
  // The 10- or 12-byte character head of glyph g; throws "GetMetrics Failed".
  void WriteCharHeader(uint16_t g, uint32_t glyphLength, std::vector<uint8_t>& out) const;

  uint16_t GetGlyphIndex(uint16_t code) const {
    return cmap && maxp ? cmap->GetGlyphIndex(code, uint16_t(maxp->numGlyphs - 1)) : 0;
  }
  // 0, or -1 when a metric lookup fails.
  int GetStringMetrics(double size, const uint16_t* glyphs, uint32_t count, double* total, double* ascent,
                       double* descent) const;
  // The PostScript name, empty when there is none.
  std::string GetPostScriptName();

  const std::u16string& fontName() const { return name_; }
  uint32_t faceOffset() const { return faceOffset_; }
  bool emitted(uint16_t g) const { return size_t(g / 8) < emitted_.size() && (emitted_[g / 8] & (1u << (g % 8))) != 0; }
  DownloadedGlyphs& downloaded() { return downloaded_; }
  // Tables dropped while loading, as "tag: reason" (for diagnostics).
  const std::vector<std::string>& loadNotes() const { return notes_; }

  // The readers (null when the table is absent or was rejected).
  std::unique_ptr<Os2Table> os2;
  std::unique_ptr<MaxpTable> maxp;
  std::unique_ptr<TrueTypeTable> cvt, fpgm, prep;
  std::unique_ptr<CmapTable> cmap;
  std::unique_ptr<NameTable> name;
  std::unique_ptr<HeadTable> head;
  std::unique_ptr<HheaTable> hhea, vhea;
  std::unique_ptr<TrueTypeTable> loca;
  std::unique_ptr<HmtxTable> hmtx, vmtx;
  std::unique_ptr<TrueTypeTable> glyf;
  std::unique_ptr<MortTable> mort;

 private:
  void GetTableDir();
  void attachAll();
  bool locate(uint16_t g, uint32_t& start, uint32_t& length) const;
  // Appends the glyph's character data to the list; its glyph bytes in the
  // font data (null for an empty glyph).
  const uint8_t* BuildCharData(uint16_t g, uint32_t start, uint32_t length, std::vector<GlyphData>& list);
  void DownloadDependents(const std::vector<uint8_t>& bytes, size_t glyphStart, uint16_t depth,
                          std::vector<GlyphData>& list);
  void setEmitted(uint16_t g, bool on);

  CByteStreamAccess stream_;
  std::vector<uint8_t> emitted_;
  uint32_t faceOffset_ = 0;
  DownloadedGlyphs downloaded_;
  std::u16string name_;
  FontFile file_;
  std::vector<std::string> notes_;
  uint16_t substituteChain_ = 0;
};

// Composite nesting is bounded by the font's maxComponentDepth and by this.
constexpr uint16_t kMaxComponentDepth = 32;
