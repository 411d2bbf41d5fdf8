/*
 * Brings the printer's graphics state in line with the element on top of the stack, skipping
 * values that g.sent records as already sent. XL_BeginPageGraphics fills the g.writers table,
 * resets that record and picks the page's start routine, which XL_InitGraphics then runs. Later
 * flushes run a range of table slots in order through XL_RunWriters and stop at the first failure.
 * Paths are the exception to the record: they are replayed on each flush, with only the cursor
 * tracked. Push and pop save and restore g.sent in step with the printer's own state.
 */
#include "XLPathReach.h"
#include "XLStateWriters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "XLEncoders.h"
#include "XLPattern.h"
#include "XLStatement.h"
#include "XLSteps.h"

namespace {

// The element held in g.current wins over the stack, so the writers of one run read the same one.
// Null comes back when neither source has an element; the writers built on it then return 0.
const XLElement* top(XLGraphicsContext& g) {
  if (g.current) {
    return g.current;
  }
  return g.elements ? g.elements->top() : nullptr;
}

// Holds the element for one run of the writers; the one before comes back.
class CurrentElement {
 public:
  // A nested run keeps the element of the outer one, since top() prefers g.current. The old value
  // is read into before_ before the body overwrites it.
  explicit CurrentElement(XLGraphicsContext& g) : g_(g), before_(g.current) { g.current = top(g); }
  // Left in place, the pointer would outlive the run, and a later call could read an element that
  // has left the stack by then.
  ~CurrentElement() { g_.current = before_; }
  CurrentElement(const CurrentElement&) = delete;
  CurrentElement& operator=(const CurrentElement&) = delete;

 private:
  XLGraphicsContext& g_;
  const XLElement* before_;
};

bool nearlyZero(float v) { return std::fabs(v) < 1e-6f; }

// The tolerance is finer than the spacing of floats: 1.0f and the next float differ by 2^-23, far
// above 2^-52, so they count as different. Zero matches only zero, because the smaller magnitude
// scales the tolerance, and a NaN matches nothing and is sent again.
bool sameFloat(float a, float b) {
  return std::fabs(double(a) - double(b)) <=
         std::min(std::fabs(double(a)), std::fabs(double(b))) * std::ldexp(1.0, -52);
}

// The length of (a, b) serves as the one scale for pen widths and dash lengths: a = 3 and b = 4
// give 5, so a pen of 2 goes out as 10. The products are formed in double so that large floats do
// not overflow when squared.
float transformScale(const XLElement& e) { return float(std::sqrt(double(e.a) * e.a + double(e.b) * e.b)); }

// Fills a slot that has no work to do. It must return 1, because XL_RunWriters takes both a null
// slot and a 0 as failure and would end the group there.
int nothing(XLGraphicsContext&) { return 1; }

// --- simple writers --------------------------------------------------------

template <typename Field, typename Wanted, typename Step>
int simple(XLGraphicsContext& g, Field XLSentState::*field, Wanted wanted, Step step) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  // Converted to the record's type before the comparison: otherwise a value the field cannot hold
  // exactly would differ from the record each time and be sent on every flush.
  Field value = Field(wanted(*e));
  if (g.sent.*field == value) {
    return 1;
  }
  if (!step(g.stream, value)) {
    return 0;
  }
  // Recorded only once the step has succeeded, so a refused value still differs from the record
  // and is tried again by the next run.
  g.sent.*field = value;
  return 1;
}

int patternTx(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::patternTxMode, [](const XLElement& e) { return e.patternTxMode; },
      [](XLSR s, int32_t v) { return XL_SetPatternTxMode(s, v); });
}
int sourceTx(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::sourceTxMode, [](const XLElement& e) { return e.sourceTxMode; },
      [](XLSR s, int32_t v) { return XL_SetSourceTxMode(s, v); });
}
int rop(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::rop, [](const XLElement& e) { return e.rop3; },
      [](XLSR s, uint8_t v) { return XL_SetROP(s, v); });
}
int fillMode(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::fillMode, [](const XLElement& e) { return e.fillMode; },
      [](XLSR s, int32_t v) { return XL_SetFillMode(s, v); });
}
int clipMode(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::clipMode, [](const XLElement& e) { return e.clipMode; },
      [](XLSR s, int32_t v) { return XL_SetClipMode(s, v); });
}
int lineCap(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::lineCap, [](const XLElement& e) { return e.lineCap; },
      [](XLSR s, int32_t v) { return XL_SetLineCap(s, v); });
}
int lineJoin(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::lineJoin, [](const XLElement& e) { return e.lineJoin; },
      [](XLSR s, int32_t v) { return XL_SetLineJoin(s, v); });
}
int miterLimit(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::miterLimit, [](const XLElement& e) { return e.miterLimit; },
      [](XLSR s, float v) { return XL_SetMiterLimit(s, v); });
}
// The record holds the scaled width, so a change of transform alone sends it again: a pen of 2
// goes out as 2 under scale 1 and as 6 under scale 3.
int penWidth(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::penWidth, [](const XLElement& e) { return e.penWidth * transformScale(e); },
      [](XLSR s, float v) { return XL_SetPenWidth(s, v); });
}
// Modes other than 1 count as 0, so a change between two of them, say from 0 to 2, writes nothing.
int writingMode(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::writingMode, [](const XLElement& e) { return e.text.writingMode == 1 ? 1 : 0; },
      [](XLSR s, int32_t v) { return XL_SetCharAttributes(s, uint8_t(v)); });
}

