// PCL XL steps: each takes the stream handle by reference and plain values,
// writes complete statements (attributes followed by their operator) and
// returns 1, or 0 when its input is refused, a buffer cannot be had or the
// stream refuses a write. Every value is checked before the first byte of a
// statement is written, so a refused step leaves no attribute behind.
#pragma once

#include <cmath>
#include <cstdint>

#include "XLRecords.h"
#include "XLServices.h"
#include "XLStream.h"

using XLSR = const XLStreamRef&;

// Coordinates: rounded (add one half, truncate toward zero) or truncated.
// Both give false for values beyond 1e15 (and for infinities and NaN).
// Inline: every point of every path goes through them.
inline bool XL_Roundable(float v) { return std::fabs(v) <= 1e15f; }
// Only for a roundable value.
inline int64_t XL_Rounded(float v) { return int64_t(double(v) + 0.5); }  // the conversion truncates toward zero
inline bool XL_Round(float v, int64_t& out) {
  if (!XL_Roundable(v)) {
    return false;
  }
  out = XL_Rounded(v);
  return true;
}
inline bool XL_Truncate(float v, int64_t& out) {
  if (!(std::fabs(v) <= 1e15f)) {
    return false;
  }
  out = int64_t(double(v));
  return true;
}

// Page transform and graphics-state stack.
int XL_SetPageDefaultCTM(XLSR s);
int XL_SetPageScale(XLSR s, float sx, float sy);
int XL_SetPageRotation(XLSR s, int32_t angle);
int XL_PushGS(XLSR s);
int XL_PopGS(XLSR s);
int XL_SetPageOrigin(XLSR s, float x, float y);

// Drawing state.
int XL_SetROP(XLSR s, uint8_t rop);
int XL_SetFillMode(XLSR s, int32_t evenOdd);
int XL_SetClipMode(XLSR s, int32_t evenOdd);
int XL_SetNullBrush(XLSR s);
int XL_SetNullPen(XLSR s);
int XL_SetTxMode(XLSR s, int32_t opaque);
int XL_SetSolidLine(XLSR s);
int XL_SetPenWidth(XLSR s, float width);
int XL_SetLineCap(XLSR s, int32_t cap);
int XL_SetLineJoin(XLSR s, int32_t join);
int XL_SetMiterLimit(XLSR s, float limit);
int XL_SetDashArray(XLSR s, uint16_t count, const float* lengths);
int XL_SetLineDash(XLSR s, uint16_t count, uint16_t offset, const float* lengths);
int XL_SetPatternTxMode(XLSR s, int32_t opaque);
int XL_SetSourceTxMode(XLSR s, int32_t opaque);

// Colour types: 0 gray (1 byte), 1 blue-green-red (3), 3 four bytes
// (blue, green, red and an unused byte). Output colour mode: 0 mono, 1 colour.
int XL_BitsPerChannel(int32_t bitDepthCode);
uint32_t XL_PaletteLength(int32_t colourType, int32_t bitDepthCode);
int XL_BytesPerPixel(int32_t colourType);  // 1, 3, 4; 0 for other types
// 0 selects eGray and one component, 1 eRGB and three. Inline: every
// colour of every paint is matched with it.
inline int XL_ColourSpaceIndex(int32_t colourType, int32_t mode) {
  return mode == 0 || (mode == 1 && colourType == 0) ? 0 : 1;
}

// A colour conversion: (dst, src, width, height, dst alignment, src alignment).
using XLColourConversion = int (*)(uint8_t*, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t);
int XL_ConvertBgrToGray(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign, uint32_t srcAlign);
int XL_ConvertBgrToRgb(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign, uint32_t srcAlign);
// Pixels of three bytes from blue-green-red to red-green-blue (src and dst apart).
void XL_SwapRedBlue(uint8_t* dst, const uint8_t* src, uint32_t pixels);
int XL_ConvertQuadToGray(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign,
                         uint32_t srcAlign);
int XL_ConvertQuadToRgb(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign, uint32_t srcAlign);
XLColourConversion XL_SelectColorConversion(int32_t colourType, int32_t mode);
// Components a converted pixel has: 1 for mono, 3 for colour.
uint32_t XL_OutputComponents(int32_t mode);

int XL_SetColorSpace(XLSR s, XLImageOutput& image, int32_t colourType, int32_t paletteDepth, const uint8_t* palette,
                     int32_t mode);
using XLColourWriter = int (*)(const XLStreamRef&, const uint8_t*, int);
int XL_SetSourceColor(XLSR s, int32_t colourType, int32_t mode, const uint8_t* colour, XLColourWriter writer);
int XL_SetPatternPlacement(XLSR s, uint32_t originX, uint32_t originY, float width, float height);
int XL_SetBrushPattern(XLSR s, uint16_t id, uint32_t originX, uint32_t originY, float width, float height);
int XL_SetPenPattern(XLSR s, uint16_t id, uint32_t originX, uint32_t originY, float width, float height);
int XL_TextColorTreatment(XLGraphicsContext& g);
int XL_GraphicsColorTreatment(XLGraphicsContext& g);
int XL_ImageColorTreatment(XLGraphicsContext& g);

// Paths and clips.
int XL_NewPath(XLSR s);
int XL_PaintPath(XLSR s);
int XL_CloseSubPath(XLSR s);
int XL_SetClipReplace(XLSR s);
int XL_SetClipToPage(XLSR s);
int XL_SetCursor(XLSR s, float x, float y);
int XL_LinePoints(XLSR s, XLPoint start, uint32_t count, const XLPoint* points);
int XL_BezierPoints(XLSR s, XLPoint start, uint32_t count, const XLPoint* points);
int XL_SetBoundingBox(XLSR s, const XLBox& box);
int XL_RectanglePath(XLSR s, const XLBox& box);
int XL_EllipsePath(XLSR s, const XLBox& box);
int XL_RoundRectanglePath(XLSR s, const XLBox& box, float width, float height);
int XL_ArcPath(XLSR s, const XLBox& box, XLPoint start, XLPoint end, int32_t direction);
int XL_ChordPath(XLSR s, const XLBox& box, XLPoint start, XLPoint end);
int XL_PiePath(XLSR s, const XLBox& box, XLPoint start, XLPoint end);
// Whether the forms of the steps carry the values: the cursor, a bounding
// box, start and end points, the differences of a point list (a curve's
// three points from its base). Values that are not numbers answer true:
// the step itself refuses them.
bool XL_CursorCarries(XLPoint p);
bool XL_BoxCarries(const XLBox& box);
bool XL_StartEndCarries(XLPoint start, XLPoint end);
bool XL_DifferencesCarry(XLPoint start, uint32_t count, const XLPoint* points, bool curves);

// Characters and fonts. Names are wide; they leave in the thread's ANSI code page.
int XL_SetFont(XLSR s, const char16_t* name, uint32_t length, float charSize, uint16_t symbolSet);
int XL_SetCharAngle(XLSR s, int32_t angle);
int XL_SetCharShear(XLSR s, float x, float y);
int XL_SetCharBoldValue(XLSR s, float bold);
int XL_SetCharAttributes(XLSR s, uint8_t writingMode);
int XL_BeginFontHeader(XLSR s, const char16_t* name);
int XL_EndFontHeader(XLSR s);
int XL_BeginChar(XLSR s, const char16_t* name);
int XL_RemoveFont(XLSR s, const char16_t* name);

// The last font selected, kept in the sent state.
struct XL_FontCache {
  static int matches(const XLSentState& cache, const char16_t* name, uint32_t length, float size1, float size2);
  static void store(XLSentState& cache, const char16_t* name, uint32_t length, float size1, float size2);
};
