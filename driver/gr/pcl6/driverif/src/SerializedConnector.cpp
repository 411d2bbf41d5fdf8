// The graphics core connector over the drawing-record format.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <new>

#include "DeviceSettingIF.h"
#include "DrawingRecords.h"
#include "GraphicsCoreConnector.h"
#include "ImagePixelOps.h"

using records::InnerWriter;

namespace GRDDI {

namespace {

// Writes each connector call as a binary record and hands it to the job core. A record has an
// 8-byte header with its code and whole length, and a block puts an outer header before one or
// more records. Short records are built on the stack, longer ones in the reused block_ and whole
// paths in path_, while image rows and text runs go as structures pointing at the caller's data.
// The core is made by beginJob, and drawing calls fail until then. Exceptions inside guarded calls
// become false.
template <typename F>
bool guarded(F&& f) {
  try {
    return f();
  } catch (...) {
    return false;
  }
}

// Indexed flag and depth code of an image surface's format; false for
// formats an image cannot have.
bool imageDepth(ULONG format, bool gray, DWORD& indexed, DWORD& depth) {
  switch (format) {
    case BMF_1BPP:
      indexed = 1, depth = 1;
      return true;
    case BMF_4BPP:
      indexed = 1, depth = 3;
      return true;
    case BMF_8BPP:
      // In gray mode 8-bit pixels are levels, not indices. paletteOf must agree, and does so by
      // giving that case no entries.
      indexed = gray ? 0 : 1, depth = 4;
      return true;
    case BMF_24BPP:
      indexed = 0, depth = 4;
      return true;
    default:
      return false;
  }
}

// The most bytes of image rows one record carries.
constexpr DWORD kImageBandBytes = 1u << 20;

// FIX has four fraction bits, and the shift drops them towards minus infinity: 0x1F, which is
// 1.9375, becomes 1, and -1 becomes -1. The offset is in whole pixels.
float fixToFloat(FIX v, LONG offset) { return static_cast<float>((v >> 4) + offset); }

// Low bytes first, as the record writer puts them.
void put32(BYTE* at, DWORD v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(at, &v, 4);  // the record's order is the host's
#else
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
#endif
}
DWORD bitsOf(float v) {
  DWORD bits;
  // Copying the bytes reads the bit pattern without breaking the aliasing rules; 1.0f gives
  // 0x3F800000, stored as 00 00 80 3F.
  std::memcpy(&bits, &v, 4);
  return bits;
}
void putF32(BYTE* at, float v) { put32(at, bitsOf(v)); }

// A record's header as the record writer makes it: the code, a zero word
// and the record's whole length.
void putRecordHeader(BYTE* at, WORD code, DWORD length) {
  at[0] = static_cast<BYTE>(code);
  at[1] = static_cast<BYTE>(code >> 8);
  at[2] = at[3] = 0;
  put32(at + 4, length);
}

// A block's outer header: the drawing records' code, three zero bytes and
// the length of the records that follow.
void putOuterHeader(BYTE* at, DWORD payload) { putRecordHeader(at, records::DrawingRecords, payload); }

// One record of `values` (at most two) 32-bit values at `at`, the bytes the
// record writer makes for it; answers its length.
DWORD putShortRecord(BYTE* at, WORD code, DWORD values, DWORD first, DWORD second) {
  // The length includes the header, so a record of one value is 12 bytes and one of two is 16. The
  // caller must provide that much room, as nothing here checks it.
  const DWORD n = records::kInnerHeader + 4 * values;
  putRecordHeader(at, code, n);
  if (values > 0) put32(at + 8, first);
  if (values > 1) put32(at + 12, second);
  return n;
}

// Only winding mode gives 0; other values, including alternate mode, give 1.
DWORD fillRuleOf(FLONG mode) { return mode == FP_WINDINGMODE ? 0 : 1; }

// The red, green and blue bytes of a colour and a zero.
DWORD colourBytes(DWORD color) { return color & 0x00FFFFFFu; }

// The values of the line attribute records.
float lineWidthOf(XFORMOBJ* xform, const LINEATTRS* a) {
  // Lines that are not geometric keep this width of one unit. A geometric width is multiplied by
  // the average of the two diagonal scales: width 2 with scales 4 and 6 gives 10. Zero is replaced
  // by 1 both before and after scaling.
  float width = 1.0f;
  if (a && (a->fl & LA_GEOMETRIC)) {
    width = a->elWidth.e == 0.0f ? 1.0f : a->elWidth.e;
    float scale = 1.0f;
    XFORML m;
    if (xform && XFORMOBJ_iGetXform(xform, &m) != 0xFFFFFFFFu) scale = (std::fabs(m.eM11) + std::fabs(m.eM22)) / 2;
    width *= scale;
    if (width == 0.0f) width = 1.0f;
  }
  return width;
}

DWORD lineJoinOf(const LINEATTRS* a) {
  // Without geometric attributes the join is the same as a round one. A join value outside the
  // three known kinds is written as 3.
  if (!a || !(a->fl & LA_GEOMETRIC)) return 1;
  return a->iJoin == JOIN_ROUND ? 1 : a->iJoin == JOIN_BEVEL ? 2 : a->iJoin == JOIN_MITER ? 0 : 3;
}

float miterLimitOf(const LINEATTRS* a) {
  // The limit is capped at 32767, and 10 is used when the line is neither geometric nor styled.
  // Unlike the join and cap, a styled line that is not geometric uses its own value here.
  return a && (a->fl & (LA_GEOMETRIC | LA_STYLED)) ? std::min(a->eMiterLimit, 32767.0f) : 10.0f;
}

DWORD lineCapOf(const LINEATTRS* a) {
  if (!a || !(a->fl & LA_GEOMETRIC)) return 0;
  return a->iEndCap == ENDCAP_ROUND ? 1 : a->iEndCap == ENDCAP_SQUARE ? 2 : 0;
}

}  // namespace

// Only stores its arguments; the core is not made until beginJob. The lock and setting are plain
// pointers that this object does not delete, so the setting must stay alive until rebindDevice
// replaces it.
SerializedConnector::SerializedConnector(HMODULE module, CriticalSection* lock, std::shared_ptr<Printer> printer,
                                         DeviceSettingIF* setting, JobCoreFactory factory)
    : module_(module), lock_(lock), printer_(std::move(printer)), setting_(setting), factory_(std::move(factory)) {}

SerializedConnector::~SerializedConnector() { releaseJob(); }

// The common way out for finished blocks. With no core, before beginJob or after releaseJob, it
// reports failure instead of dropping the block silently.
bool SerializedConnector::deliver(const std::vector<BYTE>& block) {
  if (!core_ || block.empty()) return false;
  return core_->receive(block.data(), static_cast<DWORD>(block.size()));
}

bool SerializedConnector::outer(BYTE code, const std::string& text) {
  return guarded([&] { return deliver(records::outerBlock(code, text.data(), text.size())); });
}

namespace {
// Leaves room for the outer header, whose length is not known until the records are written.
// Reusing the vector keeps its memory from one block to the next.
void beginBlock(std::vector<BYTE>& block) { block.assign(records::kOuterHeader, 0); }
void endBlock(std::vector<BYTE>& block) {
  // The outer length counts only what follows the outer header, unlike a record's length, which
  // includes its own header.
  putOuterHeader(block.data(), static_cast<DWORD>(block.size() - records::kOuterHeader));
}
}  // namespace

// Wraps a record that was built in a buffer of its own, which costs one copy. Use record and send
// instead to write straight into the block.
bool SerializedConnector::inner(const std::vector<BYTE>& record) {
  beginBlock(block_);
  block_.insert(block_.end(), record.begin(), record.end());
  endBlock(block_);
  return deliver(block_);
}

// Starts a new block in block_ and returns a writer that appends to it. Anything still in block_
// is lost, so finish one record with send before starting another.
InnerWriter SerializedConnector::record(WORD code) {
  beginBlock(block_);
  return InnerWriter(code, block_);
}

bool SerializedConnector::send(InnerWriter& writer) {
  // Called for its effect, not its result: the record has to be finished before the outer header
  // takes the size of the block.
  writer.bytes();
  endBlock(block_);
  return deliver(block_);
}

// Builds the block on the stack, so records of up to two values need no allocation and leave
// block_ alone. More values are refused because the array has room for two.
bool SerializedConnector::small(WORD code, DWORD values, DWORD first, DWORD second) {
  return guarded([&] {
    if (!core_ || values > 2) return false;
    // The outer header, then the record.
    BYTE block[records::kOuterHeader + records::kInnerHeader + 8];
    const DWORD inner = putShortRecord(block + records::kOuterHeader, code, values, first, second);
    putOuterHeader(block, inner);
    return core_->receive(block, records::kOuterHeader + inner);
  });
}

bool SerializedConnector::simple(WORD code) { return small(code, 0); }

bool SerializedConnector::u32Record(WORD code, DWORD value) { return small(code, 1, value); }

bool SerializedConnector::f32Record(WORD code, float value) { return small(code, 1, bitsOf(value)); }

// Makes the core on first use and then sends the job text. Both databases must be present before
// the factory is called. A core that exists already is kept, so a later job runs on the same one
// until releaseJob.
bool SerializedConnector::beginJob() {
  return guarded([&] {
    if (!setting_) return false;
    plugins_ = setting_->pluginFolder();
    JobCoreParams params{module_, lock_, printer_, setting_->paperDatabase(), setting_->mediaTypeDatabase(), plugins_};
    if (!params.paperDatabase || !params.mediaTypeDatabase) return false;
    if (!core_ && factory_) core_ = factory_(params);
    if (!core_) return false;
    // The factory can return an object whose own setup failed; such a core is not opened.
    if (!core_->created) return false;
    // Set before the job text is sent, so endJob can still close the core if the text fails.
    core_->open = true;
    std::string text;
    if (!setting_->eventText(0, 0, text)) return false;
    return outer(records::JobText, text);
  });
}

bool SerializedConnector::beginDocument() {
  return guarded([&] {
    std::string text;
    if (!setting_ || !setting_->eventText(1, 0, text)) return false;
    return outer(records::DocumentText, text);
  });
}

// Sends the page text, then the page body block, and only then the clip mode, since drawing
// records belong inside the body. Any failure stops the sequence.
bool SerializedConnector::beginPage(DWORD page) {
  return guarded([&] {
    std::string text;
    if (!setting_ || !setting_->eventText(2, page, text)) return false;
    if (!outer(records::PageText, text)) return false;
    // The body block has no text, but its outer header makes it long enough to pass the empty
    // check in deliver.
    if (!outer(records::PageBody, std::string())) return false;
    // The 1 is not winding mode, so fillRuleOf writes rule 1 as the clip rule at the start of the
    // page.
    return setClipMode(1);
  });
}

bool SerializedConnector::endPage() { return outer(records::PageEnd, std::string()); }

// Nothing is written at the end of a document, so there is nothing that can fail.
bool SerializedConnector::endDocument() { return true; }

bool SerializedConnector::endJob() {
  return guarded([&] {
    // A core that is not marked open is still ended if it has received data. Clearing open below
    // makes a second call depend on received alone.
    if (!core_ || !(core_->open || core_->received)) return false;
    bool ok = core_->endJob();
    core_->open = false;
    return ok;
  });
}

// Points the connector at another setting and passes the new device on to a running job. It
// returns true in each case, including after an exception, so a caller cannot tell from the result
// whether the core was updated.
bool SerializedConnector::rebindDevice(DeviceSettingIF* setting) {
  try {
    setting_ = setting;
    if (!setting_) return true;
    plugins_ = setting_->pluginFolder();
    printer_ = setting_->printer();
    void* paper = setting_->paperDatabase();
    void* media = setting_->mediaTypeDatabase();
    // The core is changed only while its job is open and when printer and databases are all
    // present; otherwise it keeps what it had. The fields of this object have already changed by
    // then.
    if (core_ && printer_ && paper && media && core_->open) {
      core_->setDatabases(paper, media);
      core_->setDevice(printer_, plugins_);
    }
  } catch (...) {
  }
  return true;
}

// Destroys the core. The destructor calls this too, which is why an exception is caught here and
// does not escape.
bool SerializedConnector::releaseJob() {
  try {
    core_.reset();
  } catch (...) {
  }
  return true;
}

bool SerializedConnector::setDefaultClip() { return simple(records::SetDefaultClipPath); }
bool SerializedConnector::setClipPath() { return simple(records::SetClipPath); }

namespace {

// A surface's palette record: mapping and depth code, and the entries it
// carries (none for direct colours) at which gray step.
struct PaletteOf {
  // These defaults are the answer for 24-bit and other formats not listed in paletteOf: mapping 1,
  // depth 0 and no entries.
  DWORD mapping = 1, depth = 0, entries = 0, step = 0;
};

PaletteOf paletteOf(const SURFOBJ& surface, bool gray) {
  PaletteOf p;
  switch (surface.iBitmapFormat) {
    case BMF_1BPP:
      // The step spreads the entries evenly from 0 to 255, so it is 255 divided by one less than
      // the number of entries: 255 for 2, 17 for 16 and 1 for 256.
      p.depth = 1, p.entries = 2, p.step = 255;
      break;
    case BMF_4BPP:
      p.depth = 3, p.entries = 16, p.step = 17;
      break;
    case BMF_8BPP:
      // Gray 8-bit pixels are their own levels, so there are no entries and the mapping changes to
      // 0.
      p.depth = 4, p.entries = gray ? 0 : 256, p.step = 1;
      p.mapping = gray ? 0 : 1;
      break;
    default:
      break;
  }
  return p;
}

// The fields of a palette record with entries: the translation's, else
// the gray steps.
void writePalette(InnerWriter& w, const PaletteOf& p, XLATEOBJ* xlate) {
  w.u32(p.mapping).u32(p.depth);
  // A missing or empty translation falls back to the gray steps, so a palette with entries is
  // written either way.
  if (xlate && xlate->cEntries && xlate->pulXlate) {
    // At most the entries the depth can address.
    DWORD n = std::min<DWORD>(xlate->cEntries, p.entries);
    for (DWORD i = 0; i < n; ++i) {
      ULONG e = xlate->pulXlate[i];
      // The low byte goes first, so the translated colour 0x00332211 is written as 11 22 33. The
      // top byte is left out.
      w.u8(static_cast<BYTE>(e)).u8(static_cast<BYTE>(e >> 8)).u8(static_cast<BYTE>(e >> 16));
    }
  } else {
    for (DWORD i = 0; i < p.entries; ++i) {
      BYTE level = static_cast<BYTE>(i * p.step);
      w.u8(level).u8(level).u8(level);
    }
  }
}

}  // namespace

bool SerializedConnector::setPalette(SURFOBJ* surface, XLATEOBJ* xlate, bool gray) {
  return guarded([&] {
    if (!surface) return false;
    const PaletteOf p = paletteOf(*surface, gray);
    // A surface of direct colours has no entries: its record is two values.
    if (!p.entries) return small(records::SetPalette, 2, p.mapping, p.depth);
    InnerWriter w = record(records::SetPalette);
    writePalette(w, p, xlate);
    return send(w);
  });
}

// Takes the palette of a realized pattern as ready-made bytes; count is a number of bytes, not of
// entries.
bool SerializedConnector::setPaletteBytes(ULONG format, DWORD count, const BYTE* bytes) {
  return guarded([&] {
    DWORD depth = 0;
    switch (format) {
      case BMF_1BPP:
        depth = 1;
        break;
      case BMF_4BPP:
        depth = 3;
        break;
      case BMF_8BPP:
      case BMF_24BPP:
      case BMF_32BPP:
        depth = 4;
        break;
      default:
        break;
    }
    // Without bytes the depth falls to 0, and the test below then leaves the data out, so the
    // record does not announce a palette that is missing.
    if (count == 0 || !bytes) depth = 0;
    InnerWriter w = record(records::SetPalette);
    w.u32(1).u32(depth);
    if (depth) w.raw(bytes, count);
    return send(w);
  });
}

bool SerializedConnector::beginImage(SURFOBJ* surface, const RECTL& d, bool gray) {
  return guarded([&] {
    DWORD indexed, depth;
    // Formats such as 32-bit are refused before anything is written. BitmapRendering::image
    // converts them to 24-bit beforehand.
    if (!surface || !imageDepth(surface->iBitmapFormat, gray, indexed, depth)) return false;
    InnerWriter w(records::BeginImage);
    w.u32(indexed).u32(depth).u32(0).u8(4).zeros(3);
    w.u32(static_cast<DWORD>(surface->sizlBitmap.cx)).u32(static_cast<DWORD>(surface->sizlBitmap.cy));
    // The record holds a normalized rectangle: edges 300 and 100 give position 100 and width 200.
    // The mirroring is lost here, so writeImageData must get the same rectangle and turn the
    // pixels.
    w.f32(static_cast<float>(std::min(d.left, d.right))).f32(static_cast<float>(std::min(d.top, d.bottom)));
    // Widened to 64 bits because the difference of two LONG values can overflow 32.
    w.f32(static_cast<float>(std::abs(int64_t(d.right) - d.left)));
    w.f32(static_cast<float>(std::abs(int64_t(d.bottom) - d.top)));
    w.u8(0).zeros(3);
    return inner(w.bytes());
  });
}

// The rows are passed by pointer with no copy into a block, so bits must stay valid until the core
// returns.
bool SerializedConnector::imageRows(DWORD first, DWORD rows, const BYTE* bits, DWORD count, bool pack) {
  return core_ && core_->drawImageRows(records::ImageRows{first, rows, bits, count, pack});
}

bool SerializedConnector::writeImageData(SURFOBJ* surface, const RECTL& d) {
  return guarded([&] {
    if (!surface || !surface->pvBits || surface->cjBits == 0) return false;
    const BYTE* bits = static_cast<const BYTE*>(surface->pvBits);
    const bool mirror = d.right < d.left;
    // The bits are turned over when either the destination is upside down or the surface is stored
    // bottom-up. When both hold they cancel out, and the rows go as they are.
    const bool flip = (d.bottom < d.top) != (surface->lDelta < 0);
    const DWORD width = static_cast<DWORD>(surface->sizlBitmap.cx);
    const DWORD bpc = surface->iBitmapFormat == BMF_1BPP ? 1 : surface->iBitmapFormat == BMF_4BPP ? 4 : 8;
    const DWORD components = surface->iBitmapFormat == BMF_24BPP ? 3 : 1;
    // Axis 2 turns both ways, 1 left to right and 0 top to bottom. The 0 is also the value when
    // nothing is turned, but then mirrorImage is not called.
    const int axis = mirror && flip ? 2 : mirror ? 1 : 0;
    const bool pack = setting_ && setting_->settingText(u"graphicsmode") == u"raster";
    const DWORD height = static_cast<DWORD>(surface->sizlBitmap.cy);
    const DWORD count = surface->cjBits;
    if (height == 0 || count % height != 0) {
      // Rows of no whole size go as one block, turned in a copy.
      std::vector<BYTE> turned;
      if (mirror || flip) {
        turned.assign(bits, bits + count);
        // If the copy cannot be turned, bits still points at the original and the picture is sent
        // as it was stored.
        if (mirrorImage(turned.data(), width, 0, height, bpc, 0, components, axis)) bits = turned.data();
      }
      return imageRows(0, height, bits, count, pack);
    }
    // The rows go in bands, so that no stage behind holds a second copy of a
    // whole picture. A picture turned is turned a band at a time: a band
    // flipped top to bottom comes from the mirror-image place of the picture,
    // and a band of one row in a taller picture is turned as one of two
    // equal rows (the primitive leaves one-row pictures as they are).
    const DWORD rowBytes = count / height;
    // Rows of 7440 bytes give bands of 140 rows. A row larger than the limit still goes whole, as
    // a band holds at least one. The division is sound because count is not zero and divides
    // evenly, so rowBytes is at least 1.
    const DWORD band = std::max<DWORD>(1, kImageBandBytes / rowBytes);
    bool turning = mirror || flip;
    std::vector<BYTE> turned;
    for (DWORD first = 0; first < height; first += band) {
      const DWORD rows = std::min(band, height - first);
      // For a flipped picture of 1000 rows in bands of 140, the first band reads rows 860 to 999
      // and the last one, of 20 rows, reads rows 0 to 19.
      const BYTE* source = bits + size_t(turning && flip ? height - first - rows : first) * rowBytes;
      if (turning) {
        const DWORD turnedRows = rows == 1 && height > 1 ? 2 : rows;
        turned.resize(size_t(turnedRows) * rowBytes);
        // The remainder repeats the only row when one row has to fill two; in other cases r is
        // below rows and the copy is direct.
        for (DWORD r = 0; r < turnedRows; ++r)
          std::memcpy(turned.data() + size_t(r) * rowBytes, source + size_t(r % rows) * rowBytes, rowBytes);
        if (mirrorImage(turned.data(), width, 0, turnedRows, bpc, 0, components, axis)) {
          // Turning can be given up only at the first band, when nothing has been sent yet. Later
          // on, unturned rows would not match those already sent, so the call fails.
          source = turned.data();
        } else if (first == 0) {
          turning = false;  // the untouched bits are sent
          source = bits;
        } else {
          return false;
        }
      }
      // Sends rows, not turnedRows, so the extra row made for a single-row band does not go out.
      if (!imageRows(first, rows, source, rows * rowBytes, pack)) return false;
    }
    return true;
  });
}

bool SerializedConnector::endImage() { return simple(records::EndImage); }

bool SerializedConnector::beginPattern(SIZEL size, ULONG format, const std::string& name) {
  return guarded([&] {
    // These values stand for direct colour, as with a 24-bit image; the three indexed formats
    // replace them below.
    DWORD indexed = 0, depth = 4;
    if (format == BMF_1BPP) indexed = 1, depth = 1;
    if (format == BMF_4BPP) indexed = 1, depth = 3;
    if (format == BMF_8BPP) indexed = 1, depth = 4;
    InnerWriter w(records::BeginPattern);
    w.u32(2).u32(static_cast<DWORD>(size.cx)).u32(static_cast<DWORD>(size.cy)).u32(indexed).u32(depth);
    w.u8(4).zeros(3).narrow(name);
    return inner(w.bytes());
  });
}

bool SerializedConnector::writePatternData(DWORD rows, DWORD count, const BYTE* bytes) {
  return guarded([&] {
    if (count && !bytes) return false;
    const auto block = [&](DWORD first, DWORD height, const BYTE* at, DWORD n) {
      return inner(InnerWriter(records::PatternData).u32(first).u32(height).u32(n).raw(at, n).bytes());
    };
    // A large pattern goes in bands of whole rows, as an image's rows do.
    if (rows < 2 || count % rows != 0 || count <= kImageBandBytes) return block(0, rows, bytes, count);
    const DWORD rowBytes = count / rows;
    // A pattern of 2000 rows of 1000 bytes goes as 1048 rows and then 952. Each record carries its
    // first row, so the bands can be put together again.
    const DWORD band = std::max<DWORD>(1, kImageBandBytes / rowBytes);
    for (DWORD first = 0; first < rows; first += band) {
      const DWORD height = std::min(band, rows - first);
      if (!block(first, height, bytes + size_t(first) * rowBytes, height * rowBytes)) return false;
    }
    return true;
  });
}

bool SerializedConnector::endPattern() { return simple(records::EndPattern); }

// Selects a pattern already sent under this name and gives the size at which it is drawn. A hatch
// keeps its pixel size; others are drawn four times as large, so 8 by 8 becomes 32 by 32.
bool SerializedConnector::selectPattern(SIZEL size, const std::string& name, bool hatch) {
  return guarded([&] {
    float scale = hatch ? 1.0f : 4.0f;
    InnerWriter w = record(records::SetPatternBrush);
    w.u32(0).u32(0).f32(static_cast<float>(size.cx) * scale).f32(static_cast<float>(size.cy) * scale).narrow(name);
    return send(w);
  });
}

// Only the foreground byte of a ROP4 is written: 0xCCCC becomes 0xCC.
bool SerializedConnector::setROP(DWORD rop) { return u32Record(records::SetROP, rop & 0xFF); }

bool SerializedConnector::addRectanglePath(const RECTL& r) {
  return guarded([&] {
    // NewPath has to be finished with bytes() before the second writer appends to the same block.
    // Both records then go out together, and the rectangle replaces any path built before.
    record(records::NewPath).bytes();
    InnerWriter rect(records::RectanglePath, block_);
    rect.f32(static_cast<float>(r.left))
        .f32(static_cast<float>(r.top))
        .f32(static_cast<float>(r.right))
        .f32(static_cast<float>(r.bottom))
        .u32(1);
    return send(rect);
  });
}

// Hands out the next n bytes of the path buffer. Growing at least doubles the size, so long paths
// are not moved for each piece. A resize may move the buffer, so a returned pointer holds only
// until the next take.
BYTE* SerializedConnector::PathBlock::take(size_t n) {
  if (used + n > bytes.size()) bytes.resize(std::max(used + n, 2 * bytes.size()));
  BYTE* at = bytes.data() + used;
  used += n;
  return at;
}

// Writes the header of a record and returns the place of its fields. The caller fills them in
// before taking more room.
BYTE* SerializedConnector::PathBlock::record(WORD code, size_t fields) {
  const DWORD n = static_cast<DWORD>(records::kInnerHeader + fields);
  BYTE* at = take(n);
  putRecordHeader(at, code, n);
  return at + records::kInnerHeader;
}

bool SerializedConnector::setLineAndBezierPath(SURFOBJ* /*surface*/, PATHOBJ* path, const POINTL* offset, bool* drawn) {
  return guarded([&] {
    // The core is checked before the path is walked, as this method calls receive itself and does
    // not go through deliver.
    if (!path || !core_) return false;
    // The whole path is one block: NewPath, then its pieces and closes. The
    // outer header's room comes first; it is written once the length is
    // known.
    path_.used = 0;
    path_.take(records::kOuterHeader);
    path_.record(records::NewPath, 0);
    bool pieces = false;
    LONG ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
    PATHOBJ_vEnumStart(path);
    BOOL more;
    do {
      PATHDATA pd{};
      // The last piece arrives together with FALSE, so it must be handled before the loop
      // condition is tested.
      more = PATHOBJ_bEnum(path, &pd);
      if (pd.count && pd.pptfx) {
        // The begin flag, three zeros, the count, then x and y of each point.
        const POINTFIX* points = pd.pptfx;
        const ULONG count = pd.count;
        BYTE* at =
            path_.record((pd.flags & PD_BEZIERS) ? records::BezierPath : records::LinePath, 8 + 8 * size_t(count));
        at[0] = (pd.flags & PD_BEGINSUBPATH) ? 1 : 0;
        at[1] = at[2] = at[3] = 0;
        put32(at + 4, count);
        at += 8;
        for (ULONG i = 0; i < count; ++i, at += 8) {
          putF32(at, fixToFloat(points[i].x, ox));
          putF32(at + 4, fixToFloat(points[i].y, oy));
        }
        pieces = true;
      }
      // Tested outside the point check, so a piece that only closes the figure still writes its
      // record.
      if (pd.flags & PD_CLOSEFIGURE) path_.record(records::CloseSubpath, 0);
    } while (more);
    // Read only after the loop, because the buffer may have moved while the path was growing.
    BYTE* outer = path_.bytes.data();
    putOuterHeader(outer, static_cast<DWORD>(path_.used - records::kOuterHeader));
    // Only ever set to true, so the caller must start it at false. An empty path still sends its
    // NewPath record.
    if (drawn && pieces) *drawn = true;
    return core_->receive(outer, static_cast<DWORD>(path_.used));
  });
}

bool SerializedConnector::paintPath() { return simple(records::PaintPath); }

bool SerializedConnector::setPenColor(DWORD color) {
  // 0xFFFFFFFF marks a brush without a solid colour. It returns false with no record written, so
  // masking does not turn it into white.
  return color != 0xFFFFFFFFu && u32Record(records::SetPenColor, colourBytes(color));
}
bool SerializedConnector::setNullPen() { return simple(records::SetNullPen); }
bool SerializedConnector::setBrushColor(DWORD color) {
  return color != 0xFFFFFFFFu && u32Record(records::SetBrushColor, colourBytes(color));
}
bool SerializedConnector::setNullBrush() { return simple(records::SetNullBrush); }

bool SerializedConnector::setLineWidth(XFORMOBJ* xform, const LINEATTRS* a) {
  return f32Record(records::SetLineWidth, lineWidthOf(xform, a));
}
bool SerializedConnector::setLineJoin(const LINEATTRS* a) { return u32Record(records::SetLineJoin, lineJoinOf(a)); }
bool SerializedConnector::setMiterLimit(const LINEATTRS* a) {
  return f32Record(records::SetMiterLimit, miterLimitOf(a));
}
bool SerializedConnector::setLineCap(const LINEATTRS* a) { return u32Record(records::SetLineCap, lineCapOf(a)); }

namespace {

// Four records of one 32-bit value each: 4 times 12, or 48 bytes.
constexpr DWORD kLineRecords = 4 * (records::kInnerHeader + 4);

// The records of the four line attribute calls, in their order.
void putLineAttributes(BYTE* at, XFORMOBJ* xform, const LINEATTRS* a) {
  // Each call adds its length to n, which is where the next record starts. The fourth needs no
  // sum, and the total must stay equal to kLineRecords.
  DWORD n = putShortRecord(at, records::SetLineWidth, 1, bitsOf(lineWidthOf(xform, a)), 0);
  n += putShortRecord(at + n, records::SetLineCap, 1, lineCapOf(a), 0);
  n += putShortRecord(at + n, records::SetMiterLimit, 1, bitsOf(miterLimitOf(a)), 0);
  putShortRecord(at + n, records::SetLineJoin, 1, lineJoinOf(a), 0);
}

// The most that setPaintStates hands on at once: the default clip, the
// raster operation, the fill mode, a palette of two values, a pen, a brush
// and the line attributes.
constexpr DWORD kPaintRecords = records::kInnerHeader + 2 * (records::kInnerHeader + 4) +
                                (records::kInnerHeader + 8) + 2 * (records::kInnerHeader + 4) + kLineRecords;

}  // namespace

bool SerializedConnector::setLineAttributes(XFORMOBJ* xform, const LINEATTRS* a) {
  return guarded([&] {
    if (!core_) return false;
    // The records of the four calls handed on together.
    BYTE four[kLineRecords];
    putLineAttributes(four, xform, a);
    // receiveRecords is given bare records, with no outer header in front.
    return core_->receiveRecords(four, kLineRecords);
  });
}

// Does the work of up to ten calls with one or two deliveries. A failure is remembered in ok but
// does not stop the states after it.
bool SerializedConnector::setPaintStates(const PaintStates& s) {
  return guarded([&] {
    if (!core_) return false;
    // The records the calls would write, each where its call would write
    // it, handed on together; a palette of entries goes as its own block.
    bool ok = true;
    BYTE run[kPaintRecords];
    DWORD n = 0;
    const auto add = [&](WORD code, DWORD values, DWORD first = 0, DWORD second = 0) {
      n += putShortRecord(run + n, code, values, first, second);
    };
    const auto handOn = [&] {
      // The call stands to the left of && so that it runs even when an earlier step has failed.
      if (n) ok = core_->receiveRecords(run, n) && ok;
      n = 0;
    };
    if (s.defaultClip) add(records::SetDefaultClipPath, 0);
    if (s.setRop) add(records::SetROP, 1, s.rop & 0xFF);
    if (s.setFillMode) add(records::SetFillMode, 1, fillRuleOf(s.fillMode));
    if (s.paletteOf) {
      const PaletteOf p = paletteOf(*s.paletteOf, false);
      if (!p.entries) {
        add(records::SetPalette, 2, p.mapping, p.depth);
      } else {
        // setPalette sends its own block at once, so the records gathered so far must go first to
        // keep the order. The rest start a new run.
        handOn();
        ok = setPalette(s.paletteOf, nullptr, false) && ok;
      }
    }
    const auto paint = [&](PaintStates::Paint kind, DWORD color, WORD empty, WORD solid) {
      if (kind == PaintStates::Empty) add(empty, 0);
      if (kind != PaintStates::Solid) return;
      if (color == 0xFFFFFFFFu) ok = false;  // no colour: its call writes nothing
      else add(solid, 1, colourBytes(color));
    };
    paint(s.pen, s.penColor, records::SetNullPen, records::SetPenColor);
    paint(s.brush, s.brushColor, records::SetNullBrush, records::SetBrushColor);
    if (s.setLine) {
      putLineAttributes(run + n, s.xform, s.line);
      n += kLineRecords;
    }
    handOn();
    return ok;
  });
}

bool SerializedConnector::setFillMode(FLONG mode) { return u32Record(records::SetFillMode, fillRuleOf(mode)); }
bool SerializedConnector::setClipMode(FLONG mode) { return u32Record(records::SetClipMode, fillRuleOf(mode)); }

bool SerializedConnector::beginText() { return simple(records::BeginText); }

// The number of characters and of positions are passed separately and may differ. Null pointers
// are accepted only with a count of zero. The run points at the caller's arrays, with no copy made
// here.
bool SerializedConnector::drawText(const WCHAR* text, DWORD length, const GLYPHPOS* positions, DWORD glyphs,
                                   bool flag) {
  return guarded([&] {
    if ((length && !text) || (glyphs && !positions) || !core_) return false;
    // The job core takes the run as it is; it writes the record only where
    // records are kept.
    return core_->drawText(records::TextRun{text, length, positions, glyphs, flag ? 0u : 2u});
  });
}

bool SerializedConnector::endText() { return simple(records::EndText); }

bool SerializedConnector::setFont(const std::u16string& face, float size, bool flag) {
  return guarded([&] {
    InnerWriter w = record(records::SetFont);
    // The one size is written twice, followed by the flag and the face name.
    return send(w.f32(size).f32(size).u32(flag ? 1 : 0).wide(face));
  });
}

bool SerializedConnector::setTextMatrix(const float m[6], LONG x, LONG y) {
  return guarded([&] {
    if (!m) return false;
    InnerWriter w = record(records::SetTextMatrix);
    // The origin is added to the offsets of the matrix, so drawCodes can pass zeros there and give
    // the position in whole device units.
    w.f32(m[0]).f32(m[1]).f32(m[2]).f32(m[3]).f32(m[4] + static_cast<float>(x)).f32(m[5] + static_cast<float>(y));
    return send(w);
  });
}

bool SerializedConnector::setVerticalText(bool vertical) {
  return u32Record(records::SetVerticalText, vertical ? 1 : 0);
}

bool SerializedConnector::setCharShear(float x, float y) {
  return guarded([&] {
    InnerWriter w = record(records::SetCharShear);
    return send(w.f32(x).f32(y));
  });
}

bool SerializedConnector::setCharBold(float bold) { return f32Record(records::SetCharBold, bold); }

// Opens a font under this name. readFontHeader and endFontHeader follow it; they carry no name, so
// headers of two fonts must not be interleaved.
bool SerializedConnector::beginFontHeader(const std::u16string& name) {
  return guarded([&] { return inner(InnerWriter(records::BeginFontHeader).u32(0).wide(name).bytes()); });
}

bool SerializedConnector::readFontHeader(std::vector<BYTE> bytes) {
  return guarded([&] {
    return inner(InnerWriter(records::ReadFontHeader)
                     .u32(static_cast<DWORD>(bytes.size()))
                     .raw(bytes.data(), bytes.size())
                     .bytes());
  });
}

bool SerializedConnector::endFontHeader() { return simple(records::EndFontHeader); }

// Opens the characters of the named font. The readChar records that follow give only codes, so
// they depend on this one.
bool SerializedConnector::beginChar(const std::u16string& name) {
  return guarded([&] { return inner(InnerWriter(records::BeginChar).wide(name).bytes()); });
}

bool SerializedConnector::readChar(WORD code, std::vector<BYTE> bytes) {
  return guarded([&] {
    InnerWriter w(records::ReadChar);
    // Two zero bytes fill the 16-bit code up to four, ahead of the 32-bit length and the data.
    w.u16(code).zeros(2).u32(static_cast<DWORD>(bytes.size())).raw(bytes.data(), bytes.size());
    return inner(w.bytes());
  });
}

bool SerializedConnector::endChar() { return simple(records::EndChar); }

}  // namespace GRDDI

