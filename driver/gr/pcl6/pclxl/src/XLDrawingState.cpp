// Drawing state steps: ROP, fill and clip rules, lines, dashes, transfer
// modes, colour space with its palette cache, colours, patterns and the
// colour-treatment writers.
#include <cstring>
#include <vector>

#include "XLEncoders.h"
#include "XLStatement.h"
#include "XLSteps.h"

using namespace xl;
using S = XLStatement;

int XL_SetROP(XLSR s, uint8_t rop) { return S().ubyte(rop).attr(ROP3).op(SetROP).send(s); }
int XL_SetFillMode(XLSR s, int32_t evenOdd) {
  return S().ubyte(evenOdd ? 1 : 0).attr(FillMode).op(SetFillMode).send(s);
}
int XL_SetClipMode(XLSR s, int32_t evenOdd) {
  return S().ubyte(evenOdd ? 1 : 0).attr(ClipMode).op(SetClipMode).send(s);
}
int XL_SetNullBrush(XLSR s) { return S().ubyte(0).attr(NullBrush).op(SetBrushSource).send(s); }
int XL_SetNullPen(XLSR s) { return S().ubyte(0).attr(NullPen).op(SetPenSource).send(s); }
// Writes the attribute alone. XL_SetPatternTxMode and XL_SetSourceTxMode follow it with the
// operator that uses it.
int XL_SetTxMode(XLSR s, int32_t opaque) { return S().ubyte(opaque ? 0 : 1).attr(TxMode).send(s); }
int XL_SetSolidLine(XLSR s) { return S().ubyte(0).attr(SolidLine).send(s) && OP_SetLineDash(s); }

int XL_SetPenWidth(XLSR s, float width) {
  int64_t v;
  // The value actually written must fit: 65535.5 rounds to 65536 and is refused.
  if (!(width >= 0) || !XL_Round(width, v) || v > 65535) {
    return 0;
  }
  return OP_SetPenWidth(s, uint16_t(v));
}

// The range is checked on the 32-bit value before narrowing: 256 cast to a byte would become 0 and
// pass for a valid cap.
int XL_SetLineCap(XLSR s, int32_t cap) { return cap >= 0 && cap <= 2 ? OP_SetLineCap(s, uint8_t(cap)) : 0; }

int XL_SetLineJoin(XLSR s, int32_t join) { return join >= 0 && join <= 3 ? OP_SetLineJoin(s, uint8_t(join)) : 0; }

int XL_SetMiterLimit(XLSR s, float limit) {
  int64_t v;
  // Negative limits would wrap to a huge uint16: refused.
  if (!(limit >= 0) || limit > 32767 || !XL_Truncate(limit, v)) {
    return 0;
  }
  return OP_SetMiterLimit(s, uint16_t(v));
}

namespace {
bool dashValues(uint16_t count, const float* lengths, std::vector<uint16_t>& out) {
  if (count > 0 && lengths == nullptr) {
    return false;
  }
  out.resize(count);
  for (uint16_t i = 0; i < count; ++i) {
    int64_t v;
    // Written as a negated comparison so that NaN is refused together with negative lengths. The
    // upper limit is tested before the conversion, because the stored value has 16 bits.
    if (!(lengths[i] >= 0) || lengths[i] > 65535 || !XL_Truncate(lengths[i], v)) {
      return false;
    }
    out[i] = uint16_t(v);
  }
  return true;
}
}  // namespace

int XL_SetDashArray(XLSR s, uint16_t count, const float* lengths) {
  std::vector<uint16_t> values;
  return dashValues(count, lengths, values) && ATTR_LineDashStyle(s, count, values.data());
}

int XL_SetLineDash(XLSR s, uint16_t count, uint16_t offset, const float* lengths) {
  std::vector<uint16_t> values;
  // All lengths are checked before the first byte goes out, so a bad length leaves nothing half
  // written in the stream.
  if (!dashValues(count, lengths, values)) {
    return 0;
  }
  if (!ATTR_LineDashStyle(s, count, values.data())) {
    return 0;
  }
  // An offset of 0 is left out of the stream. When present it must come before the operator, which
  // takes the attributes written ahead of it.
  if (offset != 0 && !ATTR_DashOffset(s, offset)) {
    return 0;
  }
  return OP_SetLineDash(s);
}

int XL_SetPatternTxMode(XLSR s, int32_t opaque) { return XL_SetTxMode(s, opaque) && OP_SetPatternTxMode(s); }
int XL_SetSourceTxMode(XLSR s, int32_t opaque) { return XL_SetTxMode(s, opaque) && OP_SetSourceTxMode(s); }

