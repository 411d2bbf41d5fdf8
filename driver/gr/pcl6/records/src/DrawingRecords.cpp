// Writer and reader of the drawing records.
#include "DrawingRecords.h"

#include <cstring>
#include <sstream>

#include "RowPacking.h"

namespace records {

namespace {
// The record's code, a zero word and the length to come, in one piece.
void putHeader(std::vector<BYTE>& out, WORD code) {
  const BYTE header[8] = {static_cast<BYTE>(code), static_cast<BYTE>(code >> 8), 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), header, header + sizeof header);
}
}  // namespace

InnerWriter::InnerWriter(WORD code) {
  // Holds the header and 24 bytes of fields before the vector has to grow.
  own_.reserve(32);
  putHeader(own_, code);
}

// The start is taken before the header goes in, so records already in the buffer stay untouched.
// Only a pointer is kept: the buffer must outlive the writer.
InnerWriter::InnerWriter(WORD code, std::vector<BYTE>& into) : into_(&into), start_(into.size()) {
  putHeader(into, code);
}

InnerWriter& InnerWriter::zeros(size_t n) {
  out().resize(out().size() + n, 0);
  return *this;
}
InnerWriter& InnerWriter::raw(const void* bytes, size_t n) {
  // The source must not lie in the writer's own buffer, which insert may move.
  if (n) out().insert(out().end(), static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + n);
  return *this;
}
InnerWriter& InnerWriter::wide(const std::u16string& text) {
  // A zero unit inside the text would end it early for FieldReader::wide(), which stops at the
  // first one.
  for (char16_t c : text) u16(c);
  return u16(0);
}
InnerWriter& InnerWriter::narrow(const std::string& text) {
  raw(text.data(), text.size());
  return u8(0);
}
// Counts from start_ to the end of the buffer, the 8-byte header included: three u32 fields give
// 20. The length is written anew at each call, so fields may still be added afterwards. In a
// shared buffer, call this before the next writer appends, or its record is counted too.
const std::vector<BYTE>& InnerWriter::bytes() {
  std::vector<BYTE>& b = out();
  DWORD n = static_cast<DWORD>(b.size() - start_);
  for (int i = 0; i < 4; ++i) b[start_ + 4 + i] = static_cast<BYTE>(n >> (8 * i));
  return b;
}

InnerWriter& InnerWriter::reserve(size_t n) {
  // The size already includes the inner header; the extra eight bytes let outerBlock() insert its
  // header without a new allocation.
  out().reserve(kOuterHeader + out().size() + n);
  return *this;
}

namespace {
// The code and the payload length into a header of zeros.
void putOuterHeader(std::vector<BYTE>& block, BYTE code, size_t length) {
  block[0] = code;
  // Unlike an inner length, this one leaves out the header.
  DWORD n = static_cast<DWORD>(length);
  for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<BYTE>(n >> (8 * i));
}
}  // namespace

std::vector<BYTE> InnerWriter::outerBlock(BYTE code) {
  std::vector<BYTE>& b = out();
  // The inner length has to be filled in first: once eight bytes are inserted in front, start_ no
  // longer points at the record.
  bytes();
  const size_t length = b.size();
  b.insert(b.begin(), kOuterHeader, 0);
  putOuterHeader(b, code, length);
  std::vector<BYTE> block;
  // A caller's buffer gives up its storage too, with everything in it as payload. The emptied
  // writer has no header any more, so the next record needs a new one.
  block.swap(b);
  start_ = 0;
  return block;
}

std::vector<BYTE> outerBlock(BYTE code, const void* payload, size_t length) {
  std::vector<BYTE> block(kOuterHeader + length, 0);
  putOuterHeader(block, code, length);
  // With a length of 0 the payload may be null, which memcpy does not allow even for no bytes.
  if (length) std::memcpy(block.data() + kOuterHeader, payload, length);
  return block;
}

std::vector<BYTE> textRecord(const TextRun& run) {
  InnerWriter w(Text);
  // Codes and glyphs are counted apart. Three of each make 8 + 12 + 6 + 24 = 50 bytes, and no
  // padding aligns the floats after an odd number of codes.
  w.u32(run.count).u32(run.glyphs).u32(run.kind);
  for (DWORD i = 0; i < run.count; ++i) w.u16(run.codes[i]);
  for (DWORD i = 0; i < run.glyphs; ++i)
    w.f32(static_cast<float>(run.positions[i].ptl.x)).f32(static_cast<float>(run.positions[i].ptl.y));
  return w.bytes();
}

