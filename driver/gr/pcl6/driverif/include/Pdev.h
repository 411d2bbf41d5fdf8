// The driver's per-device record behind the engine's DHPDEV, the module
// state the graphics hooks share, and the PDEV and surface operations. The
// per-thread caches (filled device structures, validated devmodes) are the
// driver core's thread records (ThreadCache.h), one per attached thread.
#pragma once

#include <memory>

#include "CriticalSection.h"
#include "DeviceSettingIF.h"
#include "JobCoreIF.h"
#include "ThreadCache.h"
#include "winddi.h"

class Document;
class IPP_Interface;

struct GraphicsModuleState {
  HINSTANCE module = nullptr;
  CriticalSection lock;
  std::shared_ptr<TlsAccess> tls;
  std::shared_ptr<IPP_Interface> imagePrimitives;
  // The job core that this module's documents print through (empty: the
  // records are kept as the job's output).
  JobCoreFactory jobCore;
};
GraphicsModuleState& graphicsModule();

struct PDEVICE {
  std::unique_ptr<DeviceSettingIF> setting;
  Document* document = nullptr;
  HPALETTE palette = nullptr;
  HDEV engineDevice = nullptr;
  HSURF surface = nullptr;
};

// The character set of a language identifier (ANSI for any other).
BYTE charsetOfLanguage(LANGID language);
// Resolution of the "resolution" setting: 600, or 1200 for "1200".
DWORD resolutionOf(DeviceSettingIF& setting);
bool fillGdiInfo(DeviceSettingIF& setting, GDIINFO* info);
bool fillDevInfo(DeviceSettingIF& setting, DEVINFO* info, HPALETTE palette, LANGID language);
// Checksum of the standard part (bytes 64..219 when dmSize is 220, else 0).
DWORD standardChecksum(const DEVMODEW* devmode);

class PdevController {
 public:
  PdevController(std::shared_ptr<TlsAccess> tls, DeviceSettingIF* setting) : tls_(std::move(tls)), setting_(setting) {}
  virtual ~PdevController() = default;
  // Gives the device its devmode, fills both structures (from the cache
  // when it hits), creates the palette and the surface record. False when
  // the DEVINFO cannot be filled.
  virtual bool enablePDEV(const DEVMODEW* devmode, HANDLE printer, GDIINFO* gdi, DEVINFO* dev, HPALETTE& palette);
  virtual void disablePDEV(PDEVICE* pdev);
  virtual HSURF enableSurface(PDEVICE* pdev, HDEV device);
  virtual void disableSurface(HSURF surface);

 private:
  // Entries are kept apart by spooler handle and printer name.
  bool lookup(const DEVMODEW* devmode, HANDLE printer, const std::u16string& name, GDIINFO* gdi, DEVINFO* dev);
  void store(const DEVMODEW* devmode, HANDLE printer, const std::u16string& name, const GDIINFO* gdi,
             const DEVINFO* dev);
  DeviceInfoList* list();

  std::shared_ptr<TlsAccess> tls_;
  DeviceSettingIF* setting_;
};

constexpr FLONG kDeviceSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                      HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;
static_assert(kDeviceSurfaceHooks == 0x24EB, "device surface hooks");
