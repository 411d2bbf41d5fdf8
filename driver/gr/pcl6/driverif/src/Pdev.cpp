// PDEV enabling: GDIINFO and DEVINFO from the job's settings, the per-thread
// cache of filled structures, and the device surface with its bands.
#include "Pdev.h"

#include "DrvDevmode.h"
#include "LangDB.h"
#include "PrinterHandle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

GraphicsModuleState& graphicsModule() {
  static GraphicsModuleState state;
  return state;
}

// The whole LANGID is compared, sublanguage included, so 0x0404 gives 136 while 0x0804 gives 134.
// A language in no row gets 0, which is ANSI_CHARSET, and fillDevInfo puts the result into the
// default font.
BYTE charsetOfLanguage(LANGID language) {
  struct Row {
    BYTE charset;
    std::initializer_list<LANGID> ids;
  };
  static const Row rows[] = {
      {178,
       {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001, 0x3401, 0x3801,
        0x3C01, 0x4001}},
      {238, {0x0402, 0x0405, 0x040E, 0x0415, 0x0418, 0x041B, 0x0422, 0x0423, 0x0818}},
      {136, {0x0404, 0x0C04, 0x1404}},
      {134, {0x0804, 0x1004}},
      {161, {0x0408}},
      {177, {0x040D}},
      {128, {0x0411}},
      {129, {0x0412}},
      {204, {0x0419, 0x0819}},
      {222, {0x041E}},
      {162, {0x041F}},
      {186, {0x0426, 0x0427}},
      {163, {0x042A}},
  };
  for (const Row& r : rows)
    for (LANGID id : r.ids)
      if (id == language) return r.charset;
  return 0;
}

DWORD resolutionOf(DeviceSettingIF& setting) {
  std::u16string r = setting.settingText(u"resolution");
  if (r == u"1200") return 1200;
  return 600;  // "600", "1200x600" and anything else
}

// Fills the structure from the settings; fields not set below stay zero from the memset. A paper
// the settings cannot size makes the result false, but the other fields are still written.
bool fillGdiInfo(DeviceSettingIF& setting, GDIINFO* info) {
  if (!info) return false;
  try {
    std::memset(info, 0, sizeof(GDIINFO));
    DWORD r = resolutionOf(setting);
    info->ulVersion = 0x500;
    info->ulTechnology = DT_RASPRINTER;
    info->cBitsPixel = 24;
    info->cPlanes = 1;
    // Monochrome output changes only the colour count and the halftone format; pixels stay 24 bits
    // wide in one plane.
    bool bw = setting.settingText(u"colorbw") == u"blackandwhite";
    info->ulNumColors = bw ? 256 : 0xFFFFFF;
    info->ulHTOutputFormat = bw ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
    info->xStyleStep = 1;
    info->yStyleStep = 1;
    info->denStyleStep = static_cast<LONG>(r / 25);
    info->ulPrimaryOrder = 4;
    info->ulLogPixelsX = info->ulLogPixelsY = info->ulAspectX = info->ulAspectY = r;
    info->ulAspectXY = static_cast<ULONG>(std::sqrt(2.0 * r * r));
    std::u16string paper = setting.settingText(u"documentsize");
    // A custom size is known once the devmode's settings are in the database.
    if (paper == u"custompapersize") setting.loadSettings();
    SIZEL a{}, b{}, c{};
    POINTL d{};
    bool edge = setting.settingText(u"edgetoedgeprint") == u"on";
    bool ok = setting.paperSize(paper, DeviceSettingIF::DeviceDots, r, a);
    // Edge to edge, the printable area is the whole sheet and the offset in d stays zero. Each
    // size call stands left of the && so that it still runs after an earlier one failed.
    if (edge) {
      ok = setting.paperSize(paper, DeviceSettingIF::DeviceDots, r, b) && ok;
      ok = setting.paperSize(paper, DeviceSettingIF::TenthsMillimetre, r, c) && ok;
    } else {
      ok = setting.printableSize(paper, DeviceSettingIF::DeviceDots, r, b) && ok;
      ok = setting.printableSize(paper, DeviceSettingIF::TenthsMillimetre, r, c) && ok;
      ok = setting.printableOffset(paper, DeviceSettingIF::DeviceDots, r, d) && ok;
    }
    // Paper sizes come in portrait, so any other orientation swaps x and y. With
    // PublicDevmodeSetting's A4 at 600 dpi the printable area is 4762 by 6817 dots in portrait and
    // 6817 by 4762 otherwise; its width of 2016 tenths of a millimetre becomes 201 mm.
    if (setting.settingText(u"orientation") == u"portrait") {
      info->szlPhysSize = a;
      info->ulHorzRes = static_cast<ULONG>(b.cx);
      info->ulVertRes = static_cast<ULONG>(b.cy);
      info->ulHorzSize = static_cast<ULONG>(c.cx / 10);
      info->ulVertSize = static_cast<ULONG>(c.cy / 10);
      info->ptlPhysOffset = d;
    } else {
      info->szlPhysSize = SIZEL{a.cy, a.cx};
      info->ulHorzRes = static_cast<ULONG>(b.cy);
      info->ulVertRes = static_cast<ULONG>(b.cx);
      info->ulHorzSize = static_cast<ULONG>(c.cy / 10);
      info->ulVertSize = static_cast<ULONG>(c.cx / 10);
      info->ptlPhysOffset = POINTL{d.y, d.x};
    }
    return ok;
  } catch (...) {
    return false;
  }
}

