// The page's current graphics state in the PCL XL writer's terms: path and
// clip elements as the writer's path elements, paints, line style, colour
// space and text attributes.
#include "CgmApi.h"

#include <cstring>
#include <type_traits>

namespace {

static_assert(sizeof(XLPoint) == 8 && std::is_trivially_copyable<XLPoint>::value,
              "a writer's point is two 32-bit floats, x then y");

// Fills out afresh from e (every field set, as a fresh element holds where
// e has nothing); the room of its point list is kept, and so are its points
// until they are written over (none are zero-filled first).
void convert(const CgmPathElement& e, XLPathElement& out) {
  out.asShape = true;
  out.startsWithMove = true;
  out.box = XLBox{};
  out.start = out.end = XLPoint{};
  out.direction = 0;
  out.cornerWidth = out.cornerHeight = 0;
  out.closes = e.closed();
  const int32_t index = CgmElementIndex(e.kind);
  out.kind = index;
  switch (e.baseKind()) {
    case kCgmLines:
    case kCgmBezier: {
      out.startsWithMove = (e.head() & kCgmNewFigure) != 0;
      // The element's points are the writer's points, byte for byte.
      const size_t n = size_t(e.pointCount());
      out.points.resize(n);
      if (n) {
        std::memcpy(out.points.data(), e.pointBytes(), n * sizeof(XLPoint));
      }
      break;
    }
    default: {
      out.points.clear();
      const CgmRect box = e.box();
      out.box = XLBox{box.x0, box.y0, box.x1, box.y1};
      if (e.baseKind() == kCgmRoundRectangle) {
        out.cornerWidth = e.shapeValue(4);
        out.cornerHeight = e.shapeValue(5);
      } else if (e.baseKind() == kCgmPie || e.baseKind() == kCgmChord || e.baseKind() == kCgmArc) {
        out.start = XLPoint{e.shapeValue(4), e.shapeValue(5)};
        out.end = XLPoint{e.shapeValue(6), e.shapeValue(7)};
        out.direction = e.head();
      }
      break;
    }
  }
}

// The elements a shorter path leaves over are kept, up to this many, for a
// longer one with the room of their point lists.
constexpr size_t kSpareElements = 256;

// The elements of the path; those already in out, and those taken from
// spare, keep their room.
void convertPath(const CgmPath* path, std::vector<XLPathElement>& out, std::vector<XLPathElement>& spare) {
  const size_t n = path ? path->elements.size() : 0;
  while (out.size() > n) {
    if (spare.size() < kSpareElements) {
      spare.push_back(std::move(out.back()));
    }
    out.pop_back();
  }
  while (out.size() < n) {
    if (spare.empty()) {
      out.emplace_back();
    } else {
      out.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
  for (size_t i = 0; i < n; ++i) {
    convert(path->elements[i], out[i]);
  }
}

// Fills out afresh from p (what a fresh paint holds where p has nothing);
// the room of its colour and name is kept.
void convertPaint(const CgmPaint& p, XLPaint& out) {
  out.kind = p.kind;
  out.colourSpace = p.colourSpace;
  if (p.kind == 1) {
    const int32_t length = CgmColourBytes(p.colourSpace);
    out.colour.assign(p.colour, p.colour + (length > 0 ? length : 0));
  } else {
    out.colour.assign(1, 0x00);
  }
  if (p.kind == 2) {
    out.patternName = p.patternName;
    out.patternX = p.patternValues[0];
    out.patternY = p.patternValues[1];
    out.destWidth = p.width;
    out.destHeight = p.height;
  } else {
    out.patternName.clear();
    out.patternX = out.patternY = 0;
    out.destWidth = out.destHeight = 0;
  }
}

}  // namespace

void CgmElementView::convertClip() const {
  const CgmGraphicsState* s = page_.current();
  const bool ofImage = page_.imageClipActive;
  const uint32_t serial = ofImage ? page_.imageClipSerial : s->clip.serial;
  if (serial != 0 && serial == clipSerial_ && ofImage == clipOfImage_) {
    return;
  }
  convertPath(ofImage ? &page_.imageClip : s->clip.current(), element_.clipPath, spareElements_);
  element_.clipId = int32_t(serial);
  clipSerial_ = serial;
  clipOfImage_ = ofImage;
}

void CgmElementView::convertLine(const CgmGraphicsState& s) const {
  XLElement& e = element_;
  const CgmLineAttributes& l = s.line;
  e.penWidth = l.width;
  e.miterLimit = l.miterLimit;
  e.lineCap = l.cap;
  e.lineJoin = l.join;
  e.fillMode = l.modes[0];
  e.clipMode = l.modes[1];
  e.patternTxMode = l.modes[2];
  e.sourceTxMode = l.modes[3];
  e.rop3 = uint8_t(l.rop);
  e.solidLine = l.solid != 0;
  if (e.solidLine) {
    e.dashes.clear();
  } else {
    e.dashes = l.dashes;
  }
  e.dashOffset = l.dashOffset;
}

void CgmElementView::convertRest(const CgmGraphicsState& s) const {
  XLElement& e = element_;
  e.colourSpace = s.colourSpace.code;
  e.paletteDepth = s.colourSpace.depth;
  e.palette = s.colourSpace.palette;
  XLTextAttributes& t = e.text;
  const CgmTextState& ts = s.text;
  t.status = uint32_t(ts.flags);
  t.fontName = ts.fontName;
  t.fontSize = ts.sizeX;
  t.fontSecond = ts.sizeY;
  t.m11 = ts.matrix.a;
  t.m12 = ts.matrix.b;
  t.m21 = ts.matrix.c;
  t.m22 = ts.matrix.d;
  t.italic = ts.shearX;
  t.shearY = ts.shearY;
  t.bold = ts.bold;
  t.writingMode = ts.vertical;
  t.tx = ts.matrix.tx;
  t.ty = ts.matrix.ty;
  t.position = XLPoint();
  e.a = s.ctm.matrix.a;
  e.b = s.ctm.matrix.b;
}

const XLElement* CgmElementView::top() const {
  const CgmGraphicsState* s = page_.current();
  if (!s) {
    return nullptr;
  }
  if (stale_ & kCgmViewPath) {
    convertPath(&s->path, element_.path, spareElements_);
    element_.newPath = s->path.newPathMark == 1;
  }
  if (stale_) {
    convertClip();
  }
  if (stale_ & kCgmViewLine) {
    convertLine(*s);
  }
  if (stale_ & kCgmViewBrush) {
    convertPaint(s->brush, element_.brush);
  }
  if (stale_ & kCgmViewPen) {
    convertPaint(s->pen, element_.pen);
  }
  if (stale_ & kCgmViewRest) {
    convertRest(*s);
  }
  stale_ = 0;
  return &element_;
}
