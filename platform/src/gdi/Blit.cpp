// Bitmaps, DIBs and the blits. Monochrome and colour meet as in GDI: a
// colour source turned monochrome gives white where it has the source DC's
// background colour, a monochrome source paints its 0 bits in the target's
// text colour and its 1 bits in the target's background colour.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GdiInternal.h"

namespace tesnav::gdi {
namespace {

// Upper bound on the pixel count of a bitmap or a blit's target, 268,435,456, which a 16384 x
// 16384 image just reaches. It is 64-bit so that widths multiplied by heights are compared without
// int overflow.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

// What a blit needs to know of its source DC. The surface pointer is borrowed, so the DC has to
// outlive the read; Snapshot does that reading up front, and afterwards only bpp and bkColor
// matter, for convert.
struct Source {
  Surface* surface = nullptr;
  POINT origin{0, 0};
  int bpp = 32;
  COLORREF bkColor = 0x00FFFFFF;
  // Takes logical coordinates, shifts them by the DC origin and returns false outside the surface
  // or when there is none, leaving out untouched. Callers treat false as "no pixel here", not as
  // black.
  bool read(int x, int y, COLORREF& out) const {
    int sx = x + origin.x, sy = y + origin.y;
    if (!surface || sx < 0 || sy < 0 || sx >= surface->width() || sy >= surface->height()) return false;
    out = surface->pixel(sx, sy);
    return true;
  }
};

Source sourceOf(const DcObject& dc) {
  Source s;
  s.surface = dc.surface();
  s.origin = dc.origin();
  s.bpp = s.surface ? s.surface->bitsPerPixel() : 32;
  s.bkColor = dc.bkColor;
  return s;
}

// Works on colours, not bits: in a monochrome source exactly 0 counts as a 0 bit and anything else
// as a 1 bit. Towards monochrome the match with the background colour is exact, so with a
// background of 0x00FFFFFF a pixel of 0x00FEFFFF turns black. Mono to mono and colour to colour
// pass unchanged.
COLORREF convert(COLORREF c, const Source& src, const DcObject& dst, int dstBpp) {
  if (src.bpp == 1 && dstBpp != 1) return c == 0 ? dst.textColor : dst.bkColor;
  if (src.bpp != 1 && dstBpp == 1) return c == src.bkColor ? RGB(255, 255, 255) : 0;
  return c;
}

int dstBppOf(const DcObject& dc) {
  Surface* s = dc.surface();
  return s ? s->bitsPerPixel() : 32;
}

// Copies a snapshot of the source so that blits within one surface read the old pixels.
struct Snapshot {
  std::vector<COLORREF> pixels;
  // False for positions that lay outside the source surface; their entry in pixels is a filler 0,
  // and the blits leave them out of the row's drawn pixels.
  std::vector<bool> present;
  int x0, y0, w, h;
  Snapshot(const Source& src, int x, int y, int width, int height) : x0(x), y0(y), w(width), h(height) {
    // The clamp to 0 keeps a negative extent from becoming a huge size_t; the loops below then run
    // zero times.
    pixels.resize(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
    present.resize(pixels.size());
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        COLORREF c = 0;
        size_t k = static_cast<size_t>(j) * w + i;
        present[k] = src.read(x + i, y + j, c);
        pixels[k] = present[k] ? c : 0;
      }
  }
  // Indices count from the snapshot's own corner, not from the surface, so 0,0 is the pixel read
  // at x,y. The colour is meaningful only when the result is true.
  bool get(int i, int j, COLORREF& c) const {
    if (i < 0 || j < 0 || i >= w || j >= h) return false;
    size_t k = static_cast<size_t>(j) * w + i;
    c = pixels[k];
    return present[k];
  }
};

// The stretch behind StretchBlt and TransparentBlt: every target pixel takes
// the source pixel under its centre (the same for every stretch mode).
bool stretch(DcObject& dst, int x, int y, int w, int h, DcObject& srcDc, int sx, int sy, int sw, int sh,
             const COLORREF* key) {
  // An empty rectangle on either side is a success that draws nothing, and leaving here also keeps
  // the divisions by 2 * ah and 2 * aw below from dividing by zero.
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
  if (static_cast<int64_t>(std::abs(w)) * std::abs(h) > kMaxPixels) return false;
  Source src = sourceOf(srcDc);
  // A negative extent reaches left or up from the start point: sx = 10 with sw = -4 covers columns
  // 6 to 9, so the snapshot starts at 6.
  int sl = std::min(sx, sx + sw), st = std::min(sy, sy + sh);
  // Must be taken before the first plotRow, since source and target may share a surface.
  Snapshot snap(src, sl, st, std::abs(sw), std::abs(sh));
  Canvas canvas(dst);
  int bpp = dstBppOf(dst);
  int aw = std::abs(w), ah = std::abs(h), asw = std::abs(sw), ash = std::abs(sh);
  // Mirroring happens only when the signs differ; two negative extents cancel out.
  bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
  int dl = std::min(x, x + w), dt = std::min(y, y + h);
  std::vector<COLORREF> row(aw);
  std::vector<uint8_t> present(aw);
  for (int j = 0; j < ah; ++j) {
    // Maps the centre of target row j, (j + 0.5) / ah, to a source row in integers. Enlarging 2
    // rows to 4 gives 0, 0, 1, 1; shrinking 4 rows to 2 gives 1 and 3. As 2 * j + 1 stays below 2
    // * ah, the result stays below ash. The product is 64-bit because it can exceed an int.
    int v = static_cast<int>((static_cast<int64_t>(2 * j + 1) * ash) / (2 * ah));
    if (flipY) v = ash - 1 - v;
    for (int i = 0; i < aw; ++i) {
      int u = static_cast<int>((static_cast<int64_t>(2 * i + 1) * asw) / (2 * aw));
      if (flipX) u = asw - 1 - u;
      COLORREF c;
      // The key is compared with the source's own colour, before convert, so for a monochrome
      // source it never means the target's text or background colour. Its top byte is masked off
      // because only the three colour bytes take part.
      present[i] = snap.get(u, v, c) && !(key && c == (*key & 0x00FFFFFF));
      if (present[i]) row[i] = convert(c, src, dst, bpp);
    }
    // Entries of row whose flag is 0 may hold a colour left from an earlier row, so the flags must
    // always travel with the colours.
    canvas.plotRow(dt + j, dl, row.data(), present.data(), aw);
  }
  return true;
}

std::vector<RGBQUAD> paletteOf(const BITMAPINFO* info) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  std::vector<RGBQUAD> palette;
  if (h.biBitCount <= 8) {
    // A biClrUsed of 0 means a full table, and a larger count than the depth can index is cut: 8
    // bits with 0 gives 256 entries, 4 bits with 20 gives 16. The caller's info must really hold
    // that many; 24 and 32 bits give an empty palette.
    size_t n = h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount);
    n = std::min<size_t>(n, size_t(1) << h.biBitCount);
    palette.assign(info->bmiColors, info->bmiColors + n);
  }
  return palette;
}

