// Regions as bands of rows and the pixel buffers that bitmaps and surfaces use.
#include <algorithm>

#include "GdiInternal.h"

namespace tesnav::gdi {

// Keeps regions as sorted bands of rows, each with the sorted pixel spans its rows share, and
// reads and writes pixels in packed bitmaps of several depths. Regions are built through push,
// which drops empty bands and merges equal neighbours; combine cuts two regions at the edges of
// both, asks rowSpans for each strip and feeds the result back to push. The searches and bounds
// depend on that order and on no band being empty. Pixel buffers turn colours into palette indices
// on writing and back on reading.
Surface::~Surface() = default;

// ---- Rgn ----

void Rgn::push(int top, int bottom, std::vector<Span> spans) {
  // Bands must arrive from top to bottom without overlap, because rowSpans does a binary search
  // over them. Empty ones are dropped, so bounds can take the first and last span of a band
  // unchecked.
  if (spans.empty() || top >= bottom) return;
  // Touching bands with equal spans become one: rows 0-1 and 1-2 with the same spans are kept as
  // 0-2. complexity needs this to see a plain rectangle as a single band.
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back(Band{top, bottom, std::move(spans)});
}

Rgn Rgn::rect(int l, int t, int r, int b) {
  Rgn rgn;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l < r && t < b) rgn.push(t, b, {Span{l, r}});
  return rgn;
}

Rgn Rgn::rects(const std::vector<RECT>& list) {
  Rgn out;
  for (const RECT& r : list) out = combine(out, rect(r.left, r.top, r.right, r.bottom), Or);
  return out;
}

Rgn Rgn::rows(int top, const std::vector<std::vector<Span>>& rows) {
  Rgn rgn;
  for (size_t i = 0; i < rows.size(); ++i) rgn.push(top + static_cast<int>(i), top + static_cast<int>(i) + 1, rows[i]);
  return rgn;
}

const std::vector<Span>* Rgn::rowSpans(int y) const {
  // The first band whose bottom is beyond y is the only candidate. With bands 0-10 and 20-30, row
  // 15 finds the second, whose top is greater, so the row is empty.
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.bottom; });
  if (it == bands_.end() || y < it->top) return nullptr;
  return &it->spans;
}

static std::vector<Span> combineSpans(const std::vector<Span>* a, const std::vector<Span>* b, Rgn::Op op) {
  static const std::vector<Span> none;
  const auto& sa = a ? *a : none;
  const auto& sb = b ? *b : none;
  // Sweep the edges of both lists.
  std::vector<std::pair<int, int>> edges;  // x, which (0 a, 1 b)
  for (const Span& s : sa) edges.push_back({s.x0, 0}), edges.push_back({s.x1, 0});
  for (const Span& s : sb) edges.push_back({s.x0, 1}), edges.push_back({s.x1, 1});
  std::vector<int> xs;
  for (auto& e : edges) xs.push_back(e.first);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const std::vector<Span>& list, int x) {
    auto it = std::upper_bound(list.begin(), list.end(), x, [](int v, const Span& s) { return v < s.x1; });
    return it != list.end() && x >= it->x0;
  };
  std::vector<Span> out;
  // Membership cannot change between two neighbouring edges, so testing the left one settles the
  // whole piece. For a minus b with a = 0-10 and b = 4-6, the edges 0, 4, 6, 10 give 0-4 and 6-10.
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    bool ia = inside(sa, xs[i]), ib = inside(sb, xs[i]);
    bool in = op == Rgn::And ? (ia && ib) : op == Rgn::Or ? (ia || ib) : (ia && !ib);
    if (!in) continue;
    if (!out.empty() && out.back().x1 == xs[i])
      out.back().x1 = xs[i + 1];
    else
      out.push_back(Span{xs[i], xs[i + 1]});
  }
  return out;
}

Rgn Rgn::combine(const Rgn& a, const Rgn& b, Op op) {
  std::vector<int> ys;
  for (const Band& band : a.bands_) ys.push_back(band.top), ys.push_back(band.bottom);
  for (const Band& band : b.bands_) ys.push_back(band.top), ys.push_back(band.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Rgn out;
  // Neither region changes its spans between two neighbouring edges, so the top row stands for the
  // strip.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    out.push(ys[i], ys[i + 1], combineSpans(a.rowSpans(ys[i]), b.rowSpans(ys[i]), op));
  }
  return out;
}

