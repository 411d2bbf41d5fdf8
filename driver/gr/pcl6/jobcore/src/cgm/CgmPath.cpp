// Path elements and paths: building them from page coordinates through the
// CTM, comparing them for the clip, copying and reading them back.
#include "CgmGraphicsState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Builds path elements as packed bytes and reads them back. The data opens with a 32-bit flags or
// value word; point elements then hold a count and x, y floats from byte 8, shapes hold a box and
// further floats from byte 4. Coordinates pass through the CTM before they are stored, so an
// element is in device space and later CTM changes do not touch it. New elements enter through
// append, which keeps kinds and count in step with the list. Byte buffers of cleared elements are
// kept for addPoints, and reading moves a single cursor.
int32_t readInt(const std::vector<uint8_t>& data, size_t at) {
  int32_t v = 0;
  if (at + 4 <= data.size()) {
    std::memcpy(&v, data.data() + at, 4);
  }
  return v;
}

float readFloat(const std::vector<uint8_t>& data, size_t at) {
  float v = 0;
  if (at + 4 <= data.size()) {
    std::memcpy(&v, data.data() + at, 4);
  }
  return v;
}

// Unlike the read helpers, which give 0 past the end, this does no range check: data must already
// hold at + 4 bytes.
void put(std::vector<uint8_t>& data, size_t at, const void* value) { std::memcpy(data.data() + at, value, 4); }

bool finite(const CgmPointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Also true for 0, the kinds of an empty path.
bool linesOnly(int32_t kinds) { return (kinds & ~(kCgmLines | kCgmBezier)) == 0; }

}  // namespace

int32_t CgmElementIndex(int32_t kind) {
  // Bits outside the mask, such as flags added to a kind, do not affect the index.
  switch (kind & kCgmKindMask) {
    case kCgmLines:
      return 1;
    case kCgmRectangle:
      return 2;
    case kCgmRoundRectangle:
      return 3;
    case kCgmBezier:
      return 4;
    case kCgmEllipse:
      return 5;
    case kCgmPie:
      return 6;
    case kCgmChord:
      return 7;
    case kCgmArc:
      return 8;
    default:
      return 0;
  }
}

int32_t CgmPathElement::head() const { return readInt(data, 0); }

int32_t CgmPathElement::pointCount() const {
  const int32_t k = baseKind();
  if (k != kCgmLines && k != kCgmBezier) {
    return 0;
  }
  // The stored count is checked against the real size: 40 bytes leave room for (40 - 8) / 8 = 4
  // points, and a larger or negative count reads as 0. The min keeps the subtraction from wrapping
  // when data is shorter than 8 bytes.
  const int32_t n = readInt(data, 4);
  // Never more points than the data holds.
  return n >= 0 && size_t(n) <= (data.size() - std::min<size_t>(data.size(), 8)) / 8 ? n : 0;
}

CgmPointF CgmPathElement::point(size_t i) const {
  return CgmPointF{readFloat(data, 8 + 8 * i), readFloat(data, 12 + 8 * i)};
}

CgmRect CgmPathElement::box() const { return CgmRect{shapeValue(0), shapeValue(1), shapeValue(2), shapeValue(3)}; }

// Values 0 to 3 are the box; value 4 starts at byte 20, so it exists only in the shapes that are
// longer than 20 bytes, and reads as 0 in others.
float CgmPathElement::shapeValue(size_t i) const { return readFloat(data, 4 + 4 * i); }

CgmPathElement CgmPathElement::shape(int32_t kind, int32_t value, const CgmRect& deviceBox) {
  CgmPathElement e;
  e.kind = kind;
  // One value word and four box floats make 20 bytes. A round rectangle adds two floats (28), and
  // pie, chord and arc add four (36); these extra values stay 0 until the caller fills them in.
  size_t size = 20;
  switch (kind & kCgmKindMask) {
    case kCgmRoundRectangle:
      size = 28;
      break;
    case kCgmPie:
    case kCgmChord:
    case kCgmArc:
      size = 36;
      break;
    default:
      break;
  }
  e.data.assign(size, 0);
  put(e.data, 0, &value);
  put(e.data, 4, &deviceBox.x0);
  put(e.data, 8, &deviceBox.y0);
  put(e.data, 12, &deviceBox.x1);
  put(e.data, 16, &deviceBox.y1);
  return e;
}

