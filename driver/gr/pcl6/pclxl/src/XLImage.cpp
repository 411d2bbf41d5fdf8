#include "XLImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "XLEncoders.h"
#include "XLStatement.h"
#include "XLStateWriters.h"

uint8_t XL_CompressMode(int32_t code) {
  static const struct {
    int32_t code;
    uint8_t mode;
  } kRows[] = {{kCompressNone, 0}, {kCompressRle, 1}, {kCompressJpeg, 2}, {kCompressDeltaRow, 3}};
  for (const auto& row : kRows) {
    if (row.code == code) {
      return row.mode;
    }
  }
  return 0;
}

namespace {

// Rows of a ReadImage block of an image not sent whole.
constexpr int32_t kBlockRows = 128;
// A JPEG stream's coded data goes to its file in pieces of this size.
constexpr size_t kParkBytes = 64 * 1024;

XLCompression compression(int32_t code) {
  switch (code) {
    case kCompressNone:
      return XL_CompressNone;
    case kCompressRle:
      return XL_CompressRle;
    case kCompressJpeg:
      return XL_CompressJpeg;
    case kCompressDeltaRow:
      return XL_ImageCompress;
    default:
      return nullptr;
  }
}

// Four-byte pixels to blue-green-red, for the JPEG coder on a colour device.
int quadToBgr(uint8_t* dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t dstAlign, uint32_t srcAlign) {
  if (!dst || !src || !w || !h) {
    return 0;
  }
  uint32_t in = imageRowBytes(w, srcAlign, 8, 4), out = imageRowBytes(w, dstAlign, 8, 3);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      std::memcpy(dst + size_t(y) * out + 3 * x, src + size_t(y) * in + 4 * x, 3);
    }
  }
  return 1;
}

// Components of the rows the JPEG coder gets: three for colour rows, one
// for gray ones (after the band's conversion).
int jpegComponents(const XLImageFilterRecord& f) {
  const int32_t colourType = f.convert ? (f.convert == quadToBgr ? 1 : f.colourOutput) : f.colourType;
  return colourType != 0 ? 3 : 1;
}

int create(XLGraphicsContext* g, XLFilterCreate* a) {
  if (!g || !a || !a->input || !a->input->info || a->input->format != 0) {
    return 255;
  }
  auto f = new (std::nothrow) XLImageFilterRecord;
  if (!f) {
    return 255;
  }
  const XLImageDescriptor& d = *a->input;
  f->input = d;
  f->output = d;
  f->colourType = d.info->colourType;
  f->colourOutput = g->image.colourOutput;
  f->quality = d.info->quality;
  f->jpeg = g->jpeg;
  const bool jpeg =
      d.info->quality != 90 && d.width >= 8 && d.height >= 8 && !d.indexed && d.bitDepth == 4 && d.info->photo == 1;
  if (jpeg) {
    f->output.compression = g->image.photoCompression;
    f->output.alignment = 1;
    a->bandHeight = -1;
  } else {
    f->output.compression = g->image.defaultCompression;
    a->bandHeight = kBlockRows;
  }
  f->bandHeight = a->bandHeight;
  f->compress = compression(f->output.compression);
  if (!f->compress) {
    delete f;
    return 255;
  }
  if (!d.indexed) {
    if (jpeg && f->colourOutput) {
      f->convert = f->colourType == 3 ? quadToBgr : nullptr;
    } else {
      f->convert = XL_SelectColorConversion(f->colourType, f->colourOutput);
    }
  }
  if (f->compress == XL_CompressJpeg && f->jpeg) {
    f->bands = f->jpeg->begin(uint32_t(d.width), d.alignment, jpegComponents(*f), f->quality);
  }
  a->fedInBands = f->bands != nullptr || a->bandHeight == kBlockRows;
  a->filter = f;
  a->output = f->output;
  return 1;
}

// Whether the band's bytes hold its rows at the image's width, as the
// conversion or the JPEG coder reads them (rowBytes each). A band whose
// record disagrees with the image's width or colour type is refused rather
// than read past its end.
bool holdsRows(const XLFilterBand& a, uint32_t rowBytes) {
  return rowBytes != 0 && size_t(rowBytes) * uint32_t(a.rows) <= a.count;
}