// Gatekeeper for the DIB entry points: dibBuffer and paletteOf rely on a header that has passed
// here. Uncompressed 1, 4, 8, 24 and 32 bit images are accepted, with either sign of height.
bool validDibHeader(const BITMAPINFOHEADER* h) {
  if (!h || h->biSize < sizeof(BITMAPINFOHEADER) || h->biWidth <= 0 || h->biHeight == 0) return false;
  if (h->biCompression != BI_RGB || h->biPlanes != 1) return false;
  int bpp = h->biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // Negated in 64 bits because the lowest int has no positive counterpart. Such a height then
  // fails the pixel limit, which is what lets later code negate biHeight as a plain int.
  int64_t height = h->biHeight < 0 ? -static_cast<int64_t>(h->biHeight) : h->biHeight;
  return static_cast<int64_t>(h->biWidth) * height <= kMaxPixels;
}

// A DIB's pixels as a buffer (same row padding, so the bits copy as they are).
std::shared_ptr<PixelBuffer> dibBuffer(const BITMAPINFO* info, const void* bits) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  bool topDown = h.biHeight < 0;
  int height = topDown ? -h.biHeight : h.biHeight;
  auto buffer = std::make_shared<PixelBuffer>(h.biWidth, height, h.biBitCount, topDown, paletteOf(info));
  // With null bits the buffer is left as constructed, which CreateDIBSection uses. Otherwise the
  // caller must supply stride times height readable bytes.
  if (bits) std::memcpy(buffer->bits(), bits, static_cast<size_t>(buffer->stride()) * height);
  return buffer;
}

