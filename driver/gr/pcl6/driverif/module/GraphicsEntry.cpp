// The graphics module's entry: DllMain, the driver query and enable calls and
// the hook table. Every hook finds the driver's objects behind the engine's
// handles, forwards inside a catch-all and turns the answer into a BOOL.
#include <cstring>

#include "DeviceSettingIF.h"
#include "Document.h"
#include "IPP_Interface.h"
#include "JobCore.h"
#include "ModuleConfig.h"
#include "Pdev.h"
#include "ProcessImagePrimitives.h"
#include "RecordingJobCore.h"
#include "winddi.h"

namespace {

// Connects the graphics engine to one Document per print job. DrvEnableDriver hands over the hook
// table; DrvEnablePDEV then makes a PDEVICE whose address comes back in each device surface's
// dhpdev, and DrvStartDoc puts the Document there. From then until DrvEndDoc the page and drawing
// hooks go surface, PDEVICE, Document, most of them through forward. DrvResetPDEV can move a
// running Document to another PDEVICE in between. The module handle, lock, thread caches and job
// core factory sit in one shared state that DllMain fills at load and empties at unload.
GraphicsModuleState& state() { return graphicsModule(); }

// TESNAV_GRAPHICS_RECORDS=1 keeps a job's drawing records as its output in
// place of PCL XL (tests and inspection of the DDI side).
bool recordsAsked() {
  // Room for three characters and the terminator is enough to tell "1" from anything else. An
  // unset variable gives n = 0, "10" gives n = 2, and a value too long for the buffer gives the
  // size it needs, at least 5, so each of these answers false.
  WCHAR value[4] = {};
  DWORD n = GetEnvironmentVariableW(u"TESNAV_GRAPHICS_RECORDS", value, 4);
  return n == 1 && value[0] == u'1';
}

// The image primitives are bound once for the process, at the first document
// that finds them unbound, under the binding's lock: documents that start
// together make one. The colour and image steps of the PCL XL writer go
// through them. A library that cannot be had is tried again at the next
// document.
bool bindImagePrimitives() {
  // The lambda also leaves the library in the module state, so the state and the process binding
  // share one object; both references must go before it can be destroyed, which DllMain does at
  // process detach.
  return bindProcessImagePrimitives([] {
           state().imagePrimitives = IPP_Interface::create(state().module);
           return state().imagePrimitives;
         }) != nullptr;
}

// The reason a document cannot start without them, naming the library the
// module's ini file names.
void reportMissingImagePrimitives() {
  const std::u16string path = GetModuleConfigString(state().module, u"IPP_DllName", u"common_scope");
  const std::u16string name = path.empty() ? std::u16string(u"(IPP_DllName is not set)") : path;
  const std::u16string text =
      u"The image primitives library " + name + u" cannot be loaded: the document cannot be printed.\r\n";
  OutputDebugStringW(text.c_str());
  // Set last, so that neither the configuration lookup nor the debug output can replace the error
  // code the caller reads.
  SetLastError(ERROR_MOD_NOT_FOUND);
}

// Undoes the cast made at the end of DrvEnablePDEV. A surface with no device behind it has a null
// dhpdev and so gives a null PDEVICE.
PDEVICE* pdevOf(SURFOBJ* so) { return so ? reinterpret_cast<PDEVICE*>(so->dhpdev) : nullptr; }
Document* documentOf(SURFOBJ* so) {
  PDEVICE* p = pdevOf(so);
  return p ? p->document : nullptr;
}

std::unique_ptr<DeviceSettingIF> buildSetting(HANDLE printer) {
  // "Bad Allocation : DeviceSetting.\r\n" when it cannot be made
  return BuildDeviceSetting(state().module, &state().lock, state().tls, printer);
}

// Runs f on the surface's document and answers FALSE when there is no surface, device or document,
// or when f throws, so no C++ exception crosses into the engine. Only the low byte of the result
// counts: 1 becomes TRUE, while 0x100 & 0xFF is 0 and becomes FALSE. f runs before forward
// returns, which is why the hooks may capture their arguments by reference.
template <typename F>
BOOL forward(SURFOBJ* so, F&& f) {
  Document* d = documentOf(so);
  if (!d) return FALSE;
  try {
    return (f(d) & 0xFF) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  try {
    switch (reason) {
      case DLL_PROCESS_ATTACH:
        state().module = instance;
        // Guarded so that a lock already set up is not initialised a second time; process detach
        // makes the matching check before it releases the lock.
        if (!state().lock.initialised()) state().lock.attach();
        state().imagePrimitives.reset();
        // The loading thread gets its cache record; other threads have none.
        state().tls = std::make_shared<TlsAccess>();
        state().tls->attachThread();
        // Documents of this module print through the job core: PCL XL
        // through the spooler writer.
        state().jobCore = recordsAsked() ? recordingJobCoreFactory() : jobCoreFactory();
        return TRUE;
      case DLL_THREAD_ATTACH:
        return TRUE;
      case DLL_THREAD_DETACH:
        // Drops the cache record of the ending thread. The check covers a detach that comes when
        // no thread cache object exists.
        if (state().tls) state().tls->detachThread();
        return TRUE;
      case DLL_PROCESS_DETACH:
        if (state().tls) state().tls->detachAll();
        if (state().lock.initialised()) state().lock.detach();
        // The process-wide binding is cleared before the module's own reference, so the library
        // object is not left reachable through the binding after this module has let go of it.
        setProcessImagePrimitives(nullptr);
        state().imagePrimitives.reset();
        state().tls.reset();
        state().jobCore = nullptr;
        return TRUE;
      default:
        return FALSE;
    }
  } catch (...) {
    // A FALSE answer to process attach makes the loader give up on the module, so an exception
    // during set-up ends as a failed load.
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
  if (mode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Written before the buffer is checked, so a caller may ask for the size first: a null or 3-byte
  // buffer fails with ERROR_INSUFFICIENT_BUFFER but still learns that 4 bytes are needed.
  if (needed) *needed = 4;
  if (buffer && size >= 4) {
    // The answer 1 tells the spooler that this is a user-mode driver. It is copied bytewise, so
    // the buffer needs no particular alignment.
    DWORD one = 1;
    std::memcpy(buffer, &one, 4);
    return TRUE;
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return FALSE;
}

// Nothing to undo here: the shared state lasts as long as the module is loaded and is released by
// DllMain at process detach.
DECLSPEC_EXPORT VOID DrvDisableDriver() {}

// Builds the device record in an order that keeps clean-up simple: the setting stays in a
// unique_ptr, borrowed by a controller on the stack, until the controller has filled both
// structures. Only then does a PDEVICE take over setting and palette. Its document, engine handle
// and surface stay null until DrvStartDoc, DrvCompletePDEV and DrvEnableSurface set them.
DECLSPEC_EXPORT DHPDEV DrvEnablePDEV(DEVMODEW* devmode, WCHAR*, ULONG patterns, HSURF* patternHandles, ULONG gdiSize,
                                     ULONG* gdiInfo, ULONG devSize, DEVINFO* devInfo, HDEV, WCHAR*, HANDLE printer) {
  try {
    // Both structures are written in full: smaller ones are refused.
    if (gdiSize < sizeof(GDIINFO) || !gdiInfo || devSize < sizeof(DEVINFO) || !devInfo || !printer) return nullptr;
    // Null handles mean the driver offers no hatch pattern surfaces of its own.
    if (patterns && patternHandles) std::memset(patternHandles, 0, sizeof(HSURF) * patterns);
    std::unique_ptr<DeviceSettingIF> setting = buildSetting(printer);
    if (!setting) return nullptr;
    HPALETTE palette = nullptr;
    PdevController controller(state().tls, setting.get());
    if (!controller.enablePDEV(devmode, printer, reinterpret_cast<GDIINFO*>(gdiInfo), devInfo, palette)) {
      // The controller may have made the palette before it failed. No PDEVICE exists yet to own
      // it, so it is deleted here.
      if (palette) EngDeletePalette(palette);
      return nullptr;
    }
    auto* pdev = new PDEVICE;
    pdev->setting = std::move(setting);
    pdev->palette = palette;
    return reinterpret_cast<DHPDEV>(pdev);
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT VOID DrvDisablePDEV(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<PDEVICE*>(dhpdev);
  if (!pdev) return;
  try {
    if (pdev->setting) {
      // The controller borrows the setting, so its clean-up has to run while the setting is alive;
      // the setting is destroyed next and the record last. A record without a setting skips the
      // controller and is just deleted.
      PdevController(state().tls, pdev->setting.get()).disablePDEV(pdev);
      pdev->setting.reset();
    }
    delete pdev;
  } catch (...) {
  }
}

// Called when the devmode changes, possibly in the middle of a job. With no document on the old
// device only a non-zero stamp is carried over; with one, the document moves too and goes on
// printing under the new device's setting.
DECLSPEC_EXPORT BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
  auto* o = reinterpret_cast<PDEVICE*>(oldPdev);
  auto* n = reinterpret_cast<PDEVICE*>(newPdev);
  if (!o || !n) return FALSE;
  try {
    if (o->setting && n->setting && o->setting->stamp()) n->setting->setStamp(o->setting->stamp());
    if (o->document) {
      n->document = o->document;
      // The old PDEV gives the document away: it is deleted once, by the new one.
      o->document = nullptr;
      if (n->setting && o->setting) {
        // The job's state moves before the document is pointed at the new setting, so the document
        // finds it complete. The document must let go of the old setting, which is destroyed with
        // the old PDEVICE.
        n->setting->takeOverDevmodeState(*o->setting);
        n->setting->takeOverJobState(*o->setting);
      }
      n->document->useDeviceSetting(n->setting.get());
    }
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT VOID DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  // Kept because DrvEnableSurface, which comes later, gets no engine handle of its own but has to
  // pass one to the controller.
  if (auto* pdev = reinterpret_cast<PDEVICE*>(dhpdev)) pdev->engineDevice = hdev;
}

DECLSPEC_EXPORT HSURF DrvEnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<PDEVICE*>(dhpdev);
  if (!pdev || !pdev->setting) return nullptr;
  try {
    // Remembered in the record because DrvDisableSurface receives only the device handle and must
    // find the surface again.
    pdev->surface = PdevController(state().tls, pdev->setting.get()).enableSurface(pdev, pdev->engineDevice);
    return pdev->surface;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT VOID DrvDisableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<PDEVICE*>(dhpdev);
  if (!pdev) return;
  try {
    if (pdev->setting) PdevController(state().tls, pdev->setting.get()).disableSurface(pdev->surface);
  } catch (...) {
  }
  // Outside the try block, so the handle is forgotten even when the controller throws and cannot
  // be used a second time.
  pdev->surface = nullptr;
}

DECLSPEC_EXPORT BOOL DrvStartDoc(SURFOBJ* so, WCHAR* name, DWORD jobId) {
  PDEVICE* pdev = pdevOf(so);
  if (!pdev) return FALSE;
  try {
    // Tried at each document start, but judged only further down, because whether the library is
    // needed depends on the document, which may not exist yet.
    const bool primitives = bindImagePrimitives();
    // A document is already here when DrvResetPDEV has carried one over. It is then started again
    // as it is, with no new job information. Otherwise the job information goes into the setting
    // first, since the document is built from that setting; a null name becomes an empty one.
    if (!pdev->document) {
      if (pdev->setting) pdev->setting->createJobInfo(name ? std::u16string(name) : std::u16string(), jobId);
      std::unique_ptr<Document> doc = buildDocument(&state().lock, pdev->setting.get(), state().jobCore);
      if (!doc) {
        OutputDebugStringA("Bad Allocation : Document.\r\n");
        return FALSE;
      }
      pdev->document = doc.release();
    }
    // Every page of a PCL XL job goes through the image primitives: without
    // them the job fails here, not at its first page.
    if (!primitives && pdev->document->printsPages() && !recordsAsked()) {
      reportMissingImagePrimitives();
      return FALSE;
    }
    return (pdev->document->StartDoc(so, name, jobId) & 0xFF) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL DrvEndDoc(SURFOBJ* so, FLONG flags) {
  PDEVICE* pdev = pdevOf(so);
  if (!pdev || !pdev->document) return FALSE;
  try {
    // The answer is reduced to a BOOL before the document is deleted. With the pointer cleared,
    // later drawing calls on this device get FALSE from forward until a new document starts.
    BOOL ok = (pdev->document->EndDoc(so, flags) & 0xFF) ? TRUE : FALSE;
    delete pdev->document;
    pdev->document = nullptr;
    return ok;
  } catch (...) {
    return FALSE;
  }
}

DECLSPEC_EXPORT BOOL DrvStartPage(SURFOBJ* so) {
  return forward(so, [&](Document* d) { return d->StartPage(so); });
}
DECLSPEC_EXPORT BOOL DrvSendPage(SURFOBJ* so) {
  return forward(so, [&](Document* d) { return d->SendPage(so); });
}
DECLSPEC_EXPORT BOOL DrvStartBanding(SURFOBJ* so, POINTL* origin) {
  return forward(so, [&](Document* d) { return d->StartBanding(so, origin); });
}
DECLSPEC_EXPORT BOOL DrvNextBand(SURFOBJ* so, POINTL* origin) {
  return forward(so, [&](Document* d) { return d->NextBand(so, origin); });
}
DECLSPEC_EXPORT BOOL DrvStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                                   POINTL* origin, LINEATTRS* line, MIX mix) {
  return forward(so, [&](Document* d) { return d->StrokePath(so, path, clip, xform, brush, origin, line, mix); });
}
DECLSPEC_EXPORT BOOL DrvFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix,
                                 FLONG options) {
  return forward(so, [&](Document* d) { return d->FillPath(so, path, clip, brush, origin, mix, options); });
}
DECLSPEC_EXPORT BOOL DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options) {
  return forward(so, [&](Document* d) {
    return d->StrokeAndFillPath(so, path, clip, xform, stroke, line, fill, origin, mix, options);
  });
}
DECLSPEC_EXPORT BOOL DrvBitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               RECTL* dstRect, POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* origin,
                               ROP4 rop4) {
  // The device is found through the destination; the source may be a plain memory bitmap with no
  // device record behind it.
  return forward(dst, [&](Document* d) {
    return d->BitBlt(dst, src, mask, clip, xlate, dstRect, srcPoint, maskPoint, brush, origin, rop4);
  });
}
// Does not use forward because its fallbacks differ: no destination, no document or an exception
// answers TRUE, so the engine sees the copy as done. A destination that belongs to no device is
// not copied to; its rectangle is filled with 0xFFFFFFFF instead.
DECLSPEC_EXPORT BOOL DrvCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                 POINTL* srcPoint) {
  try {
    if (!dst) return TRUE;
    if (!dst->dhpdev) return dstRect ? EngEraseSurface(dst, dstRect, 0xFFFFFFFF) : TRUE;
    Document* d = documentOf(dst);
    if (!d) return TRUE;
    return (d->CopyBits(dst, src, clip, xlate, dstRect, srcPoint) & 0xFF) ? TRUE : FALSE;
  } catch (...) {
    return TRUE;
  }
}
DECLSPEC_EXPORT BOOL DrvStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                   COLORADJUSTMENT* ca, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect,
                                   POINTL* maskPoint, ULONG mode) {
  return forward(dst, [&](Document* d) {
    return d->StretchBlt(dst, src, mask, clip, xlate, ca, htOrigin, dstRect, srcRect, maskPoint, mode);
  });
}
DECLSPEC_EXPORT BOOL DrvStretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                      COLORADJUSTMENT* ca, POINTL* htOrigin, RECTL* dstRect, RECTL* srcRect,
                                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, ROP4 rop4) {
  return forward(dst, [&](Document* d) {
    return d->StretchBltROP(dst, src, mask, clip, xlate, ca, htOrigin, dstRect, srcRect, maskPoint, mode, brush, rop4);
  });
}
DECLSPEC_EXPORT BOOL DrvTextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                                BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) {
  return forward(
      so, [&](Document* d) { return d->TextOut(so, str, font, clip, extra, opaque, fore, opaqueBrush, origin, mix); });
}
DECLSPEC_EXPORT BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                                     ULONG hatch) {
  // The surface the brush will paint on names the document, not the pattern, which is only the
  // brush's source bitmap.
  return forward(target, [&](Document* d) { return d->RealizeBrush(brush, target, pattern, mask, xlate, hatch); });
}
// Leaves it to the engine to approximate the colour by halftoning, so no dither pattern is written
// to the output pointer.
DECLSPEC_EXPORT ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }
// 0 means not supported, which also answers a query whether a given escape exists.
DECLSPEC_EXPORT ULONG DrvEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

}  // extern "C"