int treatmentGraphics(XLGraphicsContext& g) { return XL_GraphicsColorTreatment(g); }
int treatmentText(XLGraphicsContext& g) { return XL_TextColorTreatment(g); }
int treatmentImage(XLGraphicsContext& g) { return XL_ImageColorTreatment(g); }

// --- dash ------------------------------------------------------------------

int dash(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  XLSentState& sent = g.sent;
  // An empty dash list counts as a solid line. Dash values recorded earlier stay in the record,
  // but the comparison further down ignores them while solidLine is set.
  if (e->solidLine || e->dashes.empty()) {
    if (sent.solidLine) {
      return 1;
    }
    if (!XL_SetSolidLine(g.stream)) {
      return 0;
    }
    sent.solidLine = true;
    return 1;
  }
  // The count goes out in 16 bits: 65536 dashes would wrap to a count of 0, so the line is refused
  // instead.
  if (e->dashes.size() > 65535) {
    return 0;
  }
  // Dash lengths follow the transform like the pen width does.
  const float scale = transformScale(*e);
  std::vector<float> values;
  for (float d : e->dashes) {
    values.push_back(d * scale);
  }
  // The offset must lie in 0..32767, which the int16_t cast for the record can hold. One outside
  // it fails this writer and with it the rest of the group.
  int64_t offset = 0;
  if (!XL_Truncate(e->dashOffset, offset) || offset < 0 || offset > 32767) {
    return 0;
  }
  // Compared after scaling: dashes {3, 1} under scale 2 are recorded as {6, 2}, so the same dashes
  // under another scale are sent again.
  if (!sent.solidLine && size_t(sent.dashCount) == values.size() && sent.dashOffset == offset &&
      sent.dashValues == values) {
    return 1;
  }
  if (!XL_SetLineDash(g.stream, uint16_t(values.size()), uint16_t(offset), values.data())) {
    return 0;
  }
  sent.solidLine = false;
  sent.dashCount = int16_t(values.size());
  sent.dashOffset = int16_t(offset);
  sent.dashValues = values;
  return 1;
}

// --- colour space ----------------------------------------------------------

int colourSpace(XLGraphicsContext& g, int32_t arg) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  XLSentState& sent = g.sent;
  // With a palette the space is sent on every run. The record notes only that there was a palette,
  // not its entries, so a changed one could not be told from the last.
  const bool palette = e->paletteDepth != 0;
  // A space sent with a palette is sent again without: colours in force
  // would be read as palette indices.
  if (!sent.colourSpaceUnknown && !palette && !sent.colourSpacePalette && e->colourSpace == sent.colourSpace &&
      arg == sent.colourSpaceColourArg) {
    return 1;
  }
  if (!XL_SetColorSpace(g.stream, g.image, e->colourSpace, e->paletteDepth, palette ? e->palette.data() : nullptr,
                        arg)) {
    return 0;
  }
  sent.colourSpaceUnknown = false;
  sent.colourSpace = e->colourSpace;
  sent.colourSpaceColourArg = arg;
  sent.colourSpacePalette = palette;
  return 1;
}
// The argument is 1 for colour and 0 for monochrome output. It is part of the record, so text
// drawn as black in the mono space and graphics in colour can alternate on a page, each switch
// sending the space again.
int colourSpaceColour(XLGraphicsContext& g) { return colourSpace(g, 1); }
int colourSpaceMono(XLGraphicsContext& g) { return colourSpace(g, 0); }

// --- brush and pen ---------------------------------------------------------

struct PaintFields {
  // These are pointers to members, not to data, so one constant table serves the g.sent of any
  // context and paint() needs no separate code for brush and pen.
  int32_t XLSentState::*kind;
  int32_t XLSentState::*space;
  int32_t XLSentState::*arg;
  int32_t XLSentState::*length;
  uint8_t (XLSentState::*colour)[4];
  int (*null)(XLSR);
  XLColourWriter writer;
  int (*pattern)(XLSR, uint16_t, uint32_t, uint32_t, float, float);
  bool dropsPalette;
};

const PaintFields kBrush = {&XLSentState::brushKind,      &XLSentState::brushColourSpace,
                            &XLSentState::brushColourArg, &XLSentState::brushLength,
                            &XLSentState::brushColour,    XL_SetNullBrush,
                            OP_SetBrushSourceColor,       XL_SetBrushPattern,
                            false};
