/*
 * Turns single drawing, page, image and font steps into PCL XL operators with their attributes,
 * and writes them to the stream. Most functions build one statement in which each value is
 * followed by its attribute identifier, with the operator at the end, and send it at once. Steps
 * with data of variable length are split into an array header, the raw bytes and the identifier or
 * operator that closes them. Functions that write only attributes must be followed by the operator
 * that takes them. The result is 1 or 0, and a failure between two writes leaves the earlier part
 * in the stream.
 */
#include "XLEncoders.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "XLStatement.h"

using namespace xl;
using S = XLStatement;

namespace {

int sourceColor(XLS s, const uint8_t* c, int count, uint8_t op) {
  // Gray has one component and RGB three; another count is refused before anything is written. The
  // count goes into the array header, so it must match the bytes that follow.
  if ((count != 1 && count != 3) || c == nullptr) {
    return 0;
  }
  return S()
      .ubyte(e8Bit)
      .attr(PrimaryDepth)
      .shortArray(kUByteArray, uint8_t(count))
      .bytes(c, size_t(count))
      .attr(PrimaryArray)
      .op(op)
      .send(s);
}

// Three operators of one kind, one per object type, in one write.
int perObjectType(XLS s, uint8_t text, uint8_t vector, uint8_t raster, uint8_t op) {
  return S()
      .ubyte(text)
      .attr(TextObjects)
      .op(op)
      .ubyte(vector)
      .attr(VectorObjects)
      .op(op)
      .ubyte(raster)
      .attr(RasterObjects)
      .op(op)
      .send(s);
}

// The values as stored: one byte each, or two bytes low byte first.
std::vector<uint8_t> valueBytes(uint16_t count, const uint16_t* values, bool wide) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(count) * 2);
  for (uint16_t i = 0; i < count; ++i) {
    // The cast keeps the low byte: 300 is 0x012C and is stored as 2C 01 when wide.
    bytes.push_back(uint8_t(values[i]));
    if (wide) {
      bytes.push_back(uint8_t(values[i] >> 8));
    }
  }
  return bytes;
}

// Array header, then one write per element, no identifier; a refused write
// ends the array there, the elements before it stay written. The elements
// are laid out a buffer's room at a time and handed over together.
int valueArray(XLS s, uint8_t tag, uint16_t count, const uint16_t* values, bool wide) {
  if (!S().array(tag, count).send(s)) {
    return 0;
  }
  // An empty array is complete with its header and counts as success. A null pointer with a count
  // above 0 fails only after the header has been written.
  if (count == 0) {
    return 1;
  }
  if (values == nullptr) {
    return 0;
  }
  const size_t width = wide ? 2 : 1;
  uint8_t bytes[512];
  // Room is counted in elements, 512 narrow or 256 wide ones. An array of 600 wide values goes out
  // in rounds of 256, 256 and 88.
  const size_t room = sizeof(bytes) / width;
  for (size_t at = 0; at < count; at += room) {
    const size_t n = std::min<size_t>(room, count - at);
    for (size_t i = 0; i < n; ++i) {
      bytes[i * width] = uint8_t(values[at + i]);
      if (wide) {
        bytes[i * width + 1] = uint8_t(values[at + i] >> 8);
      }
    }
    // The stream answers with the number of elements it took, so fewer than n means that a write
    // was refused.
    if (s->writeEach(bytes, width, n) != n) {
      return 0;
    }
  }
  return 1;
}

// Treatment code -> ColorTreatment value, searched in this order.
struct TreatmentRow {
  int32_t code;
  uint8_t value;
};
constexpr TreatmentRow kTreatments[] = {
    {103, 3}, {102, 4}, {101, 1}, {201, 5}, {202, 6}, {303, 8}, {302, 9}, {301, 7},
};

}  // namespace

// For operators that need no attributes, or whose attributes were already written by the ATTR
// functions.
int OP_Single(XLS s, uint8_t op) { return S().op(op).send(s); }