std::vector<BYTE> textBlock(const TextRun& run) {
  const std::vector<BYTE> record = textRecord(run);
  return outerBlock(DrawingRecords, record.data(), record.size());
}

namespace {
// Rows whose packing fails go as they are, as rows that pack no smaller.
InnerWriter& putImageRows(InnerWriter& w, const ImageRows& rows) {
  // bits may point into this vector, so it has to live until raw() has copied the bytes.
  std::vector<BYTE> packed;
  const bool pack = rows.packWhenRecorded && packRows(rows.bits, rows.count, packed);
  const BYTE* bits = pack ? packed.data() : rows.bits;
  const DWORD count = pack ? static_cast<DWORD>(packed.size()) : rows.count;
  // The 12 covers the three numbers; the third is the size of the bytes that follow, so packed
  // rows state their packed size.
  return w.reserve(12 + size_t(count)).u32(rows.first).u32(rows.rows).u32(count).raw(bits, count);
}
}  // namespace

std::vector<BYTE> imageRowsRecord(const ImageRows& rows) {
  InnerWriter w(ImageData);
  return putImageRows(w, rows).bytes();
}

std::vector<BYTE> imageRowsBlock(const ImageRows& rows) {
  InnerWriter w(ImageData);
  return putImageRows(w, rows).outerBlock(DrawingRecords);
}

namespace {
// Built byte by byte, so neither the alignment of p nor the host's byte order matters.
DWORD le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
}  // namespace

bool readOuter(const BYTE* bytes, size_t length, std::vector<OuterRecord>& out) {
  size_t pos = 0;
  while (pos < length) {
    if (length - pos < kOuterHeader) return false;
    BYTE code = bytes[pos];
    if (code < JobText || code > DrawingRecords) return false;
    DWORD n = le32(bytes + pos + 4);
    // Comparing with the bytes that remain avoids a sum that could wrap.
    if (n > length - pos - kOuterHeader) return false;
    OuterRecord r;
    r.code = code;
    r.payload.assign(bytes + pos + kOuterHeader, bytes + pos + kOuterHeader + n);
    out.push_back(std::move(r));
    pos += kOuterHeader + n;
  }
  return true;
}

bool readInner(const BYTE* bytes, size_t length, std::vector<InnerRecord>& out) {
  size_t pos = 0;
  while (pos < length) {
    if (length - pos < kInnerHeader) return false;
    DWORD n = le32(bytes + pos + 4);
    // An inner length includes its header, so 8 means a record without fields; a length of 0 would
    // leave pos where it is and loop forever.
    if (n < kInnerHeader || n > length - pos) return false;
    InnerRecord r;
    r.code = static_cast<WORD>(bytes[pos] | (bytes[pos + 1] << 8));
    r.fields.assign(bytes + pos + kInnerHeader, bytes + pos + n);
    out.push_back(std::move(r));
    pos += n;
  }
  return true;
}