// The plain version for connectors that do not gather records: one call per state, in the same
// order as SerializedConnector. Each call stands before && ok, so a failure does not skip the
// states after it.
bool GraphicsCoreConnector::setPaintStates(const PaintStates& s) {
  bool ok = true;
  if (s.defaultClip) ok = setDefaultClip() && ok;
  if (s.setRop) ok = setROP(s.rop) && ok;
  if (s.setFillMode) ok = setFillMode(s.fillMode) && ok;
  if (s.paletteOf) ok = setPalette(s.paletteOf, nullptr, false) && ok;
  if (s.pen == PaintStates::Empty) ok = setNullPen() && ok;
  if (s.pen == PaintStates::Solid) ok = setPenColor(s.penColor) && ok;
  if (s.brush == PaintStates::Empty) ok = setNullBrush() && ok;
  if (s.brush == PaintStates::Solid) ok = setBrushColor(s.brushColor) && ok;
  if (s.setLine) ok = setLineAttributes(s.xform, s.line) && ok;
  return ok;
}

std::shared_ptr<GraphicsCoreConnector> createGraphicsCoreConnector(HMODULE module, CriticalSection* lock,
                                                                   std::shared_ptr<Printer> printer,
                                                                   DeviceSettingIF* setting, JobCoreFactory factory) {
  // Any exception while building the object becomes a null pointer, which the caller has to check.
  // No core exists yet at this point; beginJob makes it.
  try {
    return std::make_shared<GRDDI::SerializedConnector>(module, lock, std::move(printer), setting, std::move(factory));
  } catch (...) {
    return {};
  }
}
