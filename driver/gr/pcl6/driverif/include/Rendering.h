// The rendering components the document hands its drawing hooks to (bitmap,
// path and text), their no-op variants, and the rendering attribute through
// which they set clip, raster operation, fill rule, pen and brush.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GraphicsCoreConnector.h"
#include "IPP_Interface.h"
#include "winddi.h"

class DeviceSettingIF;
class TrueTypeFontSource;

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

// What a path's paint asks of the drawing state: the clip, the engine's
// mix, the fill rule (fills only), the pen and fill brush (either may be
// absent) and the line attributes (strokes only).
struct PathStates {
  CLIPOBJ* clip = nullptr;
  MIX mix = 0;
  const FLONG* fillMode = nullptr;
  BRUSHOBJ* pen = nullptr;
  BRUSHOBJ* fill = nullptr;
  bool stroked = false;
  XFORMOBJ* xform = nullptr;
  LINEATTRS* line = nullptr;
};

// The clip, raster operation, fill rule, pen and brush of the document's
// drawing. The clip sent last is remembered, so an unchanged clip is not sent
// again.
class RenderingAttribute {
 public:
  explicit RenderingAttribute(std::shared_ptr<GraphicsCoreConnector> connector) : connector_(std::move(connector)) {}
  virtual ~RenderingAttribute() = default;
  virtual bool applyClip(SURFOBJ* surface, CLIPOBJ* clip);
  virtual bool applyRectClip(const RECTL& rect);
  // The clip's rule when clip is set, else the fill rule.
  virtual bool applyFillMode(bool clip, FLONG mode);
  virtual bool applyROP(ROP4 rop);
  // The engine's mix (foreground ROP2 in the low byte, background in the
  // second) as a raster operation: background * 256 + foreground.
  virtual ROP4 mixToRop4(MIX mix);
  // Pen and fill brush; either may be absent (a null pen or brush).
  virtual bool applyBrush(SURFOBJ* surface, BRUSHOBJ* pen, BRUSHOBJ* fill);
  virtual bool fillRect(const RECTL* rect);
  virtual void resetClip();
  // A path's states as applyClip, applyROP, applyFillMode, applyBrush and
  // the line attributes set them in turn, the short ones handed on together
  // (GraphicsCoreConnector::setPaintStates). False, with nothing more sent,
  // when the path's clip could not be set: the path must not be painted. A
  // state after the clip that was not taken does not stop the drawing.
  bool applyPathStates(SURFOBJ* surface, const PathStates& states);

 private:
  // The clip goes back to the default: there is none, or a trivial one
  // other than the one remembered.
  bool defaultClip(const CLIPOBJ* clip) const;
  bool keptClip(const CLIPOBJ* clip) const;
  bool sendPattern(const RealizedBrush& brush);
  std::shared_ptr<GraphicsCoreConnector> connector_;
  ULONG clipUniq_ = 0;  // 0: no clip remembered
  RECTL clipBounds_{};
  BYTE clipComplexity_ = 0;
  std::set<std::string> downloaded_;  // pattern names sent in this document
};

// The three parts every component is made of.
class RenderingBase {
 public:
  RenderingBase() = default;
  RenderingBase(std::shared_ptr<RenderingAttribute> attribute, std::shared_ptr<GraphicsCoreConnector> connector,
                std::shared_ptr<IPP_Interface> primitives)
      : attribute_(std::move(attribute)), connector_(std::move(connector)), primitives_(std::move(primitives)) {}
  virtual ~RenderingBase() = default;

 protected:
  std::shared_ptr<RenderingAttribute> attribute_;
  std::shared_ptr<GraphicsCoreConnector> connector_;
  std::shared_ptr<IPP_Interface> primitives_;
};

class BitmapRendering : public RenderingBase {
 public:
  using RenderingBase::RenderingBase;
  virtual BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                        POINTL* srcPoint) = 0;
  virtual BOOL BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                      POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) = 0;
  virtual BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          COLORADJUSTMENT* ca, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint,
                          ULONG mode) = 0;
  virtual BOOL StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                             COLORADJUSTMENT* ca, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint,
                             ULONG mode, BRUSHOBJ* brush, ROP4 rop4) = 0;
  // A finished band of a raster page, at its place on the page.
  virtual BOOL outputBand(SURFOBJ*, const RECTL*) { return TRUE; }
};

class PathRendering : public RenderingBase {
 public:
  using RenderingBase::RenderingBase;
  virtual BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                          POINTL* brushOrigin, LINEATTRS* line, MIX mix) = 0;
  virtual BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                        FLONG options) = 0;
  virtual BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                 LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) = 0;
};

class TextRendering : public RenderingBase {
 public:
  using RenderingBase::RenderingBase;
  virtual BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                       BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) = 0;
};

// No-op variants: a job that must not print, or a kind of object the
// printer is set not to draw.
class NullBitmapRendering : public BitmapRendering {
 public:
  BOOL CopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) override { return TRUE; }
  BOOL BitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
              ROP4) override {
    return TRUE;
  }
  BOOL StretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*, POINTL*,
                  ULONG) override {
    return TRUE;
  }
  BOOL StretchBltROP(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                     POINTL*, ULONG, BRUSHOBJ*, ROP4) override {
    return TRUE;
  }
};