// In the general group the brush runs before the pen and its pattern may have needed the palette,
// so only the pen's entry asks for the palette to be dropped.
const PaintFields kPen = {&XLSentState::penKind,      &XLSentState::penColourSpace,
                          &XLSentState::penColourArg, &XLSentState::penLength,
                          &XLSentState::penColour,    XL_SetNullPen,
                          OP_SetPenSourceColor,       XL_SetPenPattern,
                          true};

// Colour bytes of colour spaces 0..3.
int colourBytes(int32_t space) {
  // Space 2 takes 12 bytes, more than the 4-byte record holds, so paint() refuses it as a solid
  // colour. A space outside 0..3 gives 0 and is refused too.
  static const int kBytes[] = {1, 3, 12, 4};
  return space >= 0 && space <= 3 ? kBytes[space] : 0;
}

// A solid colour is read in the colour space in force: a gray colour in an
// RGB space goes as its three equal components, a three-byte colour in a gray
// space as its gray.
void matchColourSpace(const XLSentState& sent, int32_t& space, int32_t& arg, int& length, uint8_t (&colour)[4]) {
  // After a page reset or a pop the space in force is not known, so the colour keeps its own space
  // until a colour space has been sent.
  if (sent.colourSpaceUnknown) {
    return;
  }
  const int inForce = XL_ColourSpaceIndex(sent.colourSpace, sent.colourSpaceColourArg);
  const int own = XL_ColourSpaceIndex(space, arg);
  if (inForce == own) {
    return;
  }
  // A gray of 80 becomes 80 80 80 with length 3. Space and arg change along with the bytes, so
  // that the record describes what is really sent.
  if (inForce == 1 && space == 0) {
    colour[1] = colour[2] = colour[0];
    space = 1;
    arg = 1;
    length = 3;
  } else if (inForce == 0 && space == 1) {
    // Only arg changes here: the three bytes, their length and space 1 stay as they are. Pairs of
    // spaces other than these two pass through unchanged.
    arg = 0;
  }
}

// The colour space in force sent again without its palette; a pattern
// already selected keeps the colours it was defined with.
int dropPalette(XLGraphicsContext& g) {
  XLSentState& sent = g.sent;
  if (sent.colourSpaceUnknown || !sent.colourSpacePalette) {
    return 1;
  }
  // Space and argument come from the record, not from the element, so this changes nothing but the
  // palette.
  if (!XL_SetColorSpace(g.stream, g.image, sent.colourSpace, 0, nullptr, sent.colourSpaceColourArg)) {
    return 0;
  }
  sent.colourSpacePalette = false;
  return 1;
}

