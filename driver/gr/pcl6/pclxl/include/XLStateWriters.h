// Graphics-state tracking: a table of writer routines, one per piece of
// state, grouped by what is about to be painted. Each writer compares the
// wanted value (top element of the pipeline's stack) with the value last
// sent and writes the state step only when they differ. A value is recorded
// only after it was written.
#pragma once

#include "XLRecords.h"

// Table groups (entry numbers of the writer table).
constexpr int kGeneralFirst = 1, kGeneralLast = 16;
constexpr int kTextAFirst = 17, kTextALast = 30;
constexpr int kTextBFirst = 31, kTextBLast = 44;
constexpr int kImageFirst = 45, kImageLast = 52;

int XL_SetStateWriters(XLGraphicsContext& g);
int XL_FlushPending(XLGraphicsContext& g);
int XL_FlushPageState(XLGraphicsContext& g);
int XL_InitGraphics(XLGraphicsContext& g);
int XL_SetDefaultCTM(XLGraphicsContext& g);
// Runs entries first..last in order; 0 at the first writer that fails.
int XL_RunWriters(XLGraphicsContext& g, int first, int last);
int XL_FlushTextGroup(XLGraphicsContext& g, bool groupB);
int XL_FlushImageGroup(XLGraphicsContext& g);

// Painting and the graphics-state stack through the tracker: PushGS saves
// the sent state, PopGS restores it, so the record keeps matching the printer.
int XL_PaintCurrentPath(XLGraphicsContext& g);
int XL_PushGraphicsState(XLGraphicsContext& g);
int XL_PopGraphicsState(XLGraphicsContext& g);
// The ROP of a text run: 0xA8 when the element's low byte is 0xA0, else
// 0xFC; written and recorded as the sent ROP.
int XL_SetTextROP(XLGraphicsContext& g, uint32_t elementRop);
// Puts the plain colour-space and brush writers back into text group A
// (text output does this for plug-in runs).
void XL_UsePlainTextColourWriters(XLGraphicsContext& g);

// The plain writers for the life of the guard; text group A gets its own
// writers back on every path out of a text run, failures included.
class XLPlainTextWritersScope {
 public:
  explicit XLPlainTextWritersScope(XLGraphicsContext& g);
  ~XLPlainTextWritersScope();
  XLPlainTextWritersScope(const XLPlainTextWritersScope&) = delete;
  XLPlainTextWritersScope& operator=(const XLPlainTextWritersScope&) = delete;

 private:
  XLGraphicsContext& g_;
  XLStateWriter space_;
  XLStateWriter brush_;
};

// The drawing layer's page set-up after XL_StartJob: state writers, page
// offsets, init-graphics routine and the image output record.
int XL_BeginPageGraphics(XLGraphicsContext& g, int32_t offsetX, int32_t offsetY);
