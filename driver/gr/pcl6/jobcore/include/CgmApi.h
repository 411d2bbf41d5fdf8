// The drawing-command interface between the page pipeline and the PCL XL
// output: one job context per print job, a graphics-state stack per page,
// and the CGM_ calls the draw-command playback and the plug-in drawing table
// draw with. Attribute calls only record into the current graphics state;
// painting, text, images, graphics-state saves and page transforms go to the
// PCL XL translator, which writes the recorded state before each painting
// operator. Images pass through the image-processing stage first, which may
// hold them back to group them; every call that would change what a held
// image is drawn with, or that draws, flushes that stage first.
//
// Every call takes the handle first and returns non-zero on success. A call
// on an empty handle fails; unless said otherwise a call needs an open page.
// A failing call destroys the job context: the shared handle cell is emptied
// (every holder of a copy then sees an empty handle) and the caller's handle
// is released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CgmGraphicsState.h"
#include "ImageProcessing.h"
#include "XLRecords.h"
#include "XLServices.h"
#include "XLStream.h"
#include "XLText.h"

class GenericResourceCreater;
class ResourceSpool;
struct SpoolResource;
struct XlTranslator;
struct XL_ResourceEntry;
struct CgmContext;

// ---------------------------------------------------------------------------
// Handle.

// The heap cell holding the job's context. Every holder shares the one cell,
// so a context destroyed through one holder is seen as gone by all.
struct CgmHandleCell {
  CgmContext* context = nullptr;
  ~CgmHandleCell();
};
using CgmHandle = std::shared_ptr<CgmHandleCell>;

// ---------------------------------------------------------------------------
// Records.

// The page definition handed to CGM_BeginPage (page units).
struct CgmPageDefinition {
  int32_t width = 0;
  int32_t height = 0;
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  int32_t unit = 0;         // 0 inch, 1 millimetre, 2 centimetre
  int32_t origin = 0;       // 0..3
  int32_t xResolution = 0;  // page units per unit
  int32_t yResolution = 0;
};
static_assert(sizeof(CgmPageDefinition) == 32, "eight 32-bit values");

// A coordinate system for CGM_DefineCoordinateSystem.
struct CgmCoordinateSystem {
  int32_t unit = 0;    // 0..2
  int32_t origin = 0;  // 0..3
  int32_t xUnits = 0;  // units per unit, non-zero
  int32_t yUnits = 0;
};
static_assert(sizeof(CgmCoordinateSystem) == 16, "four 32-bit values");

// Page width, height and offsets in device units, then the device's unit
// code, origin code and resolutions.
struct CgmDeviceGeometry {
  int32_t width = 0;
  int32_t height = 0;
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  int32_t unit = 0;
  int32_t origin = 0;
  int32_t xResolution = 0;
  int32_t yResolution = 0;
};
static_assert(sizeof(CgmDeviceGeometry) == 32, "eight 32-bit values");

struct CgmPageState;

// The parts of the page's view that a call can leave stale.
enum CgmViewPart : uint8_t {
  kCgmViewPath = 1,   // the path (and the clip, which is checked by its serial)
  kCgmViewBrush = 2,
  kCgmViewPen = 4,
  kCgmViewLine = 8,   // line attributes, raster operation, fill and clip modes
  kCgmViewRest = 16,  // colour space, text attributes, transform
  kCgmViewAll = 31,
};

// The page as the PCL XL writer reads it: the current graphics state of the
// page, presented in the writer's terms (the parts a call changed are
// converted again when the writer next reads it).
class CgmElementView : public XLElementStack {
 public:
  explicit CgmElementView(const CgmPageState& page) : page_(page) {}
  const XLElement* top() const override;
  void invalidate(uint8_t parts = kCgmViewAll) { stale_ |= parts; }

 private:
  // The clip path in element_ is the one of this serial (0: none known);
  // a clip keeps its path while it keeps its serial.
  void convertClip() const;
  void convertLine(const CgmGraphicsState& s) const;
  void convertRest(const CgmGraphicsState& s) const;

  const CgmPageState& page_;
  mutable XLElement element_;
  // Path elements left over by a shorter path, with their room.
  mutable std::vector<XLPathElement> spareElements_;
  mutable uint8_t stale_ = kCgmViewAll;
  mutable uint32_t clipSerial_ = 0;
  mutable bool clipOfImage_ = false;
};

// Made by CGM_BeginPage from the page definition.
struct CgmPageState {
  CgmPageDefinition definition;
  CgmStateStack<CgmGraphicsState> states{kCgmStateCapacity};
  CgmElementView view{*this};
  // While image processing releases an image that carries its own clip:
  // the clip the image is drawn with, under its own serial.
  bool imageClipActive = false;
  CgmPath imageClip;
  uint32_t imageClipSerial = 0;

  CgmGraphicsState* current() { return states.top(); }
  const CgmGraphicsState* current() const { return states.top(); }
};

