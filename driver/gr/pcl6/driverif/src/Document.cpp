// The print document, the null document, brush realisation and the document
// factory.
#include <atomic>
#include <cstring>
#include <string>

#include "DeviceSettingIF.h"
#include "Document.h"
#include "MakeShared.h"
#include "ProcessImagePrimitives.h"
#include "Pdev.h"

// Bits 8 to 15 of a ROP4 hold the background operation, and 0xAA leaves the destination as it is.
// So 0xAACC gives 1 (transparent) and 0xCCCC gives 2 (opaque).
BYTE backgroundModeFromRop4(ROP4 rop4) { return ((rop4 >> 8) & 0xFF) == 0xAA ? 1 : 2; }
// The same for a MIX, whose second byte is the background mix; 0x0B is R2_NOP. 0x0B0D gives 1 and
// 0x0D0D gives 2.
BYTE backgroundModeFromMix(MIX mix) { return ((mix >> 8) & 0xFF) == 0x0B ? 1 : 2; }

namespace {

// A pattern name "DB<n>_<width>_<height>_<format>": n is the millisecond
// tick, made to grow by at least one per pattern so that two patterns of one
// size realised within a tick never share a name.
std::string patternName(DWORD width, DWORD height, DWORD format) {
  // One counter serves all threads of the process, hence the atomic.
  static std::atomic<DWORD> last{0};
  DWORD tick = GetTickCount();
  DWORD prev = last.load();
  DWORD next;
  do {
    // With last at 1000, two patterns in tick 1000 become 1001 and 1002. If the tick count wraps
    // to a small value, the number goes on growing from prev.
    next = tick > prev ? tick : prev + 1;
  } while (!last.compare_exchange_weak(prev, next));
  // A failed exchange has loaded the newer value into prev, so next is worked out again and no
  // other thread's number is reused.
  return "DB" + std::to_string(next) + "_" + std::to_string(width) + "_" + std::to_string(height) + "_" +
         std::to_string(format);
}

// Holds what both kinds of document keep: the parts they were built from and the page number,
// which starts at 1.
class RenderingContext : public Document {
 public:
  explicit RenderingContext(DocumentParts parts) : parts_(std::move(parts)) {}

 protected:
  DWORD page_ = 1;
  DocumentParts parts_;
};

// The document of a job that may print. StartPage opens the job on first use, drawing calls go to
// the bitmap, path and text parts while a page is open, and SendPage and EndDoc close what was
// opened. The open flags record how far the job has come, so each end is sent only for something
// begun.
class PrintDocument : public RenderingContext {
 public:
  explicit PrintDocument(DocumentParts parts)
      : RenderingContext(std::move(parts)), realizer_(std::make_shared<BrushRealizer>(parts_.connector)) {}

  bool printsPages() const override { return true; }

  // Nothing is written yet; the job itself is opened by the first StartPage, so a document without
  // pages sends no job.
  BOOL StartDoc(SURFOBJ*, const WCHAR*, DWORD) override {
    started_ = true;
    return TRUE;
  }

  BOOL StartPage(SURFOBJ*) override {
    try {
      // Only the first page gets here, as jobOpen_ stays set until EndDoc.
      if (!jobOpen_) {
        parts_.connector->beginJob();
        jobOpen_ = true;
        parts_.connector->beginDocument();
        documentOpen_ = true;
      }
      // A new page starts without the clip that the previous page left in the attributes.
      if (parts_.attribute) parts_.attribute->resetClip();
      bool ok = parts_.connector->beginPage(page_);
      // Set even when beginPage answered false, so SendPage still calls endPage. The failure
      // itself is kept in failed_ for EndDoc.
      pageOpen_ = true;
      if (!ok) failed_ = true;
      return ok;
    } catch (...) {
      return FALSE;
    }
  }

  // A page the connector cannot end is a failure of the job: the engine
  // learns it here, and the job's end reports it too.
  BOOL SendPage(SURFOBJ*) override {
    try {
      bool ok = true;
      if (pageOpen_) ok = parts_.connector->endPage();
      pageOpen_ = false;
      // The number moves on even after a page that failed to end, so the next page does not repeat
      // it.
      ++page_;
      if (!ok) failed_ = true;
      return ok ? TRUE : FALSE;
    } catch (...) {
      failed_ = true;
      return FALSE;
    }
  }

