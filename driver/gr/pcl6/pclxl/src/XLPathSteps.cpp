// Path and clip steps: cursor, relative point lists, shapes over a
// bounding box, new path, paint, clip. Every value of a statement is
// converted and range-checked before its first byte is written.
#include <algorithm>
#include <cstring>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "XLEncoders.h"
#include "XLStatement.h"
#include "XLSteps.h"

using namespace xl;
using S = XLStatement;

namespace {

bool inS16(int64_t v) { return v >= -32768 && v <= 32767; }
bool inU16(int64_t v) { return v >= 0 && v <= 65535; }

// A bounding box in its chosen form.
struct BoxForm {
  bool sint = false;
  int64_t v[4] = {};
};

// The rounded values; false when one is not a number.
bool boxValues(const XLBox& box, BoxForm& f) {
  const float in[4] = {box.x1, box.y1, box.x2, box.y2};
  bool negative = false;
  for (int i = 0; i < 4; ++i) {
    if (!XL_Round(in[i], f.v[i])) {
      return false;
    }
    negative = negative || f.v[i] < 0;
  }
  f.sint = negative;
  return true;
}

// Whether the chosen form carries the values.
template <typename Form>
bool inRange(const Form& f) {
  for (int64_t v : f.v) {
    if (f.sint ? !inS16(v) : !inU16(v)) {
      return false;
    }
  }
  return true;
}

bool boxForm(const XLBox& box, BoxForm& f) { return boxValues(box, f) && inRange(f); }

int writeBox(XLSR s, const BoxForm& f) {
  if (f.sint) {
    return ATTR_BoundingBoxS16(s, int16_t(f.v[0]), int16_t(f.v[1]), int16_t(f.v[2]), int16_t(f.v[3]));
  }
  return ATTR_BoundingBoxU16(s, uint16_t(f.v[0]), uint16_t(f.v[1]), uint16_t(f.v[2]), uint16_t(f.v[3]));
}

// Start and end point, truncated.
struct PointsForm {
  bool sint = false;
  int64_t v[4] = {};
};

bool pointsValues(XLPoint start, XLPoint end, PointsForm& f) {
  const float in[4] = {start.x, start.y, end.x, end.y};
  bool negative = false;
  for (int i = 0; i < 4; ++i) {
    if (!XL_Truncate(in[i], f.v[i])) {
      return false;
    }
    negative = negative || in[i] < 0;
  }
  f.sint = negative;
  return true;
}

bool pointsForm(XLPoint start, XLPoint end, PointsForm& f) { return pointsValues(start, end, f) && inRange(f); }

// The cursor forms: ubyte or uint16 when both are at least 0, else sint16.
bool cursorInRange(int64_t x, int64_t y) { return x >= 0 && y >= 0 ? inU16(x) && inU16(y) : inS16(x) && inS16(y); }

int writePoints(XLSR s, const PointsForm& f) {
  if (f.sint) {
    return ATTR_StartEndPointS16(s, int16_t(f.v[0]), int16_t(f.v[1]), int16_t(f.v[2]), int16_t(f.v[3]));
  }
  return ATTR_StartEndPointU16(s, uint16_t(f.v[0]), uint16_t(f.v[1]), uint16_t(f.v[2]), uint16_t(f.v[3]));
}

int boxedShape(XLSR s, const XLBox& box, int (*op)(XLS)) {
  BoxForm f;
  return boxForm(box, f) && writeBox(s, f) && op(s);
}

int boxAndPoints(const XLBox& box, XLPoint start, XLPoint end, BoxForm& bf, PointsForm& pf) {
  return boxForm(box, bf) && pointsForm(start, end, pf);
}

bool roundPoint(XLPoint p, int64_t& x, int64_t& y) { return XL_Round(p.x, x) && XL_Round(p.y, y); }

// The differences of a point list, each point from its base: the point
// before it, or for curves the end point of the curve before (the three
// points of a curve are taken from one base). With kOut, each difference
// goes to out as sint16, low byte first, x then y.
enum class Run { kSmall, kWide, kBeyond, kNotANumber };

template <bool kOut>
Run differences(XLPoint start, const XLPoint* points, uint32_t count, bool curves, uint8_t* out) {
  int64_t bx, by;
  if (!roundPoint(start, bx, by)) {
    return Run::kNotANumber;
  }
  const uint32_t step = curves ? 3 : 1;
  uint32_t left = step;  // points until the next base
  bool wide = false;
  for (uint32_t i = 0; i < count; ++i) {
    const float px = points[i].x, py = points[i].y;
    if (!(XL_Roundable(px) & XL_Roundable(py))) {  // both at once
      return Run::kNotANumber;
    }
    const int64_t x = XL_Rounded(px), y = XL_Rounded(py);
    const int64_t dx = x - bx, dy = y - by;
    // Both within sint16 (and within sbyte) when their offset sums are.
    if ((uint64_t(dx + 32768) | uint64_t(dy + 32768)) > 0xFFFF) {
      return Run::kBeyond;
    }
    wide |= (uint64_t(dx + 128) | uint64_t(dy + 128)) > 0xFF;
    if (kOut) {
      const uint32_t both = uint32_t(uint16_t(dx)) | uint32_t(uint16_t(dy)) << 16;
      out[0] = uint8_t(both);
      out[1] = uint8_t(both >> 8);
      out[2] = uint8_t(both >> 16);
      out[3] = uint8_t(both >> 24);
      out += 4;
    }
    if (--left == 0) {
      bx = x;
      by = y;
      left = step;
    }
  }
  return wide ? Run::kWide : Run::kSmall;
}

int16_t valueAt(const uint8_t* bytes, size_t i) { return int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8))); }

