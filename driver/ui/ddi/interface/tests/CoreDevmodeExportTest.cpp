// DrvConvertDevMode and DrvDeviceCapabilities of the module as the spooler
// calls them, over the driver folder's capabilities database and the sample
// model.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CapsDB.h"
#include "CapsDBIF.h"
#include "ComponentFactory.h"
#include "CriticalSection.h"
#include "DeviceCapabilities.h"
#include "DrvDevmode.h"
#include "Encrypt.h"
#include "MetaData.h"
#include "MetaDataIF.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "ValidationIF.h"
#include "compstui.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*, DWORD);
using CapabilitiesFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW);

// Sets up a printer "Office" with its model name in the printer data, loads the module and looks
// up its exports. The order in SetUp matters, as the module can build a devmode only for a printer
// whose model is known.
class CoreDevmodeExport : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 1);
    ASSERT_NE(nullptr, printer);
    RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
    ASSERT_TRUE(registry.setPrinterDataValue(u"PrinterModelName", u"Teska Sample Printer", u"common_scope"));
    const std::u16string path = tesnav::windowsPath(tesnav::testing::driverFolder() + "/tesnavui.dll");
    // With a full path this flag makes the loader look for the module's own dependencies in the
    // module's folder instead of that of the test program.
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(nullptr, module);
    convert = reinterpret_cast<ConvertFn>(GetProcAddress(module, "DrvConvertDevMode"));
    ASSERT_NE(nullptr, convert);
    capabilities = reinterpret_cast<CapabilitiesFn>(GetProcAddress(module, "DrvDeviceCapabilities"));
    ASSERT_NE(nullptr, capabilities);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when the module may not have been loaded.
    if (module) FreeLibrary(module);
  }
  // The export takes non-const DEVMODEW pointers, so the cast drops const from the input. The
  // public part begins the driver's structure, which lets one pointer stand for both.
  BOOL call(const DrvDevmode_S* in, DrvDevmode_S* out, LONG* needed, DWORD mode) {
    return convert(name, reinterpret_cast<PDEVMODEW>(const_cast<DrvDevmode_S*>(in)), reinterpret_cast<PDEVMODEW>(out),
                   needed, mode);
  }
  DrvDevmode_S defaults() {
    DrvDevmode_S out;
    std::memset(&out, 0, sizeof out);
    // The whole structure: 220 bytes of public part and 4620 of driver extra. The call takes the
    // buffer size here and returns the needed size in the same variable.
    LONG needed = 4840;
    EXPECT_TRUE(call(nullptr, &out, &needed, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(4840, needed);
    return out;
  }
  // A null output asks for the number of entries alone. The answer is cast to LONG so that a
  // failure reads as -1 rather than as a huge count.
  LONG capability(WORD code, void* output = nullptr, const DrvDevmode_S* devmode = nullptr) {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(name, &printer, nullptr));
    const auto answer = static_cast<LONG>(
        capabilities(printer, name, code, output, reinterpret_cast<PDEVMODEW>(const_cast<DrvDevmode_S*>(devmode))));
    ClosePrinter(printer);
    return answer;
  }
  HMODULE module = nullptr;
  ConvertFn convert = nullptr;
  CapabilitiesFn capabilities = nullptr;
  // A writable array, because the exports take LPWSTR: six letters and the terminator.
  WCHAR name[7] = u"Office";
};