  // The job is ended and released in any case; the result is FALSE when
  // its stream is not complete: a page or the job could not be ended.
  BOOL EndDoc(SURFOBJ*, FLONG) override {
    try {
      bool ok = true;
      if (documentOpen_) ok = parts_.connector->endDocument();
      documentOpen_ = false;
      if (jobOpen_) {
        // endJob stands on the left so that it runs even when ok is already false; the other way
        // round, the short circuit would skip it.
        ok = parts_.connector->endJob() && ok;
        parts_.connector->releaseJob();
      }
      jobOpen_ = false;
      started_ = false;
      // failed_ brings in page failures that were reported earlier, and is then cleared so that it
      // does not count against a following job.
      ok = ok && !failed_;
      failed_ = false;
      return ok ? TRUE : FALSE;
    } catch (...) {
      return FALSE;
    }
  }

  // Starts the band loop of a raster page: opens the page if needed, turns the band white and
  // reads the band count and height. The engine then draws into the band and calls NextBand, which
  // sends it and gives the origin of the next.
  BOOL StartBanding(SURFOBJ* so, POINTL* origin) override {
    try {
      if (!so || !origin) return FALSE;
      if (!pageOpen_ && !StartPage(so)) return FALSE;  // "DrvStartPage failed."
      bandIndex_ = 0;
      *origin = POINTL{0, 0};
      // All bits set is white in a direct colour band; without this, the band would start with
      // whatever the memory held.
      if (so->pvBits) std::memset(so->pvBits, 0xFF, so->cjBits);
      bandCount_ = parts_.setting->integer(u"bandnum");
      bandHeight_ = parts_.setting->integer(u"bandsize_y");
      return TRUE;
    } catch (...) {
      return FALSE;
    }
  }

  // Sends the band just drawn and moves on. With 3 bands of 1000 rows, the first three calls send
  // bands with tops 0, 1000 and 2000, and the fourth sets the origin to (-1,-1) and ends the page
  // through SendPage.
  BOOL NextBand(SURFOBJ* so, POINTL* origin) override {
    try {
      if (!so || !origin) return FALSE;
      DWORD n = ++bandIndex_;
      // A band height of 0 would place every band at the top, so it ends the loop as well.
      if (n > bandCount_ || bandHeight_ == 0) {
        *origin = POINTL{-1, -1};
        // The index starts at 0 again for the next page.
        bandIndex_ = 0;
        return SendPage(so);
      }
      // The product is formed in 64 bits because two DWORD values could overflow before the cast
      // to LONG.
      int64_t top = int64_t(n - 1) * bandHeight_;
      RECTL place{0, static_cast<LONG>(top), so->sizlBitmap.cx, static_cast<LONG>(top + so->sizlBitmap.cy)};
      parts_.bitmap->outputBand(so, &place);
      *origin = POINTL{0, static_cast<LONG>(int64_t(bandHeight_) * n)};
      // The band's memory is reused, so the rows already sent are turned white before the engine
      // draws the next ones.
      if (so->pvBits) std::memset(so->pvBits, 0xFF, so->cjBits);
      return TRUE;
    } catch (...) {
      return FALSE;
    }
  }

  // The setting is not owned here, so it must stay alive as long as this document uses it. The
  // connector is bound to the same one, to keep both in step.
  BOOL useDeviceSetting(DeviceSettingIF* setting) override {
    parts_.setting = setting;
    return parts_.connector->rebindDevice(setting);
  }