// A point list as one statement: the header of its embedded data, then the
// differences, as sint16 or, when every one fits a byte, as sbyte. The
// statement goes to the stream in one write.
int pointList(XLSR s, uint8_t op, uint32_t count, bool curves, XLPoint start, const XLPoint* points) {
  constexpr size_t kHead = 15;
  const size_t wideSize = size_t(count) * 4;
  // Most paths are short: their statement stays out of the heap.
  boost::container::small_vector<uint8_t, 1024> bytes(kHead + wideSize, boost::container::default_init);
  uint8_t* data = bytes.data() + kHead;
  const Run run = differences<true>(start, points, count, curves, data);
  if (run == Run::kBeyond || run == Run::kNotANumber) {
    return 0;
  }
  if (count == 1 && !curves) {
    return OP_LineRelPath(s, valueAt(data, 0), valueAt(data, 1));
  }
  if (count == 3 && curves) {
    return OP_BezierRelPath(s, valueAt(data, 0), valueAt(data, 1), valueAt(data, 2), valueAt(data, 3),
                            valueAt(data, 4), valueAt(data, 5));
  }
  size_t size = wideSize;
  if (run == Run::kSmall) {
    // One byte each: the low bytes, moved down in place.
    size /= 2;
    for (size_t i = 0; i < size; ++i) {
      data[i] = data[2 * i];
    }
  }
  const S head = S().uint16(uint16_t(count))
                     .attr(NumberOfPoints)
                     .ubyte(run == Run::kSmall ? eSByte : eSInt16)
                     .attr(PointType)
                     .op(op)
                     .embedded(uint32_t(size));
  std::memcpy(bytes.data(), head.data(), kHead);
  return head.size() == kHead && XL_WriteBytes(s, bytes.data(), kHead + size);
}

}  // namespace

int XL_NewPath(XLSR s) { return OP_Single(s, NewPath); }
int XL_PaintPath(XLSR s) { return OP_Single(s, PaintPath); }
int XL_CloseSubPath(XLSR s) { return OP_Single(s, CloseSubPath); }
int XL_SetClipReplace(XLSR s) { return S().ubyte(eInterior).attr(ClipRegion).op(SetClipReplace).send(s); }
int XL_SetClipToPage(XLSR s) { return OP_Single(s, SetClipToPage); }

