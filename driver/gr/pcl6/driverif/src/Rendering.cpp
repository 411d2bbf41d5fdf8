// The rendering attribute and the path, bitmap and text components: each
// drawing call becomes clip, colour, path, image or text records. A failed
// call ends that call only; the next call starts from a clean state.
#include <cmath>
#include <cstring>

#include "Document.h"
#include "StringUtil.h"

namespace {
bool sameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

bool RenderingAttribute::setClip(CLIPOBJ* clip) {
  BYTE complexity = clip ? clip->iDComplexity : DC_TRIVIAL;
  if (haveClip_ && complexity == clipComplexity_) {
    if (complexity == DC_TRIVIAL) return true;
    if (clip->iUniq == clipUniq_ && clip->iUniq != 0 && (complexity != DC_RECT || sameRect(clip->rclBounds, clipBounds_)))
      return true;
  }
  haveClip_ = false;
  bool ok;
  if (complexity == DC_TRIVIAL) {
    ok = connector_->setDefaultClip();
  } else if (complexity == DC_RECT) {
    ok = connector_->setDefaultClip() && connector_->addRectanglePath(clip->rclBounds) && connector_->setClipPath();
  } else {
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) return false;
    ok = connector_->setDefaultClip() && connector_->setClipMode(FP_WINDINGMODE) &&
         connector_->setLineAndBezierPath(nullptr, path, nullptr, nullptr) && connector_->setClipPath();
    EngDeletePath(path);
  }
  if (!ok) return false;
  haveClip_ = true;
  clipComplexity_ = complexity;
  clipUniq_ = clip ? clip->iUniq : 0;
  if (clip) clipBounds_ = clip->rclBounds;
  return true;
}

bool RenderingAttribute::setBrush(BRUSHOBJ* brush) {
  if (!brush) return connector_->setNullBrush();
  if (brush->iSolidColor != 0xFFFFFFFFu) return connector_->setBrushColor(brush->iSolidColor);
  auto* rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  if (!rb) return false;
  std::string name(rb->name, strnlen(rb->name, sizeof(rb->name)));
  SIZEL size{static_cast<LONG>(rb->width), static_cast<LONG>(rb->height)};
  if (!downloaded_.count(name)) {
    // The pattern goes down once per job; later uses only select it.
    bool ok = connector_->setPaletteBytes(rb->format, rb->paletteSize, rb->palette) &&
              connector_->beginPattern(size, rb->format, name) &&
              connector_->writePatternData(rb->height, rb->bitsSize, rb->bits) && connector_->endPattern();
    if (!ok) return false;
    downloaded_[name] = true;
  }
  return connector_->selectPattern(size, name, rb->hatched != 0);
}

bool PathRendering::pen(BRUSHOBJ* brush, XFORMOBJ* xform, LINEATTRS* line) {
  DWORD color = brush ? brush->iSolidColor : 0;
  if (color == 0xFFFFFFFFu) color = 0;  // a pattern pen draws in black
  return connector_->setPenColor(color) && connector_->setLineWidth(xform, line) && connector_->setLineJoin(line) &&
         connector_->setLineCap(line) && connector_->setMiterLimit(line);
}

BOOL PathRendering::StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL*,
                               LINEATTRS* line, MIX mix) {
  if (!draws_) return TRUE;
  if (!path) return FALSE;
  // A clip that cannot be set draws nothing (rather than drawing unclipped).
  if (!attribute_->setClip(clip)) return FALSE;
  bool ok = connector_->setROP(static_cast<DWORD>(mix & 0xFF) == R2_COPYPEN ? 0xCC : 0xCC) && pen(brush, xform, line) &&
            connector_->setNullBrush();
  bool drawn = false;
  ok = ok && connector_->setLineAndBezierPath(so, path, nullptr, &drawn);
  if (ok && drawn) ok = connector_->paintPath();
  return ok ? TRUE : FALSE;
}