TEST_F(CoreDevmodeExport, DefaultDevmodeIsBuiltForThePrinter) {
  DrvDevmode_S out = defaults();
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  EXPECT_EQ(220, out.dmPublic.dmSize);
  EXPECT_EQ(4620, out.dmPublic.dmDriverExtra);
  EXPECT_EQ(1, out.dmPublic.dmOrientation);

  // Too small a buffer is refused before anything is written.
  DrvDevmode_S untouched;
  // A pattern that a devmode wouldn't start with, so that a write to the buffer shows in its first
  // byte.
  std::memset(&untouched, 0xCC, sizeof untouched);
  // One byte short of 4840, the largest size that must still be refused.
  LONG needed = 4839;
  // Reset so that the error checked below can only come from this call.
  SetLastError(0);
  EXPECT_FALSE(call(nullptr, &untouched, &needed, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(4840, needed);
  EXPECT_EQ(0xCC, reinterpret_cast<const uint8_t*>(&untouched)[0]);
}

// Three inputs, three outcomes: valid checksums are copied, broken ones are rebuilt from the
// settings, and a foreign layout gives the default. Each step builds on the devmode before it.
TEST_F(CoreDevmodeExport, ConversionKeepsTrustedSettingsAndRepairsDamagedOnes) {
  const DrvDevmode_S base = defaults();
  DrvDevmode_S out;
  LONG needed = 4840;

  // A devmode whose checksums hold comes back byte for byte.
  ASSERT_TRUE(call(&base, &out, &needed, CDM_CONVERT));
  EXPECT_EQ(0, std::memcmp(&base, &out, sizeof out));

  // A changed setting without fresh checksums is read back through the
  // database and leaves with valid checksums.
  DrvDevmode_S damaged = base;
  // Setting the field alone leaves the stored checksums behind, which is what makes the devmode
  // untrusted. The value itself is valid and therefore has to survive the conversion.
  damaged.dmPublic.dmOrientation = 2;
  ASSERT_FALSE(IsTrustedDriverDevmode(&damaged.dmPublic));
  // Clears the result of the previous conversion, which would otherwise still hold valid
  // checksums.
  std::memset(&out, 0, sizeof out);
  ASSERT_TRUE(call(&damaged, &out, &needed, CDM_CONVERT));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  EXPECT_EQ(2, out.dmPublic.dmOrientation);

  // Another driver's devmode is replaced by the default.
  DrvDevmode_S foreign = damaged;
  // 12 instead of 4620 is what marks it as foreign. It still has orientation 2 from the damaged
  // one, so the 1 expected below proves that its settings weren't used.
  foreign.dmPublic.dmDriverExtra = 12;
  std::memset(&out, 0, sizeof out);
  ASSERT_TRUE(call(&foreign, &out, &needed, CDM_CONVERT));
  EXPECT_TRUE(IsTrustedDriverDevmode(&out.dmPublic));
  EXPECT_EQ(1, out.dmPublic.dmOrientation);
}

// The factory's kind decides the custom paper size: a validation of kind 2
// writes "custompapersize" into the standard part, one of kind 1 leaves the
// standard paper field as it was.
TEST_F(CoreDevmodeExport, OnlyKindTwoWritesTheCustomPaperSizeIntoTheStandardPart) {
  std::unique_ptr<Encrypt> encrypt = Encrypt::create(module);
  ASSERT_NE(nullptr, encrypt);
  CriticalSection lock;
  // Attached before the components get its address, and detached only after their last use at the
  // end of the test.
  lock.attach();
  CoreComponents core(module, &lock, encrypt.get());
  auto factories = core.componentFactories();
  const DrvDevmode_S base = defaults();
  // The test needs a default other than 256, the number that kind 2 writes; otherwise both kinds
  // would give the same result.
  ASSERT_NE(256, base.dmPublic.dmPaperSize);
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 0);
  // Each kind gets its own factory, metadata and validation, so the paper set in the database for
  // kind 1 isn't carried over to kind 2.
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<ComponentFactoryIF> factory = factories(printer.get(), kind);
    ASSERT_NE(nullptr, factory);
    std::unique_ptr<MetaDataIF> metaData(factory->createMetaData());
    ASSERT_NE(nullptr, metaData);
    std::unique_ptr<ValidationIF> validation(factory->createValidation(metaData.get()));
    ASSERT_NE(nullptr, validation);
    DrvDevmode_S out = base;
    // Loads base into the database and names out as the target. serialize() takes no argument and
    // writes there later, so out must stay in place until then.
    ASSERT_TRUE(validation->deserialize(&base, &out));
    CapsDBIF* caps = metaData->getCapsDB(0);
    ASSERT_NE(nullptr, caps);
    ASSERT_TRUE(caps->setItemCurrentValue(u"documentsize", u"custompapersize", 1));
    ASSERT_TRUE(validation->serialize());
    EXPECT_EQ(kind == 2 ? 256 : base.dmPublic.dmPaperSize, out.dmPublic.dmPaperSize);
  }
  lock.detach();
}