// ---------------------------------------------------------------------------
// Colours.

int XL_BitsPerChannel(int32_t code) {
  // Index 0 is a filler, as the codes start at 1. Code 5 means 12 bits, so the result is not
  // simply a power of two of the code.
  static const int kBits[] = {0, 1, 2, 4, 8, 12};
  return code >= 1 && code <= 5 ? kBits[code] : 0;
}

// Types without a case, 2 among them, give 0. XL_PaletteLength then gives 0 too, which
// XL_SetColorSpace refuses.
int XL_BytesPerPixel(int32_t colourType) {
  switch (colourType) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 3:
      return 4;
    default:
      return 0;
  }
}

// Length in bytes of the palette as the caller holds it, before any conversion. Code 4 with colour
// type 1 gives 256 entries of 3 bytes, 768 in all; the largest result is 4096 * 4 = 16384.
uint32_t XL_PaletteLength(int32_t colourType, int32_t code) {
  static const uint32_t kEntries[] = {0, 2, 4, 16, 256, 4096};
  uint32_t entries = code >= 1 && code <= 5 ? kEntries[code] : 0;
  return entries * uint32_t(XL_BytesPerPixel(colourType));
}

uint32_t XL_OutputComponents(int32_t mode) { return mode == 1 ? 3 : 1; }

namespace {
// Weights in the byte order of the pixels: blue, green, red. They add up to 1, so equal channels
// keep their level.
const float kGrayWeights[3] = {0.114f, 0.587f, 0.299f};

// Four-byte pixels (blue, green, red, unused) compacted to three-byte rows.
std::vector<uint8_t> dropFourthByte(const uint8_t* src, uint32_t w, uint32_t h, uint32_t srcAlign, uint32_t& rowOut) {
  // Input rows may carry padding up to srcAlign, while output rows are packed tight. This is why
  // the gray conversion of the result passes an alignment of 1 and the RGB one passes rowOut as
  // its step.
  uint32_t rowIn = imageRowBytes(w, srcAlign, 8, 4);
  rowOut = w * 3;
  std::vector<uint8_t> packed(size_t(rowOut) * h);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* in = src + size_t(y) * rowIn;
    uint8_t* out = packed.data() + size_t(y) * rowOut;
    for (uint32_t x = 0; x < w; ++x) {
      out[3 * x] = in[4 * x];
      out[3 * x + 1] = in[4 * x + 1];
      out[3 * x + 2] = in[4 * x + 2];
    }
  }
  return packed;
}
}  // namespace

int XL_ConvertBgrToGray(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign,
                        uint32_t srcAlign) {
  return convertImageRows(dst, src, w, h, dstAlign, srcAlign, kGrayWeights[0], kGrayWeights[1], kGrayWeights[2]);
}

int XL_ConvertBgrToRgb(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t, uint32_t srcAlign) {
  if (dst == nullptr || src == nullptr || w == 0 || h == 0) {
    return 0;
  }
  static const int kOrder[3] = {2, 1, 0};
  int step = int(imageRowBytes(w, srcAlign, 8, 3));
  return XL_ImagePrimitives().swapChannels(src, step, dst, step, int(w), int(h), kOrder) == 0 ? 1 : 0;
}

// Made also for processors with wide vectors, where the loop goes sixteen
// bytes and more at a time; the one for the processor is taken at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("default", "avx2")))
#endif
void XL_SwapRedBlue(uint8_t* dst, const uint8_t* src, uint32_t pixels) {
  for (uint32_t x = 0; x < pixels; ++x, dst += 3, src += 3) {
    // All three bytes are read before one is written, so dst may be the same buffer as src.
    const uint8_t blue = src[0], green = src[1], red = src[2];
    dst[0] = red;
    dst[1] = green;
    dst[2] = blue;
  }
}

int XL_ConvertQuadToGray(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign,
                         uint32_t srcAlign) {
  if (dst == nullptr || src == nullptr || w == 0 || h == 0) {
    return 0;
  }
  uint32_t row;
  std::vector<uint8_t> packed = dropFourthByte(src, w, h, srcAlign, row);
  return convertImageRows(dst, packed.data(), w, h, dstAlign, 1, kGrayWeights[0], kGrayWeights[1], kGrayWeights[2]);
}

