// What a page currently looks like to the drawing commands: a bounded stack
// of graphics states, each made of eight slots (current path, clip, brush,
// pen, colour space, text state, line attributes, CTM), the path elements
// the PCL XL translator reads back, and the fixed geometry the drawing
// commands use (unit factors, origin transforms, the CTM and its
// concatenation, device boxes, whole-degree rotation, the text angle).
// Everything is plain data on the caller's thread; nothing is printed here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Geometry. Points are row vectors: (x, y) maps through {a, b, c, d, tx, ty}
// to (x*a + y*c + tx, x*b + y*d + ty).

struct CgmMatrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct CgmPointF {
  float x = 0;
  float y = 0;
};

// A rectangle {x0, y0, x1, y1}: left, top, right, bottom.
struct CgmRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The coordinate definition of a CTM: unit code, origin code and the units
// per unit along x and y.
struct CgmCoordDefinition {
  int32_t unit = 1;
  int32_t origin = 0;
  int32_t xUnits = 1;
  int32_t yUnits = 1;
};

// Unit codes.
enum : int32_t { kCgmInch = 0, kCgmMillimetre = 1, kCgmCentimetre = 2 };

// factor(from -> to) of the unit table; 0 for a code outside 0..2.
float CgmUnitFactor(int32_t from, int32_t to);
// The transform between two origin codes chosen by their exclusive OR
// (0 top left, 1 bottom left, 2 top right, 3 bottom right) for a width and a
// height; the identity for a value outside 0..3.
CgmMatrix CgmOriginTransform(int32_t originXor, float width, float height);
// Cosines of 0..90 whole degrees, four decimals.
extern const float kCgmCosTable[91];

inline CgmPointF CgmTransform(const CgmMatrix& m, float x, float y) {
  return CgmPointF{x * m.a + y * m.c + m.tx, x * m.b + y * m.d + m.ty};
}
// ctm := M concatenated onto ctm (M applied first).
void CgmConcat(CgmMatrix& ctm, const CgmMatrix& m);
// a and d both zero, or b and c both zero (compared exactly).
bool CgmIsAxisAligned(const CgmMatrix& m);
// Device bounding box of the corners (x0, y0) and (x1, y1).
CgmRect CgmDeviceBox(const CgmMatrix& m, const CgmRect& r);
// Device bounding box of an image rectangle (x, y, width, height).
CgmRect CgmImageBox(const CgmMatrix& m, float x, float y, float width, float height);
// Rotates {a, b, c, d} by whole degrees through the cosine table; origin
// codes 1 and 2 turn the other way. Any angle is taken modulo 360.
void CgmRotate(float m[4], int32_t degrees, int32_t origin);

// ---------------------------------------------------------------------------
// A bounded stack of owned, value-initialised records.

template <typename T>
class CgmStateStack {
 public:
  explicit CgmStateStack(int32_t capacity) : capacity_(capacity) {}
  CgmStateStack(const CgmStateStack&) = delete;
  CgmStateStack& operator=(const CgmStateStack&) = delete;

