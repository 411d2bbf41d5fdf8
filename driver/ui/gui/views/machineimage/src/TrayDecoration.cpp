/*
 * Draws one-pixel rectangle outlines and straight lines with a pen made for each call, and gives
 * up silently when the pen cannot be selected.
 */
#include "TrayDecoration.h"

#include "MachineImageGdi.h"

namespace machineimage {

void drawRectangleOutline(HDC dc, const RECT& rect, COLORREF colour) {
  ScopedObject pen(CreatePen(PS_SOLID, 1, colour));
  // Declared after the pen, so it is destroyed first and the selection ends before the pen does.
  ScopedSelection selected(dc, pen.get());
  if (!selected) return;
  ScopedPosition start(dc, rect.left, rect.top);
  // PolylineTo starts from the current position, the top left corner, so the fourth point closes
  // the outline.
  const POINT corners[] = {
      {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}, {rect.left, rect.top}};
  PolylineTo(dc, corners, 4);
}

void drawPenLine(HDC dc, POINT from, POINT to, COLORREF colour, int width) {
  if (!dc) return;
  ScopedObject pen(CreatePen(PS_SOLID, width, colour));
  ScopedSelection selected(dc, pen.get());
  if (!selected) return;
  ScopedPosition start(dc, from.x, from.y);
  LineTo(dc, to.x, to.y);
}

}  // namespace machineimage
