// The pens, brushes, paths and fonts the drawing table makes for plug-ins.
// A plug-in owns what it made and gives it back through TDDeleteObject.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace tdcolour {
enum : int32_t { kGray = 10, kRgb = 11 };
}

// Every object the table hands out; TDDeleteObject deletes through this base.
class TdObjectBase {
 public:
  virtual ~TdObjectBase() = default;
};

struct TdColour {
  BYTE bytes[3] = {0, 0, 0};
  int32_t kind = 0;
  // False for a kind other than gray (one byte) or RGB (three bytes).
  bool set(const BYTE* colour, int32_t colourKind);
};

class TdPenObject : public TdObjectBase {
 public:
  // False for a style outside 1..5 or a colour kind other than 10 and 11.
  bool setPen(int32_t style, float width, const BYTE* colour, int32_t colourKind);
  TdColour colour;
  float width = 0.0f;
  std::vector<float> dashes;
  uint8_t dashCount = 0;
  int32_t solid = 0;
};

class TdBrushObject : public TdObjectBase {
 public:
  bool setBrush(const BYTE* colour, int32_t colourKind);
  TdColour colour;
};

class TdPathObject : public TdObjectBase {
 public:
  enum Shape : int32_t { kPolyline = 0, kBezier = 1, kRoundRect = 2, kEllipse = 3 };
  void setPolyline(const float* points, uint32_t count);
  void setBezier(const float* points, uint32_t count);
  void setRoundRect(float left, float top, float right, float bottom, float cornerWidth, float cornerHeight);
  void setEllipse(float left, float top, float right, float bottom);

  int32_t shape = kPolyline;
  std::vector<float> points;    // count (x, y) pairs
  float box[4] = {0, 0, 0, 0};  // left, top, right, bottom
  float cornerWidth = 0.0f;
  float cornerHeight = 0.0f;
  int32_t count = 0;

 private:
  void copyPoints(const float* source, uint32_t pointCount);
};

class TdFontObject : public TdObjectBase {
 public:
  TdFontObject(const WCHAR* faceName, float points, int32_t angleDegrees, int32_t boldFlag, int32_t italicFlag);
  std::u16string face;
  std::u16string downloadName;  // "TT_" + face
  float size = 10.0f;
  int32_t angle = 0;
  int32_t bold = 0;
  int32_t italic = 0;
  int32_t xResolution = 600;
  int32_t yResolution = 600;
  const double radiansPerDegree;
};
