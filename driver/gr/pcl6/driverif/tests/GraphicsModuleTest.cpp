// The graphics module through its exports, as the engine drives it: the hook
// table, PDEVs from sample devmodes (GDIINFO, DEVINFO, the per-thread cache),
// vector and raster surfaces with the band loop, and drawing hooks turned
// into drawing records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <json/json.h>

#include "DrawingRecords.h"
#include "DrvDevmode.h"
#include "FakeDriverFolder.h"
#include "JobCoreIF.h"
#include "PackedBlob.h"
#include "PublicDevmodeSetting.h"
#include "tesnav/Ddi.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace {

// The hook table and GetProcAddress both hand out untyped pointers, so these signatures are the
// sole description of the calls. The compiler cannot compare them with the module: an argument
// list changed on one side has to be changed here by hand.
typedef BOOL (*EnableDriverFn)(ULONG, ULONG, DRVENABLEDATA*);
typedef BOOL (*QueryFn)(DWORD, PVOID, DWORD, PDWORD);
// The GDIINFO goes in as a ULONG pointer with its size in bytes before it, the DEVINFO likewise
// with a size of its own. The last argument is the spooler handle of the printer.
typedef DHPDEV (*EnablePdevFn)(DEVMODEW*, WCHAR*, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, WCHAR*, HANDLE);
typedef VOID (*DisablePdevFn)(DHPDEV);
typedef VOID (*CompletePdevFn)(DHPDEV, HDEV);
typedef HSURF (*EnableSurfaceFn)(DHPDEV);
typedef VOID (*DisableSurfaceFn)(DHPDEV);
typedef BOOL (*StartDocFn)(SURFOBJ*, WCHAR*, DWORD);
typedef BOOL (*EndDocFn)(SURFOBJ*, FLONG);
typedef BOOL (*PageFn)(SURFOBJ*);
typedef BOOL (*BandFn)(SURFOBJ*, POINTL*);
typedef BOOL (*FillPathFn)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
typedef BOOL (*BitBltFn)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                         POINTL*, ROP4);
typedef BOOL (*CopyBitsFn)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
typedef BOOL (*TextOutFn)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);

// The module keeps the drawing records as the job's output: these tests
// stop at the records.
const std::string& recordsOutput(const std::string& folder) {
  // Set while the argument of LoadLibraryW is still being built, so the variable is in place
  // before the module is loaded. The folder is handed straight back to let the call sit inside
  // that expression.
  setenv("TESNAV_GRAPHICS_RECORDS", "1", 1);
  return folder;
}

// Owns the loaded library from construction to destruction. A Device keeps a reference to it and
// calls hooks in its own destructor, so the Module has to be declared before the devices that use
// it, and is then destroyed after them.
struct Module {
  explicit Module(const std::string& folder = tesnav::testing::driverFolder())
      : h(LoadLibraryW(tesnav::windowsPath(recordsOutput(folder) + "/tesnavgr.dll").c_str())) {}
  HMODULE h;
  // Empty until enable() has run. With its count still at zero, hook() finds nothing and returns
  // null.
  DRVENABLEDATA ded{};
  ~Module() {
    if (h) FreeLibrary(h);
  }
  template <typename T>
  T get(const char* name) {
    // The result is not tested here: a name the library does not export comes back as null, and
    // calling it would crash the test. The detour through void* turns the generic function pointer
    // into the wanted signature.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(h, name)));
  }
  template <typename T>
  T hook(ULONG index) {
    // Searched by function index because the table is not sorted by it: position 0 holds index 8
    // and position 1 holds index 0. An index that is absent gives null.
    for (ULONG i = 0; i < ded.c; ++i)
      if (ded.pdrvfn[i].iFunc == index) return reinterpret_cast<T>(reinterpret_cast<void*>(ded.pdrvfn[i].pfn));
    return nullptr;
  }
  // Fills the hook table, so it must succeed before a Device is made. The tests assert its result
  // for that reason.
  bool enable() { return get<EnableDriverFn>("DrvEnableDriver")(0x30000, sizeof ded, &ded); }
};

// Builds the public part of a devmode. Each of the five fields set below is also announced in
// dmFields, since a devmode field counts only when its bit is there; a test that adds another,
// such as the copies, must add the bit too.
DEVMODEW publicDevmode(SHORT paper, SHORT orientation, SHORT quality, SHORT color, SHORT yResolution = 0) {
  DEVMODEW dm{};
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;
  dm.dmPaperSize = paper;
  dm.dmOrientation = orientation;
  dm.dmPrintQuality = quality;
  // Zero stands for the same resolution both ways: quality 600 alone gives 600 by 600, while
  // quality 1200 with yResolution 600 gives 1200 by 600.
  dm.dmYResolution = yResolution ? yResolution : quality;
  dm.dmColor = color;
  return dm;
}

