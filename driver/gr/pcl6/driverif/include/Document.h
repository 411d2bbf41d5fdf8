// The document behind the page and drawing hooks, the rendering components it
// hands drawing calls to, and the realised-brush block.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "GraphicsCoreConnector.h"
#include "winddi.h"

class DeviceSettingIF;

// The block the engine allocates for a realised brush.
struct RealizedBrush {
  char name[64];
  BYTE hatched;
  DWORD paletteSize;
  BYTE palette[256 * 3];
  DWORD format;
  DWORD width;
  DWORD height;
  DWORD bitsSize;
  BYTE bits[1];
};

// The clip, raster operation and brush state shared by the components.
class RenderingAttribute {
 public:
  explicit RenderingAttribute(std::shared_ptr<GraphicsCoreConnector> connector) : connector_(std::move(connector)) {}
  // Sends the clip unless it is the one sent last (same iUniq, and the same
  // bounds for a rectangle). False when it cannot be set.
  bool setClip(CLIPOBJ* clip);
  void forgetClip() { haveClip_ = false; }
  // Selects the brush: its solid colour, or its pattern, downloaded once per
  // job under its unique name and then only selected again.
  bool setBrush(BRUSHOBJ* brush);

 private:
  std::shared_ptr<GraphicsCoreConnector> connector_;
  bool haveClip_ = false;
  ULONG clipUniq_ = 0;
  BYTE clipComplexity_ = 0;
  RECTL clipBounds_{};
  std::map<std::string, bool> downloaded_;
};

class Rendering {
 public:
  Rendering(std::shared_ptr<RenderingAttribute> attribute, std::shared_ptr<GraphicsCoreConnector> connector, bool draws)
      : attribute_(std::move(attribute)), connector_(std::move(connector)), draws_(draws) {}
  virtual ~Rendering() = default;

 protected:
  std::shared_ptr<RenderingAttribute> attribute_;
  std::shared_ptr<GraphicsCoreConnector> connector_;
  bool draws_;
};

class PathRendering : public Rendering {
 public:
  using Rendering::Rendering;
  BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
                  LINEATTRS* line, MIX mix);
  BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                FLONG options);
  BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                         LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);

 private:
  bool pen(BRUSHOBJ* brush, XFORMOBJ* xform, LINEATTRS* line);
};

class BitmapRendering : public Rendering {
 public:
  BitmapRendering(std::shared_ptr<RenderingAttribute> attribute, std::shared_ptr<GraphicsCoreConnector> connector,
                  bool draws, bool gray)
      : Rendering(std::move(attribute), std::move(connector), draws), gray_(gray) {}
  BOOL BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
              POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
  BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint);
  BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, RECTL* srcRect,
                  ROP4 rop4);
  // A finished band of a raster page, at its place on the page.
  BOOL outputBand(SURFOBJ* band, const RECTL& place);

 private:
  bool image(SURFOBJ* src, XLATEOBJ* xlate, const RECTL& dst, const RECTL& srcRect);
  bool gray_;
};

class TrueTypeFontSource;

// Text as downloaded TrueType fonts (header and each glyph once per
// document) drawn by glyph index, or, for fonts that may not be embedded,
// temporary, end-user-defined or vertical faces, as bitmap fonts of the
// engine's glyphs drawn by character code.
class TextRendering : public Rendering {
 public:
  TextRendering(std::shared_ptr<RenderingAttribute> attribute, std::shared_ptr<GraphicsCoreConnector> connector,
                bool draws);
  ~TextRendering() override;
  BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
               BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix);

 private:
  bool graphicsWay(FONTOBJ* font, const std::u16string& face);
  void trueTypeText(STROBJ* str, FONTOBJ* font, const std::u16string& face);
  void graphicsText(STROBJ* str, FONTOBJ* font, const std::u16string& face);
  void drawCodes(STROBJ* str, FONTOBJ* font, const std::vector<WCHAR>& codes, bool trueType);
  std::unique_ptr<TrueTypeFontSource> fonts_;
};

// The 24-byte bitmap font header and one glyph's character record.
std::vector<BYTE> bitmapFontHeader(SIZE resolution);
std::vector<BYTE> bitmapFontChar(const GLYPHBITS& glyph);

class BrushRealizer {
 public:
  explicit BrushRealizer(std::shared_ptr<GraphicsCoreConnector> connector) : connector_(std::move(connector)) {}
  virtual ~BrushRealizer() = default;
  virtual BOOL realize(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                       ULONG hatch, BYTE backgroundMode);

 private:
  BOOL realizePattern(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch, BYTE backgroundMode);
  std::shared_ptr<GraphicsCoreConnector> connector_;
};

class Document {
 public:
  virtual ~Document() = default;
  virtual BOOL StartDoc(SURFOBJ* so, const WCHAR* name, DWORD jobId) = 0;
  virtual BOOL EndDoc(SURFOBJ* so, FLONG flags) = 0;
  virtual BOOL StartPage(SURFOBJ* so) = 0;
  virtual BOOL SendPage(SURFOBJ* so) = 0;
  virtual BOOL StartBanding(SURFOBJ* so, POINTL* origin) = 0;
  virtual BOOL NextBand(SURFOBJ* so, POINTL* origin) = 0;
  virtual BOOL useDeviceSetting(DeviceSettingIF* setting) = 0;
  virtual BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                          POINTL* brushOrigin, LINEATTRS* line, MIX mix) = 0;
  virtual BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                        FLONG options) = 0;
  virtual BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                 LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) = 0;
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
  virtual BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                            ULONG hatch) = 0;
};

struct DocumentParts {
  std::shared_ptr<GraphicsCoreConnector> connector;
  std::shared_ptr<RenderingAttribute> attribute;
  std::shared_ptr<BitmapRendering> bitmap;
  std::shared_ptr<PathRendering> path;
  std::shared_ptr<TextRendering> text;
  DeviceSettingIF* setting = nullptr;
};

// PrintDocument when the job may print, NullDocument otherwise; null when a
// part cannot be made. An empty factory gives the default job core.
std::unique_ptr<Document> buildDocument(CriticalSection* lock, DeviceSettingIF* setting, JobCoreFactory factory = {});

BYTE backgroundModeFromRop4(ROP4 rop4);
BYTE backgroundModeFromMix(MIX mix);
