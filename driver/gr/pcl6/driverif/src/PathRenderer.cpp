// Stroked and filled paths: clip, raster operation, pen and brush through
// the rendering attribute, then the line attributes, the path and its paint.
// A path whose clip cannot be set is not painted: the hook fails.
#include "Rendering.h"

// A path with nothing to draw is not painted; that is not a failure.
bool PathRenderer::paint(SURFOBJ* so, PATHOBJ* path) {
  bool drawn = false;
  if (!connector_->setLineAndBezierPath(so, path, nullptr, &drawn)) return false;
  return drawn ? connector_->paintPath() : true;
}

BOOL PathRenderer::StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL*,
                              LINEATTRS* line, MIX mix) {
  try {
    if (!so || !so->dhpdev || !path) return FALSE;
    if (!attribute_->applyPathStates(so, PathStates{clip, mix, nullptr, brush, nullptr, true, xform, line}))
      return FALSE;
    return paint(so, path) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL PathRenderer::FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL*, MIX mix,
                            FLONG options) {
  try {
    if (!so || !so->dhpdev || !path) return FALSE;
    if (!attribute_->applyPathStates(so, PathStates{clip, mix, &options, nullptr, brush, false, nullptr, nullptr}))
      return FALSE;
    return paint(so, path) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL PathRenderer::StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                     LINEATTRS* line, BRUSHOBJ* fill, POINTL*, MIX mix, FLONG options) {
  try {
    if (!so || !so->dhpdev || !path) return FALSE;
    if (!attribute_->applyPathStates(so, PathStates{clip, mix, &options, stroke, fill, true, xform, line}))
      return FALSE;
    return paint(so, path) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

std::shared_ptr<PathRendering> makePathRendering(const RenderingParts& parts) {
  try {
    if (!parts.permitted || (parts.noDraw & 0x4)) return std::make_shared<NullPathRendering>();
    return std::make_shared<PathRenderer>(parts.attribute, parts.connector, parts.primitives);
  } catch (...) {
    return nullptr;
  }
}
