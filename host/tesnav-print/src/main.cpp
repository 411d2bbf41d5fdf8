// tesnav-print: plays the print system for one job.
//   tesnav-print <page description.json> <output file> [--printer <name>]
// Loads tesnavgr.dll from the printer's driver folder, enables a PDEV from the
// printer's devmode with the description's job settings, creates the surface,
// runs the document and its pages through the drawing hooks, and copies the
// job's spool file to the output file.
#include <json/json.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PageDescription.h"
#include "tesnav/Ddi.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

typedef BOOL (*EnableDriverFn)(ULONG, ULONG, DRVENABLEDATA*);
typedef DHPDEV (*EnablePdevFn)(DEVMODEW*, WCHAR*, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, WCHAR*, HANDLE);
typedef VOID (*PdevFn)(DHPDEV);
typedef VOID (*CompletePdevFn)(DHPDEV, HDEV);
typedef HSURF (*EnableSurfaceFn)(DHPDEV);
typedef BOOL (*StartDocFn)(SURFOBJ*, WCHAR*, DWORD);
typedef BOOL (*EndDocFn)(SURFOBJ*, FLONG);
typedef BOOL (*PageFn)(SURFOBJ*);
typedef BOOL (*BandFn)(SURFOBJ*, POINTL*);

// The graphics module keeps a job's settings from byte 236 of the devmode,
// packed: the text's length (32-bit little-endian) and its zlib stream.
const size_t kJobSettingsOffset = 236;

std::vector<BYTE> jobDevmode(const DEVMODEW& base, const Json::Value& settings) {
  Json::Value flat(Json::objectValue);
  for (const auto& name : settings.getMemberNames()) flat[name] = settings[name].asString();
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  std::string text = Json::writeString(builder, flat);
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::vector<BYTE> packed(4 + size);
  compress2(packed.data() + 4, &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_DEFAULT_COMPRESSION);
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<BYTE>(text.size() >> (8 * i));
  packed.resize(4 + size);
  std::vector<BYTE> out(kJobSettingsOffset + packed.size(), 0);
  std::memcpy(out.data(), &base, sizeof base);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(out.size() - sizeof(DEVMODEW));
  std::memcpy(out.data() + kJobSettingsOffset, packed.data(), packed.size());
  return out;
}

DEVMODEW printerDevmode(HANDLE printer) {
  DEVMODEW dm{};
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_COLOR;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmPrintQuality = 600;
  dm.dmColor = DMCOLOR_COLOR;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed) {
    std::vector<BYTE> info(needed);
    if (GetPrinterW(printer, 2, info.data(), needed, &needed)) {
      auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
      if (p2->pDevMode && reinterpret_cast<DEVMODEW*>(p2->pDevMode)->dmSize >= sizeof(DEVMODEW))
        std::memcpy(&dm, p2->pDevMode, sizeof dm);
    }
  }
  return dm;
}