// The sample printer: a printer of the sample model in the stand-in spooler.
HANDLE openSamplePrinter() {
  // May be called more than once in a test, and is when a SpoolJob is made beside the default
  // printer: the printer is added the first time and found afterwards, while its data is written
  // again with the same values. The caller closes the handle returned.
  const std::u16string name = u"Graphics Test Printer";
  tesnav::spool::PrinterConfig config;
  if (!tesnav::spool::getPrinter(name, config)) {
    config.name = name;
    config.attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;  // the tests read the spool files of printed jobs
    tesnav::spool::addPrinter(config);
  }
  HANDLE admin = nullptr;
  // Writing printer data needs more than plain access, so a handle with full access does the
  // set-up and is closed again. The handle the tests work with is opened separately with the
  // default access.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  OpenPrinterW(const_cast<WCHAR*>(name.c_str()), &admin, &all);
  // What the printer's installation writes: its model and the folder of its
  // stored data (the pop-up's answers among them).
  auto setText = [admin](const char16_t* key, const std::u16string& value) {
    // The length is in bytes and includes the terminating zero: the 20 characters of the model
    // name become 21 * 2 = 42 bytes.
    SetPrinterDataExW(admin, u"PrinterDriverData\\common_scope", key, REG_SZ,
                      reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
  };
  setText(u"PrinterModelName", u"Teska Sample Printer");
  setText(u"PrinterDirectoryName", u"graphics_test_printer");
  ClosePrinter(admin);
  HANDLE printer = nullptr;
  OpenPrinterW(const_cast<WCHAR*>(name.c_str()), &printer, nullptr);
  return printer;
}

// The spooler handle of the sample printer, one for each test: each test has
// a stand-in root, and so a spooler, of its own.
HANDLE samplePrinter() {
  // The handle is kept together with the root folder it was opened under. A changed root means a
  // new test with another spooler, so the old handle is closed and the printer set up again;
  // within one test the same handle is returned, and callers must not close it.
  static std::string root;
  static HANDLE printer = nullptr;
  if (printer == nullptr || root != tesnav::rootFolder()) {
    if (printer != nullptr) ClosePrinter(printer);
    printer = openSamplePrinter();
    root = tesnav::rootFolder();
  }
  return printer;
}

// A spooler job whose spool file receives what the module writes.
struct SpoolJob {
  // Must be declared before the Device that prints into it: the device then goes first. The
  // constructor opens a printer handle and starts a document on it, and that handle is passed to
  // the Device, so the module writes into this job's spool file.
  HANDLE printer = nullptr;
  DWORD id = 0;
  SpoolJob() {
    printer = openSamplePrinter();
    DOC_INFO_1W doc{const_cast<WCHAR*>(u"test"), nullptr, nullptr};
    id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  // Call it once, after the module's DrvEndDoc. The document is ended and the handle closed before
  // the file is read, so that the bytes returned are the whole output; the handle cannot be used
  // afterwards.
  std::vector<BYTE> finish() {
    EndDocPrinter(printer);
    ClosePrinter(printer);
    std::string text = tesnav::testing::readFile(tesnav::spool::spoolFilePath(id));
    return std::vector<BYTE>(text.begin(), text.end());
  }
};

// Brings a device up in the order the graphics engine uses: enable the PDEV, create the engine's
// device for it, tell the driver of that device, enable the surface, lock it. The destructor goes
// the opposite way.
struct Device {
  Module& m;
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV pdev = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;
  // The devmode is taken by value because the hook wants a writable pointer; the caller's bytes
  // stay as they were and can serve for a second device.
  Device(Module& module, std::vector<BYTE> devmode, HANDLE printer = samplePrinter()) : m(module) {
    pdev = m.hook<EnablePdevFn>(INDEX_DrvEnablePDEV)(reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0, nullptr,
                                                     sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                                                     nullptr, nullptr, printer);
    // A refused devmode or printer leaves all the members below null rather than failing here.
    // Tests therefore check pdev or so before they use the device, and the destructor copes with a
    // half-built one.
    if (!pdev) return;
    hdev = tesnav::ddi::createDevice(m.ded, pdev);
    m.hook<CompletePdevFn>(INDEX_DrvCompletePDEV)(pdev, hdev);
    surface = m.hook<EnableSurfaceFn>(INDEX_DrvEnableSurface)(pdev);
    if (surface) so = EngLockSurface(surface);
  }
  ~Device() {
    // The lock has to go before the surface, and the surface before the PDEV it belongs to. The
    // engine's device is deleted last, as the driver was given its handle in DrvCompletePDEV.
    if (so) EngUnlockSurface(so);
    if (pdev) {
      m.hook<DisableSurfaceFn>(INDEX_DrvDisableSurface)(pdev);
      m.hook<DisablePdevFn>(INDEX_DrvDisablePDEV)(pdev);
    }
    if (hdev) tesnav::ddi::deleteDevice(hdev);
  }
};

// The driver's devmode with the public fields and the settings in its
// stream: its public checksum is not set, so the module validates it through
// the model's capabilities database, as it does a devmode an application
// changed.
std::vector<BYTE> devmodeBytes(const DEVMODEW& dm, std::map<std::u16string, std::u16string> settings = {}) {
  // Zero-filled at full size, so whatever is not written below, including the rest of the stream
  // behind the packed settings, reads as zeros.
  std::vector<BYTE> out(kDrvDevmodeSize, 0);
  std::memcpy(out.data(), &dm, sizeof dm);
  auto* own = reinterpret_cast<DrvDevmode_S*>(out.data());
  // The copied structure carries the plain DEVMODEW sizes, with no private part. They are replaced
  // by the driver's own, which tell a reader that private data follows the public fields.
  own->dmPublic.dmSize = kPublicDevmodeSize;
  own->dmPublic.dmDriverExtra = kDriverExtraSize;
  Json::Value root(Json::objectValue);
  // The settings become one flat JSON object of strings, for instance {"graphicsmode":"raster"},
  // which is then packed with a length prefix. An empty map still gives a valid empty object.
  for (auto& s : settings) root[tesnav::utf8FromUtf16(s.first)] = tesnav::utf8FromUtf16(s.second);
  const std::string text = Json::writeString(Json::StreamWriterBuilder(), root);
  std::vector<uint8_t> packed;
  CompressWithLengthPrefix(text.data(), text.size(), &packed);
  // Bounded by the room in the devmode: a longer packed text would be cut off rather than run past
  // the buffer.
  std::memcpy(own->devmodeStream, packed.data(), std::min<size_t>(packed.size(), kDevmodeStreamSize));
  // Computed last, when the sizes and the stream have their final contents. A change to the bytes
  // after this point could leave the checksum out of step with them.
  own->privateChecksum = ComputePrivateDevmodeChecksum(&own->dmPublic);
  return out;
}

}  // namespace

TEST(GraphicsEntryTest, EnableDriverAndQuery) {
  Module m;
  ASSERT_NE(m.h, nullptr);
  auto enable = m.get<EnableDriverFn>("DrvEnableDriver");
  DRVENABLEDATA ded{};
  // Cleared first, so that the code read after the refused call cannot be one left over from
  // loading the module.
  SetLastError(0);
  // The two refusals sit just below the accepted limits: 0x1FFFF is one under the version 0x20000,
  // and 15 is one byte under the 16 the structure takes. They report different errors, so the
  // version check can be told from the size check.
  EXPECT_FALSE(enable(0x1FFFF, 16, &ded));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  EXPECT_FALSE(enable(0x20000, 15, &ded));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(enable(0x20000, 16, nullptr));
  ASSERT_TRUE(enable(0x20000, 16, &ded));
  // The version answered is the driver's own, 0x30000, even though the caller offered 0x20000.
  EXPECT_EQ(ded.iDriverVersion, 0x30000u);
  ASSERT_EQ(ded.c, 24u);
  std::vector<ULONG> order;
  for (ULONG i = 0; i < ded.c; ++i) order.push_back(ded.pdrvfn[i].iFunc);
  // Compares the sequence, not just the set of indexes. Module::hook would find an entry wherever
  // it stood, so a reordered table shows up here and in no drawing test.
  EXPECT_EQ(order, (std::vector<ULONG>{8,  0,  2,  7,  1,  3,  4,  35, 34, 33, 32, 57,
                                       58, 14, 16, 15, 19, 18, 20, 69, 23, 12, 13, 24}));
  auto query = m.get<QueryFn>("DrvQueryDriverInfo");
  DWORD needed = 0, value = 0;
  // One byte short of the answer: the call fails but still reports the 4 bytes needed, so a caller
  // can come back with a larger buffer.
  BYTE small[3];
  EXPECT_FALSE(query(DRVQUERY_USERMODE, small, 3, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_TRUE(query(DRVQUERY_USERMODE, &value, 4, &needed));
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(query(2, &value, 4, &needed));
}

TEST(GraphicsPdevTest, DeviceInformationFollowsTheDevmode) {
  Module m;
  ASSERT_TRUE(m.enable());
  struct Case {
    const char* what;
    DEVMODEW dm;
    std::map<std::u16string, std::u16string> settings;
    // The sheet in dots. A4 is 210 by 297 mm, so at 600 dpi 210 / 25.4 * 600 = 4960.6 gives 4961
    // and 297 / 25.4 * 600 = 7015.7 gives 7016. Landscape swaps the two.
    LONG physX, physY;
    // horzRes is the printable width, the sheet less the offset on both sides: 4961 - 2 * 99 =
    // 4763 at 600 dpi and 9921 - 2 * 198 = 9525 at 1200. The capabilities of the raster mode are a
    // subset of those of the vector mode.
    ULONG horzRes, logPixels, numColors, htFormat, caps;
    LONG lfHeight, offsetX;
  };
  // The last row differs in three ways at once: its uneven 1200 by 600 resolution is reported as
  // 600 in both directions, the raster mode narrows the capabilities, and edge-to-edge printing
  // brings the offset to 0, so the printable width equals the full 5100 dots of Letter paper.
  const Case cases[] = {
      {"a4 portrait 600",
       publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR),
       {},
       4961,
       7016,
       4763,
       600,
       0xFFFFFF,
       HT_FORMAT_24BPP,
       0x4000201F,
       83,
       99},
      {"a4 landscape",
       publicDevmode(DMPAPER_A4, DMORIENT_LANDSCAPE, 600, DMCOLOR_COLOR),
       {},
       7016,
       4961,
       6818,
       600,
       0xFFFFFF,
       HT_FORMAT_24BPP,
       0x4000201F,
       83,
       99},
      {"1200 black and white",
       publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 1200, DMCOLOR_MONOCHROME),
       {},
       9921,
       14031,
       9525,
       1200,
       256,
       HT_FORMAT_1BPP,
       0x4000201F,
       167,
       198},
      {"1200x600 raster edge to edge",
       publicDevmode(DMPAPER_LETTER, DMORIENT_PORTRAIT, 1200, DMCOLOR_COLOR, 600),
       {{u"resolution", u"1200x600"}, {u"graphicsmode", u"raster"}, {u"edgetoedgeprint", u"on"}},
       5100,
       6600,
       5100,
       600,
       0xFFFFFF,
       HT_FORMAT_24BPP,
       0x2010,
       83,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Device d(m, devmodeBytes(c.dm, c.settings));
    ASSERT_NE(d.pdev, nullptr);
    EXPECT_EQ(d.gdi.szlPhysSize.cx, c.physX);
    EXPECT_EQ(d.gdi.szlPhysSize.cy, c.physY);
    EXPECT_EQ(d.gdi.ulHorzRes, c.horzRes);
    EXPECT_EQ(d.gdi.ulLogPixelsX, c.logPixels);
    EXPECT_EQ(d.gdi.ulLogPixelsY, c.logPixels);
    // The diagonal of one dot step in both directions, cut to a whole number: the square root of
    // 600² + 600² is 848.5, that of 1200² + 1200² is 1697.06.
    EXPECT_EQ(d.gdi.ulAspectXY, c.logPixels == 600 ? 848u : 1697u);
    // The style step follows the resolution: 600 / 25 = 24 and 1200 / 25 = 48.
    EXPECT_EQ(d.gdi.denStyleStep, static_cast<LONG>(c.logPixels / 25));
    EXPECT_EQ(d.gdi.ulNumColors, c.numColors);
    EXPECT_EQ(d.gdi.ulHTOutputFormat, c.htFormat);
    EXPECT_EQ(d.gdi.ptlPhysOffset.x, c.offsetX);
    EXPECT_EQ(d.gdi.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
    EXPECT_EQ(d.dev.flGraphicsCaps, c.caps);
    EXPECT_EQ(d.dev.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
    EXPECT_EQ(d.dev.lfDefaultFont.lfHeight, c.lfHeight);
    EXPECT_EQ(d.dev.lfAnsiFixFont.lfPitchAndFamily, 0x31);
    EXPECT_NE(d.dev.hpalDefault, nullptr);
    ASSERT_NE(d.so, nullptr);
  }
  // Refused arguments.
  GDIINFO gdi;
  DEVINFO dev;
  DEVMODEW dm = publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  auto enable = m.hook<EnablePdevFn>(INDEX_DrvEnablePDEV);
  EXPECT_EQ(enable(&dm, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, nullptr,
                   nullptr, nullptr),
            nullptr);
  EXPECT_EQ(enable(&dm, nullptr, 0, nullptr, 100, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, nullptr, nullptr,
                   samplePrinter()),
            nullptr);
}

namespace {

// A printer of the given model in the stand-in spooler.
void addPrinterOfModel(const std::u16string& name, const std::u16string& model) {
  // The printer is added when it is new, but the model name is written in either case, so a later
  // call can give an existing printer another model.
  tesnav::spool::PrinterConfig config;
  if (!tesnav::spool::getPrinter(name, config)) {
    config.name = name;
    tesnav::spool::addPrinter(config);
  }
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  OpenPrinterW(const_cast<WCHAR*>(name.c_str()), &admin, &all);
  SetPrinterDataExW(admin, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                    reinterpret_cast<const BYTE*>(model.c_str()), DWORD((model.size() + 1) * 2));
  ClosePrinter(admin);
}

HANDLE openPrinter(const std::u16string& name) {
  HANDLE printer = nullptr;
  OpenPrinterW(const_cast<WCHAR*>(name.c_str()), &printer, nullptr);
  return printer;
}

}  // namespace

// The spooler gives a closed printer's handle value to the next printer
// opened: what a thread remembers of the first (its validated devmode, its
// device information) does not answer for the second.
TEST(GraphicsPdevTest, AReusedSpoolerHandleDoesNotAnswerForAnotherPrinter) {
  Module m;
  ASSERT_TRUE(m.enable());
  const std::vector<BYTE> a3 = devmodeBytes(publicDevmode(DMPAPER_A3, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR));
  addPrinterOfModel(u"Handle Sample Printer", u"Teska Sample Printer");
  // The generic model offers no A3 while its largest paper is A4.
  addPrinterOfModel(u"Handle Generic Printer", u"Teska Printer");
  HANDLE sample = openPrinter(u"Handle Sample Printer");
  LONG sampleWidth = 0;
  {
    // The inner scope ends the device before its printer handle is closed, and leaves the thread
    // with whatever it remembers of this handle and devmode. Only the width is carried out of it.
    Device d(m, a3, sample);
    ASSERT_NE(d.pdev, nullptr);
    sampleWidth = d.gdi.szlPhysSize.cx;
  }
  ClosePrinter(sample);
  // Opened until the heap gives the closed handle's value again.
  std::vector<HANDLE> others;
  HANDLE generic = nullptr;
  // Handles that do not match are kept open, because closing one at once would let the heap hand
  // out that same value again and again. The try is limited to 256 openings.
  for (int i = 0; i < 256 && generic != sample; ++i) {
    if (generic) others.push_back(generic);
    generic = openPrinter(u"Handle Generic Printer");
  }
  for (HANDLE h : others) ClosePrinter(h);
  // Whether a handle value comes back is up to the heap, so a miss skips the test instead of
  // failing it. The printer is closed first, since the skip returns from the test.
  if (generic != sample) {
    ClosePrinter(generic);
    GTEST_SKIP() << "the spooler gave the second printer another handle";
  }
  {
    Device d(m, a3, generic);
    ASSERT_NE(d.pdev, nullptr);
    // Handle and devmode bytes are the same as for the first device; the model alone differs. An
    // answer remembered from the first printer would give equal widths, which is why the
    // comparison is strict.
    EXPECT_LT(d.gdi.szlPhysSize.cx, sampleWidth);
  }
  ClosePrinter(generic);
}

TEST(GraphicsPdevTest, CachedStructuresComeWithAPaletteOfTheirOwn) {
  Module m;
  ASSERT_TRUE(m.enable());
  DEVMODEW dm = publicDevmode(DMPAPER_A3, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  const std::vector<BYTE> big = devmodeBytes(dm);
  // Both devices are alive together and come from the same bytes, so the second can be served from
  // the cache. The GDIINFO must match to the byte, while the palettes must differ: each PDEV hands
  // out one, and a shared one would have two owners.
  Device a(m, big), b(m, big);
  ASSERT_TRUE(a.pdev && b.pdev);
  EXPECT_EQ(std::memcmp(&a.gdi, &b.gdi, sizeof a.gdi), 0);
  EXPECT_NE(a.dev.hpalDefault, b.dev.hpalDefault);
  // The long side of A3: 420 / 25.4 * 600 = 9921.3 dots.
  EXPECT_EQ(a.gdi.szlPhysSize.cy, 9921);
}

TEST(GraphicsSurfaceTest, VectorAndRasterSurfaces) {
  Module m;
  ASSERT_TRUE(m.enable());
  DEVMODEW dm = publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  Device vec(m, devmodeBytes(dm));
  ASSERT_NE(vec.surface, nullptr);
  auto info = tesnav::ddi::surfaceInfo(vec.surface);
  EXPECT_EQ(info.type, STYPE_DEVICE);
  // The vector surface is a device surface whose drawing calls are hooked. HOOK_BITBLT is among
  // its flags; on the raster surface further down it is the single one, as the engine draws into a
  // bitmap there.
  EXPECT_EQ(info.hooks, 0x24EBu);
  EXPECT_FALSE(info.banding);
  EXPECT_EQ(vec.so->dhpdev, vec.pdev);

  SpoolJob job;
  ASSERT_NE(job.id, 0u);
  Device ras(m, devmodeBytes(dm, {{u"graphicsmode", u"raster"}}), job.printer);
  ASSERT_NE(ras.surface, nullptr);
  info = tesnav::ddi::surfaceInfo(ras.surface);
  EXPECT_EQ(info.type, STYPE_BITMAP);
  EXPECT_EQ(info.hooks, static_cast<FLONG>(HOOK_BITBLT));
  EXPECT_TRUE(info.banding);
  // 4763 x 6818 at 24 bits: 14292 bytes a row, 366 rows a band, 19 bands.
  EXPECT_EQ(ras.so->sizlBitmap.cx, 4763);
  EXPECT_EQ(ras.so->sizlBitmap.cy, 366);
  EXPECT_EQ(ras.so->lDelta, 14292);

  // The band loop: the first band opens the page, the last ends it.
  ASSERT_TRUE(m.hook<StartDocFn>(INDEX_DrvStartDoc)(ras.so, nullptr, 7));
  // Deliberately not zero, so the check after DrvStartBanding proves that the hook set the origin
  // itself.
  POINTL origin{5, 5};
  ASSERT_TRUE(m.hook<BandFn>(INDEX_DrvStartBanding)(ras.so, &origin));
  EXPECT_EQ(origin.y, 0);
  // A fresh band starts out white: at 24 bits a pixel that is 0xFF in its first byte.
  EXPECT_EQ(static_cast<BYTE*>(ras.so->pvBits)[0], 0xFF);
  std::vector<LONG> tops;
  // Runs until the origin turns negative, the sign that the page is finished. The limit of 30
  // keeps a loop that never ends from hanging the test.
  for (int i = 0; i < 30 && origin.y >= 0; ++i) {
    ASSERT_TRUE(m.hook<BandFn>(INDEX_DrvNextBand)(ras.so, &origin));
    tops.push_back(origin.y);
  }
  // The first band came from DrvStartBanding, so these are the tops after it. The nineteenth call
  // answers 19 * 366 = 6954, already below the page's 6818 rows, and the twentieth answers -1.
  ASSERT_EQ(tops.size(), 20u);
  EXPECT_EQ(tops[0], 366);
  EXPECT_EQ(tops[18], 19 * 366);
  EXPECT_EQ(tops[19], -1);
  EXPECT_EQ(origin.x, -1);
  ASSERT_TRUE(m.hook<EndDocFn>(INDEX_DrvEndDoc)(ras.so, 0));
  std::vector<BYTE> stream = job.finish();
  // Stream: job, document, page, page body, the clip mode, 20 bands of images, page end.
  std::vector<records::OuterRecord> outer;
  ASSERT_TRUE(records::readOuter(stream.data(), stream.size(), outer));
  int images = 0;
  for (auto& o : outer) {
    if (o.code != records::DrawingRecords) continue;
    std::vector<records::InnerRecord> in;
    ASSERT_TRUE(records::readInner(o.payload.data(), o.payload.size(), in));
    for (auto& r : in) images += r.code == records::BeginImage;
  }
  // The band whose top is 6954 lies past the bottom of the page and adds no image, so 20 bands
  // were handed out but 19 images are recorded.
  EXPECT_EQ(images, 19);
  EXPECT_EQ(outer.back().code, records::PageEnd);
}

TEST(GraphicsBandTest, GeometryNeverDividesByZeroOrOverflows) {
  struct Case {
    DWORD width, height, bits;
    DWORD bandHeight, bandCount;
  };
  // In the first row 4960 * 3 = 14880 bytes allow 352 rows within 5 MiB, and 7016 / 352 rounds up
  // to 20 bands. A width of 0 gives one band of the page's height, a height of 0 one band of no
  // rows. Where a single row exceeds the limit, the band is still one row high; the last width
  // would overflow 32-bit byte arithmetic.
  const Case cases[] = {
      {4960, 7016, 24, 352, 20}, {100, 100, 24, 100, 1},   {0, 100, 24, 100, 1},
      {100, 0, 24, 0, 1},        {3000000, 10, 24, 1, 10}, {0x7FFFFFFF, 2, 32, 1, 2},
  };
  for (const Case& c : cases) {
    // No devmode, settings or printer: the page size and depth of the attached surface are all the
    // calculation gets. Its results are stored as settings and read back by name.
    PublicDevmodeSetting setting(nullptr, {}, nullptr);
    auto s = std::make_shared<DeviceSurface>();
    s->pageWidth = c.width;
    s->pageHeight = c.height;
    s->bitsPerPixel = c.bits;
    setting.attachSurface(s);
    EXPECT_TRUE(setting.computeBanding());
    EXPECT_EQ(setting.integer(u"bandsize_x"), c.width);
    EXPECT_EQ(setting.integer(u"bandsize_y"), c.bandHeight) << c.width;
    EXPECT_EQ(setting.integer(u"bandnum"), c.bandCount) << c.width;
  }
}

TEST(GraphicsHookTest, DrawingHooksBecomeRecordsAndPatternsGoDownOnce) {
  Module m;
  ASSERT_TRUE(m.enable());
  DEVMODEW dm = publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  SpoolJob job;
  Device d(m, devmodeBytes(dm), job.printer);
  ASSERT_NE(d.so, nullptr);
  auto fill = m.hook<FillPathFn>(INDEX_DrvFillPath);
  auto bitblt = m.hook<BitBltFn>(INDEX_DrvBitBlt);
  auto copyBits = m.hook<CopyBitsFn>(INDEX_DrvCopyBits);
  auto textOut = m.hook<TextOutFn>(INDEX_DrvTextOut);
  PATHOBJ* path = tesnav::ddi::createPath();
  tesnav::ddi::pathRectangle(path, RECTL{10, 10, 20, 20});
  // A COLORREF keeps red in its low byte, so this brush is red. The records name colours the other
  // way round, as FF0000, which the counts at the end rely on.
  BRUSHOBJ* solid = tesnav::ddi::createSolidBrush(0x0000FF);
  // Without a document: drawing fails, CopyBits succeeds.
  EXPECT_FALSE(fill(d.so, path, nullptr, solid, nullptr, 0x0D0D, FP_WINDINGMODE));
  RECTL r{0, 0, 5, 5};
  EXPECT_TRUE(copyBits(d.so, nullptr, nullptr, nullptr, &r, nullptr));

  ASSERT_TRUE(m.hook<StartDocFn>(INDEX_DrvStartDoc)(d.so, nullptr, 1));
  EXPECT_FALSE(fill(d.so, path, nullptr, solid, nullptr, 0x0D0D, FP_WINDINGMODE));  // outside a page
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvStartPage)(d.so));
  EXPECT_TRUE(fill(d.so, path, nullptr, solid, nullptr, 0x0D0D, FP_WINDINGMODE));
  BRUSHOBJ* hatch = tesnav::ddi::createHatchBrush(HS_CROSS, 0x00FF00, 0xFFFFFF, false, d.so);
  EXPECT_TRUE(fill(d.so, path, nullptr, hatch, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  EXPECT_TRUE(bitblt(d.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, hatch, nullptr, 0xF0F0));
  // The hatch has served two calls by now, a path fill and a PATCOPY rectangle. The engine asked
  // for its realisation once and kept it, which is why one pattern is downloaded but selected
  // twice.
  EXPECT_EQ(tesnav::ddi::realizeCount(hatch), 1);
  // A failed call (a pen brush the path hook cannot use) ends that call only.
  EXPECT_FALSE(fill(d.so, nullptr, nullptr, solid, nullptr, 0x0D0D, FP_WINDINGMODE));
  // An image.
  HSURF img = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{2, 2}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* imgSo = EngLockSurface(img);
  POINTL zero{0, 0};
  RECTL dest{100, 100, 102, 102};
  EXPECT_TRUE(bitblt(d.so, imgSo, nullptr, nullptr, nullptr, &dest, &zero, nullptr, nullptr, nullptr, 0xCCCC));
  // Text.
  FONTOBJ* font = tesnav::ddi::createFont(tesnav::ddi::FontRequest{u"Arial", 50, 600});
  ASSERT_NE(font, nullptr);
  STROBJ* str = tesnav::ddi::createString(font, u"Hi", POINTL{300, 400});
  EXPECT_TRUE(textOut(d.so, str, font, nullptr, nullptr, nullptr, solid, nullptr, nullptr, 0x0D0D));
  // The same text again, to show that the second drawing reuses the font header and glyphs sent
  // for the first.
  EXPECT_TRUE(textOut(d.so, str, font, nullptr, nullptr, nullptr, solid, nullptr, nullptr, 0x0D0D));
  // A vertical face takes the bitmap-font way.
  FONTOBJ* vertical = tesnav::ddi::createFont(tesnav::ddi::FontRequest{u"@Arial", 50, 600});
  STROBJ* vstr = tesnav::ddi::createString(vertical, u"A", POINTL{300, 500});
  EXPECT_TRUE(textOut(d.so, vstr, vertical, nullptr, nullptr, nullptr, solid, nullptr, nullptr, 0x0D0D));
  tesnav::ddi::deleteString(vstr);
  tesnav::ddi::deleteFont(vertical);
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvSendPage)(d.so));
  ASSERT_TRUE(m.hook<EndDocFn>(INDEX_DrvEndDoc)(d.so, 0));
  std::vector<BYTE> stream = job.finish();

  std::vector<records::OuterRecord> outer;
  ASSERT_TRUE(records::readOuter(stream.data(), stream.size(), outer));
  std::vector<std::string> drawn;
  for (auto& o : outer) {
    if (o.code != records::DrawingRecords) continue;
    std::vector<records::InnerRecord> in;
    ASSERT_TRUE(records::readInner(o.payload.data(), o.payload.size(), in));
    for (auto& rec : in) drawn.push_back(records::describe(rec));
  }
  auto count = [&](const std::string& prefix) {
    int n = 0;
    // True for lines that begin with the prefix. A shorter prefix therefore counts the longer ones
    // as well: "BeginFontHeader" includes the "BeginFontHeader TT_" lines.
    for (auto& s : drawn) n += s.rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(count("BeginPattern"), 1);
  EXPECT_EQ(count("SetPatternBrush 8x8"), 2);
  // Would match if the COLORREF had been written without swapping red and blue.
  EXPECT_EQ(count("SetBrushColor 0000FF"), 0);
  EXPECT_EQ(count("SetBrushColor FF0000"), 4);  // the fill and three texts
  EXPECT_EQ(count("BeginImage indexed=0 depth=4 2x2 at 100,100 size 2x2"), 1);
  // TrueType text: header and glyphs once, drawn twice by glyph index.
  EXPECT_EQ(count("BeginFontHeader TT_"), 1);
  EXPECT_EQ(count("ReadChar"), 3);  // H and i, then the bitmap glyph of A
  EXPECT_EQ(count("Text kind=0"), 2);
  EXPECT_EQ(count("SetFont size=2048/2048 flag=0 face=TT_"), 2);
  EXPECT_EQ(count("Text kind=2 \"A\" (300,500)"), 1);
  EXPECT_EQ(count("BeginFontHeader"), 2);  // the TrueType header and the bitmap font of the vertical face
  EXPECT_EQ(count("PaintPath"), 3);        // two fills and the hatched rectangle

  // The string goes before the font it was made from, and the image's lock before the image
  // itself.
  tesnav::ddi::deleteString(str);
  tesnav::ddi::deleteFont(font);
  EngUnlockSurface(imgSo);
  EngDeleteSurface(img);
  tesnav::ddi::deleteBrush(hatch);
  tesnav::ddi::deleteBrush(solid);
  EngDeletePath(path);
}

// The faces of the system's font packages reach the printer as TrueType
// soft fonts, DejaVu (whose character map has format 12 and 14 subtables
// beside the format 4 one) as well as Liberation; none falls back to the
// bitmap font of the engine's glyphs.
TEST(GraphicsHookTest, SystemFacesDownloadAsTrueType) {
  Module m;
  ASSERT_TRUE(m.enable());
  DEVMODEW dm = publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  SpoolJob job;
  Device d(m, devmodeBytes(dm), job.printer);
  ASSERT_NE(d.so, nullptr);
  auto textOut = m.hook<TextOutFn>(INDEX_DrvTextOut);
  ASSERT_TRUE(m.hook<StartDocFn>(INDEX_DrvStartDoc)(d.so, nullptr, 1));
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvStartPage)(d.so));
  BRUSHOBJ* solid = tesnav::ddi::createSolidBrush(0x000000);
  std::vector<std::string> faces;
  for (const char16_t* face : {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"Liberation Sans"}) {
    FONTOBJ* font = tesnav::ddi::createFont(tesnav::ddi::FontRequest{face, 50, 600});
    // A missing font leaves the loop early instead of failing, so the test adapts to the machine.
    // The faces that were really drawn are collected, and the expected counts follow from that
    // list.
    if (!font) continue;  // that font package is not installed
    const std::string file = tesnav::ddi::fontFile(font);
    // The engine may answer a request with a substitute, so the font file's name decides. The
    // first letter of the face picks the name to look for: D for DejaVu, otherwise Liberation.
    if (file.find(face[0] == u'D' ? "DejaVu" : "Liberation") == std::string::npos) {
      tesnav::ddi::deleteFont(font);
      continue;  // another family stands in for it
    }
    faces.push_back(std::string(face, face + std::char_traits<char16_t>::length(face)));
    STROBJ* str = tesnav::ddi::createString(font, u"Ag", POINTL{300, 400});
    EXPECT_TRUE(textOut(d.so, str, font, nullptr, nullptr, nullptr, solid, nullptr, nullptr, 0x0D0D));
    tesnav::ddi::deleteString(str);
    tesnav::ddi::deleteFont(font);
  }
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvSendPage)(d.so));
  ASSERT_TRUE(m.hook<EndDocFn>(INDEX_DrvEndDoc)(d.so, 0));
  std::vector<BYTE> stream = job.finish();
  tesnav::ddi::deleteBrush(solid);
  // Skipped only after the page, the document and the brush have been wound up, so that nothing is
  // left open by the early return.
  if (faces.empty()) GTEST_SKIP() << "no DejaVu or Liberation font installed";

  std::vector<records::OuterRecord> outer;
  ASSERT_TRUE(records::readOuter(stream.data(), stream.size(), outer));
  std::vector<std::string> drawn;
  for (auto& o : outer) {
    if (o.code != records::DrawingRecords) continue;
    std::vector<records::InnerRecord> in;
    ASSERT_TRUE(records::readInner(o.payload.data(), o.payload.size(), in));
    for (auto& rec : in) drawn.push_back(records::describe(rec));
  }
  auto count = [&](const std::string& prefix) {
    int n = 0;
    for (auto& s : drawn) n += s.rfind(prefix, 0) == 0;
    return n;
  };
  // Compares whole lines, because one face name can begin another: a prefix search for "TT_DejaVu
  // Sans" would also count "TT_DejaVu Sans Mono".
  auto lines = [&](const std::string& line) { return int(std::count(drawn.begin(), drawn.end(), line)); };
  for (const std::string& face : faces) {
    SCOPED_TRACE(face);
    EXPECT_EQ(lines("BeginFontHeader TT_" + face), 1);
    EXPECT_EQ(lines("SetFont size=2048/2048 flag=0 face=TT_" + face), 1);
  }
  // Totals over all faces: with the four of them installed that is 4 headers, 8 glyphs and 4
  // texts. A face that took the bitmap way would add a header without the TT_ name.
  EXPECT_EQ(count("BeginFontHeader"), int(faces.size()));  // no bitmap font
  EXPECT_EQ(count("ReadChar"), 2 * int(faces.size()));     // A and g of each face
  EXPECT_EQ(count("Text kind=0"), int(faces.size()));
}

