/*
 * Marks a tray with a four-pixel frame made of nested one-pixel outlines, placed relative to the
 * unit's origin.
 */
#include "TraySquareElement.h"

#include "MakeShared.h"
#include "TrayDecoration.h"

TraySquareElement::TraySquareElement(POINT leftTop, POINT rightBottom)
    : leftTop_(leftTop),
      rightBottom_(rightBottom),
      frameColour_(machineimage::kFrameColour),
      edgeColour_(machineimage::kEdgeColour) {}

TraySquareElement::~TraySquareElement() = default;

std::shared_ptr<TraySquareElement> TraySquareElement::create(POINT leftTop, POINT rightBottom) {
  return makeShared(new TraySquareElement(leftTop, rightBottom));
}

void TraySquareElement::draw(HDC dc, POINT origin) const {
  const RECT outer{origin.x + leftTop_.x, origin.y + leftTop_.y, origin.x + rightBottom_.x, origin.y + rightBottom_.y};
  // From the outside in: one edge line, two frame lines, one edge line. For a square from (100,
  // 50) to (160, 90) at origin (0, 0), the innermost outline runs from (103, 53) to (157, 87).
  const COLORREF colours[] = {edgeColour_, frameColour_, frameColour_, edgeColour_};
  for (int inset = 0; inset < 4; ++inset) {
    RECT outline{outer.left + inset, outer.top + inset, outer.right - inset, outer.bottom - inset};
    machineimage::drawRectangleOutline(dc, outline, colours[inset]);
  }
}