// ---------------------------------------------------------------------------

void CgmPath::keepRoom(std::vector<uint8_t>& data) {
  // Both the number of kept buffers and the size of each are capped, so one huge path cannot hold
  // on to its memory.
  if (spare_.size() >= kSpareRooms || data.capacity() == 0 || data.capacity() > kSpareBytes) {
    return;
  }
  try {
    // Clearing drops the bytes but keeps the capacity, which is what is being saved.
    data.clear();
    spare_.push_back(std::move(data));
  } catch (const std::bad_alloc&) {
    // The room is simply freed.
  }
}

std::vector<uint8_t> CgmPath::takeRoom() {
  if (spare_.empty()) {
    return {};
  }
  std::vector<uint8_t> room = std::move(spare_.back());
  spare_.pop_back();
  return room;
}

void CgmPath::clear() {
  // The buffers have to be moved out before elements.clear(), which would free them.
  for (CgmPathElement& e : elements) {
    keepRoom(e.data);
  }
  elements.clear();
  cursor = 0;
  kinds = 0;
  count = 0;
}

bool CgmPath::append(CgmPathElement element) {
  try {
    // kinds gathers the base kinds of the elements, so sameAs can rule out shapes without walking
    // the list.
    kinds |= element.baseKind();
    elements.push_back(std::move(element));
    ++count;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

// An element's data for n points: flags, count, then x and y of each device
// point (as pointBytes reads them). False when a point is not finite.
bool pointData(uint8_t* out, int32_t flags, uint32_t n, const CgmPointF* points, const CgmMatrix& ctm) {
  const int32_t count = int32_t(n);
  std::memcpy(out, &flags, 4);
  std::memcpy(out + 4, &count, 4);
  out += 8;
  // Every point is transformed before one test of them all, so the loop
  // runs without a branch: v - v is 0 for a finite v and NaN for any
  // other, and a NaN stays in the sums.
  const CgmMatrix m = ctm;
  CgmPointF sums{0, 0};
  for (uint32_t i = 0; i < n; ++i, out += 8) {
    const CgmPointF device = CgmTransform(m, points[i].x, points[i].y);
    sums.x += device.x - device.x;
    sums.y += device.y - device.y;
    std::memcpy(out, &device.x, 4);
    std::memcpy(out + 4, &device.y, 4);
  }
  // One infinite or NaN coordinate makes a sum NaN, which never equals 0, so the whole element is
  // refused.
  return sums.x == 0 && sums.y == 0;
}

// Points up to this many are made on the stack and copied into the kept room.
constexpr uint32_t kStackPoints = 64;

}  // namespace

bool CgmPath::addPoints(int32_t kind, int32_t flags, uint32_t n, const CgmPointF* points, const CgmMatrix& ctm) {
  // The limit keeps the count within int32_t and the size, 8 + 8 * n, at no more than 2^31 bytes,
  // which a 32-bit size_t can still hold.
  if ((kind != kCgmLines && kind != kCgmBezier) || n == 0 || !points || n > 0x0FFFFFFF) {
    return false;
  }
  // Points that continue a figure need an element before them, so the first one in a path must
  // carry kCgmNewFigure.
  if (!(flags & kCgmNewFigure) && empty()) {
    return false;
  }
  try {
    CgmPathElement e;
    e.kind = kind;
    e.data = takeRoom();
    const size_t size = 8 + 8 * size_t(n);
    // Short runs are checked on the stack and then assigned in one go, which avoids the zero-fill
    // that resize does below.
    if (n <= kStackPoints) {
      uint8_t bytes[8 + 8 * kStackPoints];
      if (!pointData(bytes, flags, n, points, ctm)) {
        return false;
      }
      e.data.assign(bytes, bytes + size);
    } else {
      e.data.resize(size);
      // The test comes before append, so a refused run leaves the path's elements as they were.
      if (!pointData(e.data.data(), flags, n, points, ctm)) {
        return false;
      }
    }
    return append(std::move(e));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CgmPath::addRectangle(const CgmRect& r, int32_t winding, const CgmMatrix& ctm) {
  // Written as a negated test so that NaN corners, for which every comparison is false, are
  // refused along with reversed ones.
  if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) {
    return false;
  }
  if (CgmIsAxisAligned(ctm)) {
    const CgmRect box = CgmDeviceBox(ctm, r);
    // Finite page values can still overflow in the transform, so the device box is tested as well.
    if (!finite({box.x0, box.y0}) || !finite({box.x1, box.y1})) {
      return false;
    }
    return append(CgmPathElement::shape(kCgmRectangle, winding, box));
  }
  // A turned or skewed rectangle no longer fits a box and becomes four line points. A nonzero
  // winding visits (x0, y1) second, zero visits (x1, y0) second, so the two run in opposite
  // directions.
  const CgmPointF corners[4] = {
      {r.x0, r.y0},
      winding != 0 ? CgmPointF{r.x0, r.y1} : CgmPointF{r.x1, r.y0},
      {r.x1, r.y1},
      winding != 0 ? CgmPointF{r.x1, r.y0} : CgmPointF{r.x0, r.y1},
  };
  if (!addPoints(kCgmLines, kCgmNewFigure, 4, corners, ctm)) {
    return false;
  }
  // Only four corners are stored; the fourth side comes from this flag.
  elements.back().kind |= kCgmClosedFigure;
  return true;
}

bool CgmPath::addEllipse(const CgmRect& r, const CgmMatrix& ctm) {
  if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) {
    return false;
  }
  if (!CgmIsAxisAligned(ctm)) {
    return true;
  }
  const CgmRect box = CgmDeviceBox(ctm, r);
  if (!finite({box.x0, box.y0}) || !finite({box.x1, box.y1})) {
    return false;
  }
  return append(CgmPathElement::shape(kCgmEllipse, 1, box));
}

void CgmPath::closeLast() {
  if (!elements.empty()) {
    elements.back().kind |= kCgmClosedFigure;
  }
}

bool CgmPath::sameAs(const CgmPath& other) const {
  // Paths with any shape element never compare equal, so setting the same rectangle as the clip
  // twice still takes a new serial.
  if (kinds != other.kinds || count != other.count || value != other.value || !linesOnly(kinds) ||
      !linesOnly(other.kinds) || elements.size() != other.elements.size()) {
    return false;
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    const CgmPathElement& a = elements[i];
    const CgmPathElement& b = other.elements[i];
    // The data is compared byte by byte, flags included, so 0.0 and -0.0 count as different.
    if (a.kind != b.kind || a.data != b.data) {
      return false;
    }
  }
  return true;
}

bool CgmPath::copyFrom(const CgmPath& other) {
  try {
    // The copies are built aside and swapped in only when complete, so running out of memory
    // leaves this path unchanged. An element's deviceCopy is not copied.
    std::vector<CgmPathElement> copies;
    copies.reserve(other.elements.size());
    for (const CgmPathElement& e : other.elements) {
      CgmPathElement copy;
      copy.kind = e.kind;
      copy.data = e.data;
      copies.push_back(std::move(copy));
    }
    elements.swap(copies);
    kinds = other.kinds;
    count = other.count;
    value = other.value;
    cursor = 0;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CgmPath::nextElement(int32_t& index, bool& closed, const std::vector<uint8_t>*& data) {
  // The cursor is the index of the next element, so cursor - 1 is the one handed out last; its
  // device copy is dropped once the reader moves on.
  if (cursor > 0 && cursor <= elements.size()) {
    elements[cursor - 1].deviceCopy.clear();
  }
  if (cursor >= elements.size()) {
    return false;
  }
  const CgmPathElement& e = elements[cursor++];
  index = CgmElementIndex(e.kind);
  closed = e.closed();
  // Points into the element itself, so it holds only until the path is changed or cleared.
  data = &e.data;
  return true;
}

void CgmPath::rewind() {
  // A reader may stop halfway, so the last element's device copy is dropped here too.
  if (cursor > 0 && cursor <= elements.size()) {
    elements[cursor - 1].deviceCopy.clear();
  }
  cursor = 0;
}