bool sameBytes(const uint8_t* a, const uint8_t* b, int length) {
  for (int i = 0; i < length; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// Kind 0 is no paint, 1 a solid colour and 2 a pattern; another kind fails. textAsBlack acts on
// solid colours only, and a pattern goes out as it is.
int paint(XLGraphicsContext& g, const XLPaint& p, const PaintFields& f, int32_t arg, bool textAsBlack) {
  XLSentState& sent = g.sent;
  switch (p.kind) {
    case 0:
      // A null paint is recorded as space 1, arg 1 and length 0. The page reset sets kind to 1, so
      // the first null brush or pen of a page is always written.
      if (sent.*f.kind == 0 && sent.*f.space == 1 && sent.*f.arg == 1 && sent.*f.length == 0) {
        return 1;
      }
      if (!f.null(g.stream)) {
        return 0;
      }
      sent.*f.kind = 0;
      sent.*f.space = 1;
      sent.*f.arg = 1;
      sent.*f.length = 0;
      return 1;
    case 1: {
      int32_t space = p.colourSpace;
      int length = colourBytes(space);
      // Only what the 4-byte record and the colour encoders carry: 1, 3 or 4 bytes.
      if (length == 0 || length > 4 || int(p.colour.size()) < length) {
        return 0;
      }
      uint8_t colour[4] = {};
      for (int i = 0; i < length; ++i) {  // at most four bytes: no call
        colour[i] = p.colour[size_t(i)];
      }
      if (textAsBlack) {
        // White stays white and every other colour turns black: FF FF FF gives gray FF, while FF
        // FF FE gives 00. In space 3 white is four zero bytes. Without this exception white text
        // on a dark ground would turn black.
        const uint8_t white = space == 3 ? 0x00 : 0xFF;
        bool isWhite = true;
        for (int i = 0; i < length; ++i) {
          isWhite = isWhite && colour[i] == white;
        }
        colour[0] = isWhite ? 0xFF : 0x00;
        space = 0;
        arg = 0;
        length = 1;
      }
      // Matched before the comparison, so the record is checked against the form that would be
      // sent. Black text reduced to gray 00 becomes 00 00 00 again while an RGB space is in force.
      matchColourSpace(sent, space, arg, length, colour);
      if (sent.*f.kind == 1 && sent.*f.space == space && sent.*f.arg == arg && sent.*f.length == length &&
          sameBytes(sent.*f.colour, colour, length)) {
        return 1;
      }
      // A pen's colour is read as a palette index while a palette is in
      // force (the one a pattern brush of the same path came with): the
      // space goes again without it first. An image keeps its palette.
      if ((f.dropsPalette && !dropPalette(g)) || !XL_SetSourceColor(g.stream, space, arg, colour, f.writer)) {
        return 0;
      }
      sent.*f.kind = 1;
      sent.*f.space = space;
      sent.*f.arg = arg;
      sent.*f.length = length;
      // Bytes past length may be left over, as when text-as-black cut the length to 1. They do no
      // harm, since the comparison reads only the first length bytes.
      std::memcpy(sent.*f.colour, colour, 4);
      return 1;
    }
    case 2: {
      // There is no early return for patterns: the download call, which supplies the id, and the
      // selection run each time.
      uint16_t id = 0;
      if (!XL_DownloadPattern(g, p, id)) {
        return 0;
      }
      sent.patternWidth = p.destWidth;
      sent.patternHeight = p.destHeight;
      if (!f.pattern(g.stream, id, uint32_t(p.patternX), uint32_t(p.patternY), 0, 0)) {
        return 0;
      }
      // The recorded colour is left as it was, but kind 2 makes the solid check fail. The next
      // solid colour is therefore sent even if it equals the one before the pattern.
      sent.*f.kind = 2;
      return 1;
    }
    default:
      return 0;
  }
}

int brushColour(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  return e ? paint(g, e->brush, kBrush, 1, false) : 0;
}
int brushMono(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  return e ? paint(g, e->brush, kBrush, 0, false) : 0;
}
int brushTextAsBlack(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  return e ? paint(g, e->brush, kBrush, 0, true) : 0;
}
int penColour(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  return e ? paint(g, e->pen, kPen, 1, false) : 0;
}
int penMono(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  return e ? paint(g, e->pen, kPen, 0, false) : 0;
}

// --- path replay -----------------------------------------------------------

void setCursor(XLSentState& sent, XLPoint p) {
  sent.cursorKnown = true;
  sent.cursorX = p.x;
  sent.cursorY = p.y;
}

// cursorKnown is what decides: moveTo() and elements that go on from the cursor test it before
// they read the coordinates.
void forgetCursor(XLSentState& sent) {
  sent.cursorKnown = false;
  sent.cursorX = 0;
  sent.cursorY = 0;
}

// A point a cursor cannot carry is refused even where the cursor is there
// already: such a path is one to bring within reach.
int moveTo(XLGraphicsContext& g, XLSR s, XLPoint p) {
  if (!XL_CursorCarries(p)) {
    return 0;
  }
  if (g.sent.cursorKnown && g.sent.cursorX == p.x && g.sent.cursorY == p.y) {
    return 1;
  }
  if (!XL_SetCursor(s, p.x, p.y)) {
    return 0;
  }
  setCursor(g.sent, p);
  return 1;
}

// Points in statements of at most the points one carries, each run going on
// from the end of the one before.
int pointRuns(const XLStreamRef& s, bool curves, XLPoint start, const XLPoint* points, size_t count) {
  // A curve takes three points, so the limit is rounded down to a multiple of three; a limit of
  // 256 would give 255. Otherwise a run could end in the middle of a curve.
  const size_t most = curves ? kXLMaxPoints / 3 * 3 : kXLMaxPoints;
  while (count > 0) {
    const uint32_t n = uint32_t(std::min(count, most));
    if (!(curves ? XL_BezierPoints(s, start, n, points) : XL_LinePoints(s, start, n, points))) {
      return 0;
    }
    start = points[n - 1];
    points += n;
    count -= n;
  }
  return 1;
}

// A path beyond the reach of the coordinates, as clipped polylines.
int replayWithinReach(XLGraphicsContext& g, const std::vector<XLPathElement>& path, bool region) {
  // Each subpath must hold at least one point, since points[0] and size() - 1 rely on it. With
  // exactly one, the cursor moves and no line is written.
  for (const XLSubpath& sub : XL_PathWithinReach(path, region)) {
    if (!moveTo(g, g.stream, sub.points[0]) ||
        !pointRuns(g.stream, false, sub.points[0], sub.points.data() + 1, sub.points.size() - 1)) {
      return 0;
    }
    setCursor(g.sent, sub.points.back());
    if (sub.closed) {
      if (!XL_CloseSubPath(g.stream)) {
        return 0;
      }
      forgetCursor(g.sent);
    }
  }
  return 1;
}

int replayElement(XLGraphicsContext& g, XLSR s, const XLPathElement& el) {
  XLSentState& sent = g.sent;
  XLPoint first{el.box.x1, el.box.y1};
  switch (el.kind) {
    case kPolyline:
    case kBezier: {
      // A starting move uses up the first point, which must not be drawn to again. An element
      // holding only that point moves the cursor and draws nothing.
      size_t skip = 0;
      XLPoint start;
      if (el.startsWithMove) {
        if (el.points.empty() || !moveTo(g, s, el.points[0])) {
          return 0;
        }
        start = el.points[0];
        skip = 1;
      } else {
        // Going on from the cursor needs a known one. At the start of a replay or right after a
        // closed subpath there is none, and the path is refused.
        if (!sent.cursorKnown) {
          return 0;
        }
        start = XLPoint{sent.cursorX, sent.cursorY};
      }
      if (el.points.size() > skip) {
        if (!pointRuns(s, el.kind == kBezier, start, el.points.data() + skip, el.points.size() - skip)) {
          return 0;
        }
        setCursor(sent, el.points.back());
      }
      break;
    }
    case kRectangle:
      if (el.asShape) {
        if (!XL_RectanglePath(s, el.box)) {
          return 0;
        }
      } else {
        // Drawn as lines, the box (0,0)-(10,5) runs from (0,0) to (10,0), (10,5), (0,5) and back
        // to (0,0). Both branches therefore record the first corner as the cursor.
        const XLPoint corners[] = {{el.box.x2, el.box.y1}, {el.box.x2, el.box.y2}, {el.box.x1, el.box.y2}, first};
        if (!moveTo(g, s, first) || !XL_LinePoints(s, first, 4, corners)) {
          return 0;
        }
      }
      setCursor(sent, first);
      break;
    case kRoundRectangle:
    case kEllipse:
    case kPie:
    case kChord: {
      // Corners beyond what the reach check lets through are refused here too.
      if (!el.asShape || el.cornerWidth > 65535 || el.cornerHeight > 65535) {
        return 0;
      }
      int ok = el.kind == kRoundRectangle ? XL_RoundRectanglePath(s, el.box, el.cornerWidth, el.cornerHeight)
               : el.kind == kEllipse      ? XL_EllipsePath(s, el.box)
               : el.kind == kPie          ? XL_PiePath(s, el.box, el.start, el.end)
                                          : XL_ChordPath(s, el.box, el.start, el.end);
      if (!ok) {
        return 0;
      }
      // The record puts the cursor at the box's (x1, y1) corner after these shapes, so a following
      // move to that point writes nothing.
      setCursor(sent, first);
      break;
    }
    case kArc:
      if (!XL_ArcPath(s, el.box, el.start, el.end, el.direction)) {
        return 0;
      }
      // An arc ends at its end point, so a polyline or curve without a move of its own can go on
      // from there.
      setCursor(sent, el.end);
      break;
    default:
      return 0;
  }
  if (el.closes) {
    if (!XL_CloseSubPath(s)) {
      return 0;
    }
    // A following polyline or curve must bring its own move, since the record no longer claims to
    // know where the cursor is.
    forgetCursor(sent);
  }
  return 1;
}

// A path's statements gathered before any of them goes to the stream. What
// does not fit the room is refused, and so is the path.
class GatheredPath final : public XLStream {
 public:
  // The room lies inside the object, which replay() keeps on the stack, so raising this raises the
  // stack use of each path replay.
  static constexpr size_t kRoom = 8192;
  // False for a path whose points alone (two bytes each at the least) pass
  // the room, so that it is not worked out for nothing.
  static bool mayHold(const std::vector<XLPathElement>& path) {
    size_t points = 0;
    for (const XLPathElement& el : path) points += el.points.size();
    // 4096 points need at least 8192 bytes and are let through; 4097 need 8194 and are not.
    // Passing this is no promise that the statements fit.
    return 2 * points <= kRoom;
  }
  // The base class is handed pointers into this object's own bytes_; a copy would carry pointers
  // into the other object, hence the deleted copy operations.
  GatheredPath() { openRoom(bytes_, bytes_ + sizeof bytes_); }
  GatheredPath(const GatheredPath&) = delete;
  GatheredPath& operator=(const GatheredPath&) = delete;
  // Nothing leaves the room here: the bytes go out only through sendTo(), once the whole path has
  // been accepted.
  bool flush() override { return true; }
  int sendTo(XLSR s) const {
    const size_t size = size_t(roomAt() - bytes_);
    return size == 0 || XL_WriteBytes(s, bytes_, size) ? 1 : 0;
  }

 protected:
  // Refusing the bytes makes a write beyond the room fail, which ends the gathered pass and sends
  // replay() the long way.
  bool writeOut(const void*, size_t) override { return false; }

 private:
  uint8_t bytes_[kRoom];
};

int replayElements(XLGraphicsContext& g, XLSR s, const std::vector<XLPathElement>& path, bool newPath) {
  if (newPath && !XL_NewPath(s)) {
    return 0;
  }
  // Also clears what a failed gathered pass left in the record; without it the second replay could
  // skip a move the printer never received.
  forgetCursor(g.sent);
  for (const XLPathElement& el : path) {
    if (!replayElement(g, s, el)) {
      return 0;
    }
  }
  return 1;
}

// region: the path is filled or clipped to, not stroked.
//
// A path is written in one pass into a gathered statement run that goes to
// the stream at once. Every value the pass writes is range-checked as the
// reach check would check it, so a path the pass takes is one that fits.
// A path it does not take (beyond the reach, not a number, too long for the
// room) goes the long way: the reach check, then its replay or its clipped
// outlines, straight to the stream.
int replay(XLGraphicsContext& g, const std::vector<XLPathElement>& path, bool newPath, bool region) {
  if (GatheredPath::mayHold(path)) {
    GatheredPath gathered;
    // The run's handle owns nothing: it lives only for this pass.
    const XLStreamRef run(std::shared_ptr<void>(), &gathered);
    // A pass that fails here has written nothing to g.stream, so the path can start over below.
    // Once sendTo() has been called its result is final, since a second attempt could write the
    // path twice.
    if (replayElements(g, run, path, newPath)) {
      return gathered.sendTo(g.stream);
    }
  }
  // A path that fits but was too long for the room skips this branch and is replayed unclipped,
  // straight to the stream.
  if (!XL_PathFits(path)) {
    if (newPath && !XL_NewPath(g.stream)) {
      return 0;
    }
    forgetCursor(g.sent);
    return replayWithinReach(g, path, region);
  }
  return replayElements(g, g.stream, path, newPath);
}

int clip(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  XLSentState& sent = g.sent;
  if (!sent.clipUnknown && e->clipId == sent.clipId) {
    return 1;
  }
  if (!e->clipPath.empty()) {
    // The clip outline is sent as a new path and then made the clip. This takes the place of the
    // path in the stream, so the clip has to be written before the path to be drawn.
    if (!replay(g, e->clipPath, true, true) || !XL_SetClipReplace(g.stream)) {
      return 0;
    }
    sent.clipUnknown = false;
    sent.clipId = e->clipId;
    return 1;
  }
  // An element without a clip path is recorded as clip 0, whatever its own id. Further elements of
  // that sort then write nothing, even when their id is not 0.
  if (sent.clipUnknown || sent.clipId != 0) {
    if (!XL_SetClipToPage(g.stream)) {
      return 0;
    }
    sent.clipUnknown = false;
    sent.clipId = 0;
  }
  return 1;
}

int path(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  // Nothing records a path as sent, so it is written on each run. Without a pen it is only an area
  // to fill, which decides how a path beyond the reach is clipped.
  return e->path.empty() ? 1 : replay(g, e->path, e->newPath, e->pen.kind == 0);
}

// --- text ------------------------------------------------------------------

int font(XLGraphicsContext& g, uint16_t symbolSet) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  const XLTextAttributes& t = e->text;
  const char16_t* name = t.fontName.c_str();
  uint32_t length = uint32_t(t.fontName.size());
  if (XL_FontCache::matches(g.sent, name, length, t.fontSize, t.fontSecond)) {
    return 1;
  }
  // A font the printer did not get is neither recorded nor painted with.
  if (!XL_SetFont(g.stream, name, length, t.fontSize, symbolSet)) {
    return 0;
  }
  XL_FontCache::store(g.sent, name, length, t.fontSize, t.fontSecond);
  return 1;
}
// The groups A and B differ only in the writer of this slot, that is, in the symbol set passed
// along with the font.
int fontA(XLGraphicsContext& g) { return font(g, 621); }
int fontB(XLGraphicsContext& g) { return font(g, 0); }

int charScale(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  const float m[4] = {e->text.m11, e->text.m12, e->text.m21, e->text.m22};
  // One differing element of the matrix sends all four, as the statement carries them together.
  bool same = true;
  for (int i = 0; i < 4; ++i) {
    same = same && sameFloat(m[i], g.sent.charScale[i]);
  }
  if (same) {
    return 1;
  }
  if (!OP_SetCharScale(g.stream, m[0], m[1], m[2], m[3])) {
    return 0;
  }
  std::memcpy(g.sent.charScale, m, sizeof m);
  return 1;
}

// The rotation is a whole number of degrees in 0..359: m21 = 0.5 with m22 = 0.866 gives 30, and
// with m22 = -0.866 it gives 150.
int charAngle(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::charAngle, [](const XLElement& e) { return XL_TextRotation(e.text); },
      [](XLSR s, int16_t v) { return XL_SetCharAngle(s, v); });
}