// The band as its compression takes it: checked, and converted into
// `converted` when the image's colours are.
bool prepare(const XLFilterBand* a, XLBand& b, std::vector<uint8_t>& converted) {
  if (!a || !a->filter || a->filter->input.format != 0 || a->rows <= 0 || !a->data) {
    return false;
  }
  XLImageFilterRecord& f = *a->filter;
  const XLImageDescriptor& d = f.input;
  const uint32_t width = uint32_t(d.width);
  if (f.convert && !holdsRows(*a, imageRowBytes(width, d.alignment, 8, uint32_t(XL_BytesPerPixel(f.colourType))))) {
    return false;
  }
  if (!f.convert && f.compress == XL_CompressJpeg &&
      !holdsRows(*a, imageRowBytes(width, d.alignment, 8, f.colourType != 0 ? 3 : 1))) {
    return false;
  }
  b.width = width;
  b.rows = uint32_t(a->rows);
  b.alignment = d.alignment;
  b.bitDepth = d.bitDepth;
  b.colourType = f.colourType;
  b.colourOutput = f.colourOutput;
  b.indexed = d.indexed;
  b.reference = &f.reference;
  b.scratch = &f.scratch;
  b.quality = f.quality;
  b.jpeg = f.jpeg;
  if (f.convert) {
    const bool toBgr = f.convert == quadToBgr;
    uint32_t components = toBgr ? 3 : (d.indexed || !f.colourOutput) ? 1 : 3;
    uint32_t row = imageRowBytes(b.width, d.alignment, uint32_t(XL_BitsPerChannel(d.bitDepth)), components);
    if (f.convert == XL_ConvertBgrToRgb && f.compress == XL_ImageCompress && XL_BitsPerChannel(d.bitDepth) == 8) {
      // The delta-row coder copies every row anyway: it turns them as it does.
      b.colourType = f.colourOutput;
      b.data = a->data;
      b.rowBytes = row;
      b.count = row * b.rows;
      b.swapRedBlue = true;
      return true;
    }
    converted.assign(std::max<size_t>(a->count, size_t(row) * b.rows) + 16, 0);
    if (!f.convert(converted.data(), a->data, b.width, b.rows, d.alignment, d.alignment)) {
      return false;
    }
    b.colourType = toBgr ? 1 : f.colourOutput;
    b.data = converted.data();
    b.rowBytes = row;
    b.count = row * b.rows;
  } else {
    b.data = a->data;
    b.rowBytes = a->count / b.rows;
    b.count = a->count;
  }
  return true;
}

int output(XLFilterBand* a, int32_t startRow, int32_t rows, std::vector<uint8_t>& bytes, uint32_t count) {
  XLImageFilterRecord& f = *a->filter;
  f.last.startRow = startRow;
  f.last.rows = rows;
  f.last.count = count;
  bytes.resize(std::min<size_t>(count, bytes.size()));
  f.last.bytes.swap(bytes);
  f.last.parked = nullptr;
  f.last.parkedBytes = 0;
  f.last.parkedAt = 0;
  a->output = &f.last;
  return 1;
}

int band(XLFilterBand* a) {
  XLBand b;
  std::vector<uint8_t> converted;
  if (!prepare(a, b, converted)) {
    return 255;
  }
  uint32_t n = a->filter->compress(b);
  if (n == 0) {
    return 255;
  }
  return output(a, a->startRow, a->rows, b.out, n);
}

// Whether the filter codes its image in blocks that may be fed.
bool fedInBlocks(const XLImageFilterRecord& f) { return f.bandHeight == kBlockRows; }

// The rows fed so far as the block they make.
int giveFed(XLFilterBand* a) {
  XLImageFilterRecord& f = *a->filter;
  const int32_t rows = f.fedRows;
  f.fedRows = 0;
  return output(a, f.fedStart, rows, f.fed, uint32_t(f.fed.size()));
}