  BOOL StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL* origin,
                  LINEATTRS* line, MIX mix) override {
    return draw([&] {
      // Stored before the drawing starts, because the engine can call RealizeBrush while a
      // renderer asks for its brush, and that call carries no mix of its own. The other drawing
      // methods that have a mix or ROP do the same.
      background_ = backgroundModeFromMix(mix);
      return parts_.path->StrokePath(so, path, clip, xform, brush, origin, line, mix);
    });
  }
  BOOL FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix,
                FLONG options) override {
    return draw([&] {
      background_ = backgroundModeFromMix(mix);
      return parts_.path->FillPath(so, path, clip, brush, origin, mix, options);
    });
  }
  BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke, LINEATTRS* line,
                         BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options) override {
    return draw([&] {
      background_ = backgroundModeFromMix(mix);
      return parts_.path->StrokeAndFillPath(so, path, clip, xform, stroke, line, fill, origin, mix, options);
    });
  }
  BOOL BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
              POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* origin, ROP4 rop4) override {
    return draw([&] {
      background_ = backgroundModeFromRop4(rop4);
      return parts_.bitmap->BitBlt(dst, src, mask, clip, xlate, dstRect, srcPoint, maskPoint, brush, origin, rop4);
    });
  }
  BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect, POINTL* srcPoint) override {
    // No mix or ROP comes with this call, so background_ keeps the value of the last call that had
    // one.
    return draw([&] { return parts_.bitmap->CopyBits(dst, src, clip, xlate, dstRect, srcPoint); });
  }
  BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                  POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode) override {
    return draw([&] {
      return parts_.bitmap->StretchBlt(dst, src, mask, clip, xlate, ca, htOrigin, dstRect, srcRect, maskPoint, mode);
    });
  }
  BOOL StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                     POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush,
                     ROP4 rop4) override {
    return draw([&] {
      background_ = backgroundModeFromRop4(rop4);
      return parts_.bitmap->StretchBltROP(dst, src, mask, clip, xlate, ca, htOrigin, dstRect, srcRect, maskPoint, mode,
                                          brush, rop4);
    });
  }
  BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
               BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) override {
    return draw([&] {
      background_ = backgroundModeFromMix(mix);
      return parts_.text->TextOut(so, str, font, clip, extra, opaque, fore, opaqueBrush, origin, mix);
    });
  }
  BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                    ULONG hatch) override {
    // Uses the background mode left by the drawing call in progress, or 2 when none has set it
    // yet.
    return draw([&] { return realizer_->realize(brush, target, pattern, mask, xlate, hatch, background_); });
  }

 private:
  // The common guard of the drawing calls: without an open page they fail before touching a
  // renderer, and an exception becomes FALSE instead of reaching the engine. It holds no lock, so
  // a nested RealizeBrush passes through it as well.
  template <typename F>
  BOOL draw(F&& f) {
    if (!pageOpen_) return FALSE;
    try {
      return f() ? TRUE : FALSE;
    } catch (...) {
      return FALSE;
    }
  }

  std::shared_ptr<BrushRealizer> realizer_;
  bool started_ = false, jobOpen_ = false, documentOpen_ = false, pageOpen_ = false;
  bool failed_ = false;  // a page could not be started or ended
  DWORD bandIndex_ = 0, bandCount_ = 0, bandHeight_ = 0;
  BYTE background_ = 2;
};

// A job that may not print: every call succeeds and nothing is drawn. A band
// loop ends at once, so that a raster job does not spin forever.
class NullDocument : public RenderingContext {
 public:
  using RenderingContext::RenderingContext;
  bool printsPages() const override { return false; }
  BOOL StartDoc(SURFOBJ*, const WCHAR*, DWORD) override { return TRUE; }
  BOOL EndDoc(SURFOBJ*, FLONG) override { return TRUE; }
  BOOL StartPage(SURFOBJ*) override { return TRUE; }
  BOOL SendPage(SURFOBJ*) override { return TRUE; }
  BOOL StartBanding(SURFOBJ*, POINTL* origin) override {
    if (origin) *origin = POINTL{0, 0};
    return TRUE;
  }
  BOOL NextBand(SURFOBJ*, POINTL* origin) override {
    // (-1,-1) tells the engine that no band is left.
    if (origin) *origin = POINTL{-1, -1};
    return TRUE;
  }
  BOOL useDeviceSetting(DeviceSettingIF*) override { return TRUE; }
  BOOL StrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) override {
    return TRUE;
  }
  BOOL FillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) override { return TRUE; }
  BOOL StrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                         FLONG) override {
    return TRUE;
  }
  BOOL BitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
              ROP4) override {
    return TRUE;
  }
  BOOL CopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) override { return TRUE; }
  BOOL StretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*, POINTL*,
                  ULONG) override {
    return TRUE;
  }
  BOOL StretchBltROP(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                     POINTL*, ULONG, BRUSHOBJ*, ROP4) override {
    return TRUE;
  }
  BOOL TextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) override {
    return TRUE;
  }
  BOOL RealizeBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) override { return TRUE; }
};

}  // namespace

