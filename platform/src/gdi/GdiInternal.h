// Inside the raster GDI: objects, device contexts, regions, pixel buffers and
// the drawing canvas. Every exported call takes gdiLock() first.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tesnav/Gdi.h"
#include "win/error.h"
#include "win/gdi.h"

namespace tesnav::gdi {

std::recursive_mutex& gdiLock();
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiGuard_(::tesnav::gdi::gdiLock())

// ---- regions: bands of rows with sorted, disjoint spans [x0, x1) ----
struct Span {
  int x0, x1;
  bool operator==(const Span& o) const { return x0 == o.x0 && x1 == o.x1; }
};
struct Band {
  int top, bottom;
  std::vector<Span> spans;
};
class Rgn {
 public:
  Rgn() = default;
  static Rgn rect(int l, int t, int r, int b);
  static Rgn rects(const std::vector<RECT>& list);
  // Rows from `top`, one span list per row (each list sorted and disjoint).
  static Rgn rows(int top, const std::vector<std::vector<Span>>& rows);
  enum Op { And, Or, Diff };
  static Rgn combine(const Rgn& a, const Rgn& b, Op op);
  bool empty() const { return bands_.empty(); }
  RECT bounds() const;
  bool contains(int x, int y) const;
  const std::vector<Span>* rowSpans(int y) const;
  void offset(int dx, int dy);
  const std::vector<Band>& bands() const { return bands_; }
  int complexity() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION

 private:
  void push(int top, int bottom, std::vector<Span> spans);
  std::vector<Band> bands_;
};

// ---- pixel buffers (bitmaps and window surfaces) ----
class PixelBuffer : public Surface {
 public:
  // 1, 4, 8, 24 or 32 bits; DIB rows are padded to 4 bytes and stored bottom-up unless topDown.
  PixelBuffer(int width, int height, int bpp, bool topDown, std::vector<RGBQUAD> palette = {});
  int width() const override { return width_; }
  int height() const override { return height_; }
  int bitsPerPixel() const override { return bpp_; }
  COLORREF pixel(int x, int y) const override;
  void setPixel(int x, int y, COLORREF color) override;
  uint8_t* bits() { return data_.data(); }
  int stride() const { return stride_; }
  bool topDown() const { return topDown_; }
  const std::vector<RGBQUAD>& palette() const { return palette_; }
  // The palette colour a 1-bit buffer stores for a colour.
  COLORREF nearest(COLORREF color) const;
  int nearestIndex(COLORREF color) const;