class NullPathRendering : public PathRendering {
 public:
  BOOL StrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) override {
    return TRUE;
  }
  BOOL FillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) override { return TRUE; }
  BOOL StrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                         FLONG) override {
    return TRUE;
  }
};

class NullTextRendering : public TextRendering {
 public:
  BOOL TextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) override {
    return TRUE;
  }
};

// The settings that change how images are sent.
struct BitmapSettings {
  std::u16string colorbw;
  std::u16string imageProcessing;
  std::u16string imageShrink;
  bool raster = false;  // "graphicsmode" is "raster"
};

// Every bitmap transfer becomes palette and image records: the source is
// normalised first (its sub-rectangle, a format the records carry, a size
// reduction, a gray conversion).
class BitmapRenderer : public BitmapRendering {
 public:
  BitmapRenderer(std::shared_ptr<RenderingAttribute> attribute, std::shared_ptr<GraphicsCoreConnector> connector,
                 std::shared_ptr<IPP_Interface> primitives, BitmapSettings settings)
      : BitmapRendering(std::move(attribute), std::move(connector), std::move(primitives)),
        settings_(std::move(settings)) {}
  BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint) override;
  BOOL BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
              POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) override;
  BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                  POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode) override;
  BOOL StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                     POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush,
                     ROP4 rop4) override;
  BOOL outputBand(SURFOBJ* band, const RECTL* place) override;

  // Halves the size for a ratio below 2, makes it three quarters for a ratio
  // below 3.5; false (size unchanged) when any value is 0 or the source is
  // narrower or lower than 50 pixels.
  static bool reduceImageSize(SIZEL& size, SIZEL destination);

 private:
  bool vectorBitBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint,
                    BRUSHOBJ* brush, ROP4 rop4);
  bool rasterBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                    POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
  // sourceIsScratch: the source's bits may be overwritten (a band drawn
  // afresh after it goes).
  bool sendBitmap(SURFOBJ* device, SURFOBJ* src, XLATEOBJ* xlate, const RECTL& dst, const RECTL* srcRect,
                  bool sourceIsScratch = false);
  BitmapSettings settings_;
  LONG bandTop_ = 0;
};

class PathRenderer : public PathRendering {
 public:
  using PathRendering::PathRendering;
  BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* brushOrigin,
                  LINEATTRS* line, MIX mix) override;
  BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                FLONG options) override;
  BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke, LINEATTRS* line,
                         BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) override;

 private:
  bool paint(SURFOBJ* so, PATHOBJ* path);
};

// Text as downloaded TrueType fonts (header and each glyph once per
// document) drawn by glyph index, or, for fonts that may not be embedded,
// temporary, end-user-defined or vertical faces, as bitmap fonts of the
// engine's glyphs drawn by character code.
class TextRenderer : public TextRendering {
 public:
  TextRenderer(std::shared_ptr<RenderingAttribute> attribute, std::shared_ptr<GraphicsCoreConnector> connector,
               std::shared_ptr<IPP_Interface> primitives);
  ~TextRenderer() override;
  BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
               BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) override;

 private:
  bool graphicsWay(FONTOBJ* font, const std::u16string& face);
  bool chooseWay(FONTOBJ* font, const std::u16string& face);
  // False, with the text not drawn, when a glyph of the text could not be
  // built for the download (the glyphs that could are sent).
  bool trueTypeText(STROBJ* str, FONTOBJ* font, const std::u16string& face);
  void graphicsText(STROBJ* str, FONTOBJ* font, const std::u16string& face);
  void drawCodes(STROBJ* str, FONTOBJ* font, const std::vector<WCHAR>& codes, bool trueType);
  std::unique_ptr<TrueTypeFontSource> fonts_;
  // The way the font of the last run took (runs come font after font): the
  // same realised font goes the same way, its download font still current.
  struct LastWay {
    ULONG uniq = 0;
    FLONG type = 0;
    std::u16string face;
    bool graphics = false;
  } last_;
};

// The 24-byte bitmap font header and one glyph's character record.
std::vector<BYTE> bitmapFontHeader(SIZE resolution);
std::vector<BYTE> bitmapFontChar(const GLYPHBITS& glyph);

// What the components are made from: permitted is false when the job may
// not print; noDraw holds NODRAW_OBJECT (1 images, 2 text, 4 paths). Each
// answers a no-op variant where it must not draw, and null when it cannot be
// made.
struct RenderingParts {
  bool permitted = true;
  DWORD noDraw = 0;
  std::shared_ptr<RenderingAttribute> attribute;
  std::shared_ptr<GraphicsCoreConnector> connector;
  std::shared_ptr<IPP_Interface> primitives;
};
std::shared_ptr<BitmapRendering> makeBitmapRendering(const RenderingParts& parts, DeviceSettingIF& setting);
std::shared_ptr<PathRendering> makePathRendering(const RenderingParts& parts);
std::shared_ptr<TextRendering> makeTextRendering(const RenderingParts& parts);
