// One graphics state: the create, reset, free and copy tables of its eight
// slots, the clip rules, the brush information and the text angle.
#include "CgmGraphicsState.h"

#include <atomic>
#include <cmath>

// Manages graphics states as a stack: a push copies the state below, and a stack reset unwinds to
// the bottom state and restores its defaults. Each change of clip takes a new serial from a
// process-wide counter that skips 0, so CgmElementView can tell a clip it has already converted. A
// pushed state keeps the serial of the state below, since it still draws with the same clip. Read
// the clip in force through CgmClip::current(), because an inherited clip lies beneath the state's
// own empty one.
uint32_t CgmNextClipSerial() {
  static std::atomic<uint32_t> next{1};
  uint32_t serial = next.fetch_add(1);
  while (serial == 0) {
    serial = next.fetch_add(1);
  }
  return serial;
}

const CgmPath* CgmClip::current() const {
  const CgmPath* top = stack.top();
  // After a push that inherits, the stack holds the inherited path and an empty one above it, so
  // the entry below the top is returned until this state sets or resets its own clip.
  if (top && top->empty() && inherited && stack.size() >= 2) {
    return stack.at(stack.size() - 2);
  }
  return top;
}

int32_t CgmColourBytes(int32_t colourSpace) {
  static const int32_t kBytes[] = {1, 3, 12, 4};
  // Code 2 gives 12 bytes; an unknown code gives 0, so convertPaint copies no colour at all.
  return colourSpace >= 0 && colourSpace <= 3 ? kBytes[colourSpace] : 0;
}

uint32_t CgmPaletteEntries(int32_t depthCode) {
  static const uint32_t kEntries[] = {0, 2, 4, 16, 256, 4096};
  return depthCode >= 0 && depthCode <= 5 ? kEntries[depthCode] : 0;
}

// Whole degrees from 0 to 359, taken from the matrix's second row. The arcsine only covers -90 to
// 90, so the sign of d picks the other half: c = 1, d = -1 gives 45, then 180 - 45 = 135. A row of
// zero length gives 0.
int16_t CgmTextState::rotationAngle() const {
  const double c = matrix.c, d = matrix.d;
  const double length = std::sqrt(c * c + d * d);
  const double q = length != 0 ? c / length : 0.0;
  int32_t angle;
  if (q == 0) {
    angle = 0;
  } else if (q >= 1) {
    angle = 90;
  } else if (q <= -1) {
    angle = -90;
  } else {
    angle = int32_t(std::floor(std::asin(q) * 180.0 / 3.141592653589793 + 0.5));
  }
  if (d < 0) {
    angle = 180 - angle;
  }
  if (angle < 0) {
    angle += 360;
  }
  return int16_t(angle);
}

void CgmTextState::reset() {
  // Only bit 0 is cleared; the other flag bits survive a reset.
  flags &= ~1;
  fontName.clear();
  fontNameLength = 0;
  fontValue = 0;
  shearX = shearY = 0;
  bold = 0;
  sizeX = sizeY = 1.0f;
}

// ---------------------------------------------------------------------------
// The tables. Slot records are members of the state, so "create" only has
// to leave them zero-filled and "free" only releases what they own.

namespace {

void resetPaint(CgmPaint& p) {
  p = CgmPaint();
  p.colourSpace = 1;
}

void resetLine(CgmLineAttributes& l) {
  l = CgmLineAttributes();
  l.width = 1.0f;
  l.cap = 1;
  l.join = 1;
  l.miterLimit = 10.0f;
  l.modes[2] = 1;
  l.modes[3] = 1;
  l.rop = 204;
  // While solid is set, convertLine ignores the dashes.
  l.solid = 1;
}

bool resetClipSlot(CgmClip& clip) {
  // A clip needs at least one path on its stack, since the next lines use top() without a test.
  if (clip.stack.empty() && !clip.stack.push()) {
    return false;
  }
  clip.counter = 1;
  clip.stack.top()->clear();
  clip.serial = CgmNextClipSerial();
  clip.inherited = false;
  return true;
}

bool copyClip(CgmClip& clip, const CgmClip& below) {
  if (!resetClipSlot(clip)) {
    return false;
  }
  // The new state draws with the clip the state below draws with; its
  // own clip starts empty above it, and the printer (after PushGS) still
  // holds that clip under the same serial.
  const CgmPath* inheritedPath = below.current();
  if (inheritedPath && !inheritedPath->empty()) {
    // The inherited path fills the bottom entry and the push puts this state's own path above it,
    // the layout that current() expects.
    if (!clip.stack.top()->copyFrom(*inheritedPath) || !clip.stack.push()) {
      return false;
    }
    clip.inherited = true;
  }
  // Replaces the fresh serial that resetClipSlot has just taken.
  clip.serial = below.serial;
  return true;
}

}  // namespace