 private:
  uint8_t* row(int y) { return data_.data() + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * stride_; }
  const uint8_t* row(int y) const {
    return data_.data() + static_cast<size_t>(topDown_ ? y : height_ - 1 - y) * stride_;
  }
  int width_, height_, bpp_, stride_;
  bool topDown_;
  std::vector<RGBQUAD> palette_;
  std::vector<uint8_t> data_;
};

// ---- objects ----
struct DcObject;
struct GdiObject {
  explicit GdiObject(unsigned type) : type(type) {}
  virtual ~GdiObject() = default;
  virtual std::string describe() const { return ""; }
  unsigned type;  // OBJ_*
  uint64_t serial = 0;
  void* handle = nullptr;
  bool stock = false;    // stock objects and system colour brushes
  bool deleted = false;  // deleted while selected: goes when deselected
  int selections = 0;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(OBJ_PEN) {}
  std::string describe() const override;
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct BitmapObject;
struct BrushObject : GdiObject {
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  std::string describe() const override;
  int style = BS_SOLID;
  COLORREF color = 0;
  std::shared_ptr<PixelBuffer> pattern;  // copy of the pattern bitmap
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(OBJ_FONT) {}
  std::string describe() const override;
  LOGFONTW logFont{};
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  std::string describe() const override;
  std::shared_ptr<PixelBuffer> pixels;
  bool dibSection = false;
  DcObject* selectedInto = nullptr;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(OBJ_REGION) {}
  std::string describe() const override;
  Rgn rgn;
};

// A figure of a path: points after flattening, closed or open.
struct Figure {
  std::vector<std::pair<double, double>> points;
  bool closed = false;
};

struct Device {
  bool printer = false;
  bool screen = true;
  int dpi = 96;
  int width = 1280, height = 1024;
  int bitsPerPixel = 32;
  std::u16string printerName;
  std::vector<DeviceFont> fonts;  // printer device fonts
  bool trueTypeFonts = true;
};

struct DcObject : GdiObject {
  enum Kind { Memory, Window, Info };
  DcObject() : GdiObject(OBJ_DC) {}
  std::string describe() const override;
  Kind kind = Memory;
  Device device;
  SurfaceView view;  // Window DCs
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<FontObject> font;
  std::shared_ptr<BitmapObject> bitmap;  // Memory DCs
  POINT position{0, 0};
  POINT brushOrigin{0, 0};
  int bkMode = OPAQUE;
  COLORREF bkColor = 0x00FFFFFF;
  COLORREF textColor = 0;
  int stretchMode = BLACKONWHITE;
  int graphicsMode = GM_COMPATIBLE;
  std::optional<Rgn> clip;  // DC coordinates
  bool inPath = false;
  bool pathReady = false;
  std::vector<Figure> path;
  Surface* surface() const;
  POINT origin() const { return kind == Window ? view.origin : POINT{0, 0}; }
  unsigned objectType() const { return kind == Memory ? OBJ_MEMDC : OBJ_DC; }
};

// Handle table.
void* addObject(const std::shared_ptr<GdiObject>& object);
std::shared_ptr<GdiObject> findObject(const void* handle);
template <class T>
std::shared_ptr<T> find(const void* handle, unsigned type) {
  auto object = findObject(handle);
  if (!object || object->type != type) return nullptr;
  return std::static_pointer_cast<T>(object);
}
std::shared_ptr<DcObject> findDc(HDC dc);
void removeObject(const void* handle);

std::shared_ptr<PenObject> stockPen(int index);
std::shared_ptr<BrushObject> stockBrush(int index);
std::shared_ptr<FontObject> stockFont(int index);
std::shared_ptr<BitmapObject> stockBitmap();
COLORREF systemColor(int index);

// True when a test makes this creation call fail (the last error is set).
bool creationFails(const char* call);

// ---- call log ----
bool callLogOn();
void logCall(HDC dc, const char* name, const std::string& args);
struct Rgb {
  COLORREF c;
};
inline void putArg(std::ostringstream& out, int v) { out << v; }
inline void putArg(std::ostringstream& out, unsigned v) { out << v; }
inline void putArg(std::ostringstream& out, long long v) { out << v; }
inline void putArg(std::ostringstream& out, const char* v) { out << v; }
inline void putArg(std::ostringstream& out, const std::string& v) { out << v; }
void putArg(std::ostringstream& out, Rgb v);
void putArg(std::ostringstream& out, const void* handle);
void putArg(std::ostringstream& out, const std::u16string& text);
inline void putArgs(std::ostringstream&) {}
template <class A, class... R>
void putArgs(std::ostringstream& out, A&& a, R&&... rest) {
  putArg(out, a);
  if constexpr (sizeof...(rest) > 0) out << ", ";
  putArgs(out, std::forward<R>(rest)...);
}
template <class... A>
void logf(HDC dc, const char* name, A&&... args) {
  if (!callLogOn()) return;
  std::ostringstream out;
  putArgs(out, std::forward<A>(args)...);
  logCall(dc, name, out.str());
}
std::string rgbText(COLORREF c);

// ---- canvas: one drawing call on one DC ----
class Canvas {
 public:
  explicit Canvas(DcObject& dc);
  bool valid() const { return surface_ != nullptr; }
  // Spans and pixels in DC coordinates, cut to the effective clip.
  void fillSpan(int y, int x0, int x1, COLORREF color);
  void brushSpan(int y, int x0, int x1, const BrushObject& brush);
  void plot(int x, int y, COLORREF color);
  // One row of pixels from x0 on; only those whose `present` flag is set are drawn.
  void plotRow(int y, int x0, const COLORREF* colors, const uint8_t* present, int count);
  void xorPixel(int x, int y);
  void fillRegion(const Rgn& rgn, const BrushObject& brush);
  COLORREF read(int x, int y) const;  // CLR_INVALID outside the surface
  const Rgn& clip() const { return clip_; }
  ~Canvas();

 private:
  template <class F>
  void forClipped(int y, int x0, int x1, F&& f);
  DcObject& dc_;
  Surface* surface_ = nullptr;
  POINT origin_{0, 0};
  Rgn clip_;
  bool suppressed_ = false;
  RECT touched_{0, 0, 0, 0};
  bool any_ = false;
};

// Shared raster helpers.
COLORREF brushColorAt(const BrushObject& brush, const DcObject& dc, int x, int y);
Rgn polygonRegion(const std::vector<Figure>& figures, bool winding = false);
void strokeFigures(DcObject& dc, Canvas& canvas, const std::vector<Figure>& figures);
void drawLine(DcObject& dc, Canvas& canvas, int x0, int y0, int x1, int y1, bool lastPoint);

// Device defaults and fonts (Text.cpp).
Device screenDevice();
// The DC's fonts, in order; they stay while the GDI lock is held.
std::vector<const DeviceFont*> fontTable(const DcObject& dc);
int currentCodePage();

}  // namespace tesnav::gdi