struct CgmContext {
  std::unique_ptr<CgmPageState> page;        // only between BeginPage and EndPage
  const XLPrintMode* printMode = nullptr;    // the job's settings, not owned
  XlTranslator* translator = nullptr;        // owned
  ResourceSpool* spool = nullptr;            // owned
  SpoolResource* currentResource = nullptr;  // opened by CGM_BeginResource
  std::unique_ptr<GenericResourceCreater> creator;
  CgmDeviceGeometry device;
  IsmHandle image = nullptr;  // owned
  int32_t imageMode = 1;
  // Set while the context is torn down: image outputs write nothing.
  bool closing = false;
};

// ---------------------------------------------------------------------------
// Job and page.

// job: the job object handed to the PCL XL writer at each page start;
// stream: the shared output stream (must hold an object); printMode: the
// job's settings (PMS::PrintMode), kept, not owned. All are required.
int32_t CGM_BeginJob(CgmHandle& out, const PrintJobRecord* job, const XLStreamRef& stream,
                     const XLPrintMode* printMode);
// Ends the PCL XL job and frees the context; the handle is released either way.
int32_t CGM_EndJob(CgmHandle& handle);
// paper: passed on unread to the PCL XL page start.
int32_t CGM_BeginPage(CgmHandle& handle, const CgmPageDefinition* page, const PagePaperRecord* paper);
int32_t CGM_EndPage(CgmHandle& handle);
int32_t CGM_InitGraphics(CgmHandle& handle);
int32_t CGM_SetDefaultCTM(CgmHandle& handle);
int32_t CGM_DefineCoordinateSystem(CgmHandle& handle, const CgmCoordinateSystem& system);
int32_t CGM_SetPageOrigin(CgmHandle& handle, float x, float y);
int32_t CGM_SetPageScale(CgmHandle& handle, float sx, float sy);
// -360..360, a multiple of 90.
int32_t CGM_SetPageRotate(CgmHandle& handle, int32_t degrees);
// No page needed; an empty stream is ignored (still success).
int32_t CGM_SetOutputStream(CgmHandle& handle, const XLStreamRef& stream);

// ---------------------------------------------------------------------------
// Colours, pens and line style.

// code 0..3 (gray, RGB, three 32-bit values, four bytes), depth code 0..5
// (no palette, 2, 4, 16, 256, 4096 entries); palette of paletteBytes bytes,
// required for a non-zero depth code. A shorter palette is zero-filled.
int32_t CGM_SetColorSpace(CgmHandle& handle, int32_t code, int32_t depthCode, const uint8_t* palette,
                          uint32_t paletteBytes);
int32_t CGM_SetBrushGray(CgmHandle& handle, uint8_t gray);
int32_t CGM_SetBrushRGB(CgmHandle& handle, const uint8_t colour[3]);
int32_t CGM_SetBrushColor12(CgmHandle& handle, uint32_t v0, uint32_t v1, uint32_t v2);
int32_t CGM_SetBrushColor4(CgmHandle& handle, const uint8_t colour[4]);
int32_t CGM_SetNullBrush(CgmHandle& handle);
// name: a pattern resource of the spool; width and height > 0 (page units).
int32_t CGM_SetBrushPattern(CgmHandle& handle, const char* name, int32_t value0, int32_t value1, float width,
                            float height);
int32_t CGM_SetPenGray(CgmHandle& handle, uint8_t gray);
int32_t CGM_SetPenRGB(CgmHandle& handle, const uint8_t colour[3]);
int32_t CGM_SetNullPen(CgmHandle& handle);
int32_t CGM_SetPenPattern(CgmHandle& handle, const char* name, int32_t value0, int32_t value1, float width,
                          float height);
int32_t CGM_SetPenWidth(CgmHandle& handle, float width);
// solid non-zero: a solid line (the dashes are ignored); otherwise 1..30
// dash lengths are required.
int32_t CGM_SetLineDash(CgmHandle& handle, const float* dashes, uint32_t count, float offset, int32_t solid);
// 0..255.
int32_t CGM_SetRop(CgmHandle& handle, int32_t rop);
// The line attributes the playback sets directly: fill mode, line cap, line
// join, miter limit (> 0) and clip mode (which flushes when it changes).
int32_t CGM_SetFillMode(CgmHandle& handle, int32_t mode);
int32_t CGM_SetLineCap(CgmHandle& handle, int32_t cap);
int32_t CGM_SetLineJoin(CgmHandle& handle, int32_t join);
int32_t CGM_SetMiterLimit(CgmHandle& handle, float limit);
int32_t CGM_SetClipMode(CgmHandle& handle, int32_t mode);

// ---------------------------------------------------------------------------
// Paths, clip, painting and the graphics-state stack.