// The same devmode converted again for the same printer, its printer data
// unchanged, is the conversion made before: no database is opened for it.
// Another devmode, another printer or changed printer data is converted anew.
TEST_F(CoreDevmodeExport, ADevmodeIsConvertedOnceWhileItsPrinterDataStaysTheSame) {
  tesnav::spool::PrinterConfig other;
  other.name = u"Annex";
  ASSERT_TRUE(tesnav::spool::addPrinter(other));
  std::unique_ptr<PrinterHandle> annex = PrinterHandle::create(u"Annex", 1);
  ASSERT_TRUE(RegistoryAccess(annex.get(), nullptr, u"PrinterDriverData")
                  .setPrinterDataValue(u"PrinterModelName", u"Teska Sample Printer", u"common_scope"));
  int opened = 0;
  // Counts each opening and passes it on to the real creator. release() gives the ownership to the
  // caller, as the creator returns a plain pointer.
  SetCapsDBCreator([&](HMODULE m, CriticalSection* l, PrinterHandle* p, CapsDBDll* d, bool writable, PluginIF* pl) {
    ++opened;
    return static_cast<CapsDBIF*>(CreateCapsDB(m, l, p, d, writable ? 1 : 0, pl).release());
  });
  std::unique_ptr<Encrypt> encrypt = Encrypt::create(module);
  CriticalSection lock;
  lock.attach();
  CoreComponents core(module, &lock, encrypt.get());
  const auto build = core.devmodeBuilder();
  DrvDevmode_S input = defaults();
  input.dmPublic.dmCopies = 3;
  input.publicChecksum = 0;  // to be checked against the model
  std::unique_ptr<PrinterHandle> office = PrinterHandle::create(u"Office", 0);
  // Calls the builder directly instead of the export and hides the fixture's member of the same
  // name. The buffer is cleared first so that the results can be compared byte by byte.
  const auto convert = [&](PrinterHandle* printer, const DrvDevmode_S& in) {
    DrvDevmode_S out;
    std::memset(&out, 0, sizeof out);
    EXPECT_TRUE(build(printer, &in, &out));
    return out;
  };
  const DrvDevmode_S first = convert(office.get(), input);
  EXPECT_EQ(1, opened);
  EXPECT_EQ(3, first.dmPublic.dmCopies);
  const DrvDevmode_S again = convert(office.get(), input);
  EXPECT_EQ(1, opened) << "kept";
  EXPECT_EQ(0, std::memcmp(&first, &again, sizeof first));

  DrvDevmode_S changed = input;
  changed.dmPublic.dmCopies = 4;
  EXPECT_EQ(4, convert(office.get(), changed).dmPublic.dmCopies);
  EXPECT_EQ(2, opened) << "another devmode";
  // Same devmode and same model name as for Office, so only the printer differs.
  convert(annex.get(), input);
  EXPECT_EQ(3, opened) << "another printer";
  // The trailing space in the model name below is enough to make the printer data differ.
  std::unique_ptr<PrinterHandle> admin = PrinterHandle::create(u"Office", 1);
  ASSERT_TRUE(RegistoryAccess(admin.get(), nullptr, u"PrinterDriverData")
                  .setPrinterDataValue(u"PrinterModelName", u"Teska Sample Printer ", u"common_scope"));
  DrvDevmode_S out;
  std::memset(&out, 0, sizeof out);
  // Called without the lambda, which expects success. The altered name need not lead to a model,
  // so the result is left unchecked and only the opening counts.
  build(office.get(), &input, &out);
  EXPECT_EQ(4, opened) << "changed printer data: the model is asked again";
  // The creator is global and refers to the local counter, so it has to be removed before this
  // test returns.
  SetCapsDBCreator(nullptr);
  lock.detach();
}

TEST_F(CoreDevmodeExport, UnknownPrinterFails) {
  DrvDevmode_S out;
  LONG needed = 4840;
  WCHAR missing[] = u"Nowhere";
  // Uses the export itself, because call() passes the fixture's valid printer name.
  EXPECT_FALSE(convert(missing, nullptr, reinterpret_cast<PDEVMODEW>(&out), &needed, CDM_DRIVER_DEFAULT));
}

// Cuts a buffer of fixed-width names into texts, each ending at its first null: 128 units of width
// 64 give two. The last unit of each slot must be null, or the text would run on into the next
// slot. A remainder shorter than a slot is ignored.
std::vector<std::u16string> Slots(const std::vector<char16_t>& buffer, size_t width) {
  std::vector<std::u16string> texts;
  for (size_t at = 0; at + width <= buffer.size(); at += width) {
    EXPECT_EQ(u'\0', buffer[at + width - 1]);
    texts.emplace_back(&buffer[at]);
  }
  return texts;
}

