// The two colours of tray highlights and arrows, and the outline and line
// helpers they are drawn with (solid pens; the DC's pen and current position
// are put back afterwards).
#pragma once
#include "windows.h"

namespace machineimage {

constexpr COLORREF kFrameColour = 0x00F6893D;  // red 61, green 137, blue 246
constexpr COLORREF kEdgeColour = 0x00FEFEFE;

// A one-pixel outline through the four corners, columns left to right and rows top to bottom inclusive.
void drawRectangleOutline(HDC dc, const RECT& rect, COLORREF colour);
// A line from one point to the other (the end point left out).
void drawPenLine(HDC dc, POINT from, POINT to, COLORREF colour, int width);

}  // namespace machineimage