// A band of a block: coded now, after the rows of its block fed before.
int feedBlock(XLFilterBand* a) {
  XLImageFilterRecord& f = *a->filter;
  XLBand b;
  std::vector<uint8_t> converted;
  if (a->rows <= 0 || a->rows > kBlockRows - f.fedRows || !prepare(a, b, converted)) {
    return 255;
  }
  const uint32_t n = f.compress(b);
  if (f.fedRows == 0) {
    f.fedStart = a->startRow;
    f.fed.clear();
  }
  if (n == 0 || f.fed.size() + n > 0xFFFFFFFFu) {
    return 255;
  }
  f.fed.insert(f.fed.end(), b.out.begin(), b.out.begin() + n);
  f.fedRows += a->rows;
  a->output = nullptr;
  return f.fedRows == kBlockRows ? giveFed(a) : 1;
}

// Moves the coded data gathered in f.fed to the image's file. False when
// the file fails once it holds some (the stream is then lost); when it
// cannot be made, the data stays where it is.
bool park(XLImageFilterRecord& f) {
  if (f.parkingFailed) {
    return true;
  }
  if (!f.parked) {
    auto file = std::make_unique<TemporaryStoreFile>("jpegdata");
    if (!file->create()) {
      f.parkingFailed = true;
      return true;
    }
    f.parked = std::move(file);
  }
  if (!f.fed.empty() && !f.parked->append(f.fed.data(), f.fed.size())) {
    return false;
  }
  f.fed.clear();
  return true;
}

// The JPEG stream's coded data complete so far, gathered and parked a
// piece at a time.
bool gatherCoded(XLImageFilterRecord& f) {
  std::vector<uint8_t> part;
  if (!f.bands->takeCoded(part)) {
    return false;
  }
  f.fed.insert(f.fed.end(), part.begin(), part.end());
  return f.fed.size() < kParkBytes || park(f);
}

int feed(XLFilterBand* a) {
  if (!a || !a->filter) {
    return 255;
  }
  if (fedInBlocks(*a->filter)) {
    return feedBlock(a);
  }
  XLBand b;
  std::vector<uint8_t> converted;
  if (!a->filter->bands || !prepare(a, b, converted)) {
    return 255;
  }
  XLImageFilterRecord& f = *a->filter;
  if (f.fedRows == 0) {
    f.fedStart = a->startRow;
  }
  if (!f.bands->write(b.data, b.rows) || !gatherCoded(f)) {
    f.bands.reset();
    return 255;
  }
  f.fedRows += a->rows;
  a->output = nullptr;
  return 1;
}

int finish(XLFilterBand* a) {
  if (a && a->filter && fedInBlocks(*a->filter)) {
    a->output = nullptr;
    return a->filter->fedRows > 0 ? giveFed(a) : 1;
  }
  if (!a || !a->filter || !a->filter->bands || a->filter->fedRows == 0) {
    return 255;
  }
  XLImageFilterRecord& f = *a->filter;
  std::vector<uint8_t> bytes;
  const size_t headers = f.bands->headerLength();
  bool ok = f.bands->finish(bytes) && headers <= bytes.size();
  f.bands.reset();
  if (ok && f.parked && f.parked->size() > 0) {
    // The coded data waits in the file, between the headers and the rest.
    ok = park(f) && bytes.size() + f.parked->size() <= 0xFFFFFFFFu &&
         output(a, f.fedStart, f.fedRows, bytes, uint32_t(bytes.size() + f.parked->size()));
    f.last.parked = f.parked.get();
    f.last.parkedBytes = f.parked->size();
    f.last.parkedAt = headers;
    return ok ? 1 : 255;
  }
  // The coded data gathered in memory goes in its place.
  bytes.insert(bytes.begin() + std::ptrdiff_t(std::min(headers, bytes.size())), f.fed.begin(), f.fed.end());
  std::vector<uint8_t>().swap(f.fed);
  ok = ok && !bytes.empty() && bytes.size() <= 0xFFFFFFFFu;
  return ok ? output(a, f.fedStart, f.fedRows, bytes, uint32_t(bytes.size())) : 255;
}

}  // namespace

