/*
 * Rebuilds the pictures of a parsed stream as unpadded 8-bit gray or RGB pixels. It walks the
 * operators in order, keeping the current colour space, and BeginImage sets up a picture if its
 * format is one handled here. Each ReadImage block is then decompressed and copied to its rows,
 * and EndImage hands the picture to the caller. The seed row is shared by the blocks of one image,
 * so they must be decoded in stream order.
 */
#include "PclxlPictures.h"

#include <algorithm>
#include <cstring>

#include "RasterData.h"

namespace pclxl {
namespace {

// Enumerations of the stream format.
const int kGray = 1, kRgb = 2, kSrgb = 6, kDirectPixel = 0, k8Bit = 2;
const int kNoCompression = 0, kRle = 1, kJpeg = 2, kDeltaRow = 3;

// Operator::num() gives 0 for a missing attribute; this lets the caller choose, as with a
// PadBytesMultiple of 4.
double numberOr(const Operator& op, const std::string& name, double fallback) {
  return op.has(name) ? op.num(name) : fallback;
}

// The rows of one block, unpadded, or false with `why`.
bool blockRows(const Operator& op, const Picture& p, std::vector<uint8_t>& seed, std::vector<uint8_t>& rows,
               std::string& why) {
  const size_t count = raster::wholeCount(numberOr(op, "BlockHeight", 0));
  const size_t pad = raster::wholeCount(numberOr(op, "PadBytesMultiple", 4));
  // `line` is the pixel bytes of a row and `padded` what the block stores: 5 RGB pixels make 15
  // bytes, stored as 16 with a multiple of 4.
  const size_t line = p.width * size_t(p.components), padded = raster::rowBytes(p.width, 8 * size_t(p.components), pad);
  std::vector<uint8_t> bytes;
  switch (raster::wholeInt(numberOr(op, "CompressMode", kNoCompression))) {
    case kNoCompression:
      bytes = op.data;
      break;
    case kRle:
      if (!raster::unpackBits(op.data, bytes, why)) return false;
      break;
    case kJpeg:
      // The decoder fills `rows` itself, so JPEG data skips the removal of padding below.
      return raster::decodeJpeg(op.data, p.width, count, p.components, &rows, why);
    case kDeltaRow:
      // Row by row: each is a two-byte length and its commands.
      for (size_t at = 0, row = 0; row < count; ++row) {
        if (at + 2 > op.data.size()) {
          why = "delta-row data cut short";
          return false;
        }
        // The length has its low byte first and does not count itself: 05 00 gives 2 + 5 = 7 bytes
        // to step over.
        const size_t length = 2 + (size_t(op.data[at]) | size_t(op.data[at + 1]) << 8);
        if (at + length > op.data.size()) {
          why = "delta-row data cut short";
          return false;
        }
        const std::vector<uint8_t> one(op.data.begin() + long(at), op.data.begin() + long(at + length));
        // The seed goes in as the row above and comes out as this row, which is then appended.
        if (!raster::applyDeltaRows(one, 1, seed, why)) return false;
        bytes.insert(bytes.end(), seed.begin(), seed.end());
        at += length;
      }
      break;
    default:
      why = "unknown compression";
      return false;
  }
  // Delta rows were appended at the seed's length, without padding, so they are stepped through by
  // that length and not by the padded one.
  const size_t stride = raster::wholeInt(numberOr(op, "CompressMode", 0)) == kDeltaRow ? seed.size() : padded;
  if (stride < line || bytes.size() < stride * count) {
    why = "the block holds fewer bytes than its rows";
    return false;
  }
  rows.resize(line * count);
  for (size_t r = 0; r < count; ++r) std::memcpy(rows.data() + r * line, bytes.data() + r * stride, line);
  return true;
}

}  // namespace

void decodePictures(const Stream& stream, const std::function<void(const Picture&)>& take) {
  Picture p;
  int colourSpace = kGray;  // the device's until a page sets one
  bool open = false;
  std::vector<uint8_t> seed;
  for (const Operator& op : stream.operators) {
    if (op.name == "SetColorSpace") {
      colourSpace = raster::wholeInt(numberOr(op, "ColorSpace", 0));
      if (colourSpace == kSrgb) colourSpace = kRgb;
    } else if (op.name == "BeginImage") {
      // While `open` is false, the ReadImage and EndImage of an image not handled here are passed
      // over, and `take` is not called for it.
      open = (colourSpace == kGray || colourSpace == kRgb) &&
             raster::wholeInt(numberOr(op, "ColorMapping", kDirectPixel)) == kDirectPixel && raster::wholeInt(op.num("ColorDepth")) == k8Bit;
      if (!open) continue;
      p = Picture();
      p.width = raster::wholeCount(op.num("SourceWidth"));
      p.height = raster::wholeCount(op.num("SourceHeight"));
      p.components = colourSpace == kRgb ? 3 : 1;
      // Rows that no block fills, or whose block fails, stay zero.
      p.pixels.assign(p.width * p.height * size_t(p.components), 0);
      // Cleared per image and not per block, so the first delta row of a block builds on the last
      // row of the block before.
      seed.assign(raster::rowBytes(p.width, 8 * size_t(p.components), 1), 0);
    } else if (op.name == "ReadImage" && open) {
      const size_t start = raster::wholeCount(numberOr(op, "StartLine", 0));
      const size_t count = raster::wholeCount(numberOr(op, "BlockHeight", 0));
      std::vector<uint8_t> rows;
      std::string why;
      // A block that overruns is refused whole, not clipped: start 8 with 8 rows in an image of 12
      // gives 16.
      if (start + count > p.height)
        why = "rows beyond the image";
      else if (blockRows(op, p, seed, rows, why))
        std::copy(rows.begin(), rows.end(), p.pixels.begin() + long(start * p.width * size_t(p.components)));
      // The first problem is kept, and later blocks are still decoded.
      if (!why.empty() && p.problem.empty()) p.problem = "rows " + std::to_string(start) + ": " + why;
    } else if (op.name == "EndImage" && open) {
      open = false;
      // The picture is lent by reference and replaced at the next image, so a receiver must copy
      // what it wants to keep.
      take(p);
    }
  }
}

}  // namespace pclxl
