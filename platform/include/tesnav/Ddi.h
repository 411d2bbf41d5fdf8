// The print system's side of the graphics engine stand-in: what a host (or a
// test) uses to build the engine's objects it hands to a driver's hooks, and
// to read back what was drawn on engine surfaces.
#pragma once
#include <string>
#include <vector>

#include "winddi.h"

#define TESNAV_DDI_API __attribute__((visibility("default")))

namespace tesnav::ddi {

// ---- devices ----
// The engine's device for one enabled PDEV: the driver's hook table (copied
// from its DRVENABLEDATA) and its DHPDEV. Brushes realised on a surface
// associated with the device call the driver's DrvRealizeBrush.
TESNAV_DDI_API HDEV createDevice(const DRVENABLEDATA& driver, DHPDEV pdev);
TESNAV_DDI_API void setDevicePdev(HDEV device, DHPDEV pdev);
TESNAV_DDI_API PFN deviceHook(HDEV device, ULONG index);
TESNAV_DDI_API void deleteDevice(HDEV device);
// What EngAssociateSurface / EngMarkBandingSurface recorded for a surface.
struct SurfaceInfo {
  bool known = false;
  HDEV device = nullptr;
  FLONG hooks = 0;
  bool banding = false;
  USHORT type = 0;
};
TESNAV_DDI_API SurfaceInfo surfaceInfo(HSURF surface);
// Pixel value of an engine bitmap in its own format (0x00RRGGBB for 24 and
// 32 bits, the index otherwise); 0xFFFFFFFF outside or for a device surface.
TESNAV_DDI_API ULONG pixel(const SURFOBJ* surface, LONG x, LONG y);
TESNAV_DDI_API bool setPixel(SURFOBJ* surface, LONG x, LONG y, ULONG value);

// ---- palettes and translations ----
// 0x00RRGGBB of a palette entry or of a colour index in a direct palette.
TESNAV_DDI_API ULONG paletteColor(HPALETTE palette, ULONG index);
// The index a colour (0x00RRGGBB) has in the palette: itself for a direct
// palette in its byte order, the nearest entry for an indexed one.
TESNAV_DDI_API ULONG paletteIndex(HPALETTE palette, ULONG rgb);
// A translation from one palette to another (either may be null: 0x00RRGGBB).
// An indexed source gets the table of its entries.
TESNAV_DDI_API XLATEOBJ* createXlate(HPALETTE source, HPALETTE destination);
// A translation given as a table (XO_TABLE), e.g. a source palette of 2 or 256 entries.
TESNAV_DDI_API XLATEOBJ* createTableXlate(const std::vector<ULONG>& table);
TESNAV_DDI_API void deleteXlate(XLATEOBJ* xlate);

// ---- paths ----
// Points are device coordinates in 28.4 fixed point (FIX).
TESNAV_DDI_API PATHOBJ* createPath();
TESNAV_DDI_API void pathMoveTo(PATHOBJ* path, POINTFIX point);
TESNAV_DDI_API void pathLineTo(PATHOBJ* path, POINTFIX point);
TESNAV_DDI_API void pathBezierTo(PATHOBJ* path, POINTFIX c1, POINTFIX c2, POINTFIX end);
// As many pathLineTo, or pathBezierTo of three points each (a last
// incomplete curve is left out), as the points make, in one call.
TESNAV_DDI_API void pathLinesTo(PATHOBJ* path, const POINTFIX* points, size_t count);
TESNAV_DDI_API void pathBeziersTo(PATHOBJ* path, const POINTFIX* points, size_t count);
TESNAV_DDI_API void pathClose(PATHOBJ* path);
TESNAV_DDI_API void pathRectangle(PATHOBJ* path, const RECTL& rect);
// Four Bézier quarters approximating the ellipse inside the rectangle.
TESNAV_DDI_API void pathEllipse(PATHOBJ* path, const RECTL& rect);
inline POINTFIX fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// ---- clips ----
// No rectangle: a trivial clip (DC_TRIVIAL) with the bounds; one: DC_RECT;
// more: DC_COMPLEX, enumerated in the order given. Every new clip has a new iUniq.
TESNAV_DDI_API CLIPOBJ* createClip(std::vector<RECTL> rects, const RECTL& bounds);
TESNAV_DDI_API CLIPOBJ* createClip(const RECTL* rects, size_t count, const RECTL& bounds);
// A complex clip of the inside of a path (winding rule), as scan rectangles.
TESNAV_DDI_API CLIPOBJ* createPathClip(PATHOBJ* path, const RECTL& limit);
TESNAV_DDI_API void deleteClip(CLIPOBJ* clip);
TESNAV_DDI_API bool clipContains(const CLIPOBJ* clip, LONG x, LONG y);

// ---- brushes ----
TESNAV_DDI_API BRUSHOBJ* createSolidBrush(ULONG colorIndex);
// A pattern brush: the pattern bitmap (owned by the caller until the brush is
// deleted), its translation to the target, and the surface it draws on.
TESNAV_DDI_API BRUSHOBJ* createPatternBrush(HSURF pattern, XLATEOBJ* xlate, SURFOBJ* target);
// A hatched brush: an 8x8 1-bit pattern of the style (HS_*), foreground and
// background colour indices; a transparent one is realised with the background white.
TESNAV_DDI_API BRUSHOBJ* createHatchBrush(ULONG hatch, ULONG foreground, ULONG background, bool transparent,
                                          SURFOBJ* target);
TESNAV_DDI_API void deleteBrush(BRUSHOBJ* brush);
// How many times the driver's DrvRealizeBrush was called for the brush.
TESNAV_DDI_API int realizeCount(const BRUSHOBJ* brush);

// ---- transforms ----
TESNAV_DDI_API XFORMOBJ* createXform(const XFORML& xform);
TESNAV_DDI_API void deleteXform(XFORMOBJ* xform);

// ---- fonts and strings ----
struct FontRequest {
  std::u16string face;  // family name; substituted like the raster GDI does
  LONG emHeight = 50;   // pixels per em on the device
  LONG dpi = 600;
  bool bold = false;  // simulated when the face has no bold file
  bool italic = false;
  bool vertical = false;  // an "@" face
  FLONG extraFlags = 0;   // added to flFontType
};
// A realised TrueType font over the installed font file of the face, or null
// when no font file can be opened.
TESNAV_DDI_API FONTOBJ* createFont(const FontRequest& request);
TESNAV_DDI_API void deleteFont(FONTOBJ* font);
// Native path of the font file behind a FONTOBJ.
TESNAV_DDI_API std::string fontFile(const FONTOBJ* font);
// Glyph handle (glyph index) of a character; 0 when the font lacks it.
TESNAV_DDI_API HGLYPH glyphOf(FONTOBJ* font, char32_t ch);
// A string at the origin (base line, device pixels) with positions from the
// font's advances. glyphIndices: the text already is glyph indices
// (SO_GLYPHINDEX_TEXTOUT). A long string's positions come from
// STROBJ_bEnum in batches, placed as they are asked for (its pgp is null).
TESNAV_DDI_API STROBJ* createString(FONTOBJ* font, std::u16string text, POINTL origin,
                                    bool glyphIndices = false);
TESNAV_DDI_API void deleteString(STROBJ* string);
// The pen after a string's last glyph: where a string that goes on from it starts.
TESNAV_DDI_API POINTL stringEnd(const STROBJ* string);

// ---- font linking ----
// A part of a text drawn in one face: the font's own (face empty) or the
// linked family that has its characters.
struct TextRun {
  std::u16string face;
  size_t start = 0, length = 0;
};
// The text cut where the font's face lacks characters that an installed
// face has (the family gdi::linkedFamilyOf names), as the engine calls a
// driver once for each face of a linked text. A character that no installed
// face has stays in the run it comes in (it prints as the face's empty box)
// and is added to `missing` when given.
TESNAV_DDI_API std::vector<TextRun> linkedRuns(FONTOBJ* font, const std::u16string& text,
                                               std::u32string* missing = nullptr);

}  // namespace tesnav::ddi
