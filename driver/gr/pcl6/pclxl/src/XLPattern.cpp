#include "XLPattern.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ResourceSpool.h"
#include "XLEncoders.h"
#include "XLSteps.h"

namespace {
// ColorDepth of a bit-depth code: 1 -> e1Bit, 3 -> e4Bit, 4 -> e8Bit.
bool colorDepth(int32_t code, uint8_t& depth) {
  switch (code) {
    case 1:
      depth = 0;
      return true;
    case 3:
      depth = 1;
      return true;
    case 4:
      depth = 2;
      return true;
    default:
      return false;
  }
}
}  // namespace

int XL_BeginRastPattern(XLStreamRef s, uint16_t id, int32_t mapping, int32_t bitDepth, uint32_t width, uint32_t height,
                        float destWidth, float destHeight) {
  uint8_t depth;
  int64_t dw, dh;
  if ((mapping != 0 && mapping != 1) || !colorDepth(bitDepth, depth) || width > 65535 || height > 65535 || id > 32767 ||
      !XL_Truncate(destWidth, dw) || !XL_Truncate(destHeight, dh) || dw < 0 || dh < 0 || dw > 65535 || dh > 65535) {
    return 0;
  }
  return OP_BeginRastPattern(s, uint8_t(mapping), depth, uint16_t(width), uint16_t(height), uint16_t(dw), uint16_t(dh),
                             int16_t(id));
}

namespace {

// Rows without alignment (0) are rows padded to a multiple of 1 byte: the
// stream knows only the multiples 1 to 4.
uint8_t padMultiple(uint8_t pad) { return pad == 0 ? 1 : pad; }

}  // namespace

int XL_ReadRastPattern(XLStreamRef s, uint8_t pad, uint32_t height, uint32_t count, const uint8_t* data) {
  if (height > 65535 || !data) {
    return 0;
  }
  return OP_ReadRastPattern(s, uint16_t(height), padMultiple(pad), count, data);
}

namespace {
// The bytes a direct-colour pattern is sent with, converted for the device.
bool convertPattern(uint8_t pad, uint32_t width, uint32_t height, uint32_t count, const uint8_t* data,
                    int32_t colourType, int32_t mode, std::vector<uint8_t>& out, uint32_t& length) {
  XLColourConversion convert = XL_SelectColorConversion(colourType, mode);
  if (!convert) {
    if (colourType != 0) {
      return false;
    }
    out.assign(data, data + count);
    length = count;
    return true;
  }
  // The conversion reads whole rows of the pattern's pixels: a pattern
  // whose data is shorter than that (its sizes disagree) is refused.
  const uint64_t rows = uint64_t(height) * imageRowBytes(width, pad, 8, uint32_t(XL_BytesPerPixel(colourType)));
  if (rows == 0 || rows > count) {
    return false;
  }
  // The converted rows are padded again: the length is what they fill.
  length = height * imageRowBytes(width, pad, 8, XL_OutputComponents(mode));
  out.assign(std::max(length, count) + 16, 0);
  return convert(out.data(), data, width, height, pad, pad) == 1;
}
}  // namespace

int XL_ReadRastPatternConverted(XLStreamRef s, uint8_t pad, uint32_t width, uint32_t height, uint32_t count,
                                const uint8_t* data, int32_t colourType, int32_t mode) {
  std::vector<uint8_t> bytes;
  uint32_t length = 0;
  if (!data || height > 65535 || !convertPattern(pad, width, height, count, data, colourType, mode, bytes, length)) {
    return 0;
  }
  return OP_ReadRastPattern(s, uint16_t(height), padMultiple(pad), length, bytes.data());
}

int XL_EndRastPattern(XLStreamRef s) { return OP_EndRastPattern(s); }

int XL_SetPatternRecord(std::shared_ptr<XLPatternRecord>& holder, uint32_t count, int32_t mapping, int32_t bitDepth,
                        int32_t colourType, uint32_t width, uint32_t height, uint8_t pad) {
  if (width == 0 || height == 0 || count == 0) {
    return 0;
  }
  try {
    auto record = std::make_shared<XLPatternRecord>();
    record->rowBytes = count / height;
    record->byteCount = count;
    record->colourMapping = mapping;
    record->bitDepth = bitDepth;
    record->colourType = colourType;
    record->width = width;
    record->height = height;
    record->pad = pad;
    record->bytes.assign(count, 0);
    if (holder) {
      record->id = holder->id;
    }
    holder = record;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace {

// The bytes the store's blocks hold.
uint64_t storedBytes(const SpoolStore& store) {
  uint64_t n = 0;
  for (const SpoolBlock& block : store.blocks) {
    n += block.bytes.size();
  }
  return n;
}

}  // namespace

int XL_DownloadPattern(XLGraphicsContext& g, const XLPaint& paint, uint16_t& id) {
  if (!g.spool || !g.quality) {
    return 0;
  }
  SpoolResource* copy = RS_OpenResource(g.spool, 0, paint.patternName);
  if (!copy) {
    return 0;
  }
  const SpoolStore store = *copy->store;
  uint32_t rowBytes = uint32_t(ResourceSpool::patternRowBytes(copy));
  // A pattern whose size says more rows than its blocks hold is refused
  // before its record is made (the size comes from the pattern's record).
  const uint64_t wanted = uint64_t(store.height) * rowBytes;
  if (wanted > storedBytes(store) || wanted > UINT32_MAX) {
    ResourceSpool::closeReader(copy);
    return 0;
  }
  uint32_t count = uint32_t(wanted);
  int32_t colourType = store.colourSpace == 0 ? 0 : store.colourSpace == 3 ? 3 : 1;
  bool ok = XL_SetPatternRecord(g.sent.pattern, count, store.colourMapping, store.depthCode, colourType, store.width,
                                store.height, uint8_t(store.pad));
  ok = ok && ResourceSpool::readPatternBytes(copy, count, g.sent.pattern->bytes.data()) == int64_t(count);
  ResourceSpool::closeReader(copy);
  if (!ok) {
    return 0;
  }
  XLPatternRecord& p = *g.sent.pattern;
  id = uint16_t(g.sent.patternToggle);
  p.id = id;
  g.sent.patternToggle = g.sent.patternToggle == 0 ? 1 : 0;
  const XLStreamRef& s = g.stream;
  int mode = g.quality->monochrome ? 0 : 1;
  // Everything is converted before BeginRastPattern, so a refusal leaves no open pattern.
  std::vector<uint8_t> bytes;
  uint32_t length = p.byteCount;
  if (p.colourMapping) {
    bytes = p.bytes;
  } else if (!convertPattern(p.pad, p.width, p.height, p.byteCount, p.bytes.data(), p.colourType, mode, bytes,
                             length)) {
    return 0;
  }
  if (p.height > 65535 || length == 0) {
    return 0;
  }
  return XL_BeginRastPattern(s, id, p.colourMapping, p.bitDepth, p.width, p.height, paint.destWidth,
                             paint.destHeight) &&
         OP_ReadRastPattern(s, uint16_t(p.height), padMultiple(p.pad), length, bytes.data()) && XL_EndRastPattern(s);
}