RECT Rgn::bounds() const {
  if (bands_.empty()) return RECT{0, 0, 0, 0};
  RECT r{bands_.front().spans.front().x0, bands_.front().top, bands_.front().spans.back().x1, bands_.back().bottom};
  for (const Band& b : bands_) {
    r.left = std::min<LONG>(r.left, b.spans.front().x0);
    r.right = std::max<LONG>(r.right, b.spans.back().x1);
  }
  return r;
}

bool Rgn::contains(int x, int y) const {
  const auto* spans = rowSpans(y);
  if (!spans) return false;
  for (const Span& s : *spans)
    if (x >= s.x0 && x < s.x1) return true;
  return false;
}

void Rgn::offset(int dx, int dy) {
  for (Band& b : bands_) {
    b.top += dy;
    b.bottom += dy;
    for (Span& s : b.spans) s.x0 += dx, s.x1 += dx;
  }
}

int Rgn::complexity() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_[0].spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- PixelBuffer ----

PixelBuffer::PixelBuffer(int width, int height, int bpp, bool topDown, std::vector<RGBQUAD> palette)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bpp_(bpp),
      topDown_(topDown),
      palette_(std::move(palette)) {
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which take 8 words
  // or 32 bytes.
  stride_ = ((width_ * bpp_ + 31) / 32) * 4;
  // pixel indexes a 1-bit palette without a range check, so two entries must exist.
  if (bpp_ == 1 && palette_.size() < 2) palette_ = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  data_.assign(static_cast<size_t>(stride_) * height_, 0);
}

static COLORREF quadColor(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }

COLORREF PixelBuffer::nearest(COLORREF color) const { return quadColor(palette_[nearestIndex(color)]); }

int PixelBuffer::nearestIndex(COLORREF color) const {
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < palette_.size(); ++i) {
    long dr = GetRValue(color) - palette_[i].rgbRed, dg = GetGValue(color) - palette_[i].rgbGreen,
         db = GetBValue(color) - palette_[i].rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    // Strictly less keeps the first of equally near entries; an empty palette leaves index 0.
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<int>(i);
  }
  return best;
}

COLORREF PixelBuffer::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  const uint8_t* p = row(y);
  switch (bpp_) {
    case 1: {
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
      int index = (p[x >> 3] >> (7 - (x & 7))) & 1;
      return quadColor(palette_[index]);
    }
    case 4: {
      int index = (p[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
      return index < static_cast<int>(palette_.size()) ? quadColor(palette_[index]) : 0;
    }
    case 8: {
      int index = p[x];
      return index < static_cast<int>(palette_.size()) ? quadColor(palette_[index]) : 0;
    }
    case 24:
      // Colour bytes are stored blue, green, red.
      return RGB(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]);
    default:
      return RGB(p[x * 4 + 2], p[x * 4 + 1], p[x * 4]);
  }
}

void PixelBuffer::setPixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = row(y);
  switch (bpp_) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (nearestIndex(color))
        p[x >> 3] |= bit;
      else
        p[x >> 3] &= static_cast<uint8_t>(~bit);
      break;
    }
    case 4: {
      int index = nearestIndex(color);
      if (x & 1)
        p[x >> 1] = static_cast<uint8_t>((p[x >> 1] & 0xF0) | index);
      else
        p[x >> 1] = static_cast<uint8_t>((p[x >> 1] & 0x0F) | (index << 4));
      break;
    }
    case 8:
      p[x] = static_cast<uint8_t>(nearestIndex(color));
      break;
    case 24:
      p[x * 3] = GetBValue(color), p[x * 3 + 1] = GetGValue(color), p[x * 3 + 2] = GetRValue(color);
      break;
    default:
      p[x * 4] = GetBValue(color), p[x * 4 + 1] = GetGValue(color), p[x * 4 + 2] = GetRValue(color);
      p[x * 4 + 3] = 0;
      break;
  }
}

}  // namespace tesnav::gdi