int charShear(XLGraphicsContext& g) {
  const XLElement* e = top(g);
  if (!e) {
    return 0;
  }
  // Italic works as a switch: any value of 1e-6 or more in size gives the same fixed slant. The
  // vertical shear is passed on as it stands.
  float x = nearlyZero(e->text.italic) ? 0.0f : 0.3162f;
  float y = e->text.shearY;
  if (x == g.sent.charShearX && y == g.sent.charShearY) {
    return 1;
  }
  if (!XL_SetCharShear(g.stream, x, y)) {
    return 0;
  }
  g.sent.charShearX = x;
  g.sent.charShearY = y;
  return 1;
}

int charBold(XLGraphicsContext& g) {
  return simple(
      g, &XLSentState::charBold, [](const XLElement& e) { return nearlyZero(e.text.bold) ? 0.0f : 0.015f; },
      [](XLSR s, float v) { return XL_SetCharBoldValue(s, v); });
}

// --- init graphics ---------------------------------------------------------

// The page start has already moved the origin to the printable offset. The
// plain start keeps that transform; the class 2.0 start goes back to the
// default one and so moves the origin again.
int initPlain(XLGraphicsContext& g) { return XL_FlushPending(g); }
// The order matters: going back to the default transform after setting the origin would undo the
// origin. The pending state goes out first, still under the transform of the page start.
int initClass20(XLGraphicsContext& g) {
  return XL_FlushPending(g) && XL_SetPageDefaultCTM(g.stream) &&
         XL_SetPageOrigin(g.stream, float(g.page.offsetX), float(g.page.offsetY));
}

}  // namespace