int XL_ImageFilter(XLGraphicsContext* g, int message, void* argument) {
  switch (message) {
    case kFilterCreate:
      return create(g, static_cast<XLFilterCreate*>(argument));
    case kFilterBand:
      return band(static_cast<XLFilterBand*>(argument));
    case kFilterDestroy:
      delete static_cast<XLImageFilterRecord*>(argument);
      return 1;
    case kFilterFeed:
      return feed(static_cast<XLFilterBand*>(argument));
    case kFilterFinish:
      return finish(static_cast<XLFilterBand*>(argument));
    case kFilterNothing:
      return 1;
    case kFilterRelease: {
      auto a = static_cast<XLFilterBand*>(argument);
      if (a && a->filter) {
        std::vector<uint8_t>().swap(a->filter->last.bytes);
        a->filter->last.count = 0;
        a->filter->last.parked = nullptr;
        a->filter->last.parkedBytes = 0;
        a->output = nullptr;
      }
      return 1;
    }
    default:
      return 255;
  }
}

// ---------------------------------------------------------------------------
// Compression callbacks.

uint32_t XL_CompressNone(XLBand& b) {
  if (!b.data || b.count == 0) {
    return 0;
  }
  b.out.assign(b.data, b.data + b.count);
  return b.count;
}

uint32_t XL_PackBits(const uint8_t* row, uint32_t length, uint8_t* out) {
  uint32_t n = 0, i = 0;
  while (i < length) {
    uint32_t run = 1;
    while (i + run < length && run < 128 && row[i + run] == row[i]) {
      ++run;
    }
    if (run >= 2) {
      out[n++] = uint8_t(1 - int(run));
      out[n++] = row[i];
      i += run;
      continue;
    }
    // Literal bytes up to the next run of two or the end of the row.
    uint32_t start = i, count = 0;
    while (i < length && count < 128 && !(i + 1 < length && row[i + 1] == row[i])) {
      ++i;
      ++count;
    }
    out[n++] = uint8_t(count - 1);
    std::memcpy(out + n, row + start, count);
    n += count;
  }
  return n;
}

uint32_t XL_CompressRle(XLBand& b) {
  if (!b.data || b.rows == 0 || b.rowBytes == 0) {
    return 0;
  }
  b.out.resize(size_t(b.rowBytes) * b.rows * 2 + 2);
  uint32_t n = 0;
  for (uint32_t r = 0; r < b.rows; ++r) {
    n += XL_PackBits(b.data + size_t(r) * b.rowBytes, b.rowBytes, b.out.data() + n);
  }
  return n;
}

uint32_t XL_CompressJpeg(XLBand& b) {
  if (!b.data || !b.jpeg) {
    return 0;
  }
  uint32_t capacity = b.rowBytes * b.rows + 4096;
  b.out.resize(capacity);
  return b.jpeg->encode(b.out.data(), capacity, b.data, b.width, b.rows, b.alignment, 8, b.colourType != 0 ? 3 : 1,
                        b.quality);
}

namespace {

// The rows of a band as the delta-row coder reads them: each padded with
// zeros to its aligned length, and turned from blue-green-red to
// red-green-blue on the way where the band asks for it. A row that needs
// neither is read where the band holds it. The copies are made in two rows
// of `copies` (2 * padded bytes), each written whole before it is read.
class DeltaRows {
 public:
  DeltaRows(const XLBand& b, uint32_t length, uint32_t padded, uint32_t stride, uint8_t* copies)
      : b_(b), length_(length), padded_(padded), stride_(stride), copies_{copies, copies + padded} {}
  // Whether row r, whole in the band, holds what the row before it holds:
  // it codes to nothing against it.
  bool repeats(uint32_t r) const {
    const size_t at = size_t(r) * stride_;
    return r > 0 && at + length_ <= b_.count && std::memcmp(b_.data + at, b_.data + at - stride_, length_) == 0;
  }
  // Row r, made where the seed is not.
  const uint8_t* row(uint32_t r, const uint8_t* seed) {
    const size_t at = size_t(r) * stride_;
    const uint32_t have = b_.count > at ? uint32_t(std::min<size_t>(b_.count - at, padded_)) : 0;
    const uint8_t* from = b_.data + at;
    if (!b_.swapRedBlue && have == padded_ && padded_ == length_) {
      return from;
    }
    uint8_t* to = copies_[copies_[0] == seed ? 1 : 0];
    const uint32_t n = std::min(have, length_);
    if (b_.swapRedBlue) {
      XL_SwapRedBlue(to, from, n / 3);
    } else {
      std::memcpy(to, from, n);
    }
    std::memset(to + n, 0, padded_ - n);
    return to;
  }