  // False when full or when memory runs out.
  bool push() {
    if (int32_t(entries_.size()) >= capacity_) {
      return false;
    }
    try {
      entries_.push_back(std::make_unique<T>());
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // False when empty.
  bool pop() {
    if (entries_.empty()) {
      return false;
    }
    entries_.pop_back();
    return true;
  }
  T* top() { return entries_.empty() ? nullptr : entries_.back().get(); }
  const T* top() const { return entries_.empty() ? nullptr : entries_.back().get(); }
  // Entry i counted from the bottom; null outside.
  T* at(int32_t i) { return i >= 0 && i < size() ? entries_[size_t(i)].get() : nullptr; }
  const T* at(int32_t i) const { return i >= 0 && i < size() ? entries_[size_t(i)].get() : nullptr; }
  int32_t size() const { return int32_t(entries_.size()); }
  int32_t capacity() const { return capacity_; }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

 private:
  int32_t capacity_;
  std::vector<std::unique_ptr<T>> entries_;
};

constexpr int32_t kCgmStateCapacity = 64;
constexpr int32_t kCgmClipCapacity = 2;

// ---------------------------------------------------------------------------
// Path elements.

enum CgmElementKind : int32_t {
  kCgmLines = 1,
  kCgmRectangle = 2,
  kCgmRoundRectangle = 4,
  kCgmBezier = 8,
  kCgmEllipse = 16,
  kCgmPie = 32,
  kCgmChord = 64,
  kCgmArc = 128,
};
constexpr int32_t kCgmKindMask = 0xFFFFF;
constexpr int32_t kCgmClosedFigure = 1 << 28;
// Flag bit 0 of lines and Bezier points: they start a new figure.
constexpr int32_t kCgmNewFigure = 1;

// The translator's element index: kinds 1, 2, 4 ... 128 give 1 to 8, others 0.
int32_t CgmElementIndex(int32_t kind);

// One element: its kind and its data, laid out by kind —
//   lines, Bezier: int32 flags, int32 n, n device points (8 + 8n bytes);
//   rectangle, ellipse: int32 value, device box left, top, right, bottom (20);
//   round rectangle: 28 bytes (value, box, corner width and height);
//   pie, chord, arc: 36 bytes (value, box, start and end point).
struct CgmPathElement {
  int32_t kind = 0;
  std::vector<uint8_t> data;
  // A translated copy a translator may attach while writing.
  std::vector<uint8_t> deviceCopy;

  int32_t baseKind() const { return kind & kCgmKindMask; }
  bool closed() const { return (kind & kCgmClosedFigure) != 0; }
  // The first int32: the flags of points, the value of a shape.
  int32_t head() const;
  // Lines and Bezier: the number of points and one of them.
  int32_t pointCount() const;
  CgmPointF point(size_t i) const;
  // The bytes of the pointCount() points: x then y of each, 32-bit floats.
  const uint8_t* pointBytes() const { return data.data() + 8; }
  // Shapes: the device box.
  CgmRect box() const;
  // Float i after the head (shapes: 0..3 the box, then the extras).
  float shapeValue(size_t i) const;

  static CgmPathElement shape(int32_t kind, int32_t value, const CgmRect& deviceBox);
};

// A path: the OR of its element kinds, their number, a value compared with
// the path, the new-path mark and the element list with its read cursor.
class CgmPath {
 public:
  int32_t kinds = 0;
  int32_t count = 0;
  int32_t value = 0;
  int32_t newPathMark = 0;
  std::vector<CgmPathElement> elements;
  size_t cursor = 0;

  bool empty() const { return elements.empty(); }
  // Frees every element: kinds 0, count 0 (the mark stays).
  void clear();
  bool append(CgmPathElement element);
  // Lines (kind 1) or Bezier points (kind 8), taken through the CTM. With
  // flag bit 0 clear the path must not be empty.
  bool addPoints(int32_t kind, int32_t flags, uint32_t n, const CgmPointF* points, const CgmMatrix& ctm);
  // x0 <= x1 and y0 <= y1 required. Axis-aligned CTM: a rectangle element;
  // otherwise a closed figure of four corners in the winding's order.
  bool addRectangle(const CgmRect& r, int32_t winding, const CgmMatrix& ctm);
  // x0 <= x1 and y0 <= y1 required; under a CTM that is not axis-aligned
  // nothing is added (and the call succeeds).
  bool addEllipse(const CgmRect& r, const CgmMatrix& ctm);
  // Marks the last element closed; nothing on an empty path.
  void closeLast();
  // Clip equality: same kinds, count and value, only line and Bezier
  // elements, and element by element the same kinds, flags and points.
  bool sameAs(const CgmPath& other) const;
  // This path becomes a copy of other (elements one by one).
  bool copyFrom(const CgmPath& other);
  // The element at the cursor as (index 1..8, closed flag, data); false at
  // the end of the list.
  bool nextElement(int32_t& index, bool& closed, const std::vector<uint8_t>*& data);
  // Back to the first element; a device copy left on the cursor is freed.
  void rewind();

 private:
  // A path is cleared and built again at every paint: the data room of the
  // elements cleared is kept (a bounded number, each of a bounded size) and
  // taken by the point elements added next.
  static constexpr size_t kSpareRooms = 64;
  static constexpr size_t kSpareBytes = 16384;
  void keepRoom(std::vector<uint8_t>& data);
  std::vector<uint8_t> takeRoom();

  std::vector<std::vector<uint8_t>> spare_;
};

// ---------------------------------------------------------------------------
// The slots.

// Slot 1. The top entry of the clip stack is the clip path, an empty one
// meaning no clip. The serial names the clip for the PCL XL writer: it is
// new whenever the clip changes, unique on the page, and kept by a pushed
// state that inherits the clip below it.
struct CgmClip {
  int32_t counter = 0;
  CgmStateStack<CgmPath> stack{kCgmClipCapacity};
  uint32_t serial = 0;
  // A pushed state that has not yet set or reset its own clip draws with
  // the clip copied from the state below (the entry under the top).
  bool inherited = false;

  // The path the page is clipped by (empty: none); null without entries.
  const CgmPath* current() const;
};

// A fresh clip serial (never 0).
uint32_t CgmNextClipSerial();

// Slots 2 and 3. Kind 0 none, 1 solid colour, 2 named pattern.
struct CgmPaint {
  int32_t colourSpace = 0;
  int32_t kind = 0;
  uint8_t colour[12] = {};
  std::string patternName;
  int32_t patternValues[2] = {};
  float width = 0, height = 0;  // already scaled by the CTM
};

// Colour bytes per colour space code 0..3: 1, 3, 12, 4 (0 otherwise).
int32_t CgmColourBytes(int32_t colourSpace);
// Palette entries of depth codes 0..5: 0, 2, 4, 16, 256, 4096 (0 otherwise).
uint32_t CgmPaletteEntries(int32_t depthCode);

struct CgmBrushInfo {
  int32_t colourSpace = 0;
  int32_t kind = 0;
  uint32_t colourLength = 0;  // kind 1
  const uint8_t* colour = nullptr;
  int32_t patternValues[2] = {};  // kind 2
};

// Slot 4.
struct CgmColourSpace {
  int32_t code = 0;
  int32_t depth = 0;
  std::vector<uint8_t> palette;
};

// Slot 5.
struct CgmTextState {
  int32_t flags = 0;  // bit 0: a text object is open
  CgmMatrix matrix;
  float sizeX = 0, sizeY = 0;
  float shearX = 0, shearY = 0;
  float bold = 0;
  uint8_t reserved[16] = {};
  std::u16string fontName;
  int32_t fontNameLength = 0;
  int32_t zero = 0;
  int32_t fontValue = 0;
  int32_t vertical = 0;

  // Whole degrees 0..359 of the text matrix's c and d.
  int16_t rotationAngle() const;
  // The defaults: no text object, no font, sizes 1, no shear or bold (the
  // matrix and the vertical-writing value stay).
  void reset();
};

// Slot 6.
struct CgmLineAttributes {
  float width = 0;
  int32_t cap = 0;
  int32_t join = 0;
  float miterLimit = 0;
  // Fill mode, clip mode, pattern transparency, source transparency.
  int32_t modes[4] = {};
  int32_t rop = 0;
  std::vector<float> dashes;
  uint8_t dashCount = 0;  // at most 30
  float dashOffset = 0;
  int32_t solid = 0;  // 1: no dash array
};
constexpr uint32_t kCgmMaxDashes = 30;

// Slot 7.
struct CgmCtm {
  CgmMatrix matrix;
  CgmCoordDefinition definition;
  int32_t rotation = 0;
};

class CgmGraphicsState {
 public:
  CgmPath path;                // slot 0
  CgmClip clip;                // slot 1
  CgmPaint brush;              // slot 2
  CgmPaint pen;                // slot 3
  CgmColourSpace colourSpace;  // slot 4
  CgmTextState text;           // slot 5
  CgmLineAttributes line;      // slot 6
  CgmCtm ctm;                  // slot 7

  // The four tables, run slot by slot; each stops at the first failure.
  bool create();
  bool reset();
  void free(bool contentsOnly);
  bool copyFrom(const CgmGraphicsState& below);

  CgmBrushInfo brushInfo() const;

  // The clip rules: the current path becomes the clip (nothing when it is
  // empty or equal to the clip); the clip is reset to none.
  void setClipFromPath();
  void resetClip();
};

// Push a state copied from the one below (false when the stack is full or
// the copy fails).
bool CgmPushState(CgmStateStack<CgmGraphicsState>& stack);
// Every state above the bottom one is dropped, the bottom one reset.
bool CgmResetStack(CgmStateStack<CgmGraphicsState>& stack);