HBITMAP addBitmap(std::shared_ptr<PixelBuffer> pixels, bool dib) {
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->pixels = std::move(pixels);
  bitmap->dibSection = dib;
  return static_cast<HBITMAP>(addObject(bitmap));
}

// Monochrome is passed on only from a memory DC that holds a monochrome bitmap, as in GDI. Any
// other bitmap depth, 4 or 8 bits included, yields the device's depth, reduced to 24 or 32.
int compatibleBpp(const DcObject& dc) {
  if (dc.kind == DcObject::Memory && dc.bitmap && dc.bitmap->pixels) {
    int bpp = dc.bitmap->pixels->bitsPerPixel();
    return bpp == 1 ? 1 : dc.device.bitsPerPixel == 24 ? 24 : 32;
  }
  return dc.device.bitsPerPixel == 24 ? 24 : 32;
}

}  // namespace

HBITMAP loadBitmapFile(const std::string& path) {
  GDI_LOCK;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  // Stops collecting at about 1 GiB to bound the memory used; the size checks below then judge
  // whatever was read.
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (size_t(1) << 30))
    bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(file);
  auto fail = [] {
    SetLastError(ERROR_INVALID_DATA);
    return static_cast<HBITMAP>(nullptr);
  };
  BITMAPFILEHEADER fh;
  if (bytes.size() < sizeof fh + sizeof(BITMAPINFOHEADER)) return fail();
  std::memcpy(&fh, bytes.data(), sizeof fh);
  if (fh.bfType != 0x4D42) return fail();
  BITMAPINFOHEADER h;
  // Copied out rather than cast in place, because the info header follows the file header at an
  // offset that need not be aligned for it.
  std::memcpy(&h, bytes.data() + sizeof fh, sizeof h);
  if (!validDibHeader(&h) || h.biSize > bytes.size() - sizeof fh) return fail();
  // The header, the colour table and the pixels must all be in the file.
  size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount)) : 0;
  // Stricter than paletteOf, which would cut the count: here an oversized count would also
  // misplace the end of the colour table.
  if (colors > (size_t(1) << h.biBitCount) && h.biBitCount <= 8) return fail();
  size_t infoSize = h.biSize + colors * sizeof(RGBQUAD);
  if (sizeof fh + infoSize > bytes.size()) return fail();
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives
  // 32 bytes.
  size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  size_t offset = fh.bfOffBits ? fh.bfOffBits : sizeof fh + infoSize;
  // The offset is checked first so that the subtraction cannot wrap around. This check is what
  // allows dibBuffer to copy the pixels without a length.
  if (offset > bytes.size() || bytes.size() - offset < stride * height) return fail();
  // Rebuilds a plain BITMAPINFO, since a file may carry a longer header and BITMAPINFO expects its
  // colours right after the basic one. There is room for at least one colour because the struct
  // itself declares one.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + std::max<size_t>(colors, 1) * sizeof(RGBQUAD), 0);
  std::memcpy(info.data(), &h, sizeof h);
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), bytes.data() + sizeof fh + h.biSize, colors * sizeof(RGBQUAD));
  auto source = dibBuffer(reinterpret_cast<const BITMAPINFO*>(info.data()), bytes.data() + offset);
  // Whatever the file's depth, the result has 32 bits, so a monochrome file is drawn in its own
  // palette colours and not in the target DC's text and background colours.
  auto target = std::make_shared<PixelBuffer>(source->width(), source->height(), 32, true);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < source->width(); ++x) target->setPixel(x, y, source->pixel(x, y));
  return addBitmap(target, false);
}

}  // namespace tesnav::gdi

using namespace tesnav::gdi;

