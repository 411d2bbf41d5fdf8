// Devmodes from applications, converted and validated by the printer
// interface module as the spooler calls it, for the sample printer over the
// driver folder's capabilities database. The first byte picks what the rest
// is:
//   0: a devmode handed to DrvConvertDevMode (CDM_CONVERT);
//   1: a devmode handed to DrvDeviceCapabilities (bins, media types), which
//      loads it into the database;
//   2: the JSON text of the "devmode" settings stream, packed into the
//      driver's default devmode whose public checksum is then made good,
//      so the conversion reads the text through the database;
//   3: the same for the "plugin" stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "DevmodeInput.h"
#include "DrvDevmode.h"
#include "SamplePrinter.h"
#include "compstui.h"
#include "tesnav/MessageBoxLog.h"
#include "windows.h"
#include "winspool.h"

namespace {

using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);
using CapabilitiesFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW);

struct Module {
  ConvertFn convert = nullptr;
  CapabilitiesFn capabilities = nullptr;
  DrvDevmode_S defaults{};
};

WCHAR g_name[] = u"Office";

// Loaded once; never unloaded, so that nothing outlives the stand-in's state.
const Module& module() {
  static const Module m = [] {
    fuzz_sample::addSamplePrinter();
    Module out;
    HMODULE ui = fuzz_sample::driverModule("tesnavui.dll");
    out.convert = reinterpret_cast<ConvertFn>(GetProcAddress(ui, "DrvConvertDevMode"));
    out.capabilities = reinterpret_cast<CapabilitiesFn>(GetProcAddress(ui, "DrvDeviceCapabilities"));
    if (!out.convert || !out.capabilities) std::abort();
    // The spooler initialises a printer once it is installed, before any
    // application hands a devmode over.
    using EventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
    auto event = reinterpret_cast<EventFn>(GetProcAddress(ui, "DrvPrinterEvent"));
    if (!event) std::abort();
    event(g_name, PRINTER_EVENT_INITIALIZE, 0, 0);
    LONG needed = kDrvDevmodeSize;
    if (!out.convert(g_name, nullptr, reinterpret_cast<PDEVMODEW>(&out.defaults), &needed, CDM_DRIVER_DEFAULT))
      std::abort();
    return out;
  }();
  return m;
}

// What a devmode leaves in a converted one must be the driver's own.
void checkConverted(const DrvDevmode_S& out) {
  if (!IsTrustedDriverDevmode(&out.dmPublic)) std::abort();
}

void convert(const std::vector<uint8_t>& buffer) {
  DrvDevmode_S out;
  std::memset(&out, 0, sizeof out);
  LONG needed = kDrvDevmodeSize;
  auto* input = reinterpret_cast<PDEVMODEW>(const_cast<uint8_t*>(buffer.data()));
  if (module().convert(g_name, input, reinterpret_cast<PDEVMODEW>(&out), &needed, CDM_CONVERT)) checkConverted(out);
}

// Each query loads the devmode into a database of its own, so few are asked.
void capabilities(const std::vector<uint8_t>& buffer, std::initializer_list<WORD> codes) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(g_name, &printer, nullptr)) std::abort();
  auto* devmode = reinterpret_cast<PDEVMODEW>(const_cast<uint8_t*>(buffer.data()));
  for (WORD code : codes) {
    const DWORD count = module().capabilities(printer, g_name, code, nullptr, devmode);
    if (count == DWORD(-1) || count > 4096) continue;
    std::vector<uint8_t> output((count + 1) * 64 * sizeof(WCHAR));
    module().capabilities(printer, g_name, code, output.data(), devmode);
  }
  ClosePrinter(printer);
}

void streamText(const uint8_t* data, size_t size, bool pluginStream) {
  DrvDevmode_S dm;
  if (!fuzz_devmode::withStreamText(module().defaults, data, size, pluginStream, dm)) return;
  std::vector<uint8_t> buffer = fuzz_devmode::bytesOf(dm);
  convert(buffer);
  // With both checksums good the capabilities load the streams as they are.
  UpdateDevmodeChecksums(&dm);
  capabilities(fuzz_devmode::bytesOf(dm), {WORD(DC_BINS)});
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
      convert(fuzz_devmode::callerBuffer(rest, length));
      break;
    case 1:
      capabilities(fuzz_devmode::callerBuffer(rest, length), {WORD(DC_BINS), WORD(DC_MEDIATYPENAMES)});
      break;
    case 2:
      streamText(rest, length, false);
      break;
    case 3:
      streamText(rest, length, true);
      break;
    default:
      break;
  }
  tesnav::msgbox::clearRecords();
  return 0;
}