TEST(GraphicsHookTest, AJobThatMayNotPrintSucceedsSilentlyAndEndsItsBands) {
  // A driver folder whose pop-up library answers that the job may not print.
  FakeDriverFolder folder(tesnav::testing::driverFolder() + "/tesnavgr.dll", "tesnavgr.dll");
  for (const char* file : {"tesnavcd.dll", "tesnavcd.psz", "tesnav.cfz", "tjobcode64.dll"})
    folder.add(tesnav::testing::driverFolder() + "/" + file, file);
  folder.add(std::string(TESNAV_BINARY_DIR) + "/testlibs/testpopup.dll", "testpopup.dll");
  std::string ini = tesnav::testing::readFile(tesnav::testing::driverFolder() + "/tesnavcl.ini");
  // The length 26 is that of the replaced entry, 14 characters up to the equals sign and 12 of
  // file name. Should the entry be missing from the ini file, replace() throws and the test fails
  // here instead of running with the regular library.
  ini.replace(ini.find("Ponda_DllName=tesnavcp.dll"), 26, "Ponda_DllName=testpopup.dll");
  folder.ini(ini);
  // Set before the module of this folder is loaded, and so well before the document start at which
  // the answer matters.
  setenv("TESNAV_FAKE_PON_FAIL", "declined", 1);
  Module m(folder.folder());
  ASSERT_TRUE(m.enable());
  DEVMODEW dm = publicDevmode(DMPAPER_A5, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  SpoolJob job;
  Device d(m, devmodeBytes(dm, {{u"graphicsmode", u"raster"}}), job.printer);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(m.hook<StartDocFn>(INDEX_DrvStartDoc)(d.so, nullptr, 1));
  POINTL origin{};
  EXPECT_TRUE(m.hook<BandFn>(INDEX_DrvStartBanding)(d.so, &origin));
  // One call is enough to end the loop: the origin goes to -1 at once, so the engine does not
  // render the remaining bands of a page that will not be printed.
  EXPECT_TRUE(m.hook<BandFn>(INDEX_DrvNextBand)(d.so, &origin));
  EXPECT_EQ(origin.y, -1);
  RECTL r{0, 0, 5, 5};
  BRUSHOBJ* solid = tesnav::ddi::createSolidBrush(0);
  EXPECT_TRUE(m.hook<BitBltFn>(INDEX_DrvBitBlt)(d.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, solid,
                                                nullptr, 0xF0F0));
  EXPECT_TRUE(m.hook<EndDocFn>(INDEX_DrvEndDoc)(d.so, 0));
  // The hooks above all reported success, yet not a byte reached the spool file.
  EXPECT_TRUE(job.finish().empty());
  tesnav::ddi::deleteBrush(solid);
}

TEST(GraphicsHookTest, ResetHandsTheDocumentToTheNewPdev) {
  typedef BOOL (*ResetFn)(DHPDEV, DHPDEV);
  Module m;
  ASSERT_TRUE(m.enable());
  DEVMODEW dm = publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  SpoolJob job;
  // Held by pointer so that it can be destroyed in the middle of the test, while the second device
  // lives on. Both print to the same job.
  auto first = std::make_unique<Device>(m, devmodeBytes(dm), job.printer);
  ASSERT_TRUE(m.hook<StartDocFn>(INDEX_DrvStartDoc)(first->so, nullptr, 1));
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvStartPage)(first->so));
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvSendPage)(first->so));
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  Device second(m, devmodeBytes(dm), job.printer);
  auto reset = m.hook<ResetFn>(INDEX_DrvResetPDEV);
  // Without a new PDEV the hand-over is refused, and the document stays with the old one: the next
  // call, with both, still succeeds.
  EXPECT_FALSE(reset(first->pdev, nullptr));
  ASSERT_TRUE(reset(first->pdev, second.pdev));
  first.reset();  // the old PDEV goes; the document lives on in the new one
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvStartPage)(second.so));
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvSendPage)(second.so));
  ASSERT_TRUE(m.hook<EndDocFn>(INDEX_DrvEndDoc)(second.so, 0));
  std::vector<BYTE> stream = job.finish();
  std::vector<records::OuterRecord> outer;
  ASSERT_TRUE(records::readOuter(stream.data(), stream.size(), outer));
  int jobs = 0, pages = 0;
  for (auto& o : outer) {
    jobs += o.code == records::JobText;
    pages += o.code == records::PageEnd;
  }
  // One job start for both PDEVs: the second carried on the job that was open and did not begin
  // another. The two page ends are the page printed before the reset and the one after it.
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(pages, 2);
}

