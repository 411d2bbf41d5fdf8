// Engine surfaces, palettes, colour translation and the pixel transfers.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "DdiInternal.h"
#include "ObjectTable.h"

namespace tesnav::ddi::detail {

// One mutex, built on first use, guards the sets of live surfaces, devices and translations. It is
// not recursive: findSurface and findDevice take it themselves, so nobody may call them while
// holding it.
std::mutex& engineLock() {
  static std::mutex lock;
  return lock;
}

namespace {
// Holds the address of each registered surface. Touch it only while holding engineLock().
std::set<Surface*>& surfaces() {
  static std::set<Surface*> all;
  return all;
}
std::set<Device*>& devices() {
  static std::set<Device*> all;
  return all;
}
}  // namespace

// The handle is the surface's own address, and it is looked up in the set before anything is read
// through it, so an unknown handle gives null. The lock ends on return: the pointer stays good
// only until the surface is deleted.
Surface* findSurface(HSURF handle) {
  auto* s = reinterpret_cast<Surface*>(handle);
  std::lock_guard<std::mutex> guard(engineLock());
  return surfaces().count(s) ? s : nullptr;
}

// Goes by the handle stored in the SURFOBJ, so an object whose handle was not given out by
// registerSurface gives null.
Surface* findSurface(const SURFOBJ* so) { return so ? findSurface(so->hsurf) : nullptr; }

Device* findDevice(HDEV handle) {
  auto* d = reinterpret_cast<Device*>(handle);
  std::lock_guard<std::mutex> guard(engineLock());
  return devices().count(d) ? d : nullptr;
}

Palette* findPalette(HPALETTE handle) { return objectTable<Palette>().find(handle); }

// Surfaces and translations draw their numbers from this one counter. It is atomic, so no lock is
// needed, and when it wraps to 0 the next number is taken instead.
ULONG nextUniq() {
  static std::atomic<ULONG> uniq{1};
  ULONG u = uniq++;
  return u == 0 ? uniq++ : u;
}

// A result of 0 means the format has no pixels this code can address; hasBits and EngCreateBitmap
// refuse such formats on that account.
ULONG bitsOf(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

namespace {

// Ownership passes from the unique_ptr to the set of surfaces, and EngDeleteSurface frees the
// object later. The handle and number are filled in before the insertion, so a surface that can be
// found is already complete.
HSURF registerSurface(std::unique_ptr<Surface> surface) {
  Surface* s = surface.release();
  s->so.hsurf = reinterpret_cast<HSURF>(s);
  s->so.iUniq = nextUniq();
  std::lock_guard<std::mutex> guard(engineLock());
  surfaces().insert(s);
  return s->so.hsurf;
}

// A pixel's address and value in an engine bitmap (no bounds check).
BYTE* rowOf(const SURFOBJ* so, LONG y) {
  // pvScan0 is the top row and lDelta is negative for a bottom-up bitmap, so y counts downwards
  // from the top either way. The product is taken in 64 bits so that a large bitmap does not
  // overflow it.
  return static_cast<BYTE*>(so->pvScan0) + static_cast<int64_t>(so->lDelta) * y;
}

// The condition for calling getRaw, setRaw and fillRun, which check neither the pointer nor the
// kind of surface themselves.
bool hasBits(const SURFOBJ* so) {
  return so && so->pvScan0 && so->iType != STYPE_DEVICE && bitsOf(so->iBitmapFormat) != 0;
}

bool inside(const SURFOBJ* so, LONG x, LONG y) {
  return x >= 0 && y >= 0 && x < so->sizlBitmap.cx && y < so->sizlBitmap.cy;
}

ULONG getRaw(const SURFOBJ* so, LONG x, LONG y) {
  const BYTE* row = rowOf(so, y);
  switch (so->iBitmapFormat) {
    case BMF_1BPP:
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_4BPP:
      // Two pixels share a byte, the even column in the high half: x = 5 is the low half of byte
      // 2.
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case BMF_8BPP:
      return row[x];
    case BMF_16BPP:
      return static_cast<ULONG>(row[2 * x] | (row[2 * x + 1] << 8));
    case BMF_24BPP:
      return static_cast<ULONG>(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    case BMF_32BPP: {
      ULONG v;
      // Copied rather than read through a ULONG pointer, since a caller's stride or buffer need
      // not be aligned to four bytes.
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
  }
  return 0;
}

// Only the pixel's own bits change: in formats of less than a byte the neighbours in the same byte
// are read and written back. Bits of v above the pixel's size are dropped.
void setRaw(SURFOBJ* so, LONG x, LONG y, ULONG v) {
  BYTE* row = rowOf(so, y);
  switch (so->iBitmapFormat) {
    case BMF_1BPP: {
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>((v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case BMF_4BPP:
      if (x & 1)
        row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0) | (v & 0x0F));
      else
        row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case BMF_8BPP:
      row[x] = static_cast<BYTE>(v);
      break;
    case BMF_16BPP:
      row[2 * x] = static_cast<BYTE>(v);
      row[2 * x + 1] = static_cast<BYTE>(v >> 8);
      break;
    case BMF_24BPP:
      row[3 * x] = static_cast<BYTE>(v);
      row[3 * x + 1] = static_cast<BYTE>(v >> 8);
      row[3 * x + 2] = static_cast<BYTE>(v >> 16);
      break;
    case BMF_32BPP:
      std::memcpy(row + 4 * x, &v, 4);
      break;
  }
}

// Whole bytes of a pixel (none for the formats of less than a byte).
size_t bytesOf(const SURFOBJ* so) { return bitsOf(so->iBitmapFormat) % 8 ? 0 : bitsOf(so->iBitmapFormat) / 8; }

ULONG maskOf(const SURFOBJ* so) {
  ULONG bits = bitsOf(so->iBitmapFormat);
  // Shifting a 32-bit value by 32 is undefined, so that depth gets its mask directly. Four bits
  // give 15.
  return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
}

// ROP3 of pattern, source and destination, bit by bit: bit (P*4 + S*2 + D)
// of the code gives the result.
ULONG rop3(BYTE code, ULONG p, ULONG s, ULONG d) {
  ULONG r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    // The term has a one wherever p, s and d show exactly the combination i, for all bit positions
    // at once. Code 0xCC has bits 2, 3, 6 and 7, the four with S set, so its terms together give
    // s. The inverted inputs also set bits above the pixel's size, which callers mask off.
    ULONG term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return r;
}

// Compares the four results with S set against the four with S clear; the source matters only if
// they differ. For 0xCC that is 0x33 against 0, so it does; for 0xF0 both are 0x30, so it does
// not.
bool ropUsesSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }
// The same test between the upper and lower half of the code: 0xF0 gives 0x0F against 0 and needs
// the pattern, 0xCC gives 0x0C twice and does not.
bool ropUsesPattern(BYTE code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// Whether the code's result depends on the destination.
bool ropUsesDestination(BYTE code) { return ((code >> 1) & 0x55) != (code & 0x55); }

}  // namespace

// Cuts the run to the surface itself, so callers may pass one that sticks out or is empty. They
// must have made sure that the surface has pixels in memory.
void fillRun(SURFOBJ* so, LONG y, LONG x0, LONG x1, ULONG value) {
  if (y < 0 || y >= so->sizlBitmap.cy) return;
  x0 = std::max<LONG>(x0, 0), x1 = std::min(x1, so->sizlBitmap.cx);
  if (x0 >= x1) return;
  BYTE* row = rowOf(so, y);
  const size_t bytes = bytesOf(so);
  if (bytes == 1) {
    std::memset(row + x0, static_cast<BYTE>(value), static_cast<size_t>(x1 - x0));
  } else if (bytes) {
    // The first pixel as setRaw lays it, then doubled over the run.
    setRaw(so, x0, y, value);
    BYTE* start = row + bytes * static_cast<size_t>(x0);
    const size_t total = bytes * static_cast<size_t>(x1 - x0);
    for (size_t done = bytes; done < total;) {
      // No more is copied than already lies before the target, so the two ranges never overlap as
      // memcpy demands. Five 24-bit pixels, 15 bytes, take copies of 3, 6 and 3 bytes after the
      // first pixel.
      const size_t n = std::min(done, total - done);
      std::memcpy(start + done, start, n);
      done += n;
    }
  } else if (so->iBitmapFormat == BMF_1BPP && x1 - x0 >= 16) {
    // The odd pixels at either end, whole bytes between.
    const LONG a = (x0 + 7) & ~7, b = x1 & ~7;
    for (LONG x = x0; x < a; ++x) setRaw(so, x, y, value);
    // For a run from 3 to 30, a is 8 and b is 24: pixels 3 to 7 and 24 to 29 go singly, and two
    // whole bytes lie between. The minimum of 16 pixels keeps b above a, so the length cannot turn
    // negative.
    std::memset(row + a / 8, (value & 1) ? 0xFF : 0x00, static_cast<size_t>((b - a) / 8));
    for (LONG x = b; x < x1; ++x) setRaw(so, x, y, value);
  } else {
    // Reached by 4-bit pixels and by short 1-bit runs.
    for (LONG x = x0; x < x1; ++x) setRaw(so, x, y, value);
  }
}

// ---- translations ----

struct XlateImpl {
  // Must stay the first member: callers hold a pointer to it, which is cast back to the whole
  // XlateImpl.
  XLATEOBJ xo{};
  // xo.pulXlate points into this vector, so it must not change size once that pointer is set.
  std::vector<ULONG> table;
  // Copies, so a translation goes on working after its palettes are deleted.
  Palette source, destination;
  bool hasSource = false, hasDestination = false;
};

namespace {
// The translations made here and not yet deleted, guarded by engineLock(). Membership is what
// permits reading the fields behind an XLATEOBJ.
std::set<XlateImpl*>& xlates() {
  static std::set<XlateImpl*> all;
  return all;
}

// The result has red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. PAL_RGB keeps red in
// the low byte, so red and blue change places: 0x112233 becomes 0x332211.
ULONG directToRgb(const Palette& p, ULONG v) {
  if (p.mode & PAL_RGB) return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  if (p.mode & PAL_BITFIELDS) {
    auto channel = [v](FLONG mask) -> ULONG {
      // An empty mask has no lowest set bit to find and would make the divisor below zero.
      if (!mask) return 0;
      int shift = __builtin_ctz(mask);
      ULONG max = mask >> shift;
      // Scales the field to 0..255, rounding to nearest. With mask 0x7C00 the shift is 10 and max
      // is 31, so a field of 16 gives (4080 + 15) / 31 = 132.
      return (((v & mask) >> shift) * 255 + max / 2) / max;
    };
    return (channel(p.red) << 16) | (channel(p.green) << 8) | channel(p.blue);
  }
  return v & 0xFFFFFF;  // PAL_BGR: blue in the low byte, as stored in 24-bit bitmaps
}

ULONG rgbToDirect(const Palette& p, ULONG rgb) {
  if (p.mode & PAL_RGB) return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  if (p.mode & PAL_BITFIELDS) {
    auto channel = [](ULONG c, FLONG mask) -> ULONG {
      if (!mask) return 0;
      int shift = __builtin_ctz(mask);
      ULONG max = mask >> shift;
      // The way back from 0..255 to the field's range, also rounded: 132 with max 31 gives (4092 +
      // 127) / 255 = 16, the value directToRgb started from.
      return ((c * max + 127) / 255) << shift;
    };
    return channel((rgb >> 16) & 0xFF, p.red) | channel((rgb >> 8) & 0xFF, p.green) | channel(rgb & 0xFF, p.blue);
  }
  return rgb & 0xFFFFFF;
}

// Looks through the whole palette for the smallest squared distance in red, green and blue. Of
// equally near entries the lowest index wins, and an empty palette gives 0.
ULONG nearest(const std::vector<ULONG>& entries, ULONG rgb) {
  ULONG best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < entries.size(); ++i) {
    int dr = static_cast<int>((entries[i] >> 16) & 0xFF) - static_cast<int>((rgb >> 16) & 0xFF);
    int dg = static_cast<int>((entries[i] >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
    int db = static_cast<int>(entries[i] & 0xFF) - static_cast<int>(rgb & 0xFF);
    int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<ULONG>(i);
    }
  }
  return best;
}

ULONG toRgb(const Palette& p, ULONG v) {
  // An index past the end of the palette gives 0, black, instead of reading beyond the entries.
  if (p.mode & PAL_INDEXED) return v < p.entries.size() ? p.entries[v] : 0;
  return directToRgb(p, v);
}

ULONG fromRgb(const Palette& p, ULONG rgb) {
  if (p.mode & PAL_INDEXED) return nearest(p.entries, rgb);
  return rgbToDirect(p, rgb);
}

// The tests run from the public fields to the private ones. The trivial and table cases need only
// the XLATEOBJ, so they also serve objects that are not in xlates().
ULONG translate(XLATEOBJ* xlate, ULONG v) {
  if (!xlate || (xlate->flXlate & XO_TRIVIAL)) return v;
  if (xlate->flXlate & XO_TABLE) {
    // A value beyond the table, or a missing table, translates to 0.
    return (xlate->pulXlate && v < xlate->cEntries) ? xlate->pulXlate[v] : 0;
  }
  XlateImpl* impl = reinterpret_cast<XlateImpl*>(xlate);
  {
    std::lock_guard<std::mutex> guard(engineLock());
    // The palettes lie behind the public part, so only a registered object may be read further;
    // for another the value goes through unchanged. The lock covers the lookup alone, so the
    // translation must not be deleted while pixels are being drawn with it.
    if (!xlates().count(impl)) return v;
  }
  // Without a source palette the value is taken to be RGB already, and without a destination
  // palette the RGB value is the result.
  ULONG rgb = impl->hasSource ? toRgb(impl->source, v) : (v & 0xFFFFFF);
  return impl->hasDestination ? fromRgb(impl->destination, rgb) : rgb;
}

// Whether source pixels go over unchanged: the same whole-byte format, no
// colour translation.
bool plainCopy(const SURFOBJ* dest, const SURFOBJ* src, XLATEOBJ* xlate) {
  // Formats of less than a byte are left out because their runs may begin or end inside a byte.
  return dest->iBitmapFormat == src->iBitmapFormat && bytesOf(dest) && (!xlate || (xlate->flXlate & XO_TRIVIAL));
}

// The run of row y takes the source pixels shift away, those on the source,
// as bytes; false (nothing done) where the two rows share bytes.
bool copyRun(SURFOBJ* dest, const SURFOBJ* src, LONG y, Span run, POINTL shift) {
  const int64_t sy = int64_t(y) + shift.y;
  // True here means that the run is dealt with: no pixel of it has a source, so the caller must
  // not go on to draw it.
  if (sy < 0 || sy >= src->sizlBitmap.cy) return true;
  // Column x needs source column x + shift.x to exist. With a shift of -10 and a source 50 wide, a
  // run from 0 to 100 shrinks to 10 to 60.
  const int64_t x0 = std::max<int64_t>(run.first, -int64_t(shift.x));
  const int64_t x1 = std::min<int64_t>(run.second, int64_t(src->sizlBitmap.cx) - shift.x);
  if (x0 >= x1) return true;
  const size_t bytes = bytesOf(dest), n = bytes * static_cast<size_t>(x1 - x0);
  BYTE* to = rowOf(dest, y) + bytes * static_cast<size_t>(x0);
  const BYTE* from = rowOf(src, static_cast<LONG>(sy)) + bytes * static_cast<size_t>(x0 + shift.x);
  const auto t = reinterpret_cast<uintptr_t>(to), f = reinterpret_cast<uintptr_t>(from);
  // The usual test for two half-open ranges that overlap. memcpy may not be used on them, so the
  // caller goes pixel by pixel instead.
  if (t < f + n && f < t + n) return false;
  std::memcpy(to, from, n);
  return true;
}

// The sampled source values of one destination row from its column left on,
// each sampled once when first asked for; for a destination of whole-byte
// pixels also laid out as its bytes, so that runs of them go over at once.
class SourceRow {
 public:
  SourceRow(const SURFOBJ* dest, LONG width, ULONG mask)
      : mask_(mask), bytes_(bytesOf(dest)), values_(static_cast<size_t>(width)),
        state_(static_cast<size_t>(width), kUnknown), packed_(bytes_ * static_cast<size_t>(width)) {
    // laid_ is a one-row surface over packed_, which lets setRaw lay out pixels in the
    // destination's format. It points into this object's own buffer, so a SourceRow must not be
    // copied. For formats of less than a byte packed_ is empty and laid_ goes unused.
    laid_.iBitmapFormat = dest->iBitmapFormat;
    laid_.pvScan0 = packed_.data();
  }
  // A new row: nothing sampled.
  void clear() { std::fill(state_.begin(), state_.end(), kUnknown); }
  // The value of column k (none where the source has none), sampled with
  // sample(value) -> bool the first time.
  template <typename Sample>
  const ULONG* at(LONG k, Sample sample) {
    const size_t i = static_cast<size_t>(k);
    if (state_[i] == kUnknown) {
      // A column without a source is remembered too, so it is not sampled again.
      state_[i] = sample(values_[i]) ? kKnown : kNone;
      if (state_[i] == kKnown && bytes_) setRaw(&laid_, k, 0, values_[i] & mask_);
    }
    // The pointer leads into the row's storage; after clear() the same place is overwritten by the
    // next sample. The value is not yet cut to the destination's bits.
    return state_[i] == kKnown ? &values_[i] : nullptr;
  }
  // The sampled pixels of the run (columns counted from left) go to row y.
  void put(SURFOBJ* dest, LONG y, Span run, LONG left) const {
    // Every column of the run must have been asked for through at() beforehand. Columns that are
    // unknown or have no source are stepped over, and the destination keeps its pixels there.
    for (LONG x = run.first; x < run.second;) {
      LONG end = x;
      while (end < run.second && state_[static_cast<size_t>(end - left)] == kKnown) ++end;
      if (end == x) {
        ++x;
        continue;
      }
      if (bytes_)
        std::memcpy(rowOf(dest, y) + bytes_ * static_cast<size_t>(x),
                    packed_.data() + bytes_ * static_cast<size_t>(x - left), bytes_ * static_cast<size_t>(end - x));
      else
        for (LONG k = x; k < end; ++k) setRaw(dest, k, y, values_[static_cast<size_t>(k - left)] & mask_);
      x = end;
    }
  }

 private:
  enum State : BYTE { kUnknown, kKnown, kNone };
  ULONG mask_;
  // Must be declared before packed_, whose size the constructor computes from it.
  size_t bytes_;
  std::vector<ULONG> values_;
  std::vector<BYTE> state_;
  std::vector<BYTE> packed_;
  SURFOBJ laid_{};
};

// The box filter of a reduction of whole-byte colour pixels: red, green and
// blue summed down each source column over the source rows that one or more
// destination rows take, with the count of those on the source; a
// destination pixel then adds up the columns it covers.
class ColumnSums {
 public:
  // Whether the sums hold source rows [y0, y1).
  bool hold(int64_t y0, int64_t y1) const { return y0 == y0_ && y1 == y1_; }
  // Sums of the rows b in [y0, y1) at source row y(b), over the columns a in
  // [0, width) at source column x(a).
  template <typename X, typename Y>
  void make(const SURFOBJ* src, int64_t width, int64_t y0, int64_t y1, X x, Y y) {
    // Remembered for hold(), which compares nothing but the row range. One object therefore serves
    // a single source and a single mapping of rows and columns.
    y0_ = y0;
    y1_ = y1;
    sums_.assign(static_cast<size_t>(width), Sum{});
    const size_t bytes = bytesOf(src);
    for (int64_t b = y0; b < y1; ++b) {
      const LONG sy = y(b);
      // Rows and columns off the source add neither to the sums nor to the count, so they do not
      // darken the mean at the edges.
      if (sy < 0 || sy >= src->sizlBitmap.cy) continue;
      const BYTE* row = rowOf(src, sy);
      for (int64_t a = 0; a < width; ++a) {
        const LONG sx = x(a);
        if (sx < 0 || sx >= src->sizlBitmap.cx) continue;
        const BYTE* p = row + bytes * static_cast<size_t>(sx);
        Sum& sum = sums_[static_cast<size_t>(a)];
        // Reads the pixel's bytes as blue, green, red, which requires at least three bytes a pixel
        // and no colour translation; the caller checks both.
        sum.b += p[0];
        sum.g += p[1];
        sum.r += p[2];
        ++sum.n;
      }
    }
  }
  // The rounded mean of columns [a0, a1); false where none is on the source.
  bool mean(int64_t a0, int64_t a1, ULONG& value) const {
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int64_t a = a0; a < a1; ++a) {
      const Sum& sum = sums_[static_cast<size_t>(a)];
      r += sum.r;
      g += sum.g;
      b += sum.b;
      n += sum.n;
    }
    if (!n) return false;
    // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives (7 + 1) / 2 = 4.
    value = static_cast<ULONG>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
    return true;
  }

 private:
  struct Sum {
    // A column adds at most 255 a row, so 32 bits suffice for 16,843,009 source rows. mean() adds
    // the columns up in 64 bits.
    uint32_t r = 0, g = 0, b = 0, n = 0;
  };
  std::vector<Sum> sums_;
  // No real range starts at -1, so the first hold() fails and the sums get made.
  int64_t y0_ = -1, y1_ = -1;
};
}  // namespace

}  // namespace tesnav::ddi::detail

using namespace tesnav::ddi::detail;

namespace tesnav::ddi {

HDEV createDevice(const DRVENABLEDATA& driver, DHPDEV pdev) {
  auto* d = new Device;
  // The driver's function table is copied, so its array need not outlive this call.
  if (driver.pdrvfn) d->hooks.assign(driver.pdrvfn, driver.pdrvfn + driver.c);
  d->pdev = pdev;
  std::lock_guard<std::mutex> guard(engineLock());
  devices().insert(d);
  return reinterpret_cast<HDEV>(d);
}

// Surfaces already associated keep the old value in their SURFOBJ until EngLockSurface next
// refreshes it.
void setDevicePdev(HDEV device, DHPDEV pdev) {
  if (Device* d = findDevice(device)) d->pdev = pdev;
}

// The first entry with this index wins; an unknown device and a function the driver does not offer
// both give null.
PFN deviceHook(HDEV device, ULONG index) {
  Device* d = findDevice(device);
  if (!d) return nullptr;
  for (const DRVFN& fn : d->hooks)
    if (fn.iFunc == index) return fn.pfn;
  return nullptr;
}

void deleteDevice(HDEV device) {
  // Looked up before the lock is taken below, because findDevice takes the same mutex.
  Device* d = findDevice(device);
  if (!d) return;
  {
    std::lock_guard<std::mutex> guard(engineLock());
    devices().erase(d);
    for (Surface* s : surfaces())
      if (s->device == d) {
        // The surfaces outlive the device, so they are cut loose before it is freed; otherwise
        // EngLockSurface would read the deleted device. This happens under the same lock as the
        // removal from the set.
        s->device = nullptr;
        s->so.hdev = nullptr;
        s->so.dhpdev = nullptr;
      }
  }
  delete d;
}

SurfaceInfo surfaceInfo(HSURF surface) {
  SurfaceInfo info;
  if (Surface* s = findSurface(surface)) {
    info.known = true;
    info.device = reinterpret_cast<HDEV>(s->device);
    info.hooks = s->hooks;
    info.banding = s->banding;
    info.type = s->so.iType;
  }
  return info;
}

ULONG pixel(const SURFOBJ* surface, LONG x, LONG y) {
  if (!hasBits(surface) || !inside(surface, x, y)) return 0xFFFFFFFFu;
  return getRaw(surface, x, y);
}

// The checked form of setRaw: a surface without pixels in memory or a point outside it gives false
// and changes nothing.
bool setPixel(SURFOBJ* surface, LONG x, LONG y, ULONG value) {
  if (!hasBits(surface) || !inside(surface, x, y)) return false;
  setRaw(surface, x, y, value);
  return true;
}

ULONG paletteColor(HPALETTE palette, ULONG index) {
  Palette* p = findPalette(palette);
  // Without a palette the low 24 bits are taken as the colour itself.
  return p ? toRgb(*p, index) : index & 0xFFFFFF;
}

ULONG paletteIndex(HPALETTE palette, ULONG rgb) {
  Palette* p = findPalette(palette);
  return p ? fromRgb(*p, rgb) : rgb & 0xFFFFFF;
}

XLATEOBJ* createXlate(HPALETTE source, HPALETTE destination) {
  auto* x = new XlateImpl;
  x->xo.iUniq = nextUniq();
  Palette* s = findPalette(source);
  Palette* d = findPalette(destination);
  if (s) {
    x->source = *s;
    x->hasSource = true;
  }
  if (d) {
    x->destination = *d;
    x->hasDestination = true;
  }
  x->xo.iSrcType = XO_SRCPALETTE;
  x->xo.iDstType = XO_DESTPALETTE;
  if (s && (s->mode & PAL_INDEXED)) {
    // An indexed source has few values, so each is converted once here and later pixels only need
    // a table lookup. Without a destination palette the table holds the RGB colours.
    for (ULONG rgb : s->entries) x->table.push_back(d ? fromRgb(*d, rgb) : rgb);
    x->xo.flXlate = XO_TABLE;
    x->xo.cEntries = static_cast<ULONG>(x->table.size());
    // Taken only after the table is full, since push_back may move its storage.
    x->xo.pulXlate = x->table.data();
  } else if ((!s && !d) ||
             (s && d && s->mode == d->mode && s->red == d->red && s->green == d->green && s->blue == d->blue)) {
    // Pixels pass unchanged when there is no palette at all, or when both are direct with the same
    // mode and masks. In the remaining cases flXlate stays 0 and translate() converts each pixel
    // through RGB.
    x->xo.flXlate = XO_TRIVIAL;
  }
  std::lock_guard<std::mutex> guard(engineLock());
  xlates().insert(x);
  return &x->xo;
}

XLATEOBJ* createTableXlate(const std::vector<ULONG>& table) {
  auto* x = new XlateImpl;
  x->xo.iUniq = nextUniq();
  // The caller's table is copied. No palettes are recorded, so XLATEOBJ_cGetPalette returns 0 for
  // such a translation.
  x->table = table;
  x->xo.flXlate = XO_TABLE;
  x->xo.iSrcType = XO_SRCPALETTE;
  x->xo.iDstType = XO_DESTPALETTE;
  x->xo.cEntries = static_cast<ULONG>(x->table.size());
  x->xo.pulXlate = x->table.data();
  std::lock_guard<std::mutex> guard(engineLock());
  xlates().insert(x);
  return &x->xo;
}

void deleteXlate(XLATEOBJ* xlate) {
  auto* x = reinterpret_cast<XlateImpl*>(xlate);
  {
    std::lock_guard<std::mutex> guard(engineLock());
    // The erase doubles as the check: null or an unknown pointer is not in the set and is never
    // passed to delete.
    if (!xlates().erase(x)) return;
  }
  delete x;
}

}  // namespace tesnav::ddi

extern "C" {

WINAPI_EXPORT HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (sizl.cx <= 0 || sizl.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_unique<Surface>();
  s->so.dhsurf = dhsurf;
  s->so.sizlBitmap = sizl;
  s->so.iBitmapFormat = iFormatCompat;
  // This type makes hasBits false, so the engine's pixel functions refuse the surface: its pixels
  // belong to the driver.
  s->so.iType = STYPE_DEVICE;
  return registerSurface(std::move(s));
}

WINAPI_EXPORT HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  ULONG bits = bitsOf(iFormat);
  if (sizl.cx <= 0 || sizl.cy <= 0 || bits == 0 || lWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Rows are padded to whole groups of four bytes: five 24-bit pixels are 120 bits, and (120 + 31)
  // >> 5 is 4 groups, or 16 bytes.
  uint64_t minStride = ((uint64_t(bits) * uint64_t(sizl.cx) + 31) >> 5) << 2;
  uint64_t stride = lWidth ? uint64_t(lWidth) : minStride;
  // A stride given by the caller may leave out the padding but must hold the pixels themselves, at
  // least 15 bytes in the same example.
  if (stride < (uint64_t(bits) * uint64_t(sizl.cx) + 7) / 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint64_t total = stride * uint64_t(sizl.cy);
  // The total is stored in cjBits and the stride in the signed lDelta, which is negated for
  // bottom-up bitmaps; larger values would not fit.
  if (total > 0xFFFFFFFFull || stride > 0x7FFFFFFFull) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto s = std::make_unique<Surface>();
  try {
    // Without a buffer from the caller the surface owns zeroed memory that is freed with it. A
    // buffer passed in stays the caller's and must outlive the surface.
    if (!pvBits) {
      s->own.assign(static_cast<size_t>(total), 0);
      pvBits = s->own.data();
    }
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  s->so.sizlBitmap = sizl;
  s->so.cjBits = static_cast<ULONG>(total);
  s->so.pvBits = pvBits;
  s->so.iBitmapFormat = iFormat;
  s->so.iType = STYPE_BITMAP;
  s->so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
  if (fl & BMF_TOPDOWN) {
    s->so.pvScan0 = pvBits;
    s->so.lDelta = static_cast<LONG>(stride);
  } else {
    // Bottom-up: the top row is the last in memory. With 3 rows of 16 bytes pvScan0 lies 32 bytes
    // in and lDelta is -16, so row 2 is at the start of the buffer.
    s->so.pvScan0 = static_cast<BYTE*>(pvBits) + stride * uint64_t(sizl.cy - 1);
    s->so.lDelta = -static_cast<LONG>(stride);
  }
  return reinterpret_cast<HBITMAP>(registerSurface(std::move(s)));
}

WINAPI_EXPORT BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* s = findSurface(hsurf);
  Device* d = findDevice(hdev);
  if (!s || !d) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->device = d;
  s->hooks = flHooks;
  s->so.hdev = hdev;
  // The device's value as it is now; EngLockSurface fetches it again in case setDevicePdev has
  // changed it since.
  s->so.dhpdev = d->pdev;
  return TRUE;
}

WINAPI_EXPORT BOOL EngMarkBandingSurface(HSURF hsurf) {
  Surface* s = findSurface(hsurf);
  if (!s) return FALSE;
  s->banding = true;
  return TRUE;
}

// The lock count is not consulted, so callers must be done with every SURFOBJ they got for this
// surface: the pointer ends with it.
WINAPI_EXPORT BOOL EngDeleteSurface(HSURF hsurf) {
  Surface* s = findSurface(hsurf);
  if (!s) return FALSE;
  {
    // The surface leaves the set before it is freed, so later lookups can no longer return it.
    std::lock_guard<std::mutex> guard(engineLock());
    surfaces().erase(s);
  }
  delete s;
  return TRUE;
}

// Locking only counts and hands out the SURFOBJ; it does not keep other threads away from the
// pixels.
WINAPI_EXPORT SURFOBJ* EngLockSurface(HSURF hsurf) {
  Surface* s = findSurface(hsurf);
  if (!s) return nullptr;
  ++s->locks;
  if (s->device) s->so.dhpdev = s->device->pdev;
  return &s->so;
}

WINAPI_EXPORT VOID EngUnlockSurface(SURFOBJ* pso) {
  if (Surface* s = findSurface(pso))
    if (s->locks > 0) --s->locks;
}

WINAPI_EXPORT BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (!hasBits(pso)) return FALSE;
  RECTL r = prcl ? *prcl : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  // fillRun would clip as well, but clamping first keeps a huge rectangle from looping over rows
  // that do not exist. An empty result draws nothing and still returns TRUE.
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, pso->sizlBitmap.cx);
  r.bottom = std::min<LONG>(r.bottom, pso->sizlBitmap.cy);
  ULONG v = iColor & maskOf(pso);
  for (LONG y = r.top; y < r.bottom; ++y) fillRun(pso, y, r.left, r.right, v);
  return TRUE;
}

WINAPI_EXPORT HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                        FLONG flBlue) {
  // At least one known mode is required, and an indexed palette also needs between 1 and 65536
  // colours, which are copied below.
  if (!(iMode & (PAL_INDEXED | PAL_BITFIELDS | PAL_RGB | PAL_BGR | PAL_CMYK)) ||
      ((iMode & PAL_INDEXED) && (cColors == 0 || !pulColors || cColors > 65536))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Palette* p = objectTable<Palette>().make();
  p->mode = iMode;
  if (iMode & PAL_INDEXED) p->entries.assign(pulColors, pulColors + cColors);
  p->red = flRed;
  p->green = flGreen;
  p->blue = flBlue;
  return reinterpret_cast<HPALETTE>(p);
}

WINAPI_EXPORT BOOL EngDeletePalette(HPALETTE hpal) {
  // Translations hold their own copies of the palettes, so deleting one does not disturb them.
  return objectTable<Palette>().end(reinterpret_cast<Palette*>(hpal)) ? TRUE : FALSE;
}

WINAPI_EXPORT ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) { return translate(pxlo, iColor); }

WINAPI_EXPORT ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  if (!pxlo) return 0;
  auto* x = reinterpret_cast<XlateImpl*>(pxlo);
  {
    std::lock_guard<std::mutex> guard(engineLock());
    // Checked before the fields behind the XLATEOBJ are read, as in translate().
    if (!xlates().count(x)) return 0;
  }
  const Palette* p = nullptr;
  if (iPal == XO_SRCPALETTE && x->hasSource) p = &x->source;
  if ((iPal == XO_DESTPALETTE || iPal == XO_DESTDCPALETTE) && x->hasDestination) p = &x->destination;
  if (!p || !(p->mode & PAL_INDEXED)) return 0;
  ULONG n = static_cast<ULONG>(p->entries.size());
  // A null buffer asks for the number of entries; otherwise at most cPal of them are copied and
  // the number copied is returned.
  if (!pPal) return n;
  n = std::min(n, cPal);
  std::copy(p->entries.begin(), p->entries.begin() + n, pPal);
  return n;
}

WINAPI_EXPORT BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                             RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                             ROP4 rop4) {
  if (!hasBits(psoTrg) || !prclTrg) return FALSE;
  // The low byte is the code used where the mask is set, the next one where it is clear. If they
  // are equal, as in 0xCCCC, the mask has no effect and is never read.
  BYTE fore = static_cast<BYTE>(rop4 & 0xFF);
  BYTE back = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  bool needSource = ropUsesSource(fore) || ropUsesSource(back);
  bool needPattern = ropUsesPattern(fore) || ropUsesPattern(back);
  bool needMask = fore != back;
  // What the codes need is checked before any pixel changes. This also guarantees that psoSrc and
  // pptlSrc are valid for the plain copy below, since 0xCC uses the source.
  if (needSource && (!hasBits(psoSrc) || !pptlSrc)) return FALSE;
  if (needPattern && !pbo) return FALSE;
  if (needMask && psoMask && !hasBits(psoMask)) return FALSE;
  RECTL r = *prclTrg;
  // The corners are put in order, so a reversed rectangle covers the same pixels and does not
  // mirror the source.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  ULONG mask = maskOf(psoTrg);
  // One value for every pixel: no source, mask or destination in the code,
  // the pattern solid if any.
  const bool constant = !needSource && !needMask && !ropUsesDestination(fore) &&
                        (!needPattern || pbo->iSolidColor != 0xFFFFFFFFu);
  // With a solid pattern of 5, code 0xF0 gives 5; code 0xFF gives all ones, cut to the pixel's
  // size by the mask.
  const ULONG constantValue = constant ? rop3(fore, needPattern ? pbo->iSolidColor : 0, 0, 0) & mask : 0;
  const bool copy = rop4 == 0xCCCC && plainCopy(psoTrg, psoSrc, pxlo);
  ClipRows clip(pco);
  const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, psoTrg->sizlBitmap.cx);
  for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, psoTrg->sizlBitmap.cy); ++y) {
    for (const Span& run : clip.row(y, left, right)) {
      if (constant) {
        fillRun(psoTrg, y, run.first, run.second, constantValue);
        continue;
      }
      // When copyRun refuses because the rows share bytes, the loop below draws the run instead.
      if (copy && copyRun(psoTrg, psoSrc, y, run, POINTL{pptlSrc->x - r.left, pptlSrc->y - r.top})) continue;
      for (LONG x = run.first; x < run.second; ++x) {
        ULONG s = 0, p = 0;
        if (needSource) {
          LONG sx = pptlSrc->x + (x - r.left), sy = pptlSrc->y + (y - r.top);
          // A pixel whose source lies outside the source surface is left as it was.
          if (!inside(psoSrc, sx, sy)) continue;
          s = translate(pxlo, getRaw(psoSrc, sx, sy));
        }
        // A failing brush ends the whole call; pixels drawn before it stay drawn.
        if (needPattern && !brushValue(pbo, psoTrg, x, y, pptlBrush, p)) return FALSE;
        BYTE code = fore;
        if (needMask) {
          // Without a mask surface every pixel counts as set and takes the foreground code.
          bool on = true;
          if (psoMask) {
            LONG mx = (pptlMask ? pptlMask->x : 0) + (x - r.left), my = (pptlMask ? pptlMask->y : 0) + (y - r.top);
            // Places beyond the mask's edge count as clear and take the background code.
            on = inside(psoMask, mx, my) && getRaw(psoMask, mx, my) != 0;
          }
          code = on ? fore : back;
        }
        ULONG d = getRaw(psoTrg, x, y);
        setRaw(psoTrg, x, y, rop3(code, p, s, d) & mask);
      }
    }
  }
  return TRUE;
}