// Packs a pattern into one block that the engine keeps with the brush: header, palette, name and
// then the pixel bits. The pattern must already be top-down and in a format the block can carry,
// which realize sees to.
BOOL BrushRealizer::realizePattern(BRUSHOBJ* brush, SURFOBJ* p, XLATEOBJ* xlate, ULONG hatch, BYTE background) {
  // At least one byte is counted for the bits, so the block reaches past the header even for an
  // empty pattern.
  size_t size = offsetof(RealizedBrush, bits) + std::max<ULONG>(p->cjBits, 1);
  // The engine owns this memory and frees it with the brush, so it is not released here, nor on
  // any later path.
  auto* rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(size)));
  if (!rb) return FALSE;
  // Clearing the block gives an empty palette when none is written below, and the closing zero of
  // the name.
  std::memset(rb, 0, size);
  rb->hatched = hatch < HS_DDI_MAX ? 1 : 0;
  // 24-bit patterns carry their colours in the pixels and get no palette.
  if (xlate && xlate->cEntries && xlate->pulXlate && p->iBitmapFormat != BMF_24BPP) {
    DWORD entries = std::min<DWORD>(xlate->cEntries, 256);  // the block has room for 256 entries
    // Counted in bytes, three to an entry: 2 entries give 6, and the full 256 give 768.
    rb->paletteSize = 3 * entries;
    for (DWORD i = 0; i < entries; ++i) {
      ULONG word = xlate->pulXlate[i];
      // For a two-colour hatch on a transparent background, entry 0 is made white in place of the
      // background colour from the translation.
      if (rb->hatched && xlate->cEntries == 2 && i == 0 && background == 1) word = 0xFFFFFF;
      // Takes the three low bytes, lowest first, and drops the top one: 0x00332211 is stored as 11
      // 22 33.
      std::memcpy(rb->palette + 3 * i, &word, 3);
    }
  }
  rb->format = p->iBitmapFormat;
  rb->width = static_cast<DWORD>(p->sizlBitmap.cx);
  rb->height = static_cast<DWORD>(p->sizlBitmap.cy);
  rb->bitsSize = p->cjBits;
  if (p->pvBits && p->cjBits) std::memcpy(rb->bits, p->pvBits, p->cjBits);
  std::string name = patternName(rb->width, rb->height, rb->format);
  // At most one byte less than the field is copied, so the cleared last byte always ends the name.
  std::strncpy(rb->name, name.c_str(), sizeof(rb->name) - 1);
  return TRUE;
}