int XL_SetStateWriters(XLGraphicsContext& g) {
  const PrintQuality q = g.quality ? *g.quality : PrintQuality();
  const bool mono = q.monochrome != 0;
  const bool treatments = q.protocolClass == kClass21 || q.protocolClass == kClass30;
  XLStateWriter space = mono ? colourSpaceMono : colourSpaceColour;
  XLStateWriter brush = mono ? brushMono : brushColour;
  XLStateWriter pen = mono ? penMono : penColour;
  // Text-as-black takes precedence over the colour setting and applies to both text groups. Space
  // and brush are switched together, so that the gray text colour meets a mono space.
  XLStateWriter textSpace = q.textAsBlack ? colourSpaceMono : space;
  XLStateWriter textBrush = q.textAsBlack ? brushTextAsBlack : brush;

  // The order is part of the contract. The colour space comes before brush and pen, which are
  // matched to it; the pen follows the brush, whose palette it may drop; and the clip precedes the
  // path, which it would otherwise replace.
  const XLStateWriter general[16] = {treatments ? treatmentGraphics : nothing,
                                     patternTx,
                                     sourceTx,
                                     rop,
                                     fillMode,
                                     clipMode,
                                     space,
                                     brush,
                                     penWidth,
                                     lineCap,
                                     lineJoin,
                                     miterLimit,
                                     dash,
                                     pen,
                                     clip,
                                     path};
  const XLStateWriter textA[14] = {treatments ? treatmentText : nothing,
                                   patternTx,
                                   sourceTx,
                                   rop,
                                   clipMode,
                                   textSpace,
                                   textBrush,
                                   clip,
                                   fontA,
                                   charScale,
                                   charAngle,
                                   charShear,
                                   charBold,
                                   writingMode};
  const XLStateWriter image[8] = {
      treatments ? treatmentImage : nothing, patternTx, sourceTx, rop, clipMode, space, brush, clip};
  // A slot that is not filled below stays null, and a run that reaches it fails.
  g.writers.fill(nullptr);
  for (int i = 0; i < 16; ++i) {
    g.writers[size_t(kGeneralFirst + i)] = general[i];
  }
  for (int i = 0; i < 14; ++i) {
    g.writers[size_t(kTextAFirst + i)] = textA[i];
    // Index 8 is the font slot of the textA list. Inserting a writer before it means changing this
    // number, and likewise the offsets 5 and 6 used for the plain text writers.
    g.writers[size_t(kTextBFirst + i)] = i == 8 ? fontB : textA[i];
  }
  for (int i = 0; i < 8; ++i) {
    g.writers[size_t(kImageFirst + i)] = image[i];
  }

  // Reset the sent state: kept fields survive, owned buffers are released.
  XLSentState& old = g.sent;
  // The values set here stand for the state a page starts in. An element that wants the same, such
  // as rop3 252 or a scaled pen width of 1, writes nothing for it in the first flush.
  XLSentState fresh;
  fresh.patternTxMode = 1;
  fresh.sourceTxMode = 1;
  fresh.rop = 252;
  fresh.penWidth = 1.0f;
  fresh.miterLimit = 10.0f;
  fresh.brushKind = fresh.brushColourSpace = fresh.brushColourArg = 1;
  fresh.brushLength = old.brushLength;
  fresh.penKind = fresh.penColourSpace = fresh.penColourArg = 1;
  fresh.penLength = old.penLength;
  fresh.solidLine = true;
  fresh.cursorX = old.cursorX;
  fresh.cursorY = old.cursorY;
  // The unknown flags work the other way: they force the clip and the colour space out on first
  // use, whatever the other fields say.
  fresh.clipUnknown = true;
  fresh.treatmentUnknown = true;
  fresh.colourSpaceUnknown = true;
  fresh.colourSpace = old.colourSpace;
  fresh.colourSpaceColourArg = old.colourSpaceColourArg;
  fresh.colourSpacePalette = old.colourSpacePalette;
  fresh.fontSize = old.fontSize;
  fresh.fontSecond = old.fontSecond;
  g.sent = std::move(fresh);
  g.savedStates.clear();
  // The patterns of the page before are gone with it.
  g.patterns = {};
  return 1;
}