WINAPI_EXPORT BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                               POINTL* pptlSrc) {
  if (!hasBits(psoDest) || !hasBits(psoSrc) || !prclDest || !pptlSrc) return FALSE;
  RECTL r = *prclDest;
  const bool copy = plainCopy(psoDest, psoSrc, pxlo);
  // Added to a destination position it gives the source position: destination left 100 and source
  // x 20 make -80.
  const POINTL shift{pptlSrc->x - r.left, pptlSrc->y - r.top};
  ClipRows clip(pco);
  const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, psoDest->sizlBitmap.cx);
  for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, psoDest->sizlBitmap.cy); ++y) {
    for (const Span& run : clip.row(y, left, right)) {
      if (copy && copyRun(psoDest, psoSrc, y, run, shift)) continue;
      for (LONG x = run.first; x < run.second; ++x) {
        LONG sx = x + shift.x, sy = y + shift.y;
        if (!inside(psoSrc, sx, sy)) continue;
        setRaw(psoDest, x, y, translate(pxlo, getRaw(psoSrc, sx, sy)) & maskOf(psoDest));
      }
    }
  }
  return TRUE;
}

WINAPI_EXPORT BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                    COLORADJUSTMENT* /*pca*/, POINTL* /*pptlHTOrg*/, RECTL* prclDest, RECTL* prclSrc,
                                    POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4) {
  if (!hasBits(psoDest) || !hasBits(psoSrc) || !prclDest || !prclSrc) return FALSE;
  const RECTL& dr = *prclDest;
  const RECTL& sr = *prclSrc;
  LONG dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  // Nothing to draw, and the extents below serve as divisors.
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
  // A negative extent on one side mirrors the image on that axis.
  bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  LONG adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
  LONG dx0 = std::min(dr.left, dr.right), dy0 = std::min(dr.top, dr.bottom);
  LONG sx0 = std::min(sr.left, sr.right), sy0 = std::min(sr.top, sr.bottom);
  // Only the foreground code is used; where the mask is clear the destination keeps its pixel.
  BYTE fore = static_cast<BYTE>(rop4 & 0xFF);
  // The source rows a destination row takes.
  auto sourceRows = [&](LONG j) {
    // Shrinking 10 rows to 4 gives the ranges 0-2, 2-5, 5-7 and 7-10, ends excluded, with no gap
    // or overlap. Enlarging 2 rows to 4 would leave some ranges empty, so each is at least one row
    // long and the rows taken are 0, 0, 1, 1.
    const int64_t fy0 = int64_t(j) * ash / adh;
    return std::make_pair(fy0, std::max<int64_t>(fy0 + 1, int64_t(j + 1) * ash / adh));
  };
  // The source value of one destination pixel: nearest, or the average of
  // the covered source pixels when halftoning a reduction.
  const auto sourceX = [&](int64_t a) { return static_cast<LONG>(flipX ? sx0 + asw - 1 - a : sx0 + a); };
  // When mirrored, row 0 of the image is the last source row: with sy0 = 0 and ash = 10 it is row
  // 9.
  const auto sourceY = [&](int64_t b) { return static_cast<LONG>(flipY ? sy0 + ash - 1 - b : sy0 + b); };
  // Colour pixels that need no translation are averaged from column sums.
  const bool summed = bitsOf(psoSrc->iBitmapFormat) >= 24 && bytesOf(psoSrc) && (!pxlo || (pxlo->flXlate & XO_TRIVIAL));
  ColumnSums sums;
  auto sample = [&](LONG i, LONG j, ULONG& value) -> bool {
    int64_t fx0 = int64_t(i) * asw / adw, fx1 = std::max<int64_t>(fx0 + 1, int64_t(i + 1) * asw / adw);
    const auto [fy0, fy1] = sourceRows(j);
    auto at = [&](int64_t a, int64_t b, ULONG& v) {
      LONG sx = sourceX(a), sy = sourceY(b);
      if (!inside(psoSrc, sx, sy)) return false;
      v = translate(pxlo, getRaw(psoSrc, sx, sy));
      return true;
    };
    // Averaging needs values whose bytes are colours, hence the test for 24 bits or more, and a
    // pixel that covers more than one source pixel. In other cases the first covered pixel is
    // taken.
    bool average = iMode == HALFTONE && bitsOf(psoDest->iBitmapFormat) >= 24 && (fx1 - fx0 > 1 || fy1 - fy0 > 1);
    if (!average) return at(fx0, fy0, value);
    if (summed) {
      // All pixels of a destination row share the same source rows, so the sums are built by the
      // first one and reused by the others.
      if (!sums.hold(fy0, fy1)) sums.make(psoSrc, asw, fy0, fy1, sourceX, sourceY);
      return sums.mean(fx0, fx1, value);
    }
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int64_t b2 = fy0; b2 < fy1; ++b2)
      for (int64_t a2 = fx0; a2 < fx1; ++a2) {
        ULONG v;
        if (!at(a2, b2, v)) continue;
        r += (v >> 16) & 0xFF;
        g += (v >> 8) & 0xFF;
        b += v & 0xFF;
        ++n;
      }
    if (!n) return false;
    value = static_cast<ULONG>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
    return true;
  };
  ClipRows clip(pco);
  LONG left = std::max<LONG>(dx0, 0);
  LONG right = static_cast<LONG>(std::min<int64_t>(int64_t(dx0) + adw, psoDest->sizlBitmap.cx));
  clip.narrow(left, right);
  // Must come before the row buffer is made, whose width is right - left and may not be negative.
  if (left >= right) return TRUE;
  const ULONG mask = maskOf(psoDest);
  // A mask takes effect only together with its origin. Copying whole runs is possible only for the
  // plain source code without such a mask.
  const bool masked = psoMask && pptlMask, copy = fore == 0xCC && !masked;
  // The sampled values of the current destination row, made as the clip's
  // runs reach them and kept for the rows below that take the same source
  // rows; for a copy also laid out as the destination's bytes.
  SourceRow line(psoDest, right - left, mask);
  // Matches no real range, so the first row drawn always starts afresh.
  std::pair<int64_t, int64_t> taken{-1, -1};
  for (LONG j = 0; j < adh; ++j) {
    LONG y = dy0 + j;
    if (y < 0 || y >= psoDest->sizlBitmap.cy) continue;
    const std::vector<Span>& runs = clip.row(y, left, right);
    if (runs.empty()) continue;
    // In an enlargement neighbouring rows often take the same source rows, as 0, 0, 1, 1 above,
    // and the sampled line is then used again.
    if (sourceRows(j) != taken) {
      taken = sourceRows(j);
      line.clear();
    }
    const auto value = [&](LONG x) -> const ULONG* {
      // Two ways of counting: the buffer's columns start at left, the image's at dx0. With dx0 =
      // -5 and left = 0, pixel x = 0 is column 0 of the buffer but column 5 of the image.
      return line.at(x - left, [&](ULONG& v) { return sample(x - dx0, j, v); });
    };
    for (const Span& run : runs) {
      if (copy) {
        // Called only to fill the buffer; put() then moves the sampled pixels over together.
        for (LONG x = run.first; x < run.second; ++x) value(x);
        line.put(psoDest, y, run, left);
        continue;
      }
      for (LONG x = run.first; x < run.second; ++x) {
        const LONG i = x - dx0;
        if (masked) {
          // The mask has the source's scale, so the position is scaled down the same way: with asw
          // = 10 and adw = 4, column 3 reads mask column 7.
          LONG mx = pptlMask->x + static_cast<LONG>(int64_t(i) * asw / adw);
          LONG my = pptlMask->y + static_cast<LONG>(int64_t(j) * ash / adh);
          if (!inside(psoMask, mx, my) || getRaw(psoMask, mx, my) == 0) continue;
        }
        const ULONG* s = value(x);
        if (!s) continue;
        ULONG p = 0;
        if (ropUsesPattern(fore) && (!pbo || !brushValue(pbo, psoDest, x, y, nullptr, p))) return FALSE;
        setRaw(psoDest, x, y, rop3(fore, p, *s, getRaw(psoDest, x, y)) & mask);
      }
    }
  }
  return TRUE;
}

WINAPI_EXPORT BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode) {
  // The copy code does not use the pattern, so no brush is needed.
  return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                          nullptr, 0xCCCC);
}

WINAPI_EXPORT PVOID EngAllocMem(ULONG fl, ULONG cj, ULONG /*tag*/) {
  // A request for 0 bytes becomes one byte, so that a null result can only mean that memory ran
  // out.
  void* p = (fl & FL_ZERO_MEMORY) ? std::calloc(1, cj ? cj : 1) : std::malloc(cj ? cj : 1);
  return p;
}

// Takes blocks from EngAllocMem, which come from malloc or calloc; null is allowed and does
// nothing.
WINAPI_EXPORT VOID EngFreeMem(PVOID pv) { std::free(pv); }

}  // extern "C"
