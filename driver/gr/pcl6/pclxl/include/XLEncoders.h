// One encoder per PCL XL operator, attribute or data array that the driver
// emits. Each returns 1 when every write succeeded and 0 when a write was
// refused; bytes written before a refused write stay in the stream.
#pragma once

#include <cstdint>

#include "XLStream.h"

using XLS = const XLStreamRef&;

// Session, data source and page.
int OP_BeginSession(XLS s, uint16_t unitsX, uint16_t unitsY);
int OP_EndSession(XLS s);
int OP_OpenDataSource(XLS s);
int OP_CloseDataSource(XLS s);
int ATTR_MediaSize(XLS s, uint8_t size);
int ATTR_CustomMediaSize(XLS s, uint16_t width, uint16_t height);
int ATTR_CustomMediaSizeUnits(XLS s);
int ATTR_MediaSource(XLS s, uint8_t source);
int ATTR_MediaType(XLS s, uint16_t length, const uint8_t* name);
int ATTR_ChapterPrintTray(XLS s, uint8_t mode, uint8_t tray);
int OP_BeginPage(XLS s, uint8_t orientation);
int OP_EndPage(XLS s);
int ATTR_PageCopies(XLS s, uint16_t copies);

// Halftone and colour.
int OP_SetHalftoneMethod(XLS s, uint8_t text, uint8_t vector, uint8_t raster);
int OP_SetNeutralAxis(XLS s, uint8_t text, uint8_t vector, uint8_t raster);
int OP_SetColorTreatment(XLS s, uint8_t treatment);
// The ColorTreatment value of a treatment code (0 for codes outside the table).
uint8_t XL_ColorTreatmentValue(int32_t code);
int OP_SetColorTreatmentCode(XLS s, int32_t code);
int OP_SetColorSpace(XLS s, uint8_t colorSpace, uint16_t paletteLength, const uint8_t* palette);
int OP_SetBrushSourceColor(XLS s, const uint8_t* components, int count);
int OP_SetPenSourceColor(XLS s, const uint8_t* components, int count);
int OP_SetBrushSourcePattern(XLS s, int16_t id);
int OP_SetPenSourcePattern(XLS s, int16_t id);
int ATTR_PatternOrigin(XLS s, int16_t x, int16_t y);
int ATTR_NewDestinationSize(XLS s, uint16_t width, uint16_t height);

// Lines and transfer modes.
int OP_SetPenWidth(XLS s, uint16_t width);
int OP_SetLineCap(XLS s, uint8_t cap);
int OP_SetLineJoin(XLS s, uint8_t join);
int OP_SetMiterLimit(XLS s, uint16_t limit);
int ATTR_LineDashStyle(XLS s, uint16_t count, const uint16_t* lengths);
int ATTR_DashOffset(XLS s, uint16_t offset);
int OP_SetLineDash(XLS s);
int OP_SetPatternTxMode(XLS s);
int OP_SetSourceTxMode(XLS s);

// Images and raster patterns.
int OP_BeginImage(XLS s, uint8_t colorMapping, uint8_t colorDepth, uint16_t width, uint16_t height, uint16_t destWidth,
                  uint16_t destHeight);
int OP_ReadImage(XLS s, uint16_t startLine, uint16_t blockHeight, uint8_t compressMode, uint8_t padBytes,
                 uint32_t length, const uint8_t* data);
// ReadImage with the length of its data, the data to follow.
int OP_BeginReadImage(XLS s, uint16_t startLine, uint16_t blockHeight, uint8_t compressMode, uint8_t padBytes,
                      uint32_t length);
int OP_EndImage(XLS s);
int OP_BeginRastPattern(XLS s, uint8_t colorMapping, uint8_t colorDepth, uint16_t width, uint16_t height,
                        uint16_t destWidth, uint16_t destHeight, int16_t id);
int OP_ReadRastPattern(XLS s, uint16_t blockHeight, uint8_t padBytes, uint32_t length, const uint8_t* data);
// ReadRastPattern with the length of its data, the data to follow.
int OP_BeginReadRastPattern(XLS s, uint16_t blockHeight, uint8_t padBytes, uint32_t length);
int OP_EndRastPattern(XLS s);

// Paths and page origin.
int OP_SetCursorS16(XLS s, int16_t x, int16_t y);
int OP_SetCursorU16(XLS s, uint16_t x, uint16_t y);
int OP_SetCursorU8(XLS s, uint8_t x, uint8_t y);
int ATTR_BoundingBoxS16(XLS s, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int ATTR_BoundingBoxU16(XLS s, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
int ATTR_StartEndPointU16(XLS s, uint16_t sx, uint16_t sy, uint16_t ex, uint16_t ey);
int ATTR_StartEndPointS16(XLS s, int16_t sx, int16_t sy, int16_t ex, int16_t ey);
int OP_RectanglePath(XLS s);
int OP_EllipsePath(XLS s);
int OP_ArcPath(XLS s, uint8_t direction);
int OP_ChordPath(XLS s);
int OP_PiePath(XLS s);
int OP_RoundRectanglePathU16(XLS s, uint16_t width, uint16_t height);
int OP_RoundRectanglePathU8(XLS s, uint8_t width, uint8_t height);
int OP_LineRelPath(XLS s, int16_t x, int16_t y);
int OP_BezierRelPath(XLS s, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y, int16_t ex, int16_t ey);
int OP_SetPageOriginS16(XLS s, int16_t x, int16_t y);
int OP_SetPageOriginU16(XLS s, uint16_t x, uint16_t y);

// Text and fonts. Names are 8-bit bytes with an explicit length.
int OP_SetFont(XLS s, const uint8_t* name, uint16_t length, float charSize, uint16_t symbolSet);
int OP_SetCharScale(XLS s, float m11, float m12, float m21, float m22);
int OP_SetCharAngle(XLS s, uint16_t angle);
int OP_SetCharShear(XLS s, float x, float y);
int DATA_UByteArray(XLS s, uint16_t count, const uint16_t* values);
int DATA_UInt16Array(XLS s, uint16_t count, const uint16_t* values);
int DATA_SInt16Array(XLS s, uint16_t count, const uint16_t* values);
int DATA_TextArray(XLS s, uint16_t count, const uint16_t* values);
int DATA_SpacingArray(XLS s, uint16_t count, const uint16_t* values);
int ATTR_Id(XLS s, uint8_t id);
int OP_Text(XLS s, uint16_t count, const uint16_t* codes, const uint16_t* xSpacing, const uint16_t* ySpacing);
int ATTR_FontName(XLS s, const uint8_t* name, uint16_t length);
int OP_BeginFontHeader(XLS s, const uint8_t* name, uint16_t length);
int OP_ReadFontHeader(XLS s, const uint8_t* data, uint16_t length);
int OP_EndFontHeader(XLS s);
int OP_BeginChar(XLS s, const uint8_t* name, uint16_t length);
int OP_ReadChar(XLS s, uint16_t code, const uint8_t* data, uint32_t size);
int OP_EndChar(XLS s);
int OP_RemoveFont(XLS s, const uint8_t* name, uint16_t length);

// Single-operator statements the steps write with the same conventions.
int OP_Single(XLS s, uint8_t op);