// Only group A changes; the writers of group B stay as they are. The offsets are the colour space
// and brush slots of the textA list.
void XL_UsePlainTextColourWriters(XLGraphicsContext& g) {
  const bool mono = g.quality && g.quality->monochrome;
  g.writers[size_t(kTextAFirst + 5)] = mono ? colourSpaceMono : colourSpaceColour;
  g.writers[size_t(kTextAFirst + 6)] = mono ? brushMono : brushColour;
}

// Both writers are saved before the body replaces them. XL_Text holds this scope for plug-in text,
// so an exception on the way restores them as well.
XLPlainTextWritersScope::XLPlainTextWritersScope(XLGraphicsContext& g)
    : g_(g), space_(g.writers[size_t(kTextAFirst + 5)]), brush_(g.writers[size_t(kTextAFirst + 6)]) {
  XL_UsePlainTextColourWriters(g);
}

XLPlainTextWritersScope::~XLPlainTextWritersScope() {
  g_.writers[size_t(kTextAFirst + 5)] = space_;
  g_.writers[size_t(kTextAFirst + 6)] = brush_;
}

// Runs the slots from first to last, both included, with one element held throughout. Writers that
// ran before a failure have already sent and recorded their values, so a repeated run largely
// skips them.
int XL_RunWriters(XLGraphicsContext& g, int first, int last) {
  const CurrentElement element(g);
  for (int i = first; i <= last; ++i) {
    XLStateWriter w = g.writers[size_t(i)];
    if (!w || !w(g)) {
      return 0;
    }
  }
  return 1;
}