template <typename T>
T hook(const DRVENABLEDATA& ded, ULONG index) {
  for (ULONG i = 0; i < ded.c; ++i)
    if (ded.pdrvfn[i].iFunc == index) return reinterpret_cast<T>(reinterpret_cast<void*>(ded.pdrvfn[i].pfn));
  return nullptr;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "tesnav-print: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, printerName = "Tesnav Sample Printer";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--printer" && i + 1 < argc) printerName = argv[++i];
    else if (input.empty()) input = a;
    else if (output.empty()) output = a;
  }
  if (input.empty() || output.empty()) return fail("usage: tesnav-print <page description.json> <output> [--printer <name>]");

  std::ifstream in(input, std::ios::binary);
  Json::Value doc;
  Json::CharReaderBuilder reader;
  std::string errors;
  if (!in || !Json::parseFromStream(reader, in, &doc, &errors) || !doc.isObject())
    return fail("cannot read the page description " + input + ": " + errors);

  std::u16string name = tesnav::utf16FromUtf8(printerName);
  tesnav::spool::PrinterConfig config;
  if (!tesnav::spool::getPrinter(name, config)) {
    config = tesnav::spool::PrinterConfig{};
    config.name = name;
    if (!tesnav::spool::addPrinter(config)) return fail("cannot add the printer " + printerName);
    tesnav::spool::getPrinter(name, config);
  }
  std::string driverFolder = config.driverFolder.empty() ? tesnav::spool::defaultDriverFolder() : config.driverFolder;

  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<WCHAR*>(name.c_str()), &printer, nullptr)) return fail("cannot open " + printerName);
  std::u16string docName = tesnav::utf16FromUtf8(doc.get("name", "tesnav-print").asString());
  DOC_INFO_1W info{const_cast<WCHAR*>(docName.c_str()), nullptr, nullptr};
  DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (!jobId) return fail("the spooler refused the job");

  HMODULE module = LoadLibraryW(tesnav::windowsPath(driverFolder + "/tesnavgr.dll").c_str());
  if (!module) return fail("cannot load tesnavgr.dll from " + driverFolder);
  auto enableDriver = reinterpret_cast<EnableDriverFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvEnableDriver")));
  DRVENABLEDATA ded{};
  if (!enableDriver || !enableDriver(DDI_DRIVER_VERSION_NT5, sizeof ded, &ded)) return fail("DrvEnableDriver failed");

  std::vector<BYTE> devmode = jobDevmode(printerDevmode(printer), doc["settings"]);
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = hook<EnablePdevFn>(ded, INDEX_DrvEnablePDEV)(reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0,
                                                             nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi),
                                                             sizeof dev, &dev, nullptr, nullptr, printer);
  if (!pdev) return fail("DrvEnablePDEV failed");
  HDEV hdev = tesnav::ddi::createDevice(ded, pdev);
  hook<CompletePdevFn>(ded, INDEX_DrvCompletePDEV)(pdev, hdev);
  HSURF surface = hook<EnableSurfaceFn>(ded, INDEX_DrvEnableSurface)(pdev);
  if (!surface) return fail("DrvEnableSurface failed");
  SURFOBJ* so = EngLockSurface(surface);

  HostDevice device;
  device.driver = &ded;
  device.surface = so;
  device.palette = dev.hpalDefault;
  device.dotsPerPoint = gdi.ulLogPixelsX / 72.0;
  device.offset = gdi.ptlPhysOffset;
  size_t slash = input.find_last_of('/');
  device.baseFolder = slash == std::string::npos ? "." : input.substr(0, slash);

  int failures = 0;
  if (!hook<StartDocFn>(ded, INDEX_DrvStartDoc)(so, const_cast<WCHAR*>(docName.c_str()), jobId))
    return fail("DrvStartDoc failed");
  for (const auto& page : doc["pages"]) {
    if (so->iType == STYPE_BITMAP) {
      // Raster mode: the engine renders into the band the driver takes; the
      // stand-in engine hands over white bands.
      POINTL origin{0, 0};
      if (!hook<BandFn>(ded, INDEX_DrvStartBanding)(so, &origin)) return fail("DrvStartBanding failed");
      for (int guard = 0; origin.y >= 0 && guard < 100000; ++guard)
        if (!hook<BandFn>(ded, INDEX_DrvNextBand)(so, &origin)) return fail("DrvNextBand failed");
      continue;
    }
    if (!hook<PageFn>(ded, INDEX_DrvStartPage)(so)) return fail("DrvStartPage failed");
    failures += drawPage(device, page);
    hook<PageFn>(ded, INDEX_DrvSendPage)(so);
  }
  hook<EndDocFn>(ded, INDEX_DrvEndDoc)(so, 0);
  EngUnlockSurface(so);
  hook<PdevFn>(ded, INDEX_DrvDisableSurface)(pdev);
  hook<PdevFn>(ded, INDEX_DrvDisablePDEV)(pdev);
  tesnav::ddi::deleteDevice(hdev);
  FreeLibrary(module);
  EndDocPrinter(printer);
  ClosePrinter(printer);

  std::ifstream spool(tesnav::spool::spoolFilePath(jobId), std::ios::binary);
  std::ofstream out(output, std::ios::binary);
  out << spool.rdbuf();
  if (!out) return fail("cannot write " + output);
  std::printf("job %u: %s (%d item(s) not drawn)\n", jobId, output.c_str(), failures);
  return 0;
}
