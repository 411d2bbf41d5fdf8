// The document behind the page and drawing hooks, the rendering components it
// hands drawing calls to, and the realised-brush block.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "GraphicsCoreConnector.h"
#include "Rendering.h"
#include "winddi.h"

// Only pointers to it are used here, so the declaration is enough and this header need not include
// the settings header.
class DeviceSettingIF;

// The connector is shared, so it lives at least as long as the realizer does.
class BrushRealizer {
 public:
  explicit BrushRealizer(std::shared_ptr<GraphicsCoreConnector> connector) : connector_(std::move(connector)) {}
  virtual ~BrushRealizer() = default;
  virtual BOOL realize(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch,
                       BYTE backgroundMode);

 private:
  BOOL realizePattern(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch, BYTE backgroundMode);
  std::shared_ptr<GraphicsCoreConnector> connector_;
};

// Callers hold only this interface, so a job that may not print takes the same calls as one that
// may. GDI's order is StartDoc, then StartPage, the drawing and SendPage for each page, and EndDoc
// last.
class Document {
 public:
  virtual ~Document() = default;
  // True for a document whose pages reach the printer (not the document of
  // a job that may not print).
  virtual bool printsPages() const = 0;
  virtual BOOL StartDoc(SURFOBJ* so, const WCHAR* name, DWORD jobId) = 0;
  virtual BOOL EndDoc(SURFOBJ* so, FLONG flags) = 0;
  virtual BOOL StartPage(SURFOBJ* so) = 0;
  virtual BOOL SendPage(SURFOBJ* so) = 0;
  // On a banded surface GDI asks for the first band here and then calls NextBand after each one;
  // origin is an output, and -1 in both coordinates from NextBand means the page has no more
  // bands.
  virtual BOOL StartBanding(SURFOBJ* so, POINTL* origin) = 0;
  virtual BOOL NextBand(SURFOBJ* so, POINTL* origin) = 0;
  virtual BOOL useDeviceSetting(DeviceSettingIF* setting) = 0;
  virtual BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                          POINTL* brushOrigin, LINEATTRS* line, MIX mix) = 0;
  virtual BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                        FLONG options) = 0;
  virtual BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                 LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) = 0;
  // The low byte of rop4 applies where the mask bit is 1 and the high byte where it is 0: 0xCCCC
  // copies the source everywhere, while 0xAACC copies it under the mask's ones and keeps the
  // destination elsewhere. An operation that needs no source may come with a null src.
  virtual BOOL BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                      POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) = 0;
  virtual BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                        POINTL* srcPoint) = 0;
  virtual BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          COLORADJUSTMENT* ca, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint,
                          ULONG mode) = 0;
  virtual BOOL StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                             COLORADJUSTMENT* ca, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint,
                             ULONG mode, BRUSHOBJ* brush, ROP4 rop4) = 0;
  virtual BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                       BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) = 0;
  // Unlike BrushRealizer::realize, this takes no background mode, so an implementation that uses
  // the realizer has to supply one.
  virtual BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                            ULONG hatch) = 0;
};

struct DocumentParts {
  std::shared_ptr<GraphicsCoreConnector> connector;
  std::shared_ptr<RenderingAttribute> attribute;
  std::shared_ptr<BitmapRendering> bitmap;
  std::shared_ptr<PathRendering> path;
  std::shared_ptr<TextRendering> text;
  // A plain pointer, unlike the shared parts above: it does not keep the device setting alive, so
  // the setting must outlive its use through this struct.
  DeviceSettingIF* setting = nullptr;
};

// PrintDocument when the job may print, NullDocument otherwise; null when a
// part cannot be made. Without a job-core factory no job starts.
std::unique_ptr<Document> buildDocument(CriticalSection* lock, DeviceSettingIF* setting, JobCoreFactory factory = {});

BYTE backgroundModeFromRop4(ROP4 rop4);
// A MIX holds the foreground mix in its low byte and the background mix in the next one, so 0x0D0D
// is R2_COPYPEN (13) for both.
BYTE backgroundModeFromMix(MIX mix);
