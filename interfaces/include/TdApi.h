// The drawing table the graphics module hands to plug-ins, and the records
// that come with it. Plug-ins are separate modules and read the table at
// fixed offsets, so its layout is part of the plug-in interface: every entry
// is an 8-byte field, the first one the table's own size (152).
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

extern "C" {

// Pens, brushes, paths and fonts made by the table's functions are owned by
// the plug-in that made them and are given back through TDDeleteObject.
typedef void* TdObject;

// style 1..5, colour: up to 3 bytes, colourKind 10 (gray) or 11 (RGB).
typedef TdObject (*TDCreatePenFn)(int32_t style, float width, const BYTE* colour, int32_t colourKind);
// 1, or 0 when no object is given.
typedef int32_t (*TDDeleteObjectFn)(TdObject object);
typedef TdObject (*TDCreateBrushFn)(const BYTE* colour, int32_t colourKind);
// points: count (x, y) pairs of floats.
typedef TdObject (*TDCreateBezierFn)(const float* points, uint32_t count);
typedef TdObject (*TDCreatePolylineFn)(const float* points, uint32_t count);
typedef TdObject (*TDCreateRoundRectFn)(float left, float top, float right, float bottom, float cornerWidth,
                                        float cornerHeight);
typedef TdObject (*TDCreateEllipseFn)(float left, float top, float right, float bottom);
// Pen and brush may be null; 1 when drawn, else 0.
typedef int32_t (*TDStrokeAndFillPathFn)(void* context, TdObject pen, TdObject brush, TdObject path, int32_t rop);
typedef TdObject (*TDCreateFontFn)(const WCHAR* faceName, float points, int32_t angle, int32_t bold, int32_t italic);
typedef int32_t (*TDTextOutFn)(void* context, float x, float y, const WCHAR* text, int32_t count, TdObject font,
                               TdObject brush, int32_t rop);
typedef int32_t (*TDReservedFn)();
// Asked twice: first without a buffer, when *length receives the value's
// length in characters (without terminator); then with a buffer, when
// *length on entry holds the buffer's capacity in characters (terminator
// included) and a value that does not fit is refused. Page 0 is the job's
// value, page n (from 1) the value scoped to that page. 1 when found, else 0.
typedef int32_t (*TDGetSettingFn)(void* context, const WCHAR* name, WCHAR* buffer, uint64_t* length, int32_t page);
typedef float (*TDConvertUnitFn)(void* context, float value, int32_t unit);

struct TdApi {
  uint64_t size;  // sizeof(TdApi)
  void* unused8;  // never set; not to be called
  TDCreatePenFn TDCreatePen;
  TDDeleteObjectFn TDDeletePen;
  TDCreateBrushFn TDCreateBrush;
  TDDeleteObjectFn TDDeleteBrush;
  TDCreateBezierFn TDCreateBezier;
  TDCreatePolylineFn TDCreatePolyline;
  TDCreateRoundRectFn TDCreateRoundRect;
  TDCreateEllipseFn TDCreateEllipse;
  TDDeleteObjectFn TDDeletePath;
  TDStrokeAndFillPathFn TDStrokeAndFillPath;
  TDCreateFontFn TDCreateFont;
  TDDeleteObjectFn TDDeleteFont;
  TDTextOutFn TDTextOut;
  TDReservedFn reserved120;  // always answers 0
  TDGetSettingFn TDGetSetting;
  TDConvertUnitFn TDConvertUnit;
  void* unused144;  // never set; not to be called
};

// The record of one page event, built afresh for each page.
struct PluginPageInfo {
  uint64_t reserved;  // not set by the host
  uint32_t one;       // 1
  uint32_t page;      // counting from 1
  uint32_t height;    // printable height, in the page's dots
  uint32_t width;     // printable width
};

// The cell the host passes for the table.
struct TdApiHolder {
  const TdApi* table;
};

// The record the host passes with every job call: the opaque drawing context
// handed back to the table's functions (or, for event 4, the metadata
// interface), and the page record during page events (else null).
struct PluginEventRecord {
  void* context;
  const PluginPageInfo* page;
};

}  // extern "C"

static_assert(sizeof(TdApi) == 152, "TdApi");
static_assert(offsetof(TdApi, TDCreatePen) == 16 && offsetof(TdApi, TDDeletePen) == 24 &&
                  offsetof(TdApi, TDCreateBrush) == 32 && offsetof(TdApi, TDDeleteBrush) == 40 &&
                  offsetof(TdApi, TDCreateBezier) == 48 && offsetof(TdApi, TDCreatePolyline) == 56 &&
                  offsetof(TdApi, TDCreateRoundRect) == 64 && offsetof(TdApi, TDCreateEllipse) == 72 &&
                  offsetof(TdApi, TDDeletePath) == 80 && offsetof(TdApi, TDStrokeAndFillPath) == 88 &&
                  offsetof(TdApi, TDCreateFont) == 96 && offsetof(TdApi, TDDeleteFont) == 104 &&
                  offsetof(TdApi, TDTextOut) == 112 && offsetof(TdApi, reserved120) == 120 &&
                  offsetof(TdApi, TDGetSetting) == 128 && offsetof(TdApi, TDConvertUnit) == 136 &&
                  offsetof(TdApi, unused144) == 144,
              "TdApi offsets");
static_assert(sizeof(PluginPageInfo) == 24 && offsetof(PluginPageInfo, one) == 8 &&
                  offsetof(PluginPageInfo, page) == 12 && offsetof(PluginPageInfo, height) == 16 &&
                  offsetof(PluginPageInfo, width) == 20,
              "PluginPageInfo");
static_assert(sizeof(TdApiHolder) == 8, "TdApiHolder");
static_assert(sizeof(PluginEventRecord) == 16 && offsetof(PluginEventRecord, page) == 8, "PluginEventRecord");

// Plug-in job events (function 25).
namespace pluginevent {
enum : uint32_t { kPageAlternate = 3, kMetaData = 4, kPage = 5 };
}
