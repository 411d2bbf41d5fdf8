// Two drawing steps of the watermark preview that leave the device context
// as they found it: a filled and framed rectangle, and a text drawn by its
// glyph indices.
#pragma once

#include <string>

#include "windows.h"

// A solid pen of width 1 in the frame colour and a solid brush in the fill
// colour, selected for the rectangle only and deleted afterwards.
void drawFramedRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF frame);
// False for an empty text or one without glyph indices; else the answer of
// ExtTextOutW with ETO_GLYPH_INDEX at (x, y).
bool drawGlyphText(HDC dc, int x, int y, const std::u16string& text);
// The text's extent measured by its glyph indices; 0 x 0 for a null DC or an
// empty text.
SIZE glyphTextExtent(HDC dc, const std::u16string& text);
