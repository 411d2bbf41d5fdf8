// What the PCL XL writer uses of the driver core and the rendering pipeline:
// print settings with their group records, the paper and media type
// databases, the job ticket client, the image primitives and coders, and
// the pipeline's current drawing objects. Each is an abstract interface
// here; the owning subsystems implement them (tests use small fakes).
#pragma once

#include "DeltaRowCompressor.h"
#include "ImagePixelOps.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Print settings of the job (PMS::PrintMode).

class XLPrintMode {
 public:
  virtual ~XLPrintMode() = default;
  // One setting by name; false and an empty text when it is missing.
  virtual bool getSetting(const std::u16string& name, std::u16string& value) const = 0;
  // All settings as one UTF-8 JSON text.
  virtual bool getAll(std::string& json) const = 0;
  // Dots per inch from the setting "resolution".
  virtual bool getResolution(uint32_t& x, uint32_t& y) const = 0;
  // A numeric group record ("Device", "TextQuality", "ColorMatching",
  // "GrayMode", "BlackOverPrint", "Dither", "ImageQuality"); false when unknown.
  virtual bool getGroup(const std::string& group, std::vector<int32_t>& entries) const = 0;
  // The Chapter group: the by-page mode text and the chapter tray number.
  virtual bool getChapter(std::u16string& mode, uint8_t& tray) const = 0;
};

// Reads a setting, empty when missing.
std::u16string XL_Setting(const XLPrintMode& mode, const char16_t* name);

// ---------------------------------------------------------------------------
// Paper and media type databases of the job.

class XLPaperDB {
 public:
  virtual ~XLPaperDB() = default;
  // The paper's pdlcmd number; false when the paper is unknown.
  virtual bool getPdlCode(const std::u16string& paper, int32_t& code) const = 0;
};

class XLMediaTypeDB {
 public:
  virtual ~XLMediaTypeDB() = default;
  // The media type's pdlcmd text; false when the name is unknown.
  virtual bool getPdlCommand(const std::u16string& mediaType, std::u16string& command) const = 0;
};

// ---------------------------------------------------------------------------
// Job ticket client (JobTicketWrapper): start and end of job commands.

class XLJobTicket {
 public:
  virtual ~XLJobTicket() = default;
  // Event 0 (start) or 1 (end): the command bytes or none; length -1 when
  // the generator failed, left as it was when it could not be reached.
  virtual const uint8_t* createCommand(int event, const std::string& settings, void* const jobInfo[4],
                                       int32_t& length) = 0;
  virtual void releaseCommand(const uint8_t* command) = 0;
};

class XLJobTicketFactory {
 public:
  virtual ~XLJobTicketFactory() = default;
  virtual std::unique_ptr<XLJobTicket> create(void* handleA, void* handleB, const std::u16string& driverName,
                                              const std::u16string& folderPath) = 0;
};

// The job record of the rendering pipeline, as far as the writer uses it.
struct PrintJobRecord {
  void* handleA = nullptr;
  void* handleB = nullptr;
  const XLPaperDB* paperDB = nullptr;
  const XLMediaTypeDB* mediaTypeDB = nullptr;
  void* value5 = nullptr;
  void* value6 = nullptr;
  XLJobTicketFactory* jobTickets = nullptr;
};

// The page's paper, built by the drawing layer for each page.
struct PagePaperRecord {
  std::u16string paperName;
  int32_t orientation = 1;   // 1 portrait, 2 landscape
  uint16_t customWidth = 0;  // tenths of a millimetre
  uint16_t customLength = 0;
};

// ---------------------------------------------------------------------------
// Image primitives (outside library, bound by name): status 0 is success.

class XLImagePrimitives {
 public:
  virtual ~XLImagePrimitives() = default;
  // dst = c0*b0 + c1*b1 + c2*b2 of every three-byte pixel.
  virtual int colorToGray(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height,
                          const float coeffs[3]) = 0;
  // dst channel i = src channel order[i] of every three-byte pixel.
  virtual int swapChannels(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height,
                           const int order[3]) = 0;
};

// The process's primitives: the graphics module's image-primitives library.
XLImagePrimitives& XL_ImagePrimitives();