bool fillDevInfo(DeviceSettingIF& setting, DEVINFO* info, HPALETTE palette, LANGID language) {
  if (!info) return false;
  try {
    std::memset(info, 0, sizeof(DEVINFO));
    DWORD r = resolutionOf(setting);
    info->flGraphicsCaps = GCAPS_HALFTONE | GCAPS_DONTJOURNAL;
    // A raster job gets no path capabilities: enableSurface gives it a bitmap that hooks only
    // BitBlt.
    if (setting.settingText(u"graphicsmode") != u"raster")
      info->flGraphicsCaps |=
          0x40000000 | GCAPS_WINDINGFILL | GCAPS_ALTERNATEFILL | GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE;
    info->hpalDefault = palette;
    info->iDitherFormat = BMF_24BPP;
    LOGFONTW& lf = info->lfDefaultFont;
    // Ten points at r dots per inch, with 72 points to the inch; adding 36 rounds to the nearest
    // dot. At 600 that is 6036 / 72 = 83, at 1200 it is 12036 / 72 = 167.
    lf.lfHeight = static_cast<LONG>((10 * r + 36) / 72);
    lf.lfWeight = 400;
    lf.lfCharSet = charsetOfLanguage(language);
    lf.lfPitchAndFamily = 0x31;
    info->lfAnsiVarFont = lf;
    info->lfAnsiFixFont = lf;
    return true;
  } catch (...) {
    return false;
  }
}

DWORD standardChecksum(const DEVMODEW* devmode) {
  if (!devmode) return 0;
  return ComputePublicDevmodeChecksum(reinterpret_cast<const PublicDevmode_S*>(devmode));
}

namespace {
// Reads four bytes at offset 228, past the 220-byte public DEVMODEW, so the devmode must have
// passed cacheable first.
DWORD driverChecksum(const DEVMODEW* devmode) {
  DWORD v = 0;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(devmode) + 228, 4);
  return v;
}
bool cacheable(const DEVMODEW* devmode) { return devmode && devmode->dmDriverExtra >= 4620; }
}  // namespace

// Null when the thread has no record, list or entry array; lookup then misses and store does
// nothing, so PDEV enabling works without the cache.
DeviceInfoList* PdevController::list() {
  ThreadCacheRecord* record = tls_ ? tls_->record() : nullptr;
  DeviceInfoList* l = record ? record->deviceInfoList() : nullptr;
  return l && l->entries ? l : nullptr;
}

bool PdevController::lookup(const DEVMODEW* devmode, HANDLE printer, const std::u16string& name, GDIINFO* gdi,
                            DEVINFO* dev) {
  try {
    if (!cacheable(devmode) || !printer || name.empty() || !gdi || !dev) return false;
    DeviceInfoList* l = list();
    if (!l) return false;
    DWORD standard = standardChecksum(devmode), driver = driverChecksum(devmode);
    for (DWORD i = 0; i < l->count && i < kThreadCacheEntries; ++i) {
      const DeviceInfo& e = l->entries[i];
      // A handle value can be reused after it is closed, so the printer's name has to match as
      // well as both checksums.
      if (e.publicChecksum == standard && e.storedChecksum == driver && e.printer == printer &&
          e.printerName == name && e.gdiInfo && e.devInfo) {
        std::memcpy(gdi, e.gdiInfo, sizeof(GDIINFO));
        std::memcpy(dev, e.devInfo, sizeof(DEVINFO));
        return true;
      }
    }
  } catch (...) {
  }
  return false;
}