bool CgmGraphicsState::create() {
  // Value-initialised members are the zero-filled records.
  return true;
}

bool CgmGraphicsState::reset() {
  path.clear();
  if (!resetClipSlot(clip)) {
    return false;
  }
  resetPaint(brush);
  resetPaint(pen);
  colourSpace = CgmColourSpace();
  colourSpace.code = 1;
  text.reset();
  resetLine(line);
  ctm = CgmCtm();
  return true;
}

void CgmGraphicsState::free(bool) {
  path.clear();
  clip.stack.clear();
  clip.inherited = false;
  brush.patternName.clear();
  pen.patternName.clear();
  colourSpace.palette.clear();
  // clear() alone keeps the capacity; this asks for the palette's memory to be given back.
  colourSpace.palette.shrink_to_fit();
  text.fontName.clear();
  line.dashes.clear();
}

bool CgmGraphicsState::copyFrom(const CgmGraphicsState& below) {
  try {
    if (!path.copyFrom(below.path)) {
      return false;
    }
    // Set here because CgmPath::copyFrom does not carry the mark over.
    path.newPathMark = below.path.newPathMark;
    if (!copyClip(clip, below.clip)) {
      return false;
    }
    brush = below.brush;
    pen = below.pen;
    colourSpace = below.colourSpace;
    text = below.text;
    // A line that is not solid must have dashes; without them the copy, and so the push, fails.
    if (below.line.solid == 0 && below.line.dashes.empty()) {
      return false;
    }
    line = below.line;
    ctm = below.ctm;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

CgmBrushInfo CgmGraphicsState::brushInfo() const {
  CgmBrushInfo info;
  info.colourSpace = brush.colourSpace;
  info.kind = brush.kind;
  if (brush.kind == 1) {
    info.colourLength = uint32_t(CgmColourBytes(brush.colourSpace));
    info.colour = brush.colour;
  } else if (brush.kind == 2) {
    info.patternValues[0] = brush.patternValues[0];
    info.patternValues[1] = brush.patternValues[1];
  }
  return info;
}

void CgmGraphicsState::setClipFromPath() {
  CgmPath* top = clip.stack.top();
  if (path.empty() || !top) {
    return;
  }
  // Setting an equal clip again keeps the old serial, so it does not count as a change.
  if (path.sameAs(*top)) {
    return;
  }
  top->clear();
  // The swap moves the elements without copying their data. Kinds, count and value have to be
  // taken before path.clear(), which zeroes the first two.
  top->elements.swap(path.elements);
  top->kinds = path.kinds;
  top->count = path.count;
  top->value = path.value;
  top->cursor = 0;
  path.clear();
  ++clip.counter;
  clip.serial = CgmNextClipSerial();
  clip.inherited = false;
}

void CgmGraphicsState::resetClip() {
  if (CgmPath* top = clip.stack.top()) {
    top->clear();
  }
  ++clip.counter;
  clip.serial = CgmNextClipSerial();
  // With inherited off, current() returns the emptied top, so a clip from the state below no
  // longer applies either.
  clip.inherited = false;
}

bool CgmPushState(CgmStateStack<CgmGraphicsState>& stack) {
  const CgmGraphicsState* below = stack.top();
  if (!below || !stack.push()) {
    return false;
  }
  CgmGraphicsState* state = stack.top();
  if (!state->create() || !state->copyFrom(*below)) {
    // A failed copy may leave the new state half filled, so it is taken off and the state below is
    // current again.
    stack.pop();
    return false;
  }
  return true;
}

bool CgmResetStack(CgmStateStack<CgmGraphicsState>& stack) {
  while (stack.size() > 1) {
    stack.top()->free(false);
    stack.pop();
  }
  CgmGraphicsState* bottom = stack.top();
  if (!bottom) {
    return false;
  }
  bottom->free(true);
  return bottom->reset();
}
