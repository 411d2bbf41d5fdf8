// Devmodes as applications hand them to the graphics engine, which gives
// them to the graphics module's DrvEnablePDEV for the sample printer over the
// driver folder's capabilities database: the devmode is checked and
// validated (through the thread's validated-devmode cache, so each devmode
// is enabled twice, the second time from the cache), the device structures
// are filled and the surface is made. The first byte picks what the rest is:
//   0: a devmode, in a buffer of the size it claims;
//   1: the JSON text of the "devmode" settings stream, packed into the
//      driver's default devmode whose public checksum is then made good, so
//      the module validates the text through the database;
//   2: the same for the "plugin" stream;
//   3: the same as 1 with both checksums made good, so the text is taken as
//      the driver left it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DevmodeInput.h"
#include "DrvDevmode.h"
#include "SamplePrinter.h"
#include "compstui.h"
#include "tesnav/Ddi.h"
#include "tesnav/MessageBoxLog.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

using EnableDriverFn = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using EnablePdevFn = DHPDEV (*)(DEVMODEW*, WCHAR*, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, WCHAR*, HANDLE);
using PdevFn = VOID (*)(DHPDEV);
using CompletePdevFn = VOID (*)(DHPDEV, HDEV);
using EnableSurfaceFn = HSURF (*)(DHPDEV);
using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);
using EventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);

WCHAR g_name[] = u"Office";

struct Module {
  DRVENABLEDATA hooks{};
  HANDLE printer = nullptr;
  DrvDevmode_S defaults{};

  template <typename T>
  T hook(ULONG index) const {
    for (ULONG i = 0; i < hooks.c; ++i)
      if (hooks.pdrvfn[i].iFunc == index) return reinterpret_cast<T>(reinterpret_cast<void*>(hooks.pdrvfn[i].pfn));
    std::abort();
  }
};

// The printer is installed and initialised once, and its default devmode
// taken from the printer interface module, as the spooler hands it out.
DrvDevmode_S driverDefaults() {
  HMODULE ui = fuzz_sample::driverModule("tesnavui.dll");
  auto event = reinterpret_cast<EventFn>(GetProcAddress(ui, "DrvPrinterEvent"));
  auto convert = reinterpret_cast<ConvertFn>(GetProcAddress(ui, "DrvConvertDevMode"));
  if (!event || !convert) std::abort();
  event(g_name, PRINTER_EVENT_INITIALIZE, 0, 0);
  DrvDevmode_S defaults{};
  LONG needed = kDrvDevmodeSize;
  if (!convert(g_name, nullptr, reinterpret_cast<PDEVMODEW>(&defaults), &needed, CDM_DRIVER_DEFAULT)) std::abort();
  return defaults;
}

// Loaded once; never unloaded, so that nothing outlives the stand-in's state.
const Module& module() {
  static const Module m = [] {
    fuzz_sample::addSamplePrinter();
    Module out;
    out.defaults = driverDefaults();
    HMODULE gr = fuzz_sample::driverModule("tesnavgr.dll");
    auto enable = reinterpret_cast<EnableDriverFn>(reinterpret_cast<void*>(GetProcAddress(gr, "DrvEnableDriver")));
    if (!enable || !enable(0x30000, sizeof out.hooks, &out.hooks)) std::abort();
    if (!OpenPrinterW(g_name, &out.printer, nullptr)) std::abort();
    return out;
  }();
  return m;
}

// One device as the engine makes and frees it.
void enableDevice(std::vector<uint8_t> devmode) {
  const Module& m = module();
  GDIINFO gdi{};
  DEVINFO info{};
  DHPDEV pdev = m.hook<EnablePdevFn>(INDEX_DrvEnablePDEV)(reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0,
                                                          nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi),
                                                          sizeof info, &info, nullptr, nullptr, m.printer);
  if (!pdev) return;
  HDEV device = tesnav::ddi::createDevice(m.hooks, pdev);
  m.hook<CompletePdevFn>(INDEX_DrvCompletePDEV)(pdev, device);
  if (m.hook<EnableSurfaceFn>(INDEX_DrvEnableSurface)(pdev)) m.hook<PdevFn>(INDEX_DrvDisableSurface)(pdev);
  m.hook<PdevFn>(INDEX_DrvDisablePDEV)(pdev);
  tesnav::ddi::deleteDevice(device);
}

void enableTwice(const std::vector<uint8_t>& devmode) {
  enableDevice(devmode);
  enableDevice(devmode);
}

void streamText(const uint8_t* data, size_t size, bool pluginStream, bool trusted) {
  DrvDevmode_S dm;
  if (!fuzz_devmode::withStreamText(module().defaults, data, size, pluginStream, dm)) return;
  if (trusted) UpdateDevmodeChecksums(&dm);
  enableTwice(fuzz_devmode::bytesOf(dm));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool small = (tesnav::msgbox::setBoxSize(8, 8), true);
  (void)small;
  module();
  if (size == 0) return 0;
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  switch (data[0]) {
    case 0:
      enableTwice(fuzz_devmode::callerBuffer(rest, length));
      break;
    case 1:
      streamText(rest, length, false, false);
      break;
    case 2:
      streamText(rest, length, true, false);
      break;
    case 3:
      streamText(rest, length, false, true);
      break;
    default:
      break;
  }
  tesnav::msgbox::clearRecords();
  return 0;
}