extern "C" {

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  GDI_LOCK;
  HBITMAP result = nullptr;
  auto dc = findDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (creationFails("CreateCompatibleBitmap")) {
  } else if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (static_cast<int64_t>(width) * height > kMaxPixels) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } else if (width == 0 || height == 0) {
    // As in GDI, a zero width or height yields a 1 x 1 monochrome bitmap instead of a failure.
    result = addBitmap(std::make_shared<PixelBuffer>(1, 1, 1, true), false);
  } else {
    result = addBitmap(std::make_shared<PixelBuffer>(width, height, compatibleBpp(*dc), true), false);
  }
  logf(handle, "CreateCompatibleBitmap", width, height);
  return result;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  GDI_LOCK;
  HBITMAP result = nullptr;
  if (creationFails("CreateDIBSection") || !info || usage != DIB_RGB_COLORS || section ||
      !validDibHeader(&info->bmiHeader)) {
    if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) SetLastError(ERROR_INVALID_PARAMETER);
    if (bits) *bits = nullptr;
  } else {
    auto buffer = dibBuffer(info, nullptr);
    // The caller gets a pointer straight into the buffer that the bitmap then owns, so what it
    // writes there is what later blits read. It must not be used once the bitmap's pixels are
    // gone.
    if (bits) *bits = buffer->bits();
    result = addBitmap(buffer, true);
  }
  if (info)
    logf(nullptr, "CreateDIBSection", static_cast<int>(info->bmiHeader.biWidth),
         static_cast<int>(info->bmiHeader.biHeight), static_cast<int>(info->bmiHeader.biBitCount));
  return result;
}

HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  GDI_LOCK;
  logf(handle, "CreateDIBitmap", header ? static_cast<int>(header->biWidth) : 0,
       header ? static_cast<int>(header->biHeight) : 0, static_cast<unsigned>(init));
  auto dc = findDc(handle);
  if (!header || !validDibHeader(header) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The header alone fixes the size of the new bitmap; info describes only the layout of the
  // incoming bits.
  int width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  int bpp = dc ? compatibleBpp(*dc) : 32;
  auto target = std::make_shared<PixelBuffer>(width, height, bpp, true);
  // Without CBM_INIT, bits and info are ignored and may be null.
  if (init & CBM_INIT) {
    if (!bits || !info || !validDibHeader(&info->bmiHeader)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto source = dibBuffer(info, bits);
    // Copies only the overlap: a 100 x 50 header with an 80 x 60 DIB fills 80 x 50 pixels.
    for (int y = 0; y < std::min(height, source->height()); ++y)
      for (int x = 0; x < std::min(width, source->width()); ++x) target->setPixel(x, y, source->pixel(x, y));
  }
  return addBitmap(target, false);
}

int StretchDIBits(HDC handle, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  GDI_LOCK;
  logf(handle, "StretchDIBits", xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight);
  auto dc = findDc(handle);
  if (!dc || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY || !validDibHeader(&info->bmiHeader)) return 0;
  auto source = dibBuffer(info, bits);
  // A bottom-up DIB counts ySrc from its bottom row.
  int top = info->bmiHeader.biHeight > 0 ? source->height() - ySrc - srcHeight : ySrc;
  // Draw through a memory DC over the DIB.
  auto srcDc = std::make_shared<DcObject>();
  srcDc->kind = DcObject::Memory;
  srcDc->bitmap = std::make_shared<BitmapObject>();
  srcDc->bitmap->pixels = source;
  srcDc->pen = dc->pen;
  srcDc->brush = dc->brush;
  srcDc->font = dc->font;
  // The source row passed on counts from the top: for a bottom-up DIB of 100 rows, ySrc = 10 and
  // srcHeight = 20 give 100 - 10 - 20 = 70.
  stretch(*dc, xDest, yDest, destWidth, destHeight, *srcDc, xSrc, top, srcWidth, srcHeight, nullptr);
  return std::abs(destHeight);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  GDI_LOCK;
  logf(dest, "BitBlt", x, y, width, height, (const void*)src, xSrc, ySrc);
  auto dst = findDc(dest);
  auto source = findDc(src);
  if (!dst || !source || rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Equal extents on both sides make the mapping in stretch one to one, and since their signs
  // always agree a negative width or height shifts the covered area without mirroring.
  return stretch(*dst, x, y, width, height, *source, xSrc, ySrc, width, height, nullptr) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                DWORD rop) {
  GDI_LOCK;
  logf(dest, "StretchBlt", x, y, width, height, (const void*)src, xSrc, ySrc, srcWidth, srcHeight);
  auto dst = findDc(dest);
  auto source = findDc(src);
  if (!dst || !source || rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Here source and target extents are independent, so opposite signs mirror the image on that
  // axis.
  return stretch(*dst, x, y, width, height, *source, xSrc, ySrc, srcWidth, srcHeight, nullptr) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent) {
  GDI_LOCK;
  logf(dest, "TransparentBlt", x, y, width, height, (const void*)src, xSrc, ySrc, srcWidth, srcHeight,
       Rgb{transparent});
  auto dst = findDc(dest);
  auto source = findDc(src);
  // Negative extents are refused, so unlike StretchBlt this call cannot mirror; zero extents still
  // succeed and draw nothing.
  if (!dst || !source || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  COLORREF key = transparent;
  return stretch(*dst, x, y, width, height, *source, xSrc, ySrc, srcWidth, srcHeight, &key) ? TRUE : FALSE;
}

// The three points are where the source's upper left, upper right and lower left corners land; the
// fourth follows from them. Masks are not supported and make the call fail.
BOOL PlgBlt(HDC dest, const POINT* points, HDC src, int xSrc, int ySrc, int width, int height, HBITMAP mask, int, int) {
  GDI_LOCK;
  if (points)
    logf(dest, "PlgBlt", static_cast<int>(points[0].x), static_cast<int>(points[0].y), static_cast<int>(points[1].x),
         static_cast<int>(points[1].y), static_cast<int>(points[2].x), static_cast<int>(points[2].y), (const void*)src,
         xSrc, ySrc, width, height);
  auto dst = findDc(dest);
  auto source = findDc(src);
  if (!dst || !source || !points || mask || width <= 0 || height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An unturned, unstretched parallelogram is a plain copy (the same pixels
  // as the general mapping gives).
  if (points[1].x - points[0].x == width && points[1].y == points[0].y && points[2].x == points[0].x &&
      points[2].y - points[0].y == height)
    return stretch(*dst, points[0].x, points[0].y, width, height, *source, xSrc, ySrc, width, height, nullptr) ? TRUE
                                                                                                               : FALSE;
  // Destination point = P0 + u (P1 - P0) / W + v (P2 - P0) / H; each target
  // pixel centre goes back through the inverse and takes the source pixel it lands in.
  double ax = double(points[1].x - points[0].x) / width, ay = double(points[1].y - points[0].y) / width;
  double bx = double(points[2].x - points[0].x) / height, by = double(points[2].y - points[0].y) / height;
  // Zero when the three points lie on one line; the mapping then has no inverse, and the return
  // below keeps the loop from dividing by it.
  double det = ax * by - ay * bx;
  if (det == 0) return FALSE;
  POINT p3{points[1].x + points[2].x - points[0].x, points[1].y + points[2].y - points[0].y};
  // The bounding box of all four corners, widened by one pixel on each side. Pixels in it that
  // miss the parallelogram are sorted out one by one in the loop.
  int l = std::min({points[0].x, points[1].x, points[2].x, p3.x}) - 1;
  int r = std::max({points[0].x, points[1].x, points[2].x, p3.x}) + 1;
  int t = std::min({points[0].y, points[1].y, points[2].y, p3.y}) - 1;
  int b = std::max({points[0].y, points[1].y, points[2].y, p3.y}) + 1;
  if (static_cast<int64_t>(r - l) * (b - t) > kMaxPixels) return FALSE;
  Source s = sourceOf(*source);
  Snapshot snap(s, xSrc, ySrc, width, height);
  Canvas canvas(*dst);
  int bpp = dstBppOf(*dst);
  // Both l and r are drawn, hence the extra element.
  std::vector<COLORREF> row(r - l + 1);
  std::vector<uint8_t> present(r - l + 1);
  for (int y = t; y <= b; ++y) {
    for (int x = l; x <= r; ++x) {
      double px = x + 0.5 - points[0].x, py = y + 0.5 - points[0].y;
      // Solves the 2 x 2 system for the source position. With a 10 x 10 source stretched to 20 x
      // 10, a is (2, 0), b is (0, 1) and det is 2; target column 5 has px = 5.5, so u = 2.75 and
      // source column 2 is taken.
      double u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
      // The floor must come before the cast: a plain cast turns -0.3 into 0 and would smear the
      // first row and column beyond the edge.
      int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
      COLORREF c;
      present[x - l] = iu >= 0 && iv >= 0 && iu < width && iv < height && snap.get(iu, iv, c);
      if (present[x - l]) row[x - l] = convert(c, s, *dst, bpp);
    }
    canvas.plotRow(y, l, row.data(), present.data(), r - l + 1);
  }
  return TRUE;
}

}  // extern "C"