BOOL PathRendering::FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL*, MIX,
                             FLONG options) {
  if (!draws_) return TRUE;
  if (!path || !brush) return FALSE;
  if (!attribute_->setClip(clip)) return FALSE;
  bool ok = connector_->setNullPen() && attribute_->setBrush(brush) && connector_->setFillMode(options);
  bool drawn = false;
  ok = ok && connector_->setLineAndBezierPath(so, path, nullptr, &drawn);
  if (ok && drawn) ok = connector_->paintPath();
  return ok ? TRUE : FALSE;
}

BOOL PathRendering::StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                      LINEATTRS* line, BRUSHOBJ* fill, POINTL*, MIX, FLONG options) {
  if (!draws_) return TRUE;
  if (!path || !fill) return FALSE;
  if (!attribute_->setClip(clip)) return FALSE;
  bool ok = pen(stroke, xform, line) && attribute_->setBrush(fill) && connector_->setFillMode(options);
  bool drawn = false;
  ok = ok && connector_->setLineAndBezierPath(so, path, nullptr, &drawn);
  if (ok && drawn) ok = connector_->paintPath();
  return ok ? TRUE : FALSE;
}

bool BitmapRendering::image(SURFOBJ* src, XLATEOBJ* xlate, const RECTL& dst, const RECTL& s) {
  LONG w = std::abs(s.right - s.left), h = std::abs(s.bottom - s.top);
  if (!w || !h) return true;
  bool whole = std::min(s.left, s.right) == 0 && std::min(s.top, s.bottom) == 0 && w == src->sizlBitmap.cx &&
               h == src->sizlBitmap.cy;
  ULONG f = src->iBitmapFormat;
  bool direct = f == BMF_1BPP || f == BMF_4BPP || f == BMF_8BPP || f == BMF_24BPP;
  SURFOBJ* image = src;
  HSURF temp = nullptr;
  if (!whole || !direct || src->iType != STYPE_BITMAP) {
    // A part of the source, or a format the records cannot carry: copy it
    // into a 24-bit bitmap (through the colour translation).
    ULONG format = direct && whole ? f : BMF_24BPP;
    temp = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr));
    if (!temp) return false;
    image = EngLockSurface(temp);
    RECTL all{0, 0, w, h};
    POINTL origin{std::min(s.left, s.right), std::min(s.top, s.bottom)};
    XLATEOBJ* copyXlate = format == f ? nullptr : xlate;
    if (!EngCopyBits(image, src, nullptr, copyXlate, &all, &origin)) {
      EngUnlockSurface(image);
      EngDeleteSurface(temp);
      return false;
    }
    if (format != f) xlate = nullptr;
  }
  bool ok = connector_->setPalette(image, xlate, gray_) && connector_->beginImage(image, dst, gray_) &&
            connector_->writeImageData(image, dst) && connector_->endImage();
  if (temp) {
    EngUnlockSurface(image);
    EngDeleteSurface(temp);
  }
  return ok;
}

BOOL BitmapRendering::BitBlt(SURFOBJ*, SURFOBJ* src, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                             POINTL* srcPoint, POINTL*, BRUSHOBJ* brush, POINTL*, ROP4 rop4) {
  if (!draws_) return TRUE;
  if (!dstRect) return FALSE;
  if (!attribute_->setClip(clip)) return FALSE;
  BYTE rop3 = static_cast<BYTE>(rop4 & 0xFF);
  bool usesSource = ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
  if (!connector_->setROP(rop3)) return FALSE;
  if (!usesSource || !src) {
    // A fill: the brush (or black/white for the ROPs that name them).
    bool ok;
    if (rop3 == 0x00) ok = connector_->setBrushColor(0);
    else if (rop3 == 0xFF) ok = connector_->setBrushColor(0xFFFFFF);
    else ok = attribute_->setBrush(brush);
    ok = ok && connector_->setNullPen() && connector_->addRectanglePath(*dstRect) && connector_->paintPath();
    return ok ? TRUE : FALSE;
  }
  POINTL sp = srcPoint ? *srcPoint : POINTL{0, 0};
  RECTL s{sp.x, sp.y, sp.x + (dstRect->right - dstRect->left), sp.y + (dstRect->bottom - dstRect->top)};
  return image(src, xlate, *dstRect, s) ? TRUE : FALSE;
}

