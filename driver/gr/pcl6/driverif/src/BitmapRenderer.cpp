// Bitmap transfers as palette and image records, and the raster form of
// BitBlt that draws into the band.
#include <cstdlib>

#include "DeviceSettingIF.h"
#include "ImagePixelOps.h"
#include "Rendering.h"

namespace {

// Gives the bits per pixel from which TemporaryBitmap works out its row length. A format outside
// this list gives 0.
ULONG bitsOfFormat(ULONG format) {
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

// Values that fit a signed 16-bit number pass unchanged, even when they lie outside the clip; all
// others become clipEdge. With an edge of 5000, 32767 stays 32767 and 40000 becomes 5000.
LONG clampToClip(LONG value, LONG clipEdge) { return value < -32768 || value > 32767 ? clipEdge : value; }

// An engine bitmap made for one transfer: unlocked and deleted with it.
class TemporaryBitmap {
 public:
  // Over bits when given (they must outlive it), else over bits of its own.
  TemporaryBitmap(SIZEL size, ULONG format, FLONG flags, HDEV device, void* bits = nullptr) {
    LONG rowBytes = static_cast<LONG>(imageRowBytes(static_cast<DWORD>(size.cx), 4, bitsOfFormat(format), 1));
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(size, rowBytes, format, flags, bits));
    if (!handle_) return;
    // The hook flags are 0, so the engine draws into this bitmap itself instead of calling back
    // into the driver.
    if (device) EngAssociateSurface(handle_, device, 0);
    // surface_ stays null when the bitmap cannot be made or locked, so users test surface() before
    // they draw.
    surface_ = EngLockSurface(handle_);
  }
  ~TemporaryBitmap() {
    // The lock has to be given back before the surface is deleted. Bits handed in by the caller
    // stay the caller's.
    if (surface_) EngUnlockSurface(surface_);
    if (handle_) EngDeleteSurface(handle_);
  }
  TemporaryBitmap(const TemporaryBitmap&) = delete;
  TemporaryBitmap& operator=(const TemporaryBitmap&) = delete;
  SURFOBJ* surface() const { return surface_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// The source rectangle from a source point and the target's size.
RECTL sourceRect(const POINTL* point, const RECTL& target) {
  // A missing point gives an empty rectangle, which sendBitmap takes to mean the whole source.
  if (!point) return RECTL{0, 0, 0, 0};
  // The target may be reversed, so its absolute size counts. Point (5,5) and target {10,20,110,70}
  // give {5,5,105,55}.
  LONG w = std::abs(target.right - target.left), h = std::abs(target.bottom - target.top);
  return RECTL{point->x, point->y, point->x + w, point->y + h};
}

// A reversed rectangle still has area; only a zero width or height makes it empty.
bool hasArea(const RECTL& r) { return r.right != r.left && r.bottom != r.top; }

// The 8-bit gray of a 24-bit picture; in the picture's own rows when they
// may be overwritten (and lie as the gray conversion takes them), else in a
// bitmap of its own. Null when the conversion fails.
std::unique_ptr<TemporaryBitmap> grayOf(SURFOBJ* image, bool overwrite, HDEV hdev) {
  // The conversions work from pvBits in memory order, so the gray bitmap must have the same row
  // direction as the picture or it would come out upside down.
  const FLONG flags = (image->fjBitmap & BMF_TOPDOWN) ? BMF_TOPDOWN : 0;
  const DWORD width = static_cast<DWORD>(image->sizlBitmap.cx), height = static_cast<DWORD>(image->sizlBitmap.cy);
  auto* bits = static_cast<BYTE*>(image->pvBits);
  if (!bits) return nullptr;
  // lDelta is negative for a bottom-up picture, hence the absolute value. Rows of another length
  // than the one computed for three 8-bit samples go through the separate bitmap below.
  if (overwrite && std::abs(image->lDelta) == static_cast<LONG>(imageRowBytes(width, 4, 8, 3))) {
    if (!convertToGrayInPlace(bits, width, height, 4)) return nullptr;
    // This bitmap lies over the picture's own bits, so the picture must outlive it. The picture's
    // header still says 24 bits although its rows now hold gray, so only the gray surface may be
    // read from here on.
    auto gray = std::make_unique<TemporaryBitmap>(image->sizlBitmap, BMF_8BPP, flags, hdev, bits);
    return gray->surface() ? std::move(gray) : nullptr;
  }
  auto gray = std::make_unique<TemporaryBitmap>(image->sizlBitmap, BMF_8BPP, flags, hdev);
  SURFOBJ* g = gray->surface();
  if (!g || !g->pvBits || !convertToGray(static_cast<BYTE*>(g->pvBits), bits, width, height, 4, 4)) return nullptr;
  return gray;
}

}  // namespace

// Picks a smaller size for a picture that has more detail than its destination needs. It returns
// false, with size untouched, for an empty size or a picture under 50 pixels either way. True does
// not promise a change: from a ratio of 3.5 up, size stays as it was.
bool BitmapRenderer::reduceImageSize(SIZEL& size, SIZEL destination) {
  if (size.cx == 0 || size.cy == 0 || destination.cx == 0 || destination.cy == 0) return false;
  if (size.cx < 50 || size.cy < 50) return false;
  // The direction that is enlarged more decides for both, which keeps the proportions. A 200x100
  // picture for 300x300 has ratios 1.5 and 3.0; 3.0 wins and the size becomes 150x75. For 300x150
  // both ratios are 1.5 and it becomes 100x50.
  double ratio = std::max(static_cast<double>(destination.cx) / size.cx, static_cast<double>(destination.cy) / size.cy);
  if (ratio < 2.0) {
    size.cx /= 2;
    size.cy /= 2;
  } else if (ratio < 3.5) {
    size.cx = size.cx * 3 / 4;
    size.cy = size.cy * 3 / 4;
  }
  return true;
}

// Sends one picture: it first brings the source to a size and format the records can carry, then
// turns it gray for black and white output, and last writes palette, image header, rows and end
// through the connector. Clip, ROP and brush are not touched here, so callers set them beforehand.
bool BitmapRenderer::sendBitmap(SURFOBJ* device, SURFOBJ* src, XLATEOBJ* xlate, const RECTL& dst, const RECTL* srcRect,
                                bool sourceIsScratch) {
  if (!src) return false;
  HDEV hdev = device ? device->hdev : nullptr;
  const bool blackAndWhite = settings_.colorbw == u"blackandwhite";

  // A part of the source, a format the records do not carry, or a smaller
  // copy: a temporary 24-bit (or same-format) bitmap.
  SIZEL size = src->sizlBitmap;
  bool copy = false;
  if (srcRect && hasArea(*srcRect)) {
    size = SIZEL{std::abs(srcRect->right - srcRect->left), std::abs(srcRect->bottom - srcRect->top)};
    // A rectangle as large as the source needs no copy. An empty or missing one leaves size at the
    // full source.
    copy = size.cx != src->sizlBitmap.cx || size.cy != src->sizlBitmap.cy;
  }
  ULONG format = src->iBitmapFormat;
  // An 8-bit picture is widened to 24 bits for black and white output because the gray conversion
  // below takes 24-bit pictures only.
  bool convert =
      !(format == BMF_1BPP || format == BMF_8BPP || format == BMF_24BPP) || (format == BMF_8BPP && blackAndWhite);
  ULONG target = convert ? BMF_24BPP : format;
  bool reduce = false;
  if (target == BMF_24BPP && settings_.imageProcessing == u"standard" && settings_.imageShrink == u"1") {
    SIZEL destination{std::abs(dst.right - dst.left), std::abs(dst.bottom - dst.top)};
    SIZEL reduced = size;
    // reduceImageSize may answer true without changing anything, so the sizes are compared to
    // avoid a needless stretch.
    reduce = reduceImageSize(reduced, destination) && (reduced.cx != size.cx || reduced.cy != size.cy);
    if (reduce) size = reduced;
  }
  std::unique_ptr<TemporaryBitmap> temporary;
  if (copy || convert || reduce) {
    temporary = std::make_unique<TemporaryBitmap>(size, target, 0, hdev);
    SURFOBJ* t = temporary->surface();
    // Colours are translated during the copy only when the format changes. Otherwise the copy
    // keeps its colour indexes and xlate is still needed for the palette record.
    XLATEOBJ* translation = target != format ? xlate : nullptr;
    RECTL all{0, 0, size.cx, size.cy};
    bool ok = false;
    if (t && reduce) {
      RECTL from = srcRect && hasArea(*srcRect) ? *srcRect : RECTL{0, 0, src->sizlBitmap.cx, src->sizlBitmap.cy};
      ok = EngStretchBlt(t, src, nullptr, nullptr, translation, nullptr, nullptr, &all, &from, nullptr, HALFTONE);
    } else if (t) {
      // The smaller coordinate of each pair is the top-left corner even when the rectangle is
      // reversed.
      POINTL origin = srcRect ? POINTL{std::min(srcRect->left, srcRect->right), std::min(srcRect->top, srcRect->bottom)}
                              : POINTL{0, 0};
      ok = EngCopyBits(t, src, nullptr, translation, &all, &origin);
    }
    if (!ok) temporary.reset();
  }
  SURFOBJ* image = temporary ? temporary->surface() : src;
  // The copy has already been through xlate; passing it on to setPalette would apply the
  // translation a second time.
  if (temporary && image->iBitmapFormat != format) xlate = nullptr;

  // Black and white: a 24-bit picture goes as 8-bit gray.
  std::unique_ptr<TemporaryBitmap> gray;
  // Rows may be overwritten when they belong to our own temporary or the caller has given them up.
  // temporary is declared before gray and so is destroyed after it, as a gray bitmap lying over
  // its bits requires.
  if (image->iBitmapFormat == BMF_24BPP && blackAndWhite) gray = grayOf(image, temporary || sourceIsScratch, hdev);
  if (gray) image = gray->surface();
  const bool isGray = gray != nullptr;
  // The order is that of the output stream, and the first step that fails stops the rest. Gray
  // samples no longer match the source's colour table, so no translation goes with them.
  return connector_->setPalette(image, isGray ? nullptr : xlate, isGray) &&
         connector_->beginImage(image, dst, isGray) && connector_->writeImageData(image, dst) && connector_->endImage();
}

BOOL BitmapRenderer::CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                              POINTL* srcPoint) {
  try {
    if (!dst || !src || !dstRect) return TRUE;
    bool answer = true;
    // What a device surface holds cannot be read back: the target turns white.
    if (src->iType != STYPE_BITMAP) answer = EngEraseSurface(dst, dstRect, 0xFFFFFFFFu) != FALSE;
    if (dst->iType != STYPE_DEVICE) return answer ? TRUE : FALSE;
    attribute_->applyClip(dst, clip);
    attribute_->applyROP(0xCCCC);
    RECTL s = sourceRect(srcPoint, *dstRect);
    return sendBitmap(dst, src, xlate, *dstRect, &s) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL BitmapRenderer::BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                            POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  try {
    // The graphics mode read when the renderer was made decides here: raster draws into the band
    // in memory, vector writes records at once.
    bool ok = settings_.raster
                  ? rasterBitBlt(dst, src, mask, clip, xlate, dstRect, srcPoint, maskPoint, brush, brushOrigin, rop4)
                  : vectorBitBlt(dst, src, clip, xlate, dstRect, srcPoint, brush, rop4);
    return ok ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

// With a source this sends a picture; without one it fills the target rectangle with the brush.
// Both ways set clip, ROP and brush first, since the drawing that follows relies on them.
bool BitmapRenderer::vectorBitBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                  POINTL* srcPoint, BRUSHOBJ* brush, ROP4 rop4) {
  if (!dst || !dst->dhpdev) return false;
  if (src) {
    if (!dstRect) return false;
    attribute_->applyClip(dst, clip);
    attribute_->applyROP(rop4);
    attribute_->applyBrush(dst, nullptr, brush);
    RECTL s = sourceRect(srcPoint, *dstRect);
    return sendBitmap(dst, src, xlate, *dstRect, &s);
  }
  if (!dstRect) return false;
  // Coordinates beyond what a record carries take the clip's edge instead.
  RECTL bounds = clip ? clip->rclBounds : RECTL{0, 0, dst->sizlBitmap.cx, dst->sizlBitmap.cy};
  // A local rectangle takes the adjusted edges, so the engine's own dstRect is left as it came.
  RECTL r{clampToClip(dstRect->left, bounds.left), clampToClip(dstRect->top, bounds.top),
          clampToClip(dstRect->right, bounds.right), clampToClip(dstRect->bottom, bounds.bottom)};
  attribute_->applyClip(dst, clip);
  attribute_->applyROP(rop4);
  attribute_->applyBrush(dst, nullptr, brush);
  return attribute_->fillRect(&r);
}

bool BitmapRenderer::rasterBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                  RECTL* dstRect, POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush,
                                  POINTL* brushOrigin, ROP4 rop4) {
  if (!brushOrigin) return false;
  // Patterns line up with the page, not with the band being drawn.
  POINTL origin = *brushOrigin;
  if (brush) {
    auto* realized = static_cast<RealizedBrush*>(brush->pvRbrush ? brush->pvRbrush : nullptr);
    // The remainder keeps the shift below one pattern height, and the test for a positive height
    // avoids a division by zero. The shift goes into a copy, not into the engine's own brush
    // origin.
    if (realized && realized->height > 0) origin.y -= bandTop_ % static_cast<LONG>(realized->height);
  }
  return EngBitBlt(dst, src, mask, clip, xlate, dstRect, srcPoint, maskPoint, brush, &origin, rop4) != FALSE;
}

BOOL BitmapRenderer::StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT*,
                                POINTL*, RECTL* dstRect, RECTL* srcRect, POINTL*, ULONG) {
  try {
    if (!dst || !dst->dhpdev || !src || !dstRect) return FALSE;
    attribute_->applyClip(dst, clip);
    // This call carries no ROP of its own, so a plain source copy is set in place of whatever an
    // earlier call left behind.
    attribute_->applyROP(0xCCCC);
    return sendBitmap(dst, src, xlate, *dstRect, srcRect) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL BitmapRenderer::StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xlate,
                                   COLORADJUSTMENT*, POINTL*, RECTL* dstRect, RECTL* srcRect, POINTL*, ULONG,
                                   BRUSHOBJ* brush, ROP4 rop4) {
  try {
    if (!dst || !dst->dhpdev) return TRUE;
    if (src) {
      if (!dstRect) return FALSE;
      attribute_->applyClip(dst, clip);
      attribute_->applyROP(rop4);
      attribute_->applyBrush(dst, nullptr, brush);
      return sendBitmap(dst, src, xlate, *dstRect, srcRect) ? TRUE : FALSE;
    }
    // Without a source only the brush can give colour, so with neither there is nothing to draw
    // and the call succeeds.
    if (!brush) return TRUE;
    attribute_->applyClip(dst, clip);
    attribute_->applyROP(rop4);
    attribute_->applyBrush(dst, nullptr, brush);
    return attribute_->fillRect(dstRect) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

// Sends a finished band as one picture. The band serves as both device and source, and the null
// source rectangle means all of it.
BOOL BitmapRenderer::outputBand(SURFOBJ* band, const RECTL* place) {
  try {
    if (!band || !place) return FALSE;
    bandTop_ = place->top;
    // The band is drawn afresh after it goes: its rows may be turned in place.
    return sendBitmap(band, band, nullptr, *place, nullptr, true) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

std::shared_ptr<BitmapRendering> makeBitmapRendering(const RenderingParts& parts, DeviceSettingIF& setting) {
  try {
    // A job without permission, or one with bit 0 of noDraw set, gets the null renderer, and no
    // settings are read for it.
    if (!parts.permitted || (parts.noDraw & 0x1)) return std::make_shared<NullBitmapRendering>();
    // The texts are read once and moved into the renderer, so a setting changed later does not
    // reach it.
    BitmapSettings s;
    s.raster = setting.settingText(u"graphicsmode") == u"raster";
    s.imageShrink = setting.settingText(u"imageshrink");
    s.imageProcessing = setting.settingText(u"imageprocessing");
    s.colorbw = setting.settingText(u"colorbw");
    return std::make_shared<BitmapRenderer>(parts.attribute, parts.connector, parts.primitives, std::move(s));
  } catch (...) {
    return nullptr;
  }
}