namespace {

// The texts of the job events in a spool stream, by record code.
std::map<BYTE, std::vector<std::string>> eventTexts(const std::vector<BYTE>& stream) {
  // Texts of one kind keep the order of the stream. A kind that did not occur yields an empty
  // list, so callers check the size before taking the first entry.
  std::map<BYTE, std::vector<std::string>> texts;
  std::vector<records::OuterRecord> outer;
  EXPECT_TRUE(records::readOuter(stream.data(), stream.size(), outer));
  for (auto& o : outer)
    if (o.code == records::JobText || o.code == records::DocumentText || o.code == records::PageText)
      texts[o.code].emplace_back(o.payload.begin(), o.payload.end());
  return texts;
}

}  // namespace

// The job's settings reach the job events through the driver core: the
// devmode's stream, validated through the sample model, at the document
// start; the job values, the driver's and the database's at the job start.
TEST(GraphicsJobSettingsTest, DevmodeSettingsReachTheEventTexts) {
  Module m;
  ASSERT_TRUE(m.enable());
  SpoolJob job;
  DEVMODEW dm = publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  Device d(m,
           devmodeBytes(dm, {{u"layout", u"4pagespersheet"},
                             {u"duplex", u"opentotop"},
                             {u"staple", u"nonsense"},
                             {u"madeupsetting", u"x"}}),
           job.printer);
  ASSERT_NE(d.so, nullptr);
  std::u16string name = u"report.txt";
  ASSERT_TRUE(m.hook<StartDocFn>(INDEX_DrvStartDoc)(d.so, const_cast<WCHAR*>(name.c_str()), job.id));
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvStartPage)(d.so));
  ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvSendPage)(d.so));
  ASSERT_TRUE(m.hook<EndDocFn>(INDEX_DrvEndDoc)(d.so, 0));
  auto texts = eventTexts(job.finish());
  ASSERT_EQ(texts[records::DocumentText].size(), 1u);
  const std::string& document = texts[records::DocumentText][0];
  EXPECT_NE(document.find("\"layout\":\"4pagespersheet\""), std::string::npos) << document;
  EXPECT_NE(document.find("\"duplex\":\"opentotop\""), std::string::npos) << document;
  // Not among the settings passed in: it comes from the public field dmPaperSize, which the
  // validation turns into the setting.
  EXPECT_NE(document.find("\"documentsize\":\"a4\""), std::string::npos) << document;
  // What the model does not offer is not taken: the default, or nothing.
  EXPECT_NE(document.find("\"staple\":\"off\""), std::string::npos) << document;
  EXPECT_EQ(document.find("madeupsetting"), std::string::npos) << document;
  ASSERT_FALSE(texts[records::JobText].empty());
  // The first job text is the one of the job start. It brings together values from three places:
  // the name and number given to DrvStartDoc, the driver's own name, and an attribute of the
  // model's database.
  const std::string& start = texts[records::JobText][0];
  EXPECT_NE(start.find("\"jobname\":\"report.txt\""), std::string::npos) << start;
  EXPECT_NE(start.find("\"jobid\":\"" + std::to_string(job.id) + "\""), std::string::npos) << start;
  EXPECT_NE(start.find("\"drivername\":\"Teska PCL6 Driver\""), std::string::npos) << start;
  EXPECT_NE(start.find("\"pdl\":\"pclxl\""), std::string::npos) << start;  // a database attribute
}

