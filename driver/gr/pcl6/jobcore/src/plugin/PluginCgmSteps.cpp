// The drawing the plug-ins ask for, as CGM_ calls on the job's handle. Every
// failing call has destroyed the job context and emptied the shared handle
// cell; the plug-in context's copy is released with it, so later steps do
// nothing and answer 0.
#include "PluginCgmSteps.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "CgmApi.h"
#include "PluginContext.h"
#include "PluginObjects.h"
#include "TrueTypeFontSource.h"

namespace {

const int32_t kRopSourceCopy = 204;
const int32_t kGrayColourSpace = 0;
const int32_t kRgbColourSpace = 1;
const int32_t kNewFigure = 1;
const int32_t kPluginTextKind = 12;
const float kItalicShear = 0.3162f;
const float kBoldValue = 0.0015f;

void require(int32_t result, const char* what) {
  if (!result) throw std::runtime_error(what);
}
// The resource creator's steps answer 0 for success.
void requireZero(int32_t result, const char* what) {
  if (result != 0) throw std::runtime_error(what);
}

// Gray pens and brushes draw in the gray colour space, which the gray colour
// calls need; a gray one beside an RGB one is drawn as the equal RGB colour.
// (Selecting the RGB space for a gray colour would make the gray call fail,
// and a failing call destroys the job's drawing context.)
int32_t colourSpaceFor(const TdColour* a, const TdColour* b) {
  if (!a && !b) return kRgbColourSpace;
  const bool gray = (!a || a->kind == tdcolour::kGray) && (!b || b->kind == tdcolour::kGray);
  return gray ? kGrayColourSpace : kRgbColourSpace;
}

void rgbOf(const TdColour& colour, uint8_t rgb[3]) {
  if (colour.kind == tdcolour::kGray) {
    rgb[0] = rgb[1] = rgb[2] = colour.bytes[0];
  } else {
    rgb[0] = colour.bytes[0], rgb[1] = colour.bytes[1], rgb[2] = colour.bytes[2];
  }
}

bool setCGMBrush(CgmHandle& handle, const TdBrushObject* brush, int32_t space) {
  if (!brush) return CGM_SetNullBrush(handle) != 0;
  const TdColour& colour = brush->colour;
  if (colour.kind != tdcolour::kGray && colour.kind != tdcolour::kRgb) return false;
  if (space == kGrayColourSpace) return CGM_SetBrushGray(handle, colour.bytes[0]) != 0;
  uint8_t rgb[3];
  rgbOf(colour, rgb);
  return CGM_SetBrushRGB(handle, rgb) != 0;
}

bool setCGMPen(CgmHandle& handle, const TdPenObject& pen, int32_t space) {
  if (!CGM_SetPenWidth(handle, pen.width)) return false;
  const TdColour& colour = pen.colour;
  if (colour.kind != tdcolour::kGray && colour.kind != tdcolour::kRgb) throw std::runtime_error("ColorKind invalid.");
  if (space == kGrayColourSpace) {
    if (!CGM_SetPenGray(handle, colour.bytes[0])) return false;
  } else {
    uint8_t rgb[3];
    rgbOf(colour, rgb);
    if (!CGM_SetPenRGB(handle, rgb)) return false;
  }
  return CGM_SetLineDash(handle, pen.dashes.empty() ? nullptr : pen.dashes.data(), pen.dashCount, 0.0f, pen.solid) != 0;
}

std::vector<CgmPointF> pointsOf(const TdPathObject& path) {
  std::vector<CgmPointF> points(static_cast<size_t>(path.count));
  for (size_t i = 0; i < points.size(); ++i) points[i] = CgmPointF{path.points[2 * i], path.points[2 * i + 1]};
  return points;
}

void drawPathObject(CgmHandle& handle, const TdPathObject& path) {
  require(CGM_NewPath(handle), "CGM_NewPath");
  const CgmRect box{path.box[0], path.box[1], path.box[2], path.box[3]};
  switch (path.shape) {
    case TdPathObject::kPolyline: {
      std::vector<CgmPointF> points = pointsOf(path);
      require(CGM_SetLinePath(handle, kNewFigure, static_cast<uint32_t>(points.size()), points.data()),
              "CGM_SetLinePath");
      break;
    }
    case TdPathObject::kBezier: {
      std::vector<CgmPointF> points = pointsOf(path);
      require(CGM_SetBezierPath(handle, kNewFigure, static_cast<uint32_t>(points.size()), points.data()),
              "CGM_SetBezierPath");
      break;
    }
    case TdPathObject::kRoundRect:
      // The corners play no part: the page gets the plain rectangle.
      require(CGM_SetRectanglePath(handle, box, 0), "CGM_SetRectanglePath");
      break;
    case TdPathObject::kEllipse:
      require(CGM_SetEllipsePath(handle, box), "CGM_SetEllipsePath");
      break;
    default:
      throw std::runtime_error("drawPathObject");
  }
}

// Sine and cosine of whole degrees, exact at multiples of 90.
double sinDegrees(int32_t degrees, double radiansPerDegree) {
  switch (((degrees % 360) + 360) % 360) {
    case 0:
    case 180:
      return 0.0;
    case 90:
      return 1.0;
    case 270:
      return -1.0;
    default:
      return std::sin(degrees * radiansPerDegree);
  }
}
double cosDegrees(int32_t degrees, double radiansPerDegree) { return sinDegrees(degrees + 90, radiansPerDegree); }

// Moves (x, y) so that the text box of width W, ascent A and descent D is
// centred on it for the font's angle; y grows downward.
void centre(const TdFontObject& font, double W, double A, double D, double& x, double& y) {
  const double H = A + std::fabs(D);
  const double d = std::fabs(D);
  const double r = font.radiansPerDegree;
  const int32_t t = ((font.angle % 360) + 360) % 360;
  auto s = [r](int32_t degrees) { return sinDegrees(degrees, r); };
  auto c = [r](int32_t degrees) { return cosDegrees(degrees, r); };
  if (t < 90) {
    x -= (W * c(t) + H * s(t)) / 2 - A * s(t);
    y += (W * s(t) + H * c(t)) / 2 - d * c(t);
  } else if (t < 180) {
    x += (H * s(180 - t) + W * s(t - 90)) / 2 - d * s(180 - t);
    y += (H * c(180 - t) + W * c(t - 90)) / 2 - A * c(180 - t);
  } else if (t < 270) {
    x += (H * c(270 - t) + W * c(t - 180)) / 2 - A * c(270 - t);
    y -= (H * s(270 - t) + W * s(t - 180)) / 2 - d * s(270 - t);
  } else {
    x -= (H * s(360 - t) + W * s(t - 270)) / 2 - d * s(360 - t);
    y -= (H * c(360 - t) + W * c(t - 270)) / 2 - A * c(360 - t);
  }
}

struct TextMetrics {
  double width = 0, ascent = 0, descent = 0;
};

// The mapped file of the installed face, kept in the context; null when the
// face is not installed or its file cannot be mapped.
const FontFile* keptFontFile(PluginContext& context, const std::u16string& face) {
  auto kept = context.fontFiles.find(face);
  if (kept != context.fontFiles.end()) return kept->second.get();
  std::u16string path;
  if (!FontMap::lookup(face, path)) return nullptr;
  auto file = std::make_shared<FontFile>();
  if (!file->map(path)) return nullptr;
  return context.fontFiles.emplace(face, std::move(file)).first->second.get();
}

// The face becomes the source's current font, read from the context's kept
// file; every page's source starts with nothing sent, as a font registered
// by name does.
bool registerFace(PluginContext& context, TrueTypeFontSource& source, const std::u16string& face) {
  const FontFile* file = keptFontFile(context, face);
  if (!file) return source.RegistFont(face);
  return source.RegistFontData(file->data(), file->size(), face.c_str(), face.c_str());
}

// Downloads the header and the glyphs of the text under the font's download
// name through the context's resource creator; the glyph list and the run's
// metrics come back.
bool actFontDownload(PluginContext& context, const TdFontObject& font, const WCHAR* text, int32_t count,
                     std::vector<uint16_t>& glyphs, TextMetrics& metrics) {
  try {
    CgmHandle& handle = context.handle;
    if (!handle || !text) throw std::invalid_argument("actFontDownload()'s arg is NULL.");
    TrueTypeFontSource source;
    if (!registerFace(context, source, font.face))
      throw std::runtime_error("the_fontdownloader.RegistFont() failed.");
    std::vector<uint8_t> header;
    const int built = source.buildFontHeader(header);
    if (built < 0) throw std::runtime_error("the_fontdownloader.RegistFont() failed.");
    if (built == 0) {
      requireZero(CGM_BeginFontHeader(handle, font.downloadName.c_str()), "CGM_BeginFontHeader() failed.");
      requireZero(CGM_ReadFontHeader(handle, header.data(), static_cast<uint32_t>(header.size())),
                  "CGM_ReadFontHeader() failed.");
      requireZero(CGM_EndFontHeader(handle), "CGM_EndFontHeader() failed.");
    }
    glyphs.clear();
    for (int32_t i = 0; i < count; ++i) glyphs.push_back(source.GetGlyphIndex(text[i]));
    requireZero(CGM_BeginChar(handle, font.downloadName.c_str()), "CGM_BeginChar() failed.");
    std::vector<GlyphData> records;
    const bool glyphsBuilt = source.markGlyphs(glyphs.data(), glyphs.size(), records) == 0;
    for (const GlyphData& record : records)
      requireZero(CGM_ReadChar(handle, record.index, record.bytes.data(), static_cast<uint32_t>(record.bytes.size())),
                  "CGM_ReadChar() failed.");
    requireZero(CGM_EndChar(handle), "CGM_EndChar() failed.");
    // The glyphs that could be built went; the text cannot go without the others.
    if (!glyphsBuilt) throw std::runtime_error("the_fontdownloader.markGlyph() failed.");
    const double pixelsPerEm = font.size / 72.0 * font.xResolution;
    if (source.GetStringMetrics(pixelsPerEm, glyphs.data(), static_cast<uint32_t>(glyphs.size()), &metrics.width,
                                &metrics.ascent, &metrics.descent) != 0)
      throw std::runtime_error("the_fontdownloader.GetStringMetrics() failed.");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool outputText(PluginContext& context, TdFontObject& font, float x, float y, const WCHAR* text, int32_t count) {
  CgmHandle& handle = context.handle;
  std::vector<uint16_t> glyphs;
  TextMetrics metrics;
  if (!actFontDownload(context, font, text, count, glyphs, metrics))
    throw std::runtime_error("actFontDownload() failed.");
  require(CGM_BeginText(handle), "CGM_BeginText() failed.");
  require(CGM_SetFont(handle, font.downloadName.c_str(), 1.0f, 1.0f, 0), "CGM_SetFont() failed.");
  const double sx = font.xResolution * font.size / 72.0;
  const double sy = font.yResolution * font.size / 72.0;
  require(CGM_SetTextScale(handle, static_cast<float>(sx), static_cast<float>(sy)), "CGM_SetTextScale() failed.");
  double px = x, py = y;
  centre(font, metrics.width, metrics.ascent, metrics.descent, px, py);
  require(CGM_SetTextTranslate(handle, static_cast<float>(px / sx), static_cast<float>(py / sy)),
          "CGM_SetTextTranslate() failed.");
  require(CGM_SetTextRotate(handle, font.angle), "CGM_SetTextRotate() failed.");
  if (font.italic) require(CGM_SetCharShear(handle, 0.0f, kItalicShear), "CGM_SetCharShear() failed.");
  if (font.bold) require(CGM_SetCharBold(handle, kBoldValue), "CGM_SetCharBold() failed.");
  XLTextOptions options;
  options.plugin = 1;
  require(CGM_Text(handle, glyphs.data(), static_cast<uint32_t>(glyphs.size()), nullptr, 0, kPluginTextKind, &options),
          "CGM_Text() failed.");
  require(CGM_EndText(handle), "CGM_EndText() failed.");
  return true;
}

}  // namespace

void ClipPluginsToPage(PluginContext& context, int32_t width, int32_t height) {
  CgmHandle& handle = context.handle;
  if (!CGM_SetDefaultClipPath(handle)) return;
  const CgmRect page{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  if (!CGM_SetRectanglePath(handle, page, 0)) return;
  CGM_SetClipPath(handle);
}

void RestorePluginRop(PluginContext& context) { CGM_SetRop(context.handle, kRopSourceCopy); }

int32_t StrokeAndFillForPlugin(PluginContext& context, const TdPenObject* pen, const TdBrushObject* brush,
                               const TdPathObject& path, int32_t rop) {
  try {
    // A path without points has nothing to draw (and would fail the path
    // call, destroying the job's drawing context).
    if ((path.shape == TdPathObject::kPolyline || path.shape == TdPathObject::kBezier) && path.count < 1) return 0;
    CgmHandle& handle = context.handle;
    const int32_t space = colourSpaceFor(pen ? &pen->colour : nullptr, brush ? &brush->colour : nullptr);
    require(CGM_SetColorSpace(handle, space, 0, nullptr, 0), "CGM_SetColorSpace() failed.");
    require(setCGMBrush(handle, brush, space), "setCGMBrush() failed.");
    if (!pen)
      require(CGM_SetNullPen(handle), "setCGMPen() failed.");
    else
      require(setCGMPen(handle, *pen, space), "setCGMPen() failed.");
    require(CGM_SetRop(handle, rop), "CGM_SetRop() failed.");
    drawPathObject(handle, path);
    return CGM_PaintPath(handle) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t TextOutForPlugin(PluginContext& context, float x, float y, const WCHAR* text, int32_t count, TdFontObject& font,
                         const TdBrushObject& brush, int32_t rop) {
  try {
    // An empty run draws nothing (the text call refuses it and would destroy
    // the job's drawing context).
    if (count < 1) return 0;
    CgmHandle& handle = context.handle;
    const int32_t space = colourSpaceFor(&brush.colour, nullptr);
    require(CGM_SetColorSpace(handle, space, 0, nullptr, 0), "CGM_SetColorSpace() failed.");
    require(CGM_SetNullPen(handle), "CGM_SetNullPen() failed.");
    require(setCGMBrush(handle, &brush, space), "setCGMBrush() failed.");
    require(CGM_SetRop(handle, rop), "CGM_SetRop() failed.");
    if (!context.xResolution || !context.yResolution) throw std::runtime_error("setResolution() failed.");
    font.xResolution = context.xResolution;
    font.yResolution = context.yResolution;
    if (!outputText(context, font, x, y, text, count)) throw std::runtime_error("outputText() failed.");
    return 1;
  } catch (...) {
    return 0;
  }
}
