// The byte format between the DDI side of the graphics module and its job
// core: outer blocks (job, document and page events, drawing records) and the
// inner drawing records, little-endian, with a writer and a checked reader.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "windows.h"
#include "winddi.h"

namespace records {

enum OuterCode : BYTE {
  JobText = 240,
  DocumentText = 241,
  PageText = 242,
  PageBody = 243,
  PageEnd = 244,
  DrawingRecords = 245,
};

enum InnerCode : WORD {
  SetFont = 16,
  BeginText = 17,
  EndText = 18,
  BeginFontHeader = 20,
  EndFontHeader = 21,
  ReadFontHeader = 22,
  BeginChar = 23,
  ReadChar = 24,
  EndChar = 25,
  SetPageOrigin = 33,
  SetPageRotate = 34,
  SetPageScale = 35,
  SetDefaultCTM = 36,
  DefineCoordinateSystem = 38,
  SetROP = 48,
  SetFillMode = 49,
  SetLineCap = 50,
  SetLineJoin = 51,
  SetMiterLimit = 52,
  SetLineWidth = 53,
  SetClipMode = 55,
  SetClipPath = 56,
  SetDefaultClipPath = 58,
  SetPalette = 59,
  SetTextMatrix = 68,
  SetCharShear = 75,
  SetCharBold = 76,
  SetVerticalText = 77,
  SetNullBrush = 80,
  SetBrushColor = 82,
  SetPatternBrush = 85,
  SetNullPen = 87,
  SetPenColor = 89,
  NewPath = 112,
  CloseSubpath = 113,
  PaintPath = 114,
  RectanglePath = 115,
  LinePath = 116,
  BezierPath = 117,
  BeginImage = 118,
  ImageData = 119,
  EndImage = 120,
  BeginPattern = 121,
  PatternData = 122,
  EndPattern = 123,
  Text = 124,
  PluginPageEvent = 240,
};

constexpr DWORD kOuterHeader = 8;
constexpr DWORD kInnerHeader = 8;

// Builds one inner record: the header is written by the constructor and its
// length field by bytes(). A writer given a buffer appends the record to it
// (a caller that keeps the buffer between records allocates nothing per
// record); bytes() then gives that whole buffer.
class InnerWriter {
 public:
  explicit InnerWriter(WORD code);
  InnerWriter(WORD code, std::vector<BYTE>& into);
  InnerWriter& u8(BYTE v) {
    out().push_back(v);
    return *this;
  }
  InnerWriter& u16(WORD v) {
    std::vector<BYTE>& b = out();
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
    return *this;
  }
  InnerWriter& u32(DWORD v) {
    std::vector<BYTE>& b = out();
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
    return *this;
  }
  InnerWriter& f32(float v) {
    DWORD bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  // n more bytes, zero, in one growth, for the caller to fill; the pointer
  // holds until the next write.
  BYTE* room(size_t n) {
    std::vector<BYTE>& b = out();
    b.resize(b.size() + n);
    return b.data() + b.size() - n;
  }
  InnerWriter& zeros(size_t n);
  InnerWriter& raw(const void* bytes, size_t n);
  // UTF-16 text with a two-byte terminator.
  InnerWriter& wide(const std::u16string& text);
  // Narrow text with a one-byte terminator.
  InnerWriter& narrow(const std::string& text);
  // Room for n more bytes and an outer block's header, so that a large
  // record is not moved as it grows.
  InnerWriter& reserve(size_t n);
  const std::vector<BYTE>& bytes();
  // The record as the payload of an outer block of the code, made in the
  // writer's own storage (no copy of the record); the writer is left empty.
  std::vector<BYTE> outerBlock(BYTE code);

 private:
  std::vector<BYTE>& out() { return into_ ? *into_ : own_; }

  std::vector<BYTE> own_;
  std::vector<BYTE>* into_ = nullptr;  // the caller's buffer, when given
  size_t start_ = 0;                   // where the record begins in it
};

// One text run of the drawing side, as a Text record carries it: the code
// units, the engine's glyph positions and the position kind (2, or 0 for
// TrueType glyph indexes). A job core in the same process plays it without
// the record; one that keeps records (page stores, a records job) writes
// textRecord.
struct TextRun {
  const WCHAR* codes = nullptr;
  DWORD count = 0;
  const GLYPHPOS* positions = nullptr;
  DWORD glyphs = 0;
  DWORD kind = 2;
};

// The Text record of a run.
std::vector<BYTE> textRecord(const TextRun& run);
// The same as one DrawingRecords block.
std::vector<BYTE> textBlock(const TextRun& run);
// Rows of the image begun, as an ImageData record carries them: the first
// row, the row count and the bytes (packed or not). A job core in the same
// process reads them where the caller holds them, without the record. Rows
// of a raster page are given as they are and packed only when their record
// is written (RowPacking.h): a job core that plays them at once needs no
// packed form.
struct ImageRows {
  DWORD first = 0;
  DWORD rows = 0;
  const BYTE* bits = nullptr;
  DWORD count = 0;
  bool packWhenRecorded = false;
};

// The ImageData record of the rows.
std::vector<BYTE> imageRowsRecord(const ImageRows& rows);
// The same as one DrawingRecords block.
std::vector<BYTE> imageRowsBlock(const ImageRows& rows);
// A glyph coordinate as the record carries it (a float) and the playback
// reads it back (rounded to whole pixels): the value a run played without
// its record must give.
inline int32_t textCoordinate(LONG v) { return static_cast<int32_t>(std::lround(static_cast<float>(v))); }

// An outer block: header (code, reserved, payload length) and payload.
std::vector<BYTE> outerBlock(BYTE code, const void* payload, size_t length);

// The length of the inner record that begins `bytes`, of `left` bytes: 0
// when it is shorter than its header or runs past them.
inline DWORD innerLength(const BYTE* bytes, DWORD left) {
  if (left < kInnerHeader) return 0;
  const DWORD n = DWORD(bytes[4]) | DWORD(bytes[5]) << 8 | DWORD(bytes[6]) << 16 | DWORD(bytes[7]) << 24;
  return n >= kInnerHeader && n <= left ? n : 0;
}

struct OuterRecord {
  BYTE code = 0;
  std::vector<BYTE> payload;
};
struct InnerRecord {
  WORD code = 0;
  std::vector<BYTE> fields;  // after the 8-byte header
};

// Splits outer blocks laid end to end; false (with what was read before) on
// a truncated block or an unknown outer code.
bool readOuter(const BYTE* bytes, size_t length, std::vector<OuterRecord>& out);
// Splits inner records; false on a length below the header or beyond the
// bytes, so that a damaged stream can never loop or read past its end.
bool readInner(const BYTE* bytes, size_t length, std::vector<InnerRecord>& out);

// Reads the fields of one inner record in order; reads past the end give 0
// and clear ok().
class FieldReader {
 public:
  explicit FieldReader(const std::vector<BYTE>& fields) : f_(fields) {}
  BYTE u8();
  WORD u16();
  DWORD u32();
  float f32();
  std::vector<BYTE> raw(size_t n);
  std::u16string wide();
  std::string narrow();
  void skip(size_t n);
  size_t left() const { return pos_ <= f_.size() ? f_.size() - pos_ : 0; }
  bool ok() const { return ok_; }

 private:
  const std::vector<BYTE>& f_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// A one-line text of a record ("LinePath new=1 (1,2) (3,4)") for logs and tests.
std::string describe(const InnerRecord& record);
std::string describe(const OuterRecord& record);

}  // namespace records
