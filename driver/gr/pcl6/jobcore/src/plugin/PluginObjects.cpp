/*
 * Fills the drawing objects from a plug-in's raw arguments, copying colours, dashes, points and
 * names so that no caller's buffer is kept. Pens and brushes answer false for a style or colour
 * they do not know, while paths throw on a null or oversized point list.
 */
#include "PluginObjects.h"

#include <cmath>
#include <stdexcept>

namespace {

struct LineStyle {
  int32_t style;
  std::vector<float> dashes;
};

const LineStyle kLineStyles[] = {
    {1, {}}, {2, {40, 20}}, {3, {10, 10}}, {4, {30, 10, 10, 10}}, {5, {30, 10, 10, 10, 10, 10}},
};

}  // namespace

bool TdColour::set(const BYTE* colour, int32_t colourKind) {
  if (!colour) return false;
  if (colourKind == tdcolour::kGray) {
    bytes[0] = colour[0];
    bytes[1] = bytes[2] = 0;
  } else if (colourKind == tdcolour::kRgb) {
    bytes[0] = colour[0];
    bytes[1] = colour[1];
    bytes[2] = colour[2];
  } else {
    return false;
  }
  // Set last, so a refused colour leaves the former bytes and kind in place.
  kind = colourKind;
  return true;
}

bool TdPenObject::setPen(int32_t style, float penWidth, const BYTE* penColour, int32_t colourKind) {
  const LineStyle* found = nullptr;
  for (const LineStyle& entry : kLineStyles)
    if (entry.style == style) found = &entry;
  // Both checks come before the width and dashes change, so a refused pen stays as it was. Style 4
  // then gives four dashes, dashCount 4 and solid 0.
  if (!found || !colour.set(penColour, colourKind)) return false;
  width = penWidth;
  dashes = found->dashes;
  dashCount = static_cast<uint8_t>(dashes.size());
  solid = style == 1 ? 1 : 0;
  return true;
}

bool TdBrushObject::setBrush(const BYTE* brushColour, int32_t colourKind) {
  return colour.set(brushColour, colourKind);
}

void TdPathObject::copyPoints(const float* source, uint32_t pointCount) {
  if (!source) throw std::invalid_argument("pPoint is NULL.");
  // Keeps twice the count within a signed 32-bit value: at most 1073741823 points.
  if (pointCount > 0x7FFFFFFFu / 2) throw std::runtime_error("m_pPoints failed.");
  points.assign(source, source + 2 * static_cast<size_t>(pointCount));
  count = static_cast<int32_t>(pointCount);
}

void TdPathObject::setPolyline(const float* source, uint32_t pointCount) {
  copyPoints(source, pointCount);
  shape = kPolyline;
}

void TdPathObject::setBezier(const float* source, uint32_t pointCount) {
  copyPoints(source, pointCount);
  shape = kBezier;
}

void TdPathObject::setRoundRect(float left, float top, float right, float bottom, float width, float height) {
  shape = kRoundRect;
  box[0] = left, box[1] = top, box[2] = right, box[3] = bottom;
  cornerWidth = width;
  cornerHeight = height;
  // Here count is a fixed 3 and says nothing about points, which keeps any earlier content.
  count = 3;
}

void TdPathObject::setEllipse(float left, float top, float right, float bottom) {
  shape = kEllipse;
  box[0] = left, box[1] = top, box[2] = right, box[3] = bottom;
  count = 2;
}

// downloadName is built from face, so face must stay declared before it.
TdFontObject::TdFontObject(const WCHAR* faceName, float points, int32_t angleDegrees, int32_t boldFlag,
                           int32_t italicFlag)
    : face(faceName ? faceName : u""),
      downloadName(u"TT_" + face),
      size(points),
      angle(angleDegrees),
      bold(boldFlag),
      italic(italicFlag),
      radiansPerDegree(std::atan(1.0) * 4 / 180) {}