int OP_BeginSession(XLS s, uint16_t x, uint16_t y) {
  return S()
      .uint16XY(x, y)
      .attr(UnitsPerMeasure)
      .ubyte(eInch)
      .attr(Measure)
      .ubyte(eBackChAndErrPage)
      .attr(ErrorReport)
      .op(BeginSession)
      .send(s);
}
int OP_EndSession(XLS s) { return OP_Single(s, EndSession); }
// Declares binary data with the low byte first, the order in which the array functions here lay
// out their 16-bit values.
int OP_OpenDataSource(XLS s) {
  return S()
      .ubyte(eBinaryLowByteFirst)
      .attr(DataOrg)
      .ubyte(eDefaultDataSource)
      .attr(SourceType)
      .op(OpenDataSource)
      .send(s);
}
int OP_CloseDataSource(XLS s) { return OP_Single(s, CloseDataSource); }
int ATTR_MediaSize(XLS s, uint8_t v) { return S().ubyte(v).attr(MediaSize).send(s); }
int ATTR_CustomMediaSize(XLS s, uint16_t w, uint16_t h) { return S().uint16XY(w, h).attr(CustomMediaSize).send(s); }
int ATTR_CustomMediaSizeUnits(XLS s) { return S().ubyte(eTenthsOfAMillimeter).attr(CustomMediaSizeUnits).send(s); }
int ATTR_MediaSource(XLS s, uint8_t v) { return S().ubyte(v).attr(MediaSource).send(s); }