int XL_SetCursor(XLSR s, float x, float y) {
  int64_t ix, iy;
  if (!XL_Round(x, ix) || !XL_Round(y, iy)) {
    return 0;
  }
  // Above 65535, or below -32768, no form carries the point.
  if (!cursorInRange(ix, iy)) {
    return 0;
  }
  if (ix >= 0 && iy >= 0) {
    return ix <= 255 && iy <= 255 ? OP_SetCursorU8(s, uint8_t(ix), uint8_t(iy))
                                  : OP_SetCursorU16(s, uint16_t(ix), uint16_t(iy));
  }
  return OP_SetCursorS16(s, int16_t(ix), int16_t(iy));
}

bool XL_CursorCarries(XLPoint p) {
  int64_t x, y;
  return !XL_Round(p.x, x) || !XL_Round(p.y, y) || cursorInRange(x, y);
}

bool XL_BoxCarries(const XLBox& box) {
  BoxForm f;
  return !boxValues(box, f) || inRange(f);
}

bool XL_StartEndCarries(XLPoint start, XLPoint end) {
  PointsForm f;
  return !pointsValues(start, end, f) || inRange(f);
}

bool XL_DifferencesCarry(XLPoint start, uint32_t count, const XLPoint* points, bool curves) {
  return differences<false>(start, points, count, curves, nullptr) != Run::kBeyond;
}

int XL_LinePoints(XLSR s, XLPoint start, uint32_t count, const XLPoint* points) {
  if (count == 0 || points == nullptr || count >= 65536) {
    return 0;
  }
  return pointList(s, LineRelPath, count, false, start, points);
}

int XL_BezierPoints(XLSR s, XLPoint start, uint32_t count, const XLPoint* points) {
  if (count == 0 || count % 3 != 0 || points == nullptr || count >= 65536) {
    return 0;
  }
  return pointList(s, BezierRelPath, count, true, start, points);
}

int XL_SetBoundingBox(XLSR s, const XLBox& box) {
  BoxForm f;
  return boxForm(box, f) && writeBox(s, f);
}

int XL_RectanglePath(XLSR s, const XLBox& box) { return boxedShape(s, box, OP_RectanglePath); }
int XL_EllipsePath(XLSR s, const XLBox& box) { return boxedShape(s, box, OP_EllipsePath); }

int XL_RoundRectanglePath(XLSR s, const XLBox& box, float width, float height) {
  int64_t w, h;
  BoxForm f;
  if (!(width >= 0) || !(height >= 0) || !XL_Truncate(width, w) || !XL_Truncate(height, h) || w > 65535 || h > 65535 ||
      !boxForm(box, f)) {
    return 0;
  }
  if (!writeBox(s, f)) {
    return 0;
  }
  if (w <= 255 && h <= 255) {
    return OP_RoundRectanglePathU8(s, uint8_t(w), uint8_t(h));
  }
  return OP_RoundRectanglePathU16(s, uint16_t(w), uint16_t(h));
}

int XL_ArcPath(XLSR s, const XLBox& box, XLPoint start, XLPoint end, int32_t direction) {
  BoxForm bf;
  PointsForm pf;
  return boxAndPoints(box, start, end, bf, pf) && writeBox(s, bf) && writePoints(s, pf) &&
         OP_ArcPath(s, direction ? 1 : 0);
}

int XL_ChordPath(XLSR s, const XLBox& box, XLPoint start, XLPoint end) {
  BoxForm bf;
  PointsForm pf;
  return boxAndPoints(box, start, end, bf, pf) && writeBox(s, bf) && writePoints(s, pf) && OP_ChordPath(s);
}

int XL_PiePath(XLSR s, const XLBox& box, XLPoint start, XLPoint end) {
  BoxForm bf;
  PointsForm pf;
  return boxAndPoints(box, start, end, bf, pf) && writeBox(s, bf) && writePoints(s, pf) && OP_PiePath(s);
}