int32_t CGM_NewPath(CgmHandle& handle);
// flags bit 0: the points start a new figure; count >= 1.
int32_t CGM_SetLinePath(CgmHandle& handle, int32_t flags, uint32_t count, const CgmPointF* points);
int32_t CGM_SetBezierPath(CgmHandle& handle, int32_t flags, uint32_t count, const CgmPointF* points);
int32_t CGM_SetRectanglePath(CgmHandle& handle, const CgmRect& rectangle, int32_t winding);
int32_t CGM_SetEllipsePath(CgmHandle& handle, const CgmRect& bounds);
// Marks the last element of the current path closed (nothing when empty).
int32_t CGM_CloseSubpath(CgmHandle& handle);
int32_t CGM_SetClipPath(CgmHandle& handle);
int32_t CGM_SetDefaultClipPath(CgmHandle& handle);
int32_t CGM_PaintPath(CgmHandle& handle);
int32_t CGM_PushGS(CgmHandle& handle);
int32_t CGM_PopGS(CgmHandle& handle);

// ---------------------------------------------------------------------------
// Text.

int32_t CGM_BeginText(CgmHandle& handle);
// name: UTF-16, NUL-terminated, not empty.
int32_t CGM_SetFont(CgmHandle& handle, const char16_t* name, float sizeX, float sizeY, int32_t fontValue);
int32_t CGM_SetTextScale(CgmHandle& handle, float sx, float sy);
int32_t CGM_SetTextTranslate(CgmHandle& handle, float dx, float dy);
// -360..360.
int32_t CGM_SetTextRotate(CgmHandle& handle, int32_t degrees);
// The six floats become the text matrix {a, b, c, d, tx, ty}.
int32_t CGM_SetTextMatrix(CgmHandle& handle, const float matrix[6]);
int32_t CGM_SetCharShear(CgmHandle& handle, float x, float y);
int32_t CGM_SetCharBold(CgmHandle& handle, float bold);
// The vertical-writing value of the text state.
int32_t CGM_SetVerticalText(CgmHandle& handle, int32_t vertical);
// codes: glyph codes of the downloaded font (required, count >= 1); the
// rest goes to the writer's text step unchanged.
int32_t CGM_Text(CgmHandle& handle, const uint16_t* codes, uint32_t count, const XLTextPosition* positions,
                 uint32_t positionCount, int32_t textKind, const XLTextOptions* options);
int32_t CGM_EndText(CgmHandle& handle);

// Font and character download through the context's resource creator. These
// answer as the creator does: 0 on success, -1 on failure (an empty handle
// included; a refused step destroys the context like any failing call). No
// page is needed.
int32_t CGM_BeginFontHeader(CgmHandle& handle, const char16_t* fontName);
int32_t CGM_ReadFontHeader(CgmHandle& handle, const uint8_t* bytes, uint32_t length);
int32_t CGM_EndFontHeader(CgmHandle& handle);
int32_t CGM_BeginChar(CgmHandle& handle, const char16_t* fontName);
int32_t CGM_ReadChar(CgmHandle& handle, uint16_t code, const uint8_t* bytes, uint32_t length);
int32_t CGM_EndChar(CgmHandle& handle);

// ---------------------------------------------------------------------------
// Images and pattern resources.

// The values of an image start (destination x, y, width, height in page
// units) and its extension record (required; restored before returning).
int32_t CGM_BeginImage(CgmHandle& handle, int32_t colourMapping, int32_t colourDepth, int32_t compression,
                       int32_t rowAlignment, int32_t sourceWidth, int32_t sourceHeight, float x, float y, float width,
                       float height, int32_t flag, IsmExtParam* ext);
// Rows and end of the image started last, to the image-processing stage.
int32_t CGM_TransferImage(CgmHandle& handle, uint32_t startLine, uint32_t lineCount, uint32_t byteLength,
                          uint8_t* rows);
int32_t CGM_EndImage(CgmHandle& handle);
// Emits whatever the image-processing stage holds (no page needed).
int32_t CGM_FlushImages(CgmHandle& handle);

// Opens the named pattern resource (kind 0) in the job's resource spool with
// its header; lifetime: 1 the page, 2 the job. depthCode 1..5 for 1, 2, 4, 8
// and 12 bits (12 only indexed); flag: the row alignment byte.
int32_t CGM_BeginResource(CgmHandle& handle, const char* name, int32_t lifetime, uint32_t width, uint32_t height,
                          int32_t colourMapping, int32_t depthCode, uint8_t flag);
// Rows of the current resource (rows and length non-zero); no page needed.
int32_t CGM_AddResourceData(CgmHandle& handle, int32_t startLine, int32_t rows, uint32_t length, const uint8_t* bytes);
// Closes the current resource; the context forgets it. No page needed.
int32_t CGM_EndResource(CgmHandle& handle);

// ---------------------------------------------------------------------------
// Access for the playback and the plug-in host.

// The live context, or null for an empty handle.
CgmContext* CGM_Context(const CgmHandle& handle);
// The current graphics state of the open page, or null.
CgmGraphicsState* CGM_CurrentState(const CgmHandle& handle);
