// The clip, raster operation, fill rule, pen and brush state of a document.
#include <cstring>

#include "Rendering.h"

namespace {

bool sameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The raster operation of each binary raster code 1 to 16 (pen as pattern).
const BYTE kRop2ToRop3[16] = {0, 5, 10, 15, 80, 85, 90, 95, 160, 165, 170, 175, 240, 245, 250, 255};

BYTE rop3OfRop2(BYTE code) {
  // The engine passes only 1 to 16; anything else draws as a copy of the pen.
  if (code < 1 || code > 16) code = R2_COPYPEN;
  return kRop2ToRop3[code - 1];
}

// The brush's pattern as the engine realised it; null for none.
RealizedBrush* realizedOf(BRUSHOBJ* brush) {
  return static_cast<RealizedBrush*>(brush->pvRbrush ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush));
}

}  // namespace

bool RenderingAttribute::keptClip(const CLIPOBJ* clip) const {
  return clip->iUniq != 0 && clip->iUniq == clipUniq_ && clip->iDComplexity == clipComplexity_ &&
         (clip->iDComplexity != DC_RECT || sameRect(clip->rclBounds, clipBounds_));
}

bool RenderingAttribute::defaultClip(const CLIPOBJ* clip) const {
  return !clip || (!keptClip(clip) && clip->iDComplexity == DC_TRIVIAL);
}

bool RenderingAttribute::applyClip(SURFOBJ* surface, CLIPOBJ* clip) {
  if (!surface) return false;
  if (defaultClip(clip)) {
    resetClip();
    return connector_->setDefaultClip();
  }
  if (keptClip(clip)) return true;
  clipUniq_ = clip->iUniq;
  clipBounds_ = clip->rclBounds;
  clipComplexity_ = clip->iDComplexity;
  bool ok;
  if (clip->iDComplexity == DC_RECT) {
    ok = applyRectClip(clip->rclBounds);
  } else {
    if (PATHOBJ* path = CLIPOBJ_ppoGetPath(clip)) {
      connector_->setLineAndBezierPath(nullptr, path, nullptr, nullptr);
      EngDeletePath(path);
    }
    ok = connector_->setClipPath();
  }
  // A clip that did not reach the stream must be sent again next time.
  if (!ok) resetClip();
  return ok;
}

bool RenderingAttribute::applyRectClip(const RECTL& rect) {
  return connector_->addRectanglePath(rect) && connector_->setClipPath();
}

bool RenderingAttribute::applyFillMode(bool clip, FLONG mode) {
  return clip ? connector_->setClipMode(mode) : connector_->setFillMode(mode);
}

bool RenderingAttribute::applyROP(ROP4 rop) { return connector_->setROP(rop); }

ROP4 RenderingAttribute::mixToRop4(MIX mix) {
  BYTE foreground = rop3OfRop2(static_cast<BYTE>(mix & 0xFF));
  BYTE background = rop3OfRop2(static_cast<BYTE>((mix >> 8) & 0xFF));
  return static_cast<ROP4>(background) << 8 | foreground;
}

bool RenderingAttribute::applyBrush(SURFOBJ* surface, BRUSHOBJ* pen, BRUSHOBJ* fill) {
  connector_->setPalette(surface, nullptr, false);
  bool ok = true;
  if (!pen)
    ok = connector_->setNullPen();
  else if (pen->iSolidColor != 0xFFFFFFFFu)
    ok = connector_->setPenColor(pen->iSolidColor);
  if (!fill) return connector_->setNullBrush();
  if (fill->iSolidColor != 0xFFFFFFFFu) return connector_->setBrushColor(fill->iSolidColor);
  auto* realized = realizedOf(fill);
  if (!realized) return ok;
  return sendPattern(*realized);
}

bool RenderingAttribute::applyPathStates(SURFOBJ* surface, const PathStates& p) {
  if (!surface) return false;
  PaintStates s;
  // A clip of its own goes first, alone: whether it was taken decides
  // whether it is sent again, and a path it could not clip is not painted.
  if (defaultClip(p.clip)) {
    resetClip();
    s.defaultClip = true;
  } else if (!applyClip(surface, p.clip)) {
    return false;
  }
  s.setRop = true;
  s.rop = mixToRop4(p.mix);
  if (p.fillMode) {
    s.setFillMode = true;
    s.fillMode = *p.fillMode;
  }
  // The brushes as applyBrush sets them; a pen of a pattern sets none.
  s.paletteOf = surface;
  if (!p.pen) s.pen = PaintStates::Empty;
  else if (p.pen->iSolidColor != 0xFFFFFFFFu) s.pen = PaintStates::Solid, s.penColor = p.pen->iSolidColor;
  const bool pattern = p.fill && p.fill->iSolidColor == 0xFFFFFFFFu;
  if (!p.fill) s.brush = PaintStates::Empty;
  else if (!pattern) s.brush = PaintStates::Solid, s.brushColor = p.fill->iSolidColor;
  // The line attributes follow the brush, so they wait for a pattern.
  if (p.stroked && !pattern) {
    s.setLine = true;
    s.xform = p.xform;
    s.line = p.line;
  }
  // The other states do not stop the drawing when they are not taken.
  connector_->setPaintStates(s);
  if (!pattern) return true;
  if (auto* realized = realizedOf(p.fill)) sendPattern(*realized);
  if (p.stroked) connector_->setLineAttributes(p.xform, p.line);
  return true;
}

bool RenderingAttribute::sendPattern(const RealizedBrush& brush) {
  std::string name(brush.name, strnlen(brush.name, sizeof(brush.name)));
  SIZEL size{static_cast<LONG>(brush.width), static_cast<LONG>(brush.height)};
  // A pattern goes down once per document; later uses only select it.
  if (!downloaded_.count(name)) {
    bool ok = connector_->setPaletteBytes(brush.format, brush.paletteSize, brush.palette) &&
              connector_->beginPattern(size, brush.format, name) &&
              connector_->writePatternData(brush.height, brush.bitsSize, brush.bits) && connector_->endPattern();
    if (!ok) return false;
    downloaded_.insert(name);
  }
  return connector_->selectPattern(size, name, brush.hatched != 0);
}

bool RenderingAttribute::fillRect(const RECTL* rect) {
  if (!rect) return false;
  return connector_->addRectanglePath(*rect) && connector_->paintPath();
}

void RenderingAttribute::resetClip() {
  clipUniq_ = 0;
  clipBounds_ = RECTL{};
  clipComplexity_ = 0;
}