 private:
  const XLBand& b_;
  uint32_t length_, padded_, stride_;
  // Two, so that the seed stays while the next row is made.
  uint8_t* copies_[2];
};

}  // namespace

uint32_t XL_ImageCompress(XLBand& b) {
  try {
    // One component for indexed and gray rows (a gray image stays gray on
    // a colour device), three for colour rows.
    const uint32_t components = (b.indexed || !b.colourOutput || b.colourType == 0) ? 1 : 3;
    const uint32_t bits = uint32_t(XL_BitsPerChannel(b.bitDepth));
    if (bits == 0) {
      throw std::runtime_error("cChannel or ucBitDepth = 0");
    }
    if (!b.data || b.width == 0 || b.rows == 0) {
      throw std::runtime_error("ISMEnt_SUP_ClearAlign failed.");
    }
    const uint32_t length = (b.width * components * bits + 7) / 8;
    const uint32_t padded = imageRowBytes(b.width, b.alignment, bits, components);
    const uint32_t stride = std::max(b.rowBytes, padded);
    if (size_t(stride) * b.rows > b.count + size_t(stride)) {
      throw std::runtime_error("ISMEnt_SUP_ClearAlign failed.");
    }
    if (b.reference->size() != padded) {
      b.reference->assign(padded, 0);
    }
    // Two row copies, then room for the worst case of a row: its length
    // field, every byte replaced, a command byte per eight and the offset
    // bytes. Each row is coded there and goes on at the length it came to.
    std::vector<uint8_t> own;
    std::vector<uint8_t>& scratch = b.scratch ? *b.scratch : own;
    const size_t room = 2 + size_t(padded) * 2 + 8;
    scratch.resize(size_t(padded) * 2 + room);
    uint8_t* coded = scratch.data() + size_t(padded) * 2;
    b.out.clear();
    DeltaRows rows(b, length, padded, stride, scratch.data());
    const uint8_t* seed = b.reference->data();
    for (uint32_t r = 0; r < b.rows; ++r) {
      if (rows.repeats(r)) {
        b.out.insert(b.out.end(), 2, 0);
        continue;
      }
      const uint8_t* row = rows.row(r, seed);
      int32_t size = compressDeltaRow(row, seed, padded, coded + 2, uint32_t(room - 2));
      if (size < 0) {
        throw std::runtime_error("lCompressSize < 0");
      }
      coded[0] = uint8_t(size);
      coded[1] = uint8_t(size >> 8);
      b.out.insert(b.out.end(), coded, coded + 2 + size);
      seed = row;
    }
    std::memmove(b.reference->data(), seed, padded);
    return uint32_t(b.out.size());
  } catch (const std::exception&) {
    return 0;
  }
}

// ---------------------------------------------------------------------------
// Image statements.

int XL_BeginImage(XLSR s, int32_t mapping, int32_t bitDepth, uint32_t width, uint32_t height, float destWidth,
                  float destHeight) {
  uint8_t depth;
  switch (bitDepth) {
    case 1:
      depth = 0;
      break;
    case 3:
      depth = 1;
      break;
    case 4:
      depth = 2;
      break;
    default:
      return 0;
  }
  int64_t dw, dh;
  // Destination sizes that uint16 cannot carry are refused, not cut.
  if ((mapping != 0 && mapping != 1) || width > 65535 || height > 65535 || !XL_Truncate(destWidth, dw) ||
      !XL_Truncate(destHeight, dh) || dw < 0 || dh < 0 || dw > 65535 || dh > 65535) {
    return 0;
  }
  return OP_BeginImage(s, uint8_t(mapping), depth, uint16_t(width), uint16_t(height), uint16_t(dw), uint16_t(dh));
}

int XL_EndImage(XLSR s) { return OP_EndImage(s); }