// A JPEG stream coded band by band as the rows of its picture come.
class XLJpegBands {
 public:
  virtual ~XLJpegBands() = default;
  // Codes rows of the width and alignment begun with; false on failure.
  virtual bool write(const uint8_t* rows, uint32_t count) = 0;
  // Ends the stream (its height that of the rows written) and hands its
  // bytes over; false on failure or with no rows.
  virtual bool finish(std::vector<uint8_t>& bytes) = 0;
  // Moves the coded bytes complete so far into part (emptied first; none
  // when the coder keeps them to the end). The stream is then the first
  // headerLength() bytes finish gives, the parts in order and the rest.
  virtual bool takeCoded(std::vector<uint8_t>& part) {
    part.clear();
    return true;
  }
  virtual size_t headerLength() const { return 0; }
};

// Baseline JPEG coder of the pipeline (blue, green, red pixels).
class XLJpegEncoder {
 public:
  virtual ~XLJpegEncoder() = default;
  // Bytes written to out, 0 on failure.
  virtual uint32_t encode(uint8_t* out, uint32_t capacity, const uint8_t* pixels, uint32_t width, uint32_t height,
                          uint32_t alignment, int bits, int components, int quality) = 0;
  // A stream of 8-bit rows coded as they come, the same bytes encode gives
  // for the same rows at once; none when the coder takes whole pictures only.
  virtual std::unique_ptr<XLJpegBands> begin(uint32_t /*width*/, uint32_t /*alignment*/, int /*components*/,
                                             int /*quality*/) {
    return nullptr;
  }
};

// ---------------------------------------------------------------------------
// The pipeline's current drawing objects (top element of CgmElementStack).

struct XLPoint {
  float x = 0;
  float y = 0;
  bool operator==(const XLPoint& o) const { return x == o.x && y == o.y; }
};

struct XLBox {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

enum XLPathKind {
  kPolyline = 1,
  kRectangle = 2,
  kRoundRectangle = 3,
  kBezier = 4,
  kEllipse = 5,
  kPie = 6,
  kChord = 7,
  kArc = 8,
};

struct XLPathElement {
  int kind = kPolyline;
  bool closes = false;  // closes its subpath
  bool asShape = true;  // rectangle/ellipse/...: drawn as the shape operator
  bool startsWithMove = true;
  std::vector<XLPoint> points;  // polyline, Bezier: move point first when startsWithMove
  XLBox box;
  XLPoint start, end;  // arc, chord, pie
  int direction = 0;   // arc: nonzero counter-clockwise
  float cornerWidth = 0, cornerHeight = 0;
};

struct XLPaint {
  int kind = 1;         // 0 none, 1 colour, 2 pattern
  int colourSpace = 0;  // 0 gray (1 byte), 1 BGR (3), 2 (12 bytes), 3 (4 bytes)
  std::vector<uint8_t> colour{0x00};
  std::string patternName;  // the pattern's resource in the spool
  int32_t patternX = 0, patternY = 0;
  float destWidth = 0, destHeight = 0;  // the pattern's size on the page
};

struct XLTextAttributes {
  // The current text object: bit 0 of the status is set while it is open.
  uint32_t status = 0;
  std::u16string fontName;
  float fontSize = 0, fontSecond = 0;
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  float italic = 0, shearY = 0, bold = 0;
  int32_t writingMode = 0;
  float tx = 0, ty = 0;  // translation of the text matrix
  XLPoint position;      // the current text position
};

struct XLElement {
  std::vector<XLPathElement> path;
  bool newPath = true;
  int32_t clipId = 0;
  std::vector<XLPathElement> clipPath;
  float penWidth = 1, miterLimit = 10;
  int32_t lineCap = 0, lineJoin = 0, fillMode = 0, clipMode = 0;
  int32_t patternTxMode = 1, sourceTxMode = 1;
  uint8_t rop3 = 252;
  bool solidLine = true;
  std::vector<float> dashes;
  float dashOffset = 0;
  XLPaint brush, pen;
  int32_t colourSpace = 1;   // colour type of the drawing state
  int32_t paletteDepth = 0;  // bit-depth code, 0 without a palette
  std::vector<uint8_t> palette;
  XLTextAttributes text;
  float a = 1, b = 0;  // first two transform coefficients
};

class XLElementStack {
 public:
  virtual ~XLElementStack() = default;
  virtual const XLElement* top() const = 0;
};

// Rotation of the text matrix in whole degrees 0..359 (CgmPath::rotationAngle).
int32_t XL_TextRotation(const XLTextAttributes& text);