int XL_ConvertQuadToRgb(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign,
                        uint32_t srcAlign) {
  if (dst == nullptr || src == nullptr || w == 0 || h == 0) {
    return 0;
  }
  uint32_t row;
  std::vector<uint8_t> packed = dropFourthByte(src, w, h, srcAlign, row);
  // Only the destination rows follow dstAlign; the packed source has its own row length. The
  // primitive reports success as 0, which is turned into this file's 1.
  uint32_t outRow = imageRowBytes(w, dstAlign, 8, 3);
  static const int kOrder[3] = {2, 1, 0};
  return XL_ImagePrimitives().swapChannels(packed.data(), int(row), dst, int(outRow), int(w), int(h), kOrder) == 0 ? 1
                                                                                                                   : 0;
}

// A null result means there is no conversion for the pair. The palette and colour functions below
// take it as a sign to use the bytes as they are, not as an error.
XLColourConversion XL_SelectColorConversion(int32_t colourType, int32_t mode) {
  struct Row {
    int32_t type;
    XLColourConversion mono, colour;
  };
  static const Row kRows[] = {
      {1, XL_ConvertBgrToGray, XL_ConvertBgrToRgb},
      {3, XL_ConvertQuadToGray, XL_ConvertQuadToRgb},
  };
  for (const Row& row : kRows) {
    if (row.type == colourType) {
      return mode == 0 ? row.mono : mode == 1 ? row.colour : nullptr;
    }
  }
  return nullptr;
}

// Sends the colour space, with a palette if paletteDepth is not 0. The palette is first converted
// to what the device mode needs, then compared with the cached one, and written only if it
// differs.
int XL_SetColorSpace(XLSR s, XLImageOutput& image, int32_t colourType, int32_t paletteDepth, const uint8_t* palette,
                     int32_t mode) {
  uint8_t space = XL_ColourSpaceIndex(colourType, mode) == 0 ? 1 : 2;  // eGray, eRGB
  if (paletteDepth == 0) {
    // With the cached length at 0 no later palette can match, since an empty one is refused below.
    // The next palette is therefore written again, as it must be after a colour space without one.
    image.paletteLength = 0;
    if (!OP_SetColorSpace(s, space, 0, nullptr)) {
      return 0;
    }
    image.colourSpaceSent = 1;
    return 1;
  }
  if (palette == nullptr) {
    return 0;
  }
  uint32_t length = XL_PaletteLength(colourType, paletteDepth);
  std::vector<uint8_t> converted;
  const uint8_t* bytes = palette;
  XLColourConversion convert = XL_SelectColorConversion(colourType, mode);
  if (convert != nullptr) {
    int per = XL_BytesPerPixel(colourType);
    if (length == 0 || per == 0) {
      return 0;
    }
    // The palette is converted as an image one row high with one pixel per entry. For 256 entries
    // of type 1 on a monochrome device, 768 bytes come in and the length sent becomes 256; on a
    // colour device it stays 768.
    uint32_t entries = length / uint32_t(per);
    converted.assign(size_t(length) + 10, 0);
    if (!convert(converted.data(), palette, entries, 1, 1, 1)) {
      return 0;
    }
    // The converted entries hold the output components only (one gray
    // byte on a monochrome device): the palette sent is that long, so
    // its entry count stays the one the pixels index.
    length = entries * XL_OutputComponents(mode);
    bytes = converted.data();
  }
  // The length travels as a 16-bit number. Zero gets here when the colour type or the depth code
  // is unknown and no conversion applies.
  if (length == 0 || length > 65535) {
    return 0;
  }
  // A palette with the same length and bytes as the cached one is not written again, and the call
  // still succeeds. Until a colour space has been sent the comparison is skipped, so the palette
  // goes out whatever the cache holds.
  if (length <= sizeof(image.paletteCache) && image.colourSpaceSent) {
    if (length == image.paletteLength && std::memcmp(bytes, image.paletteCache, length) == 0) {
      return 1;
    }
    std::memcpy(image.paletteCache, bytes, length);
    image.paletteLength = uint16_t(length);
  }
  if (!OP_SetColorSpace(s, space, uint16_t(length), bytes)) {
    return 0;
  }
  image.colourSpaceSent = 1;
  return 1;
}