// Takes a pattern as it stands when its format and row order suit the block; otherwise it first
// makes a top-down copy, in 24 bits if the format is not one of the three plain ones. Either way
// realizePattern fills the brush.
BOOL BrushRealizer::realize(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch,
                            BYTE background) {
  if (!target || !target->dhpdev || !pattern) return FALSE;
  ULONG f = pattern->iBitmapFormat;
  bool plain = f == BMF_1BPP || f == BMF_8BPP || f == BMF_24BPP;
  // A negative lDelta means bottom-up rows. realizePattern copies bits in memory order, so such a
  // pattern would come out upside down without the copy below.
  if (pattern->lDelta >= 0 && pattern->sizlBitmap.cx >= 0 && plain)
    return realizePattern(brush, pattern, xlate, hatch, background);
  LONG w = std::abs(pattern->sizlBitmap.cx), h = std::abs(pattern->sizlBitmap.cy);
  if (!w || !h) return FALSE;
  ULONG format = plain ? f : BMF_24BPP;
  HSURF temp = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr));
  if (!temp) return FALSE;
  EngAssociateSurface(temp, target->hdev, HOOK_COPYBITS);
  SURFOBJ* so = EngLockSurface(temp);
  BOOL ok = FALSE;
  if (so) {
    RECTL all{0, 0, w, h};
    POINTL zero{0, 0};
    // The translation is used exactly once. A plain pattern is copied with its indexes unchanged
    // and xlate then makes the palette; any other is translated to 24 bits here and goes on
    // without it.
    if (EngCopyBits(so, pattern, nullptr, plain ? nullptr : xlate, &all, &zero))
      ok = realizePattern(brush, so, plain ? xlate : nullptr, hatch, background);
    // realizePattern has copied the bits by now, so the temporary can be unlocked and deleted
    // whether or not it succeeded.
    EngUnlockSurface(so);
  }
  EngDeleteSurface(temp);
  return ok;
}

namespace {

// Makes one part of the document; an allocation failure becomes the part's
// own allocation message.
template <typename T, typename Make>
std::shared_ptr<T> makePart(const char* message, Make&& make) {
  std::shared_ptr<T> part;
  try {
    part = make();
  } catch (const std::bad_alloc&) {
    part.reset();
  }
  if (!part) ThrowBadAllocation(message);
  return part;
}

}  // namespace

// Builds the parts in the order they need each other: the connector first, then the attributes
// that write through it, then the three renderers that share both. The setting is only borrowed
// and must outlive the document. A failure on the way gives null and releases the parts made so
// far.
std::unique_ptr<Document> buildDocument(CriticalSection* lock, DeviceSettingIF* setting, JobCoreFactory factory) {
  try {
    if (!setting) return nullptr;
    std::shared_ptr<Printer> printer = setting->printer();
    if (!printer) ThrowBadAllocation("Bad Allocation : GRDDI::Printer.");
    // Only 1 lets the job print: the print-time dialog did not forbid it.
    const bool permitted = setting->printPermission() == 1;
    DocumentParts parts;
    parts.setting = setting;
    parts.connector = makePart<GraphicsCoreConnector>("Bad Allocation : GraphicsCoreConnector.", [&] {
      // factory is moved away inside the lambda, which is fine because makePart calls it just
      // once.
      return createGraphicsCoreConnector(graphicsModule().module, lock, printer, setting, std::move(factory));
    });
    RenderingParts rendering;
    rendering.permitted = permitted;
    rendering.noDraw = setting->noDrawObjects();
    // Without permission the attribute stays null here and in rendering. The bitmap factory then
    // returns its null renderer, which does not need it.
    if (permitted)
      parts.attribute = makePart<RenderingAttribute>("Bad Allocation : RenderingAttribute.", [&] {
        return std::make_shared<RenderingAttribute>(parts.connector);
      });
    rendering.attribute = parts.attribute;
    rendering.connector = parts.connector;
    rendering.primitives = processImagePrimitives();
    // The renderers read permission and noDraw from rendering, so both are filled in before this
    // point.
    parts.bitmap = makeBitmapRendering(rendering, *setting);
    parts.path = makePathRendering(rendering);
    parts.text = makeTextRendering(rendering);
    // A component that could not be made leaves the job without a document.
    if (!parts.bitmap || !parts.path || !parts.text) return nullptr;
    std::unique_ptr<Document> document;
    try {
      if (permitted)
        document.reset(new PrintDocument(std::move(parts)));
      else
        document.reset(new NullDocument(std::move(parts)));
    } catch (const std::bad_alloc&) {
      ThrowBadAllocation(permitted ? "Bad Allocation : PrintDocument.\r\n" : "Bad Allocation : NullDocument.\r\n");
    }
    return document;
  } catch (const std::exception& e) {
    // The message goes to the debug output only; the caller sees just the null.
    OutputDebugStringA(e.what());
    return nullptr;
  } catch (...) {
    return nullptr;
  }
}
