/*
 * Draws the arrows that show how paper goes into one tray: for each a small tray picture and,
 * where its spec asks for a pointer, a line ending in a round tip inside the tray's square. A draw
 * call pairs the tray pictures listed for the current modes with the arrow specs in order. For a
 * pointer, the picture's centre decides which side of the square it lies on, and that side fixes
 * where the line starts and, unless the spec names another side, where it ends. Points stay
 * relative to the drawing's origin until they reach GDI.
 */
#include "InputArrowElement.h"

#include <cstdlib>

#include "MachineImageGdi.h"
#include "MakeShared.h"
#include "TrayDecoration.h"

namespace {

struct TipSide {
  const char16_t* text;
  int32_t side;
};
// Maps a spec's tip text to the side of the square the tip keeps to; "up" means the upper part of
// the square, not a line that runs upwards.
const TipSide kTipSides[] = {{u"left", InputArrowElement::Left},
                             {u"right", InputArrowElement::Right},
                             {u"up", InputArrowElement::Above},
                             {u"down", InputArrowElement::Below}};

// The side a tip position names; the picture's own side for "unknown".
int32_t tipSideOf(const std::u16string& text, int32_t pictureSide) {
  for (const TipSide& tip : kTipSides)
    if (text == tip.text) return tip.side;
  return pictureSide;
}

int32_t truncated(double value) { return static_cast<int32_t>(value); }

}  // namespace

InputArrowElement::InputArrowElement(std::vector<InputArrowSpec> specs, TrayPictureList trayPictures,
                                     POINT squareLeftTop, POINT squareRightBottom)
    : specs_(std::move(specs)),
      trayPictures_(std::move(trayPictures)),
      squareLeftTop_(squareLeftTop),
      squareRightBottom_(squareRightBottom),
      frameColour_(machineimage::kFrameColour),
      edgeColour_(machineimage::kEdgeColour),
      tipDiameter_(8) {}

InputArrowElement::~InputArrowElement() = default;

std::shared_ptr<InputArrowElement> InputArrowElement::create(std::vector<InputArrowSpec> specs,
                                                             TrayPictureList trayPictures, POINT squareLeftTop,
                                                             POINT squareRightBottom) {
  return makeShared(new InputArrowElement(std::move(specs), std::move(trayPictures), squareLeftTop, squareRightBottom));
}

void InputArrowElement::draw(HDC dc, POINT origin, const TrayModeList& modes) const {
  size_t cursor = 0;
  for (const auto& picture : trayPictures_) {
    if (cursor >= specs_.size()) continue;
    // An unlisted picture is passed over without using up a spec, so the first listed picture
    // takes the first spec. With pictures A, B, C and only A and C listed, C gets the second spec.
    if (!picture || !picture->isListed(modes)) continue;
    drawArrow(dc, origin, *picture, specs_[cursor], modes);
    ++cursor;
  }
}

void InputArrowElement::drawArrow(HDC dc, POINT origin, const TrayPictureElement& picture, const InputArrowSpec& spec,
                                  const TrayModeList& modes) const {
  SIZE size = picture.getSize();
  POINT centre{truncated(size.cx * 0.5 + spec.x + 0.5), truncated(size.cy * 0.5 + spec.y + 0.5)};
  int32_t side = Left;
  POINT tip{0, 0};
  if (spec.pointer) {
    side = classifySide(centre);
    tip = tipPoint(tipSideOf(spec.tipPosition, side));
    snapToAxis(centre, tip);
    // The order of the steps makes the outline: this wide edge line goes down first, the picture
    // and the tip then cover its ends, and the narrower frame line comes last and leaves the edge
    // colour showing along both sides.
    drawLine(dc, origin, edgeColour_, 4, centre, size, side, tip);
  }
  drawTrayPicture(dc, origin, picture, spec, modes);
  if (spec.pointer) {
    drawTip(dc, origin, tip);
    drawLine(dc, origin, frameColour_, 2, centre, size, side, tip);
  }
}

// The square's two diagonals, extended, cut the plane into four sectors. For a square from (0,0)
// to (90,60) and a centre at (-20,30), the point is below the falling diagonal (30 > -13.3) but
// not below the rising one (-30 < 13.3), which gives Left. A centre exactly on a diagonal counts
// as not below it.
int32_t InputArrowElement::classifySide(POINT centre) const {
  const POINT tl = squareLeftTop_, br = squareRightBottom_;
  bool belowFalling = sideOfLine(tl, br, centre) == 1;
  bool belowRising = sideOfLine(POINT{tl.x, br.y}, POINT{br.x, tl.y}, centre) == 1;
  if (belowFalling && belowRising) return Below;
  if (belowRising) return Right;
  if (belowFalling) return Left;
  return Above;
}

