// Per call: a full validation (devmode -> database -> devmode), the conversion
// of an application's public devmode, and a devmode already validated on this
// thread answered from the per-thread list. The database is the in-memory test
// database with the sample model's mapped items.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "DevmodeFixtures.h"
#include "DevmodeInfo.h"
#include "PackedBlob.h"
#include "PrinterHandle.h"
#include "ThreadCache.h"
#include "Validation.h"
#include "tesnav/Spooler.h"
#include "windows.h"

namespace {

// Measures devmode conversion against one shared World, which holds a fake capabilities database,
// an archive of two JSON files in memory and the validation object that works on them. The JSON
// here ties public devmode members to the database's items. driverDevmode() builds the input, with
// settings in the public members and more in a compressed stream. Two benchmarks call the
// validation directly; the third goes through DevmodeInfo, which reaches the same validation by
// way of ValidationValidator.
const char kMap[] =
    "{\"dmOrientation\":\"orientation\",\"dmPaperSize\":\"documentsize\",\"dmCopies\":\"copies\","
    "\"trays\":{\"dmDS_standard\":\"standardpages_inputtray\"},\"dmColor\":\"colorbw\","
    "\"dmDuplex\":\"duplex\",\"dmPrintQuality\":\"resolution\",\"dmYResolution\":\"resolution\","
    "\"dmNup\":\"layout\"}";
// The same twelve names appear in World's feature list and in its starting values, so an item
// added to one belongs in all three. The last four have no entry in kMap.
const char kFilter[] =
    "{\"devmode\":[\"orientation\",\"documentsize\",\"copies\",\"standardpages_inputtray\",\"colorbw\","
    "\"duplex\",\"resolution\",\"layout\",\"staple\",\"punch\",\"graphicsmode\",\"gradation\"]}";

// The constructor fills the archive and the database before it creates the validation, which is
// handed pointers to both.
struct World {
  World() {
    tesnav::spool::PrinterConfig config;
    config.name = u"Bench Printer";
    tesnav::spool::addPrinter(config);
    printer = PrinterHandle::create(u"Bench Printer", 0);
    archive.files[u"metadata/config/public_item_map.json"] = kMap;
    archive.files[u"metadata/config/stream_filter.json"] = kFilter;
    FakeCapsDB& c = sources.caps;
    c.pickOne(u"orientation", {{u"portrait", {}}, {u"landscape", {}}});
    // The inner strings are the numbers the public devmode uses for the option: dmPaperSize 9 is
    // A4, 1 is Letter and 8 is A3. Options with an empty list carry no such number here.
    c.pickOne(u"documentsize", {{u"a4", {u"9"}}, {u"letter", {u"1"}}, {u"a3", {u"8"}}});
    c.range(u"copies", 1, 9999);
    c.pickOne(u"standardpages_inputtray", {{u"auto", {u"7"}}, {u"tray1", {u"1"}}});
    c.pickOne(u"colorbw", {{u"color", {}}, {u"blackandwhite", {}}});
    c.pickOne(u"duplex", {{u"off", {}}, {u"opentoleft", {}}, {u"opentotop", {}}});
    // Two values per option, because kMap ties both dmPrintQuality and dmYResolution to this one
    // item.
    c.pickOne(u"resolution", {{u"600", {u"600", u"600"}}, {u"1200", {u"1200", u"1200"}}});
    c.pickOne(u"layout", {{u"1", {u"1"}}, {u"2", {u"2"}}, {u"4", {u"4"}}});
    c.features = {u"orientation", u"documentsize", u"copies",       u"standardpages_inputtray",
                  u"colorbw",     u"duplex",       u"resolution",   u"layout",
                  u"staple",      u"punch",        u"graphicsmode", u"gradation"};
    for (const auto& [name, value] : std::map<std::u16string, std::u16string>{{u"orientation", u"portrait"},
                                                                              {u"documentsize", u"a4"},
                                                                              {u"copies", u"1"},
                                                                              {u"standardpages_inputtray", u"auto"},
                                                                              {u"colorbw", u"color"},
                                                                              {u"duplex", u"off"},
                                                                              {u"resolution", u"600"},
                                                                              {u"layout", u"1"},
                                                                              {u"staple", u"none"},
                                                                              {u"punch", u"none"},
                                                                              {u"graphicsmode", u"auto"},
                                                                              {u"gradation", u"fast"}})
      c.setValue(name, value);
    std::memset(&sources.device.factory, 0, sizeof(DrvDevmode_S));
    // By the Windows convention a devmode's full length is dmSize plus dmDriverExtra, here 220 +
    // 4620 = 4840 bytes. driverDevmode() uses the same pair.
    sources.device.factory.dmPublic.dmSize = 220;
    sources.device.factory.dmPublic.dmDriverExtra = 4620;
    sources.device.factory.dmPublic.dmFields = 0x2F0F;
    validation = CreateValidation(GetModuleHandleW(nullptr), nullptr, nullptr, printer.get(), u"Bench Printer",
                                  u"Teska PCL6 Driver", &sources, 0, &archive);
  }
  std::unique_ptr<PrinterHandle> printer;
  MemoryArchive archive;
  Sources sources;
  // Declared last so that it is destroyed first, while the printer, archive and sources it was
  // given pointers to still exist.
  std::unique_ptr<ValidationIF> validation;
};

// Built at the first call and then kept for the whole process, so the benchmarks share one
// database and whatever state earlier conversions left in it.
World& world() {
  static World w;
  return w;
}

DrvDevmode_S driverDevmode() {
  DrvDevmode_S dm;
  // Clears the whole structure, so that members not set below and the rest of the stream area hold
  // zeros and every call produces the same input.
  std::memset(&dm, 0, sizeof dm);
  dm.dmPublic.dmSize = 220;
  dm.dmPublic.dmDriverExtra = 4620;
  dm.dmPublic.dmOrientation = 2;
  dm.dmPublic.dmPaperSize = 9;
  dm.dmPublic.dmCopies = 2;
  dm.dmPublic.dmDuplex = 2;
  dm.dmPublic.dmPrintQuality = 600;
  dm.dmPublic.dmYResolution = 600;
  // These three items have no public member in kMap, so the stream is where this devmode carries
  // them.
  const std::string text = "{\"staple\":\"topleft\",\"punch\":\"2holes\",\"graphicsmode\":\"fine\"}";
  std::vector<uint8_t> blob;
  CompressWithLengthPrefix(text.data(), text.size(), &blob);
  std::memcpy(dm.devmodeStream, blob.data(), blob.size());
  // Has to come after the last change to the public members and the stream, or the checksums would
  // describe older content.
  UpdateDevmodeChecksums(&dm);
  return dm;
}

// Adapter that lets DevmodeInfo use the shared World's validation.
class ValidationValidator : public DevmodeValidator {
 public:
  bool validateDevmode(const DrvDevmode_S* in, DrvDevmode_S* out) override {
    return world().validation->convert(in, out);
  }
};

void BM_FullValidation(benchmark::State& state) {
  World& w = world();
  const DrvDevmode_S in = driverDevmode();
  DrvDevmode_S out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.validation->convert(&in, &out));
    // Makes the compiler treat memory as read here, so the writes to out cannot be dropped as
    // unused.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullValidation);

void BM_PublicDevmodeConversion(benchmark::State& state) {
  World& w = world();
  DrvDevmode_S in = driverDevmode();
  // Zero says that no driver data follows the public part, although the bytes behind it are still
  // filled.
  in.dmPublic.dmDriverExtra = 0;  // an application's public devmode
  DrvDevmode_S out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.validation->convert(&in, &out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PublicDevmodeConversion);

// A devmode the driver must convert (its public checksum does not hold), the
// second and later times on this thread.
void BM_ValidatedOnThisThread(benchmark::State& state) {
  // Called for its effect alone: the World is built here, ahead of the timed loop.
  world();
  auto tls = std::make_shared<TlsAccess>();
  tls->attachThread();
  DevmodeInfo info(tls, std::make_shared<ValidationValidator>(), u"Bench Printer");
  DrvDevmode_S in = driverDevmode();
  // Flipping one bit gives a checksum that differs from the right one whatever its value was.
  in.publicChecksum ^= 1;
  // The first call is left out of the timing because it has to do the conversion; the loop then
  // repeats the same input on the same thread.
  info.setDevmode(&in);
  for (auto _ : state) {
    benchmark::DoNotOptimize(info.setDevmode(&in));
    benchmark::ClobberMemory();
  }
  // Ends the use of the per-thread data that attachThread() began.
  tls->detachAll();
}
BENCHMARK(BM_ValidatedOnThisThread);

}  // namespace