BYTE FieldReader::u8() {
  // A short read leaves the position where it was, and ok_ is never set back, so one check after
  // the last field covers all of them.
  if (left() < 1) return ok_ = false, 0;
  return f_[pos_++];
}
WORD FieldReader::u16() {
  if (left() < 2) return ok_ = false, 0;
  WORD v = static_cast<WORD>(f_[pos_] | (f_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}
DWORD FieldReader::u32() {
  if (left() < 4) return ok_ = false, 0;
  DWORD v = le32(f_.data() + pos_);
  pos_ += 4;
  return v;
}
float FieldReader::f32() {
  DWORD bits = u32();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
std::vector<BYTE> FieldReader::raw(size_t n) {
  // All or nothing: with fewer than n bytes left, none are given or consumed.
  if (left() < n) {
    ok_ = false;
    return {};
  }
  std::vector<BYTE> v(f_.begin() + static_cast<ptrdiff_t>(pos_), f_.begin() + static_cast<ptrdiff_t>(pos_ + n));
  pos_ += n;
  return v;
}
std::u16string FieldReader::wide() {
  std::u16string s;
  while (true) {
    // Text without a terminator is returned as far as it goes, with ok() false.
    if (left() < 2) return ok_ = false, s;
    char16_t c = u16();
    if (!c) return s;
    s.push_back(c);
  }
}
std::string FieldReader::narrow() {
  std::string s;
  while (true) {
    if (left() < 1) return ok_ = false, s;
    char c = static_cast<char>(u8());
    if (!c) return s;
    s.push_back(c);
  }
}
void FieldReader::skip(size_t n) {
  if (left() < n) ok_ = false;
  // Moves on even past the end, unlike the reads; left() is then 0, so later numbers read as 0
  // instead of coming from misplaced bytes.
  pos_ += n;
}

namespace {
struct Name {
  WORD code;
  const char* name;
};
const Name kNames[] = {
    {SetFont, "SetFont"},
    {BeginText, "BeginText"},
    {EndText, "EndText"},
    {BeginFontHeader, "BeginFontHeader"},
    {EndFontHeader, "EndFontHeader"},
    {ReadFontHeader, "ReadFontHeader"},
    {BeginChar, "BeginChar"},
    {ReadChar, "ReadChar"},
    {EndChar, "EndChar"},
    {SetPageOrigin, "SetPageOrigin"},
    {SetPageRotate, "SetPageRotate"},
    {SetPageScale, "SetPageScale"},
    {SetDefaultCTM, "SetDefaultCTM"},
    {DefineCoordinateSystem, "DefineCoordinateSystem"},
    {SetROP, "SetROP"},
    {SetFillMode, "SetFillMode"},
    {SetLineCap, "SetLineCap"},
    {SetLineJoin, "SetLineJoin"},
    {SetMiterLimit, "SetMiterLimit"},
    {SetLineWidth, "SetLineWidth"},
    {SetClipMode, "SetClipMode"},
    {SetClipPath, "SetClipPath"},
    {SetDefaultClipPath, "SetDefaultClipPath"},
    {SetPalette, "SetPalette"},
    {SetTextMatrix, "SetTextMatrix"},
    {SetCharShear, "SetCharShear"},
    {SetCharBold, "SetCharBold"},
    {SetVerticalText, "SetVerticalText"},
    {SetNullBrush, "SetNullBrush"},
    {SetBrushColor, "SetBrushColor"},
    {SetPatternBrush, "SetPatternBrush"},
    {SetNullPen, "SetNullPen"},
    {SetPenColor, "SetPenColor"},
    {NewPath, "NewPath"},
    {CloseSubpath, "CloseSubpath"},
    {PaintPath, "PaintPath"},
    {RectanglePath, "RectanglePath"},
    {LinePath, "LinePath"},
    {BezierPath, "BezierPath"},
    {BeginImage, "BeginImage"},
    {ImageData, "ImageData"},
    {EndImage, "EndImage"},
    {BeginPattern, "BeginPattern"},
    {PatternData, "PatternData"},
    {EndPattern, "EndPattern"},
    {Text, "Text"},
    {PluginPageEvent, "PluginPageEvent"},
};

std::string utf8(const std::u16string& s) {
  std::string out;
  // One '?' per code unit beyond ASCII, so a surrogate pair shows as two.
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}
}  // namespace

std::string describe(const InnerRecord& record) {
  std::ostringstream o;
  const char* name = nullptr;
  for (const Name& n : kNames)
    if (n.code == record.code) name = n.name;
  if (!name) {
    o << "Record" << record.code << " bytes=" << record.fields.size();
    return o.str();
  }
  o << name;
  FieldReader r(record.fields);
  switch (record.code) {
    case SetFont: {
      // Fields go into locals first: declarators run left to right, so the read order does not
      // rest on how a << chain is evaluated.
      float a = r.f32(), b = r.f32();
      DWORD flag = r.u32();
      o << " size=" << a << "/" << b << " flag=" << flag << " face=" << utf8(r.wide());
      break;
    }
    case SetROP:
    case SetFillMode:
    case SetLineCap:
    case SetLineJoin:
    case SetClipMode:
    case SetVerticalText:
    case SetPageRotate:
      o << " " << r.u32();
      break;
    case SetMiterLimit:
    case SetLineWidth:
    case SetCharBold:
      o << " " << r.f32();
      break;
    case SetBrushColor:
    case SetPenColor: {
      auto c = r.raw(3);
      char buf[16];
      // raw(3) is empty when bytes are missing; buf is then unset and must not be printed. Bytes
      // FF 80 00 print as FF8000.
      if (c.size() == 3) std::snprintf(buf, sizeof buf, " %02X%02X%02X", c[0], c[1], c[2]);
      o << (c.size() == 3 ? buf : "");
      break;
    }
    case RectanglePath: {
      float l = r.f32(), t = r.f32(), rr = r.f32(), b = r.f32();
      o << " " << l << "," << t << "," << rr << "," << b;
      break;
    }
    case LinePath:
    case BezierPath: {
      BYTE first = r.u8();
      r.skip(3);
      DWORD n = r.u32();
      o << " new=" << int(first);
      // ok() ends the loop when the count promises more points than there are bytes: with n = 1000
      // and two points present, a third is printed as (0,0) and the loop stops.
      for (DWORD i = 0; i < n && r.ok(); ++i) {
        float x = r.f32(), y = r.f32();
        o << " (" << x << "," << y << ")";
      }
      break;
    }
    case SetPalette: {
      DWORD map = r.u32(), depth = r.u32();
      // Whatever is left is the table, three bytes an entry: 768 bytes are 256 entries.
      o << " map=" << map << " depth=" << depth << " entries=" << r.left() / 3;
      break;
    }
    case BeginImage: {
      DWORD indexed = r.u32(), depth = r.u32();
      r.skip(8);
      DWORD w = r.u32(), h = r.u32();
      float x = r.f32(), y = r.f32(), dw = r.f32(), dh = r.f32();
      o << " indexed=" << indexed << " depth=" << depth << " " << w << "x" << h << " at " << x << "," << y << " size "
        << dw << "x" << dh;
      break;
    }
    case ImageData:
    case PatternData: {
      r.u32();
      DWORD rows = r.u32(), n = r.u32();
      o << " rows=" << rows << " bytes=" << n;
      break;
    }
    case BeginPattern: {
      r.u32();
      DWORD w = r.u32(), h = r.u32(), indexed = r.u32(), depth = r.u32();
      r.skip(4);
      o << " " << w << "x" << h << " indexed=" << indexed << " depth=" << depth << " name=" << r.narrow();
      break;
    }
    case SetPatternBrush: {
      r.skip(8);
      float w = r.f32(), h = r.f32();
      o << " " << w << "x" << h << " name=" << r.narrow();
      break;
    }
    case Text: {
      // Follows the order textRecord() writes: the three numbers, then the code units, then the
      // positions.
      DWORD c = r.u32(), g = r.u32(), kind = r.u32();
      std::u16string s;
      for (DWORD i = 0; i < c && r.ok(); ++i) s.push_back(r.u16());
      o << " kind=" << kind << " \"" << utf8(s) << "\"";
      for (DWORD i = 0; i < g && r.ok(); ++i) {
        float x = r.f32(), y = r.f32();
        o << " (" << x << "," << y << ")";
      }
      break;
    }
    case BeginFontHeader:
      r.u32();
      o << " " << utf8(r.wide());
      break;
    case BeginChar:
      o << " " << utf8(r.wide());
      break;
    case ReadFontHeader:
      o << " bytes=" << r.u32();
      break;
    case ReadChar: {
      WORD ch = r.u16();
      r.skip(2);
      o << " char=" << ch << " bytes=" << r.u32();
      break;
    }
    // Other known records, such as CloseSubpath, print their name alone, whatever fields they
    // carry.
    default:
      break;
  }
  return o.str();
}

std::string describe(const OuterRecord& record) {
  // Indexed by code minus JobText, so the order must follow OuterCode: PageEnd, 244, takes entry
  // 4.
  static const char* names[] = {"JobText", "DocumentText", "PageText", "PageBody", "PageEnd", "DrawingRecords"};
  std::string name = record.code >= JobText && record.code <= DrawingRecords ? names[record.code - JobText] : "Unknown";
  // This payload is binary inner records, to be split by readInner(); the other payloads are
  // printed as text.
  if (record.code == DrawingRecords) return name;
  return name + " " + std::string(record.payload.begin(), record.payload.end());
}

}  // namespace records
