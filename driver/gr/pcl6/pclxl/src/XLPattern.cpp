#include "XLPattern.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ResourceSpool.h"
#include "XLEncoders.h"
#include "XLStatement.h"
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

// A pattern's rows go out a band at a time, read from the spool and
// converted band by band, so that no copy of a large pattern is held beside
// the one the spool keeps.
constexpr uint64_t kPatternBandBytes = 1u << 20;

// How a pattern's rows are sent: the rows read from the store, and the
// conversion with the rows it makes (none: the rows go as they are).
struct PatternRows {
  XLColourConversion convert = nullptr;
  uint32_t inRow = 0, outRow = 0;
  uint32_t length = 0;  // the bytes the stream carries
};

// False when the pattern cannot be sent (its sizes disagree with its data).
bool planRows(const XLPatternRecord& p, int mode, PatternRows& plan) {
  if (p.colourMapping || !(plan.convert = XL_SelectColorConversion(p.colourType, mode))) {
    if (!p.colourMapping && p.colourType != 0) {
      return false;
    }
    plan.inRow = plan.outRow = p.rowBytes;
    plan.length = p.byteCount;
    return true;
  }
  // The conversion reads whole rows of the pattern's pixels: a pattern
  // whose data is shorter than that (its sizes disagree) is refused.
  plan.inRow = imageRowBytes(p.width, p.pad, 8, uint32_t(XL_BytesPerPixel(p.colourType)));
  plan.outRow = imageRowBytes(p.width, p.pad, 8, XL_OutputComponents(mode));
  const uint64_t rows = uint64_t(p.height) * plan.inRow;
  const uint64_t length = uint64_t(p.height) * plan.outRow;
  if (rows == 0 || rows > p.byteCount || length > UINT32_MAX) {
    return false;
  }
  plan.length = uint32_t(length);
  return true;
}

}  // namespace

int XL_ReadRastPatternConverted(XLStreamRef s, uint8_t pad, uint32_t width, uint32_t height, uint32_t count,
                                const uint8_t* data, int32_t colourType, int32_t mode) {
  XLPatternRecord p;
  p.rowBytes = height ? count / height : 0;
  p.byteCount = count;
  p.colourType = colourType;
  p.width = width;
  p.height = height;
  p.pad = pad;
  PatternRows plan;
  if (!data || height > 65535 || !planRows(p, mode, plan)) {
    return 0;
  }
  if (!plan.convert) {
    return OP_ReadRastPattern(s, uint16_t(height), padMultiple(pad), count, data);
  }
  std::vector<uint8_t> bytes(std::max(plan.length, count) + 16, 0);
  return plan.convert(bytes.data(), data, width, height, pad, pad) == 1 &&
         OP_ReadRastPattern(s, uint16_t(height), padMultiple(pad), plan.length, bytes.data());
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
    n += block.length();
  }
  return n;
}

// The data of ReadRastPattern, its rows read from the store's reader.
bool sendRows(const XLStreamRef& s, SpoolResource* reader, const XLPatternRecord& p, const PatternRows& plan) {
  const uint32_t band = uint32_t(std::max<uint64_t>(1, kPatternBandBytes / std::max(plan.inRow, plan.outRow)));
  std::vector<uint8_t> in(size_t(std::min(band, p.height)) * plan.inRow);
  std::vector<uint8_t> out(plan.convert ? size_t(std::min(band, p.height)) * plan.outRow + 16 : 0, 0);
  uint32_t sent = 0;
  for (uint32_t first = 0; first < p.height; first += band) {
    const uint32_t rows = std::min(band, p.height - first);
    const uint32_t take = plan.convert ? rows * plan.inRow : std::min(rows * plan.inRow, plan.length - sent);
    if (ResourceSpool::readPatternBytes(reader, take, in.data()) != int64_t(take)) {
      return false;
    }
    if (!plan.convert) {
      if (!XL_WriteBytes(s, in.data(), take)) {
        return false;
      }
      sent += take;
      continue;
    }
    if (plan.convert(out.data(), in.data(), p.width, rows, p.pad, p.pad) != 1 ||
        !XL_WriteBytes(s, out.data(), rows * plan.outRow)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int XL_DownloadPattern(XLGraphicsContext& g, const XLPaint& paint, uint16_t& id) {
  if (!g.spool || !g.quality) {
    return 0;
  }
  // A pattern the page has defined at this size is selected by its id.
  for (uint16_t i = 0; i < g.patterns.size(); ++i) {
    const XLDefinedPattern& defined = g.patterns[i];
    if (!defined.name.empty() && defined.name == paint.patternName && defined.destWidth == paint.destWidth &&
        defined.destHeight == paint.destHeight) {
      id = i;
      return 1;
    }
  }
  SpoolResource* copy = RS_OpenResource(g.spool, 0, paint.patternName);
  if (!copy) {
    return 0;
  }
  // The reader is closed on every way out.
  std::unique_ptr<SpoolResource, int (*)(SpoolResource*)> reader(copy, &ResourceSpool::closeReader);
  const SpoolStore& store = *copy->store;
  uint32_t rowBytes = uint32_t(ResourceSpool::patternRowBytes(copy));
  // A pattern whose size says more rows than its blocks hold is refused
  // before its record is made (the size comes from the pattern's record).
  const uint64_t wanted = uint64_t(store.height) * rowBytes;
  if (wanted > storedBytes(store) || wanted > UINT32_MAX) {
    return 0;
  }
  int32_t colourType = store.colourSpace == 0 ? 0 : store.colourSpace == 3 ? 3 : 1;
  if (!XL_SetPatternRecord(g.sent.pattern, uint32_t(wanted), store.colourMapping, store.depthCode, colourType,
                           store.width, store.height, uint8_t(store.pad))) {
    return 0;
  }
  XLPatternRecord& p = *g.sent.pattern;
  const int mode = g.quality->monochrome ? 0 : 1;
  // Everything is checked before BeginRastPattern, so a refusal leaves no
  // open pattern.
  PatternRows plan;
  if (p.height > 65535 || !planRows(p, mode, plan) || plan.length == 0) {
    return 0;
  }
  const uint16_t defining = uint16_t(g.sent.patternToggle);
  const XLStreamRef& s = g.stream;
  if (!XL_BeginRastPattern(s, defining, p.colourMapping, p.bitDepth, p.width, p.height, paint.destWidth,
                           paint.destHeight)) {
    return 0;
  }
  id = defining;
  p.id = id;
  g.sent.patternToggle = g.sent.patternToggle == 0 ? 1 : 0;
  g.patterns[id] = XLDefinedPattern{};
  if (!OP_BeginReadRastPattern(s, uint16_t(p.height), padMultiple(p.pad), plan.length) ||
      !sendRows(s, copy, p, plan) || !XL_EndRastPattern(s)) {
    return 0;
  }
  g.patterns[id] = XLDefinedPattern{paint.patternName, paint.destWidth, paint.destHeight};
  return 1;
}