// Compares C's height with the line through A and B at C's x. As y grows downwards, 1 means below
// the line, 2 above and 0 on it; 3 marks a vertical line, where the slope would divide by zero.
int32_t InputArrowElement::sideOfLine(POINT a, POINT b, POINT c) const {
  if (b.x == a.x) return 3;
  double e = (c.x - a.x) * (static_cast<double>(b.y - a.y) / static_cast<double>(b.x - a.x));
  double f = c.y - a.y;
  if (f > e) return 1;
  if (f < e) return 2;
  return 0;
}

// The tip lies a third of the way in from the chosen side and midway along it: for a square from
// (0,0) to (90,60), Left gives (30,30) and Above gives (45,20).
POINT InputArrowElement::tipPoint(int32_t side) const {
  const POINT tl = squareLeftTop_, br = squareRightBottom_;
  if (side == Above || side == Below) {
    int32_t x = truncated((br.x - tl.x) * 0.5 + 0.5) + tl.x;
    int32_t t = truncated((br.y - tl.y) / 3.0 + 0.5);
    return POINT{x, side == Above ? tl.y + t : br.y - t};
  }
  int32_t y = truncated((br.y - tl.y) * 0.5 + 0.5) + tl.y;
  int32_t t = truncated((br.x - tl.x) / 3.0 + 0.5);
  return POINT{side == Left ? tl.x + t : br.x - t, y};
}

// Rounding can leave the tip one pixel off the picture's centre, which would put a visible step in
// the line; the tip is moved so that the line runs straight.
void InputArrowElement::snapToAxis(POINT centre, POINT& tip) const {
  if (std::abs(centre.x - tip.x) <= 1) tip.x = centre.x;
  if (std::abs(centre.y - tip.y) <= 1) tip.y = centre.y;
}

// The line starts on the picture's edge that faces the square, three pixels inside it so that no
// gap shows. A picture 20 wide on the Left gives an offset of 7 to the right of its centre.
POINT InputArrowElement::tailPoint(POINT centre, SIZE picture, int32_t side) const {
  int32_t d = truncated(picture.cy * 0.5 - 3 + 0.5);
  int32_t e = truncated(picture.cx * 0.5 - 3 + 0.5);
  switch (side) {
    case Above:
      return POINT{centre.x, centre.y + d};
    case Below:
      return POINT{centre.x, centre.y - d};
    case Left:
      return POINT{centre.x + e, centre.y};
    default:
      return POINT{centre.x - e, centre.y};
  }
}

void InputArrowElement::drawLine(HDC dc, POINT origin, COLORREF colour, int width, POINT centre, SIZE picture,
                                 int32_t side, POINT tip) const {
  POINT tail = tailPoint(centre, picture, side);
  machineimage::drawPenLine(dc, POINT{origin.x + tail.x, origin.y + tail.y}, POINT{origin.x + tip.x, origin.y + tip.y},
                            colour, width);
}

void InputArrowElement::drawTrayPicture(HDC dc, POINT origin, const TrayPictureElement& picture,
                                        const InputArrowSpec& spec, const TrayModeList& modes) const {
  picture.drawIfListed(dc, POINT{origin.x + spec.x, origin.y + spec.y}, modes, 0);
}

void InputArrowElement::drawTip(HDC dc, POINT origin, POINT tip) const {
  using machineimage::ScopedObject;
  using machineimage::ScopedSelection;
  const int32_t r = tipDiameter_ / 2;
  ScopedObject pen(CreatePen(PS_SOLID, 1, edgeColour_));
  ScopedObject brush(CreateSolidBrush(frameColour_));
  // Locals are destroyed in reverse order, so both selections end before the pen and brush they
  // refer to; keep the objects declared first.
  ScopedSelection penIn(dc, pen.get());
  ScopedSelection brushIn(dc, brush.get());
  if (!penIn || !brushIn) return;
  const int32_t left = origin.x + tip.x - r, top = origin.y + tip.y - r;
  Ellipse(dc, left, top, left + tipDiameter_, top + tipDiameter_);
}