int XL_FlushPending(XLGraphicsContext& g) { return XL_RunWriters(g, kGeneralFirst, kGeneralLast); }
int XL_FlushTextGroup(XLGraphicsContext& g, bool groupB) {
  return groupB ? XL_RunWriters(g, kTextBFirst, kTextBLast) : XL_RunWriters(g, kTextAFirst, kTextALast);
}
int XL_FlushImageGroup(XLGraphicsContext& g) { return XL_RunWriters(g, kImageFirst, kImageLast); }

// Clip before path, for the same reason as in the general group.
int XL_FlushPageState(XLGraphicsContext& g) { return clip(g) && path(g); }

int XL_InitGraphics(XLGraphicsContext& g) {
  try {
    // Fails if no page has been begun, because XL_BeginPageGraphics is what sets initGraphics.
    // Standard exceptions thrown by the writers, such as a failed allocation, also end as 0 here.
    if (!g.page.initGraphics || !g.page.initGraphics(g)) {
      throw std::runtime_error("XL_InitGraphics failed");
    }
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int XL_SetDefaultCTM(XLGraphicsContext& g) {
  return XL_FlushPageState(g) && XL_SetPageDefaultCTM(g.stream) &&
         XL_SetPageOrigin(g.stream, float(g.page.offsetX), float(g.page.offsetY));
}

int XL_PaintCurrentPath(XLGraphicsContext& g) { return XL_FlushPending(g) && XL_PaintPath(g.stream); }

int XL_PushGraphicsState(XLGraphicsContext& g) {
  // Pending state is flushed first, so that the record saved below matches what the printer saves.
  // Anything sent after the push would be lost to the printer on pop.
  if (!XL_FlushPending(g) || !XL_PushGS(g.stream)) {
    return 0;
  }
  g.savedStates.push_back(g.sent);
  return 1;
}

int XL_PopGraphicsState(XLGraphicsContext& g) {
  // A pop without a matching push fails before anything is written, which keeps the printer's
  // stack and savedStates at the same depth.
  if (g.savedStates.empty() || !XL_PopGS(g.stream)) {
    return 0;
  }
  // The printer is back at the pushed state, and so is the record. The
  // palette cache holds what was sent inside the push: it is emptied.
  g.sent = std::move(g.savedStates.back());
  g.savedStates.pop_back();
  g.image.paletteLength = 0;
  // Makes the next colour space writer send its space even if the restored record says it is in
  // force. Until then matchColourSpace() and dropPalette() leave things alone.
  g.sent.colourSpaceUnknown = true;
  return 1;
}

int XL_SetTextROP(XLGraphicsContext& g, uint32_t elementRop) {
  // Only the low byte counts: 0xA0 becomes 0xA8 and every other value 0xFC, so an element's
  // 0x00A000A0 gives 0xA8.
  const uint8_t value = (elementRop & 0xFF) == 0xA0 ? 0xA8 : 0xFC;
  if (!XL_SetROP(g.stream, value)) {
    return 0;
  }
  // Written without comparing, but recorded: the next group whose element wants another ROP sees
  // the difference and sends its own. XL_Text calls this after the text flush, whose rop writer
  // would otherwise overwrite the value.
  g.sent.rop = value;
  return 1;
}

int XL_BeginPageGraphics(XLGraphicsContext& g, int32_t offsetX, int32_t offsetY) {
  if (!g.quality) {
    return 0;
  }
  // The quality was checked before this point, so a failed call leaves the previous page's writers
  // and record untouched.
  XL_SetStateWriters(g);
  g.page.offsetX = offsetX;
  g.page.offsetY = offsetY;
  // The start routine is only chosen here. It runs in XL_InitGraphics, so that call must come
  // after this one.
  g.page.initGraphics = g.quality->protocolClass == kClass20 ? initClass20 : initPlain;
  XL_ResetImageOutput(g.image, *g.quality);
  return 1;
}