int XL_BeginImageCallback(XLGraphicsContext& g, int32_t mapping, int32_t bitDepth, int32_t code, uint8_t pad,
                          uint32_t width, uint32_t height, float x, float y, float destWidth, float destHeight) {
  if (!XL_FlushImageGroup(g)) {
    return 0;
  }
  g.image.compression = code;
  g.image.pad = pad;
  return XL_SetCursor(g.stream, x, y) &&
         XL_BeginImage(g.stream, mapping, bitDepth, width, height, destWidth, destHeight);
}

int XL_ReadImageCallback(XLGraphicsContext& g, uint32_t startRow, uint32_t rows, uint32_t count, const uint8_t* data) {
  if (startRow > 65535 || rows > 65535 || !data) {
    return 0;
  }
  return OP_ReadImage(g.stream, uint16_t(startRow), uint16_t(rows), XL_CompressMode(g.image.compression), g.image.pad,
                      count, data);
}

int XL_ReadImageOutput(XLGraphicsContext& g, const XLBandOutput& out) {
  if (!out.parked || out.parkedBytes == 0) {
    return XL_ReadImageCallback(g, uint32_t(out.startRow), uint32_t(out.rows), out.count, out.bytes.data());
  }
  if (out.startRow < 0 || out.startRow > 65535 || out.rows < 0 || out.rows > 65535 || out.parkedAt > out.bytes.size() ||
      out.bytes.size() + out.parkedBytes != out.count ||
      !OP_BeginReadImage(g.stream, uint16_t(out.startRow), uint16_t(out.rows), XL_CompressMode(g.image.compression),
                         g.image.pad, out.count)) {
    return 0;
  }
  if (out.parkedAt > 0 && !XL_WriteBytes(g.stream, out.bytes.data(), out.parkedAt)) {
    return 0;
  }
  std::vector<uint8_t> piece(size_t(std::min<uint64_t>(out.parkedBytes, kParkBytes)));
  for (uint64_t at = 0; at < out.parkedBytes;) {
    const size_t n = size_t(std::min<uint64_t>(piece.size(), out.parkedBytes - at));
    if (!out.parked->read(at, piece.data(), n) || !XL_WriteBytes(g.stream, piece.data(), n)) {
      return 0;
    }
    at += n;
  }
  const size_t rest = out.bytes.size() - out.parkedAt;
  return rest == 0 || XL_WriteBytes(g.stream, out.bytes.data() + out.parkedAt, rest);
}

int XL_EndImageCallback(XLGraphicsContext& g) { return XL_EndImage(g.stream); }

int XL_SendImage(XLGraphicsContext& g, const XLImageDescriptor& d, const uint8_t* pixels, uint32_t rowBytes, float x,
                 float y, float destWidth, float destHeight) {
  XLFilterCreate create;
  create.input = &d;
  if (XL_ImageFilter(&g, kFilterCreate, &create) != 1) {
    return 0;
  }
  XLImageFilterRecord* filter = create.filter;
  int ok = XL_BeginImageCallback(g, d.indexed ? 1 : 0, d.bitDepth, create.output.compression, create.output.alignment,
                                 uint32_t(d.width), uint32_t(d.height), x, y, destWidth, destHeight);
  const int32_t bandHeight = create.bandHeight < 0 ? d.height : create.bandHeight;
  for (int32_t row = 0; ok && row < d.height; row += bandHeight) {
    XLFilterBand band;
    band.filter = filter;
    band.startRow = row;
    band.rows = std::min(bandHeight, d.height - row);
    band.count = uint32_t(band.rows) * rowBytes;
    band.data = pixels + size_t(row) * rowBytes;
    ok = XL_ImageFilter(&g, kFilterBand, &band) == 1 &&
         XL_ReadImageCallback(g, uint32_t(band.output->startRow), uint32_t(band.output->rows), band.output->count,
                              band.output->bytes.data());
    XL_ImageFilter(&g, kFilterRelease, &band);
  }
  ok = ok && XL_EndImageCallback(g);
  XL_ImageFilter(&g, kFilterDestroy, filter);
  return ok;
}