// Each list is asked for twice, first without a buffer for the count and then with one of that
// size, and both answers must agree.
TEST_F(CoreDevmodeExport, CapabilitiesFromThePaperLanguageAndDeviceDatabases) {
  // Paper numbers, sizes and names describe the same options.
  const LONG papers = capability(DC_PAPERS);
  ASSERT_GT(papers, 0);
  std::vector<WORD> numbers(static_cast<size_t>(papers));
  EXPECT_EQ(papers, capability(DC_PAPERS, numbers.data()));
  EXPECT_EQ(papers, capability(DC_PAPERSIZE));
  // Two LONGs per paper, width then height, in tenths of a millimetre. A4 is therefore 2100 by
  // 2970 below.
  std::vector<LONG> sizes(static_cast<size_t>(papers) * 2);
  EXPECT_EQ(papers, capability(DC_PAPERSIZE, sizes.data()));
  EXPECT_EQ(papers, capability(DC_PAPERNAMES));
  // Filled with x rather than zeros, so that a name without its terminator is noticed in Slots.
  std::vector<char16_t> names(static_cast<size_t>(papers) * 64, u'x');
  EXPECT_EQ(papers, capability(DC_PAPERNAMES, names.data()));
  const std::vector<std::u16string> paperNames = Slots(names, 64);
  for (LONG i = 0; i < papers; ++i) {
    EXPECT_FALSE(paperNames[static_cast<size_t>(i)].empty()) << i;
    // The same index has to mean the same paper in all three lists; A4 is the entry whose size is
    // known beforehand.
    if (numbers[static_cast<size_t>(i)] == DMPAPER_A4) {
      EXPECT_EQ(2100, sizes[static_cast<size_t>(i) * 2]);
      EXPECT_EQ(2970, sizes[static_cast<size_t>(i) * 2 + 1]);
    }
  }

  // Tray names follow the tray numbers.
  const LONG bins = capability(DC_BINS);
  ASSERT_GT(bins, 0);
  EXPECT_EQ(bins, capability(DC_BINNAMES));
  std::vector<char16_t> binNames(static_cast<size_t>(bins) * 24, u'x');
  EXPECT_EQ(bins, capability(DC_BINNAMES, binNames.data()));
  for (const auto& text : Slots(binNames, 24)) EXPECT_FALSE(text.empty());

  // The fields start from the factory default devmode.
  const LONG fields = capability(DC_FIELDS);
  // Checked first because -1 has all bits set and would pass the test for DM_ORIENTATION.
  ASSERT_NE(-1, fields);
  EXPECT_EQ(DWORD(DM_ORIENTATION), DWORD(fields) & DM_ORIENTATION);

  const LONG media = capability(DC_MEDIAREADY);
  ASSERT_NE(-1, media);
  // One slot more than needed, so that data() is a real buffer even when no paper is ready and the
  // count is 0.
  std::vector<char16_t> mediaNames(static_cast<size_t>(media) * 64 + 64, u'x');
  EXPECT_EQ(media, capability(DC_MEDIAREADY, mediaNames.data()));

  // A devmode of another driver still lets a query that loads it run.
  DrvDevmode_S foreign;
  std::memset(&foreign, 0, sizeof foreign);
  foreign.dmPublic.dmSize = 220;
  foreign.dmPublic.dmDriverExtra = 12;
  EXPECT_EQ(bins, capability(DC_BINS, nullptr, &foreign));
}

TEST(MediaReady, PapersOfTheTraysEachOnce) {
  using List = std::vector<std::u16string>;
  // The rows in turn: a repeated paper counts once and "unspecified" is dropped; the order is that
  // of first appearance; an entry without a colon is skipped and text after a second colon
  // ignored; an empty paper after a colon is kept as an empty text; an empty value gives no
  // papers.
  const struct {
    const char16_t* value;
    List papers;
  } cases[] = {
      {u"tray1:a4;tray2:a4;tray3:unspecified", {u"a4"}},
      {u"tray1:letter;tray2:a4;tray3:letter;", {u"letter", u"a4"}},
      {u";tray1;tray2:a3:extra;;", {u"a3"}},
      {u"tray1:", {u""}},
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.papers, MediaReadyPapers(c.value));
}

TEST_F(CoreDevmodeExport, InitialisationSavesTheDeviceSettings) {
  using EventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);
  auto event = reinterpret_cast<EventFn>(GetProcAddress(module, "DrvPrinterEvent"));
  ASSERT_NE(nullptr, event);
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(u"Office", 1);
  RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
  std::vector<uint8_t> stored;
  // The settings must be absent at first, so that their presence later can only come from the
  // event.
  ASSERT_FALSE(registry.getBinary(u"Device_Settings", stored, u"ui_scope"));
  // The return value is left out of account; the test goes by what was stored.
  event(name, PRINTER_EVENT_INITIALIZE, 0, 0);
  ASSERT_TRUE(registry.getBinary(u"Device_Settings", stored, u"ui_scope"));
  EXPECT_FALSE(stored.empty());

  // The saved settings take part in the next devmode.
  const DrvDevmode_S after = defaults();
  EXPECT_TRUE(IsTrustedDriverDevmode(&after.dmPublic));
}

}  // namespace