int ATTR_MediaType(XLS s, uint16_t length, const uint8_t* name) {
  if (name == nullptr) {
    return 0;
  }
  // Name header, name and identifier are three writes, and the first refused one ends the
  // sequence. The exceptions serve only to leave the block: they are caught here, and the caller
  // sees 0.
  try {
    if (!S().array(kUByteArray, length).send(s)) {
      throw std::runtime_error("MediaTypaNameLen failed.");
    }
    if (!XL_WriteBytes(s, name, length)) {
      throw std::runtime_error("MediaTypaName failed.");
    }
    if (!S().attr(MediaType).send(s)) {
      throw std::runtime_error("ATTR_MediaType failed.");
    }
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}

int ATTR_ChapterPrintTray(XLS s, uint8_t mode, uint8_t tray) {
  S st;
  st.ubyte(mode).attr(ChapterMode);
  // In mode 1 the tray is left out and the argument is ignored. Both parts are collected in one
  // statement, so they go out in a single send.
  if (mode != 1) {
    st.ubyte(tray).attr(ChapterTray);
  }
  try {
    if (!st.send(s)) {
      throw std::runtime_error("ChapterPrintTray failed.");
    }
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}

int OP_BeginPage(XLS s, uint8_t v) { return S().ubyte(v).attr(Orientation).op(BeginPage).send(s); }
int OP_EndPage(XLS s) { return OP_Single(s, EndPage); }
int ATTR_PageCopies(XLS s, uint16_t v) { return S().uint16(v).attr(PageCopies).send(s); }

// The arguments stand in the order text, vector, raster. Swapping two of them would still compile,
// as all three are plain bytes.
int OP_SetHalftoneMethod(XLS s, uint8_t t, uint8_t v, uint8_t r) {
  return perObjectType(s, t, v, r, SetHalftoneMethod);
}
int OP_SetNeutralAxis(XLS s, uint8_t t, uint8_t v, uint8_t r) { return perObjectType(s, t, v, r, SetNeutralAxis); }
int OP_SetColorTreatment(XLS s, uint8_t v) { return S().ubyte(v).attr(ColorTreatment).op(SetColorTreatment).send(s); }
uint8_t XL_ColorTreatmentValue(int32_t code) {
  for (const TreatmentRow& row : kTreatments) {
    if (row.code == code) {
      return row.value;
    }
  }
  // An unknown code is not reported as an error: OP_SetColorTreatmentCode goes on to send the
  // value 0 for it.
  return 0;
}
int OP_SetColorTreatmentCode(XLS s, int32_t code) { return OP_SetColorTreatment(s, XL_ColorTreatmentValue(code)); }

int OP_SetColorSpace(XLS s, uint8_t cs, uint16_t length, const uint8_t* palette) {
  // Without a palette the length is ignored and one statement is enough. With one, the array
  // header ends the first write, the raw entries follow, and the last write names them as palette
  // data and adds the operator. Nothing may be written in between.
  if (palette == nullptr) {
    return S().ubyte(cs).attr(ColorSpace).op(SetColorSpace).send(s);
  }
  return S().ubyte(cs).attr(ColorSpace).ubyte(e8Bit).attr(PaletteDepth).array(kUByteArray, length).send(s) &&
         XL_WriteBytes(s, palette, length) && S().attr(PaletteData).op(SetColorSpace).send(s);
}
int OP_SetBrushSourceColor(XLS s, const uint8_t* c, int count) { return sourceColor(s, c, count, SetBrushSource); }
int OP_SetPenSourceColor(XLS s, const uint8_t* c, int count) { return sourceColor(s, c, count, SetPenSource); }
int OP_SetBrushSourcePattern(XLS s, int16_t id) {
  return S().sint16(id).attr(PatternSelectID).op(SetBrushSource).send(s);
}
int OP_SetPenSourcePattern(XLS s, int16_t id) { return S().sint16(id).attr(PatternSelectID).op(SetPenSource).send(s); }
// This attribute and the next one have no operator of their own; the pattern selection that
// follows takes them up.
int ATTR_PatternOrigin(XLS s, int16_t x, int16_t y) { return S().sint16XY(x, y).attr(PatternOrigin).send(s); }
int ATTR_NewDestinationSize(XLS s, uint16_t w, uint16_t h) {
  return S().uint16XY(w, h).attr(NewDestinationSize).send(s);
}

int OP_SetPenWidth(XLS s, uint16_t v) { return S().uint16(v).attr(PenWidth).op(SetPenWidth).send(s); }
int OP_SetLineCap(XLS s, uint8_t v) { return S().ubyte(v).attr(LineCapStyle).op(SetLineCap).send(s); }
int OP_SetLineJoin(XLS s, uint8_t v) { return S().ubyte(v).attr(LineJoinStyle).op(SetLineJoin).send(s); }
int OP_SetMiterLimit(XLS s, uint16_t v) { return S().uint16(v).attr(MiterLength).op(SetMiterLimit).send(s); }
// Three writes: header, all lengths, identifier. An empty list fails at the
// refused write of no bytes.
int ATTR_LineDashStyle(XLS s, uint16_t count, const uint16_t* lengths) {
  if (!S().array(kUInt16Array, count).send(s)) {
    return 0;
  }
  if (count > 0 && lengths == nullptr) {
    return 0;
  }
  // Wide is always true here, so each length takes two bytes: three dashes give a write of 6
  // bytes. The header carries the number of lengths, not of bytes.
  const std::vector<uint8_t> bytes = count > 0 ? valueBytes(count, lengths, true) : std::vector<uint8_t>();
  return XL_WriteBytes(s, bytes.data(), bytes.size()) && S().attr(LineDashStyle).send(s);
}
int ATTR_DashOffset(XLS s, uint16_t v) { return S().uint16(v).attr(DashOffset).send(s); }
int OP_SetLineDash(XLS s) { return OP_Single(s, SetLineDash); }
int OP_SetPatternTxMode(XLS s) { return OP_Single(s, SetPatternTxMode); }
int OP_SetSourceTxMode(XLS s) { return OP_Single(s, SetSourceTxMode); }

namespace {
// The part shared by images and raster patterns. The statement is returned unsent, so that the
// caller can add its own attributes and the operator before a single send.
S imageHead(uint8_t mapping, uint8_t depth, uint16_t w, uint16_t h, uint16_t dw, uint16_t dh) {
  S st;
  st.ubyte(mapping)
      .attr(ColorMapping)
      .ubyte(depth)
      .attr(ColorDepth)
      .uint16(w)
      .attr(SourceWidth)
      .uint16(h)
      .attr(SourceHeight)
      .uint16XY(dw, dh)
      .attr(DestinationSize);
  return st;
}
}  // namespace

int OP_BeginImage(XLS s, uint8_t mapping, uint8_t depth, uint16_t w, uint16_t h, uint16_t dw, uint16_t dh) {
  return imageHead(mapping, depth, w, h, dw, dh).op(BeginImage).send(s);
}
int OP_ReadImage(XLS s, uint16_t start, uint16_t height, uint8_t compress, uint8_t pad, uint32_t length,
                 const uint8_t* data) {
  return OP_BeginReadImage(s, start, height, compress, pad, length) && XL_WriteBytes(s, data, length);
}
// Announces the block but does not write its pixels: the caller must let exactly length bytes
// follow, as OP_ReadImage does. The length appears twice, as an attribute before the operator and
// as the size of the embedded data after it.
int OP_BeginReadImage(XLS s, uint16_t start, uint16_t height, uint8_t compress, uint8_t pad, uint32_t length) {
  return S()
      .uint16(start)
      .attr(StartLine)
      .uint16(height)
      .attr(BlockHeight)
      .ubyte(compress)
      .attr(CompressMode)
      .ubyte(pad)
      .attr(PadBytesMultiple)
      .uint32(length)
      .attr(BlockByteLength)
      .op(ReadImage)
      .embedded(length)
      .send(s);
}
int OP_EndImage(XLS s) { return OP_Single(s, EndImage); }
// Starts with the same attributes as an image and adds the id, under which
// OP_SetBrushSourcePattern or OP_SetPenSourcePattern can select the pattern later.
int OP_BeginRastPattern(XLS s, uint8_t mapping, uint8_t depth, uint16_t w, uint16_t h, uint16_t dw, uint16_t dh,
                        int16_t id) {
  return imageHead(mapping, depth, w, h, dw, dh)
      .sint16(id)
      .attr(PatternDefineID)
      .ubyte(eTempPattern)
      .attr(PatternPersistence)
      .op(BeginRastPattern)
      .send(s);
}
int OP_BeginReadRastPattern(XLS s, uint16_t height, uint8_t pad, uint32_t length) {
  return S()
      .uint16(0)
      .attr(StartLine)
      .uint16(height)
      .attr(BlockHeight)
      .ubyte(eNoCompression)
      .attr(CompressMode)
      .ubyte(pad)
      .attr(PadBytesMultiple)
      .op(ReadRastPattern)
      .embedded(length)
      .send(s);
}
int OP_ReadRastPattern(XLS s, uint16_t height, uint8_t pad, uint32_t length, const uint8_t* data) {
  return OP_BeginReadRastPattern(s, height, pad, length) && XL_WriteBytes(s, data, length);
}
int OP_EndRastPattern(XLS s) { return OP_Single(s, EndRastPattern); }

// The three cursor functions differ only in the number type of the point. The caller must choose
// one that holds both coordinates, as x and y share it.
int OP_SetCursorS16(XLS s, int16_t x, int16_t y) { return S().sint16XY(x, y).attr(Point).op(SetCursor).send(s); }
int OP_SetCursorU16(XLS s, uint16_t x, uint16_t y) { return S().uint16XY(x, y).attr(Point).op(SetCursor).send(s); }
int OP_SetCursorU8(XLS s, uint8_t x, uint8_t y) { return S().ubyteXY(x, y).attr(Point).op(SetCursor).send(s); }
// The box is only an attribute. It has to be written before a path operator such as
// OP_RectanglePath or OP_EllipsePath, which sends no coordinates itself.
int ATTR_BoundingBoxS16(XLS s, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return S().sint16Box(x1, y1, x2, y2).attr(BoundingBox).send(s);
}
int ATTR_BoundingBoxU16(XLS s, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  return S().uint16Box(x1, y1, x2, y2).attr(BoundingBox).send(s);
}
// Both points go out in one send. They serve the arc, chord and pie paths and, like the box, must
// come before the operator.
int ATTR_StartEndPointU16(XLS s, uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey) {
  return S().uint16XY(sx, sy).attr(StartPoint).uint16XY(ex, ey).attr(EndPoint).send(s);
}
int ATTR_StartEndPointS16(XLS s, int16_t sx, int16_t sy, int16_t ex, int16_t ey) {
  return S().sint16XY(sx, sy).attr(StartPoint).sint16XY(ex, ey).attr(EndPoint).send(s);
}
int OP_RectanglePath(XLS s) { return OP_Single(s, RectanglePath); }
int OP_EllipsePath(XLS s) { return OP_Single(s, EllipsePath); }
int OP_ArcPath(XLS s, uint8_t dir) { return S().ubyte(dir).attr(ArcDirection).op(ArcPath).send(s); }
int OP_ChordPath(XLS s) { return OP_Single(s, ChordPath); }
int OP_PiePath(XLS s) { return OP_Single(s, PiePath); }
int OP_RoundRectanglePathU16(XLS s, uint16_t w, uint16_t h) {
  return S().uint16XY(w, h).attr(EllipseDimension).op(RoundRectanglePath).send(s);
}
int OP_RoundRectanglePathU8(XLS s, uint8_t w, uint8_t h) {
  return S().ubyteXY(w, h).attr(EllipseDimension).op(RoundRectanglePath).send(s);
}
// The end point is signed because it is an offset from the current position and can lead left or
// up.
int OP_LineRelPath(XLS s, int16_t x, int16_t y) { return S().sint16XY(x, y).attr(EndPoint).op(LineRelPath).send(s); }
int OP_BezierRelPath(XLS s, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y, int16_t ex, int16_t ey) {
  return S()
      .sint16XY(c1x, c1y)
      .attr(ControlPoint1)
      .sint16XY(c2x, c2y)
      .attr(ControlPoint2)
      .sint16XY(ex, ey)
      .attr(EndPoint)
      .op(BezierRelPath)
      .send(s);
}
int OP_SetPageOriginS16(XLS s, int16_t x, int16_t y) {
  return S().sint16XY(x, y).attr(PageOrigin).op(SetPageOrigin).send(s);
}
int OP_SetPageOriginU16(XLS s, uint16_t x, uint16_t y) {
  return S().uint16XY(x, y).attr(PageOrigin).op(SetPageOrigin).send(s);
}

// The name is written between two statements: first its array header, then the bytes, then the
// identifier with size, symbol set and operator. The length must be the true number of bytes in
// name, since the header announces it.
int OP_SetFont(XLS s, const uint8_t* name, uint16_t length, float size, uint16_t symbolSet) {
  return S().array(kUByteArray, length).send(s) && XL_WriteBytes(s, name, length) &&
         S().attr(FontName).real32(size).attr(CharSize).uint16(symbolSet).attr(SymbolSet).op(SetFont).send(s);
}
int OP_SetCharScale(XLS s, float m11, float m12, float m21, float m22) {
  // Each scale is the length of one matrix row: a row of 3 and 4 gives 5. Signs and rotation are
  // lost in this, so a mirrored row of -1 and 0 gives 1, the same as an upright one.
  float sx = std::sqrt(m11 * m11 + m12 * m12);
  float sy = std::sqrt(m21 * m21 + m22 * m22);
  return S().real32XY(sx, sy).attr(CharScale).op(SetCharScale).send(s);
}
int OP_SetCharAngle(XLS s, uint16_t v) { return S().uint16(v).attr(CharAngle).op(SetCharAngle).send(s); }
int OP_SetCharShear(XLS s, float x, float y) { return S().real32XY(x, y).attr(CharShear).op(SetCharShear).send(s); }
int DATA_UByteArray(XLS s, uint16_t n, const uint16_t* v) { return valueArray(s, kUByteArray, n, v, false); }
int DATA_UInt16Array(XLS s, uint16_t n, const uint16_t* v) { return valueArray(s, kUInt16Array, n, v, true); }
int DATA_SInt16Array(XLS s, uint16_t n, const uint16_t* v) { return valueArray(s, kSInt16Array, n, v, true); }
int DATA_TextArray(XLS s, uint16_t n, const uint16_t* v) {
  for (uint16_t i = 0; v != nullptr && i < n; ++i) {
    // One code above 255 makes the whole array wide, since an array has a single element type: 65
    // and 300 both go out as 16 bits. Otherwise one byte per code is enough.
    if (v[i] > 255) {
      return DATA_UInt16Array(s, n, v);
    }
  }
  return DATA_UByteArray(s, n, v);
}
int DATA_SpacingArray(XLS s, uint16_t n, const uint16_t* v) {
  for (uint16_t i = 0; v != nullptr && i < n; ++i) {
    // Spacings are signed values held in unsigned storage, so a set top bit means negative: 0xFFFF
    // is -1. One such value sends the whole array as signed; without one, the choice between one
    // and two bytes is left to DATA_TextArray.
    if (v[i] & 0x8000) {
      return DATA_SInt16Array(s, n, v);
    }
  }
  return DATA_TextArray(s, n, v);
}
// Closes an array whose header and elements were written before it.
int ATTR_Id(XLS s, uint8_t id) { return S().attr(id).send(s); }
// A null array is left out together with its identifier, so text without x or y spacing stays
// valid. The arrays that are given must all hold count elements. The operator comes last, after
// all the data it uses.
int OP_Text(XLS s, uint16_t count, const uint16_t* codes, const uint16_t* xs, const uint16_t* ys) {
  if (codes != nullptr && !(DATA_TextArray(s, count, codes) && ATTR_Id(s, TextData))) {
    return 0;
  }
  if (xs != nullptr && !(DATA_SpacingArray(s, count, xs) && ATTR_Id(s, XSpacingData))) {
    return 0;
  }
  if (ys != nullptr && !(DATA_SpacingArray(s, count, ys) && ATTR_Id(s, YSpacingData))) {
    return 0;
  }
  return OP_Single(s, Text);
}
int ATTR_FontName(XLS s, const uint8_t* name, uint16_t length) {
  return S().array(kUByteArray, length).send(s) && XL_WriteBytes(s, name, length) && ATTR_Id(s, FontName);
}
// The name goes first, then the font format and the operator. OP_ReadFontHeader and
// OP_EndFontHeader continue the sequence.
int OP_BeginFontHeader(XLS s, const uint8_t* name, uint16_t length) {
  return ATTR_FontName(s, name, length) && S().ubyte(0).attr(FontFormat).op(BeginFontHeader).send(s);
}
// The length has 16 bits, so a header longer than 65535 bytes must be split over several calls.
// The attribute and the embedded size both announce the bytes written right after.
int OP_ReadFontHeader(XLS s, const uint8_t* data, uint16_t length) {
  return S().uint16(length).attr(FontHeaderLength).op(ReadFontHeader).embedded(length).send(s) &&
         XL_WriteBytes(s, data, length);
}
int OP_EndFontHeader(XLS s) { return OP_Single(s, EndFontHeader); }
// Names the font that the following OP_ReadChar calls belong to, as those carry only a character
// code; OP_EndChar closes the group.
int OP_BeginChar(XLS s, const uint8_t* name, uint16_t length) {
  return ATTR_FontName(s, name, length) && OP_Single(s, BeginChar);
}
// The size has 32 bits here, so a large glyph fits in one call where a font header would have to
// be split.
int OP_ReadChar(XLS s, uint16_t code, const uint8_t* data, uint32_t size) {
  return S().uint16(code).attr(CharCode).uint32(size).attr(CharDataSize).op(ReadChar).embedded(size).send(s) &&
         XL_WriteBytes(s, data, size);
}
int OP_EndChar(XLS s) { return OP_Single(s, EndChar); }
int OP_RemoveFont(XLS s, const uint8_t* name, uint16_t length) {
  return ATTR_FontName(s, name, length) && OP_Single(s, RemoveFont);
}