BOOL BitmapRendering::CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                               POINTL* srcPoint) {
  return BitBlt(dst, src, nullptr, clip, xlate, dstRect, srcPoint, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL BitmapRendering::StretchBlt(SURFOBJ*, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                 RECTL* srcRect, ROP4 rop4) {
  if (!draws_) return TRUE;
  if (!src || !dstRect || !srcRect) return FALSE;
  if (!attribute_->setClip(clip) || !connector_->setROP(rop4 & 0xFF)) return FALSE;
  return image(src, xlate, *dstRect, *srcRect) ? TRUE : FALSE;
}

BOOL BitmapRendering::outputBand(SURFOBJ* band, const RECTL& place) {
  if (!draws_) return TRUE;
  if (!band) return FALSE;
  RECTL all{0, 0, band->sizlBitmap.cx, band->sizlBitmap.cy};
  bool ok = attribute_->setClip(nullptr) && connector_->setROP(0xCC) && image(band, nullptr, place, all);
  return ok ? TRUE : FALSE;
}

BOOL TextRendering::TextOut(SURFOBJ*, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL*, RECTL* opaque, BRUSHOBJ* fore,
                            BRUSHOBJ* opaqueBrush, POINTL*, MIX) {
  if (!draws_) return TRUE;
  if (!str || !font) return FALSE;
  if (!attribute_->setClip(clip)) return FALSE;
  bool ok = true;
  if (opaque && opaqueBrush)
    ok = connector_->setROP(0xCC) && connector_->setNullPen() && attribute_->setBrush(opaqueBrush) &&
         connector_->addRectanglePath(*opaque) && connector_->paintPath();
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  std::u16string face;
  float size = 0;
  if (ifi) {
    face = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
    XFORML m{};
    if (XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m) != 0xFFFFFFFFu)
      size = std::fabs(m.eM22) * static_cast<float>(ifi->fwdUnitsPerEm);
  }
  bool glyphIndices = (str->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 || !str->pwszOrg;
  ok = ok && connector_->setBrushColor(fore ? fore->iSolidColor : 0) && connector_->setNullPen() &&
       connector_->setFont(face, size, (font->flFontType & FO_TYPE_TRUETYPE) != 0) &&
       connector_->setVerticalText((font->flFontType & FO_VERT_FACE) != 0) &&
       connector_->setCharBold((font->flFontType & FO_SIM_BOLD) ? 0.0015f : 0.0f) &&
       connector_->setCharShear((font->flFontType & FO_SIM_ITALIC) ? 0.3162f : 0.0f, 0.0f) && connector_->beginText();
  if (!ok) return FALSE;
  std::vector<GLYPHPOS> positions;
  STROBJ_vEnumStart(str);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    more = str->pgp ? FALSE : STROBJ_bEnumPositionsOnly(str, &count, &batch);
    if (str->pgp) {
      count = str->cGlyphs;
      batch = str->pgp;
    }
    if (batch) positions.insert(positions.end(), batch, batch + count);
  } while (more);
  std::u16string units;
  if (glyphIndices)
    for (const GLYPHPOS& g : positions) units.push_back(static_cast<char16_t>(g.hg));
  else
    units.assign(str->pwszOrg, str->cGlyphs);
  ok = connector_->drawText(units.data(), static_cast<DWORD>(units.size()), positions.data(),
                            static_cast<DWORD>(positions.size()), glyphIndices) &&
       connector_->endText();
  return ok ? TRUE : FALSE;
}