// A full list takes nothing more: there is no eviction, and devmodes that found no room are filled
// afresh each time.
void PdevController::store(const DEVMODEW* devmode, HANDLE printer, const std::u16string& name, const GDIINFO* gdi,
                           const DEVINFO* dev) {
  try {
    if (!cacheable(devmode) || !printer || name.empty() || !gdi || !dev) return;
    DeviceInfoList* l = list();
    if (!l || l->count >= kThreadCacheEntries) return;
    DeviceInfo& e = l->entries[l->count];
    if (!e.gdiInfo) e.gdiInfo = std::malloc(sizeof(GDIINFO));
    if (!e.devInfo) e.devInfo = std::malloc(sizeof(DEVINFO));
    if (!e.gdiInfo || !e.devInfo) return;  // the record frees what was made
    e.publicChecksum = standardChecksum(devmode);
    e.storedChecksum = driverChecksum(devmode);
    e.printer = printer;
    e.printerName = name;
    std::memcpy(e.gdiInfo, gdi, sizeof(GDIINFO));
    std::memcpy(e.devInfo, dev, sizeof(DEVINFO));
    // Counted last, so that lookup does not reach a slot whose filling was cut short by a failure.
    ++l->count;
  } catch (...) {
  }
}

// Applies the devmode, fetches or fills the two structures, then attaches a surface record sized
// from them. The devmode has to be set before the filling, because the fill functions take sizes
// and modes from the settings.
bool PdevController::enablePDEV(const DEVMODEW* devmode, HANDLE printer, GDIINFO* gdi, DEVINFO* dev,
                                HPALETTE& palette) {
  try {
    if (!setting_) return false;
    // A devmode that cannot be validated leaves the settings' defaults.
    setting_->setDevmode(devmode);
    palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    bool result;
    const std::unique_ptr<PrinterHandle> named = PrinterHandle::wrap(printer);
    const std::u16string name = named ? named->getPrinterName() : std::u16string();
    if (lookup(devmode, printer, name, gdi, dev)) {
      // The cached copy carries the palette handle of the call that stored it, so this call's own
      // palette replaces it.
      dev->hpalDefault = palette;
      result = true;
    } else {
      fillGdiInfo(*setting_, gdi);
      // The default font takes the character set of the user's language:
      // the interface language where two or more are installed.
      result = fillDevInfo(*setting_, dev, palette, GetUILanguage());
      store(devmode, printer, name, gdi, dev);
    }
    auto surface = std::make_shared<DeviceSurface>();
    surface->pageWidth = gdi->ulHorzRes;
    surface->pageHeight = gdi->ulVertRes;
    surface->bitsPerPixel = gdi->cBitsPixel;
    surface->format = dev->iDitherFormat;
    setting_->attachSurface(std::move(surface));
    return result;
  } catch (...) {
    return false;
  }
}

void PdevController::disablePDEV(PDEVICE* pdev) {
  if (!pdev) return;
  try {
    if (pdev->palette) EngDeletePalette(pdev->palette);
  } catch (...) {
  }
  // Cleared so that a second call cannot delete the same palette twice.
  pdev->palette = nullptr;
}

// Raster jobs draw into an engine bitmap the size of one band; other jobs get a device surface of
// the whole page, with pdev as its handle and the hooks in kDeviceSurfaceHooks.
HSURF PdevController::enableSurface(PDEVICE* pdev, HDEV device) {
  try {
    if (!pdev || !setting_) return nullptr;
    HSURF surface = nullptr;
    FLONG hooks = 0;
    if (setting_->settingText(u"graphicsmode") == u"raster") {
      // The band sizes read next depend on this, so it has to come first.
      setting_->computeBanding();
      const DWORD width = setting_->integer(u"bandsize_x"), height = setting_->integer(u"bandsize_y");
      // Rows are padded to 32 bits: 4762 pixels of 24 bits need 14286 bytes and get 14288. The
      // 64-bit product cannot wrap before the range check.
      const uint64_t stride = ((uint64_t(width) * setting_->bitsPerPixel() + 31) >> 5) << 2;
      // An empty band, or a row no bitmap can address, gets no surface.
      if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || stride > 0x7FFFFFFF) return nullptr;
      SIZEL size{static_cast<LONG>(width), static_cast<LONG>(height)};
      surface = reinterpret_cast<HSURF>(
          EngCreateBitmap(size, static_cast<LONG>(stride), setting_->surfaceFormat(), BMF_TOPDOWN, nullptr));
      if (surface && setting_->integer(u"bandnum") > 1) EngMarkBandingSurface(surface);
      hooks = HOOK_BITBLT;
    } else {
      SIZEL size{static_cast<LONG>(setting_->integer(u"pagesize_x")),
                 static_cast<LONG>(setting_->integer(u"pagesize_y"))};
      ULONG format = setting_->surfaceFormat();
      surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, format);
      hooks = kDeviceSurfaceHooks;
    }
    // A surface that cannot be tied to the device is deleted here, since the caller gets null and
    // could not free it.
    if (surface && !EngAssociateSurface(surface, device, hooks)) {
      EngDeleteSurface(surface);
      return nullptr;
    }
    return surface;
  } catch (...) {
    return nullptr;
  }
}

void PdevController::disableSurface(HSURF surface) {
  try {
    if (surface) EngDeleteSurface(surface);
  } catch (...) {
  }
}