int XL_SetSourceColor(XLSR s, int32_t colourType, int32_t mode, const uint8_t* colour, XLColourWriter writer) {
  if (colour == nullptr || writer == nullptr) {
    return 0;
  }
  // A single pixel is reordered by hand here, without going through the image primitives. For
  // these two types the conversion below is then left with the monochrome case, where one gray
  // byte is written.
  if (mode == 1 && (colourType == 1 || colourType == 3)) {
    // One pixel on a colour device: blue, green, red become red, green, blue.
    const uint8_t rgb[3] = {colour[2], colour[1], colour[0]};
    return writer(s, rgb, 3);
  }
  XLColourConversion convert = XL_SelectColorConversion(colourType, mode);
  if (convert != nullptr) {
    uint8_t out[8] = {};
    if (!convert(out, colour, 1, 1, 1, 1)) {
      return 0;
    }
    return writer(s, out, XL_ColourSpaceIndex(colourType, mode) == 0 ? 1 : 3);
  }
  // Without a conversion the bytes go out unchanged. The pen and brush colour writers accept 1 or
  // 3 components only, so they refuse a type 3 colour that arrives here with 4.
  return writer(s, colour, colourType == 3 ? 4 : XL_BytesPerPixel(colourType));
}

namespace {
// Placement values checked before anything of the statement is written.
struct Placement {
  bool origin = false;
  bool size = false;
  int16_t x = 0, y = 0;
  uint16_t w = 0, h = 0;  // sizes: never negative, up to 65535
};

// An origin out of range is no error, it is just left out: ox = 0 with oy = 10 gives no origin. A
// size out of range makes the whole call fail, while a width or height of 0 only leaves the size
// out.
bool placement(uint32_t ox, uint32_t oy, float width, float height, Placement& p) {
  p.origin = ox >= 1 && ox <= 32767 && oy >= 1 && oy <= 32767;
  p.x = int16_t(ox);
  p.y = int16_t(oy);
  int64_t w, h;
  if (!XL_Truncate(width, w) || !XL_Truncate(height, h) || w < 0 || h < 0 || w > 65535 || h > 65535) {
    return false;
  }
  // NewDestinationSize is written as sint16_xy: larger sizes cannot be carried.
  if (w > 32767 || h > 32767) {
    return false;
  }
  p.size = w != 0 && h != 0;
  p.w = uint16_t(w);
  p.h = uint16_t(h);
  return true;
}

// Returns 1 also when both parts are absent and nothing was written.
int writePlacement(XLSR s, const Placement& p) {
  if (p.origin && !ATTR_PatternOrigin(s, p.x, p.y)) {
    return 0;
  }
  if (p.size && !ATTR_NewDestinationSize(s, p.w, p.h)) {
    return 0;
  }
  return 1;
}

int patternSource(XLSR s, uint16_t id, uint32_t ox, uint32_t oy, float w, float h, int (*select)(XLS, int16_t)) {
  Placement p;
  // The id is sent as a signed 16-bit value, hence the limit of 32767. Id and placement are both
  // checked before the first write, and the attributes go ahead of the operator that select
  // writes.
  if (id > 32767 || !placement(ox, oy, w, h, p)) {
    return 0;
  }
  return writePlacement(s, p) && select(s, int16_t(id));
}
}  // namespace

int XL_SetPatternPlacement(XLSR s, uint32_t ox, uint32_t oy, float width, float height) {
  Placement p;
  return placement(ox, oy, width, height, p) ? writePlacement(s, p) : 0;
}

int XL_SetBrushPattern(XLSR s, uint16_t id, uint32_t ox, uint32_t oy, float w, float h) {
  return patternSource(s, id, ox, oy, w, h, OP_SetBrushSourcePattern);
}

int XL_SetPenPattern(XLSR s, uint16_t id, uint32_t ox, uint32_t oy, float w, float h) {
  return patternSource(s, id, ox, oy, w, h, OP_SetPenSourcePattern);
}

namespace {
// Text, graphics and images share this one record of what was last sent. Text with code 101
// followed by an image with code 102 writes the operator twice, while a second image with 102
// writes nothing. The record changes only after a successful write, so a failed one is tried again
// at the next call.
int colourTreatment(XLGraphicsContext& g, int32_t code) {
  XLSentState& sent = g.sent;
  if (!sent.treatmentUnknown && code == sent.treatmentCode) {
    return 1;
  }
  if (!OP_SetColorTreatmentCode(g.stream, code)) {
    return 0;
  }
  sent.treatmentUnknown = false;
  sent.treatmentCode = code;
  return 1;
}
}  // namespace

int XL_TextColorTreatment(XLGraphicsContext& g) { return g.quality ? colourTreatment(g, g.quality->textTreatment) : 0; }
int XL_GraphicsColorTreatment(XLGraphicsContext& g) {
  return g.quality ? colourTreatment(g, g.quality->vectorTreatment) : 0;
}
int XL_ImageColorTreatment(XLGraphicsContext& g) {
  return g.quality ? colourTreatment(g, g.quality->rasterTreatment) : 0;
}