namespace {
// Erases a hook's signature so that all fit one table. The engine calls each entry with the
// signature its index stands for, so an index paired with the wrong function compiles but is
// called with the wrong arguments.
template <typename F>
PFN fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}
}  // namespace

// The engine finds this function by its exported name and learns the other hooks from the table,
// which is why it has no entry there itself. The table is static because the engine gets a pointer
// to it and uses it after this call returns.
extern "C" DECLSPEC_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  static DRVFN table[] = {
      {INDEX_DrvDisableDriver, fn(&DrvDisableDriver)},
      {INDEX_DrvEnablePDEV, fn(&DrvEnablePDEV)},
      {INDEX_DrvDisablePDEV, fn(&DrvDisablePDEV)},
      {INDEX_DrvResetPDEV, fn(&DrvResetPDEV)},
      {INDEX_DrvCompletePDEV, fn(&DrvCompletePDEV)},
      {INDEX_DrvEnableSurface, fn(&DrvEnableSurface)},
      {INDEX_DrvDisableSurface, fn(&DrvDisableSurface)},
      {INDEX_DrvStartDoc, fn(&DrvStartDoc)},
      {INDEX_DrvEndDoc, fn(&DrvEndDoc)},
      {INDEX_DrvStartPage, fn(&DrvStartPage)},
      {INDEX_DrvSendPage, fn(&DrvSendPage)},
      {INDEX_DrvStartBanding, fn(&DrvStartBanding)},
      {INDEX_DrvNextBand, fn(&DrvNextBand)},
      {INDEX_DrvStrokePath, fn(&DrvStrokePath)},
      {INDEX_DrvStrokeAndFillPath, fn(&DrvStrokeAndFillPath)},
      {INDEX_DrvFillPath, fn(&DrvFillPath)},
      {INDEX_DrvCopyBits, fn(&DrvCopyBits)},
      {INDEX_DrvBitBlt, fn(&DrvBitBlt)},
      {INDEX_DrvStretchBlt, fn(&DrvStretchBlt)},
      {INDEX_DrvStretchBltROP, fn(&DrvStretchBltROP)},
      {INDEX_DrvTextOut, fn(&DrvTextOut)},
      {INDEX_DrvRealizeBrush, fn(&DrvRealizeBrush)},
      {INDEX_DrvDitherColor, fn(&DrvDitherColor)},
      {INDEX_DrvEscape, fn(&DrvEscape)},
  };
  // Ties the table to the count given to the engine below: a new hook needs its entry, this number
  // and data->c changed together, or the engine would miss it. Each operation named in
  // kDeviceSurfaceHooks needs an entry here.
  static_assert(sizeof(table) / sizeof(table[0]) == 24, "hook table");
  if (!data) return FALSE;
  // Engines older than NT4 are refused, while the version reported back is the NT5 one.
  if (engineVersion < DDI_DRIVER_VERSION_NT4) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (size < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  data->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  data->c = 24;
  data->pdrvfn = table;
  return TRUE;
}