// Each setting of the job vocabulary the rendering pipeline reads is a value
// of the sample model: set through the devmode, it survives the validation.
TEST(GraphicsJobSettingsTest, TheSampleModelCarriesTheJobVocabulary) {
  Module m;
  ASSERT_TRUE(m.enable());
  using Settings = std::map<std::u16string, std::u16string>;
  struct Case {
    const char* what;
    DEVMODEW dm;  // the public fields that stand for settings agree with them
    Settings settings;
  };
  // The public fields repeat what the settings of the first case say: A3, landscape, 1200 by 600,
  // black and white. A contradiction between them would leave it to the validation which value
  // survives.
  DEVMODEW a3 = publicDevmode(DMPAPER_A3, DMORIENT_LANDSCAPE, 1200, DMCOLOR_MONOCHROME, 600);
  a3.dmCopies = 3;
  // publicDevmode does not announce the copies, so the bit is added along with the value.
  a3.dmFields |= DM_COPIES;
  const DEVMODEW a4 = publicDevmode(DMPAPER_A4, DMORIENT_PORTRAIT, 600, DMCOLOR_COLOR);
  const Case cases[] = {
      {"n-up",
       a3,
       {{u"graphicsmode", u"raster"},
        {u"resolution", u"1200x600"},
        {u"colorbw", u"blackandwhite"},
        {u"orientation", u"landscape"},
        {u"documentsize", u"a3"},
        {u"copies", u"3"},
        {u"layout", u"4pagespersheet"},
        {u"pageorder", u"downthenright"},
        {u"drawframeborder", u"on"},
        {u"reverseorder", u"on"},
        {u"imageprocessing", u"best"},
        {u"edgetoedgeprint", u"on"}}},
      {"poster", a4, {{u"poster", u"on"}, {u"posternum", u"9"}, {u"postersticktab", u"1"}}},
      {"booklet", a4, {{u"booklet", u"nonreductionbooklet"}, {u"duplex", u"opentoleft"}}},
      {"chapters", a4, {{u"chapterpages", u"on"}, {u"chapterpages_setting", u"1:bothsides:tray2;"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpoolJob job;
    Device d(m, devmodeBytes(c.dm, c.settings), job.printer);
    ASSERT_NE(d.so, nullptr);
    ASSERT_TRUE(m.hook<StartDocFn>(INDEX_DrvStartDoc)(d.so, nullptr, job.id));
    // The surface type tells the two ways of printing a page apart. A raster surface, here the
    // first case, opens and ends its page through the band loop; a vector one needs DrvStartPage
    // and DrvSendPage.
    if (d.so->iType == STYPE_BITMAP) {
      POINTL origin{};
      ASSERT_TRUE(m.hook<BandFn>(INDEX_DrvStartBanding)(d.so, &origin));
      for (int i = 0; i < 1000 && origin.y >= 0; ++i) ASSERT_TRUE(m.hook<BandFn>(INDEX_DrvNextBand)(d.so, &origin));
    } else {
      ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvStartPage)(d.so));
      ASSERT_TRUE(m.hook<PageFn>(INDEX_DrvSendPage)(d.so));
    }
    ASSERT_TRUE(m.hook<EndDocFn>(INDEX_DrvEndDoc)(d.so, 0));
    auto texts = eventTexts(job.finish());
    ASSERT_EQ(texts[records::DocumentText].size(), 1u);
    const std::string& document = texts[records::DocumentText][0];
    for (const auto& s : c.settings) {
      // Name and value are searched for as one piece, for example "copies":"3", so a value that
      // turns up under another name does not count.
      const std::string pair = "\"" + tesnav::utf8FromUtf16(s.first) + "\":\"" + tesnav::utf8FromUtf16(s.second) + "\"";
      EXPECT_NE(document.find(pair), std::string::npos) << pair << " in " << document;
    }
    if (c.settings.count(u"chapterpages_setting")) {
      // The first page starts a chapter: its tray and print mode come with it.
      ASSERT_EQ(texts[records::PageText].size(), 1u);
      const std::string& page = texts[records::PageText][0];
      // Expected at position 0: the page text has to begin with these two values. They come from
      // the setting "1:bothsides:tray2;", which names page 1, the print mode and the tray in that
      // order.
      EXPECT_EQ(page.find("{ \"chapterpages_inputtray_bypage\":\"tray2\", "
                          "\"chapterpages_printmode_bypage\":\"bothsides\""),
                0u)
          << page;
    }
  }
}
