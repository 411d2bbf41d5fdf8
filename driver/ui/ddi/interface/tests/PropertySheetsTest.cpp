// The state of one sheet over recording components: the devmode calls
// without a sheet and their conversion cache, and what a sheet writes for
// each sequence of apply and cancel reports.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ComponentFactory.h"
#include "DeviceDBIF.h"
#include "DrvDevmode.h"
#include "MetaDataIF.h"
#include "PrinterHandle.h"
#include "PropertySheets.h"
#include "ValidationIF.h"
#include "compstui.h"
#include "tesnav/Spooler.h"
#include "winspool.h"

namespace {

// The fakes below hold a reference to one Record owned by the fixture and write into it, so a test
// can still read the counts after the component objects are gone. Tests start a new case by
// assigning a fresh Record to it, which keeps its address and with it the references.
struct Record {
  int converts = 0;
  int serializes = 0;
  int defaults = 0;
  bool printerDevmode = false;
  bool guiReportsCancel = true;
  int loadedFrom = -1;                // first byte of the devmode deserialize got; -1 none
  int metaData = 0;                   // conversion and sheet metadata objects made
  std::vector<HANDLE> convertedWith;  // the printer object's handle at each conversion
  std::vector<std::string> streams;   // the stream switches at each serialize
};

// The fill byte tells the source of a devmode: 0x11 is the printer's own, handed out only while
// printerDevmode is set. getDefaultDevmode always fails, so a default can only come from
// FakeValidation::resetToDefault, which fills with 0x22.
class FakeDeviceDB : public DeviceDBIF {
 public:
  explicit FakeDeviceDB(Record& r) : r_(r) {}
  uint32_t getDevmodeSize() override { return kDrvDevmodeSize; }
  bool getPrinterDevmode(DrvDevmode_S* buffer) override {
    if (!r_.printerDevmode) return false;
    std::memset(buffer, 0x11, kDrvDevmodeSize);
    return true;
  }
  bool getDefaultDevmode(DrvDevmode_S*) override { return false; }

 private:
  Record& r_;
};

// Only the device database exists; the other lookups answer null. The pointer from getDeviceDB is
// to a member, so it is valid only as long as this object.
class FakeMetaData : public MetaDataIF {
 public:
  explicit FakeMetaData(Record& r) : device_(r) {}
  CapsDBIF* getCapsDB(int32_t) override { return nullptr; }
  LangDB* getLangDB(int32_t) override { return nullptr; }
  PaperDB* getPaperDB() override { return nullptr; }
  DeviceDBIF* getDeviceDB() override { return &device_; }
  HelpDB* getHelpDB() override { return nullptr; }
  MediaTypeDB* getMediaTypeDB() override { return nullptr; }
  PluginIF* getPluginFolder(int32_t) override { return nullptr; }

 private:
  FakeDeviceDB device_;
};

class FakeValidation : public ValidationIF {
 public:
  explicit FakeValidation(Record& r, PrinterHandle* printer = nullptr) : r_(r), printer_(printer) {}
  // The copy keeps the input's fields, and the stamp 0xC0 marks the result as converted. A test
  // can so tell a converted devmode from a plain copy of the input, also when it is answered from
  // a cache.
  bool convert(const DrvDevmode_S* input, DrvDevmode_S* output) override {
    ++r_.converts;
    // The handle is read at the moment of the conversion, not when the object is made, so a handle
    // exchanged in between shows up in the list.
    if (printer_) r_.convertedWith.push_back(printer_->get());
    std::memcpy(output, input, kDrvDevmodeSize);
    output->stamp = 0xC0;
    return true;
  }
  bool deserialize(const DrvDevmode_S* input, DrvDevmode_S*) override {
    // A null input is recorded as -1, the same value the record has before any call.
    r_.loadedFrom = input ? reinterpret_cast<const uint8_t*>(input)[0] : -1;
    return true;
  }
  bool serialize() override {
    ++r_.serializes;
    // The letters come in the fixed order R, J, P, whatever the order of the enable calls. With
    // job code and plug-in on and registory off, the entry is "JP".
    r_.streams.push_back(std::string(registory_ ? "R" : "") + (jobcode_ ? "J" : "") + (plugin_ ? "P" : ""));
    return true;
  }
  bool resetToDefault(DrvDevmode_S* output) override {
    ++r_.defaults;
    std::memset(output, 0x22, kDrvDevmodeSize);
    return true;
  }
  void enableJobcodeStream() override { jobcode_ = true; }
  void enableRegistoryStream() override { registory_ = true; }
  void enablePluginStream() override { plugin_ = true; }
  void disableJobcodeStream() override { jobcode_ = false; }
  void disableRegistoryStream() override { registory_ = false; }
  void disablePluginStream() override { plugin_ = false; }

 private:
  Record& r_;
  PrinterHandle* printer_;
  bool jobcode_ = false, registory_ = false, plugin_ = false;
};

// Adds no real pages and never calls back, so a test has to deliver the apply and cancel reports
// itself through onGuiResult. reportsCancel reads the record at each call and thus follows the
// case being run.
class FakeGui : public GuiIF {
 public:
  explicit FakeGui(Record& r) : r_(r) {}
  bool addPages(bool, HANDLE, PFNCOMPROPSHEET) override { return true; }
  bool reportsCancel() const override { return r_.guiReportsCancel; }

 private:
  Record& r_;
};

// Each create call returns a new object and the factory keeps no pointer to it. The printer is
// optional: without one, conversions are counted but convertedWith stays empty.
class FakeFactory : public ComponentFactoryIF {
 public:
  explicit FakeFactory(Record& r, PrinterHandle* printer = nullptr) : r_(r), printer_(printer) {}
  MetaDataIF* createMetaData() override {
    ++r_.metaData;
    return new FakeMetaData(r_);
  }
  ValidationIF* createValidation(MetaDataIF*) override { return new FakeValidation(r_, printer_); }
  Ponda* createPopupInterface() override { return nullptr; }
  GuiIF* createGui(MetaDataIF*, UpdateDelegateIF*) override { return new FakeGui(r_); }

 private:
  Record& r_;
  PrinterHandle* printer_;
};

class Sheets : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = PrinterHandle::create(u"Office", 0);
  }
  std::unique_ptr<PropertySheets> make(int32_t kind = PropertySheets::kDocument) {
    // The lambda captures a pointer to the fixture's member, which stays valid when a test assigns
    // a new Record. It drops the PrinterHandle it is given, so handles are not recorded for sheets
    // made here.
    Record* r = &record;
    return std::make_unique<PropertySheets>(
        nullptr, [r](PrinterHandle*, int32_t) { return std::unique_ptr<ComponentFactoryIF>(new FakeFactory(*r)); },
        printer.get(), kind);
  }
  static std::unique_ptr<DrvDevmode_S> devmode(int16_t orientation) {
    auto dm = std::make_unique<DrvDevmode_S>();
    // Zeroing the whole structure first makes two devmodes of the same orientation equal byte for
    // byte. The checksums are left at zero; tests that need them call UpdateDevmodeChecksums
    // afterwards.
    std::memset(dm.get(), 0, sizeof(DrvDevmode_S));
    dm->dmPublic.dmSize = kPublicDevmodeSize;
    dm->dmPublic.dmDriverExtra = kDriverExtraSize;
    dm->dmPublic.dmOrientation = orientation;
    return dm;
  }

  Record record;
  std::unique_ptr<PrinterHandle> printer;
};

TEST_F(Sheets, DevmodeCallsWithoutASheetAnswerByTheirBufferBits) {
  struct Case {
    DWORD mode;
    bool printerDevmode;
    LONG result;
    uint8_t firstByte;  // of the output afterwards
  };
  const Case cases[] = {
      {0, false, 4840, 0xEE},
      {DM_PROMPT, false, 4840, 0xEE},
      {DM_IN_BUFFER, false, 1, 0xEE},               // nothing written
      {DM_OUT_BUFFER, true, 1, 0x11},               // the printer's devmode
      {DM_OUT_BUFFER | DM_PROMPT, false, 1, 0x22},  // else the default
  };
  for (const Case& c : cases) {
    // The reset comes before make(), so that counts and flags of the previous case do not reach
    // this one.
    record = Record{};
    record.printerDevmode = c.printerDevmode;
    auto sheets = make();
    auto out = devmode(1);
    // This also overwrites the sizes devmode() has set: the buffer serves as output only, and a
    // first byte still 0xEE afterwards means that nothing was written there.
    std::memset(out.get(), 0xEE, sizeof(DrvDevmode_S));
    DWORD size = 0;
    LONG result = 1;
    ASSERT_TRUE(sheets->mergeDevmode(nullptr, out.get(), &size, c.mode, &result)) << c.mode;
    EXPECT_EQ(4840u, size);
    EXPECT_EQ(c.result, result) << c.mode;
    EXPECT_EQ(c.firstByte, reinterpret_cast<const uint8_t*>(out.get())[0]) << c.mode;
  }
}

TEST_F(Sheets, ConversionsAreCachedForThreeInputs) {
  auto sheets = make();
  std::vector<std::unique_ptr<DrvDevmode_S>> inputs;
  for (int16_t i = 1; i <= 4; ++i) {
    inputs.push_back(devmode(i));
    // The inputs differ in their orientation, 1 to 4, and the checksums are brought up to date
    // with it after the field is set.
    UpdateDevmodeChecksums(inputs.back().get());
  }
  auto out = devmode(0);
  const DWORD both = DM_IN_BUFFER | DM_OUT_BUFFER;
  for (int round = 0; round < 2; ++round) {
    for (const auto& in : inputs) {
      // Cleared before each call, so that neither the orientation nor the stamp can be left over
      // from the call before.
      std::memset(out.get(), 0, sizeof(DrvDevmode_S));
      ASSERT_TRUE(sheets->mergeDevmode(in.get(), out.get(), nullptr, both, nullptr));
      EXPECT_EQ(in->dmPublic.dmOrientation, out->dmPublic.dmOrientation);
      // The stamp is there in the second round too, so the cache must hold converted output and
      // not the input.
      EXPECT_EQ(0xC0u, out->stamp);
    }
  }
  // The first round converts all 4 inputs and the second only the fourth: 4 + 1 = 5. The first
  // three entries therefore stay when the cache is full. Replacing the oldest entry instead would
  // miss on each call of this cycle and give 8.
  EXPECT_EQ(5, record.converts) << "three answered from the cache in the second round, the fourth converted again";
  EXPECT_EQ(3u, sheets->cachedConversions());
}

// A thread's devmode calls for one printer keep their objects whatever
// handle each call brings: the cached printer object takes the caller's
// handle, the metadata and the conversion cache stay. Without a handle the
// objects around a caller's handle are not used.
TEST_F(Sheets, DevmodeCallsKeepTheirObjectsAcrossHandles) {
  std::unique_ptr<ThreadLocalStorage> threads = ThreadLocalStorage::create();
  ASSERT_TRUE(threads);
  Record* r = &record;
  SheetContext context;
  // Unlike make(), this passes the printer object on, so that each conversion records the handle
  // the object holds at that time.
  context.factories = [r](PrinterHandle* printer, int32_t) {
    return std::unique_ptr<ComponentFactoryIF>(new FakeFactory(*r, printer));
  };
  context.threads = threads.get();
  WCHAR name[7] = u"Office";
  HANDLE first = nullptr, second = nullptr;
  ASSERT_TRUE(OpenPrinterW(name, &first, nullptr));
  ASSERT_TRUE(OpenPrinterW(name, &second, nullptr));
  ASSERT_NE(first, second);
  auto portrait = devmode(1), landscape = devmode(2), out = devmode(0);
  UpdateDevmodeChecksums(portrait.get());
  UpdateDevmodeChecksums(landscape.get());
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.pszPrinterName = name;
  header.pdmOut = reinterpret_cast<DEVMODEW*>(out.get());
  header.fMode = DM_IN_BUFFER | DM_OUT_BUFFER;
  // All calls share one header and one output buffer; only the handle and the input change between
  // them.
  auto call = [&](HANDLE handle, const DrvDevmode_S* in) {
    header.hPrinter = handle;
    header.pdmIn = reinterpret_cast<DEVMODEW*>(const_cast<DrvDevmode_S*>(in));
    return HandleDocumentPropertySheets(context, nullptr, reinterpret_cast<LPARAM>(&header));
  };
  EXPECT_EQ(1, call(first, portrait.get()));
  EXPECT_EQ(1, call(second, portrait.get()));  // from the conversion cache
  EXPECT_EQ(1, call(second, landscape.get()));
  EXPECT_EQ(2, record.converts);
  EXPECT_EQ(1, record.metaData);
  // Three calls, two conversions: portrait with the first handle, then landscape with the second.
  // The portrait call in between converts nothing, so its handle leaves no entry of its own.
  EXPECT_EQ((std::vector<HANDLE>{first, second}), record.convertedWith);
  // Portrait was converted before, yet without a handle it is converted again and a second
  // metadata object is made, which shows that the earlier cache was not consulted.
  EXPECT_EQ(1, call(nullptr, portrait.get()));
  EXPECT_EQ(3, record.converts);
  EXPECT_EQ(2, record.metaData);
  // The thread's objects are released while the handles they were given are still open and the
  // record they write to still exists.
  EXPECT_TRUE(threads->releaseThreadValue());
  ClosePrinter(first);
  ClosePrinter(second);
}

TEST_F(Sheets, TheSheetWritesWhatItsReportsAskFor) {
  struct Case {
    bool reportsCancel;
    std::vector<bool> reports;
    bool result;
    int writes;  // in all, at the reports and at the end
  };
  const Case cases[] = {
      {true, {}, true, 1},             // closed without a report: written at the end
      {true, {true}, true, 2},         // applied: written then and at the end
      {true, {true, false}, true, 1},  // applied, then cancelled: nothing more
      {true, {false}, false, 0},
      {false, {}, false, 0},     // built-in pages, cancelled: nothing written
      {false, {true}, true, 1},  // built-in pages, applied: written once
  };
  for (const Case& c : cases) {
    record = Record{};
    record.guiReportsCancel = c.reportsCancel;
    auto sheets = make();
    auto out = devmode(1);
    // Input and output are the same buffer here.
    ASSERT_TRUE(sheets->prepare(out.get(), out.get()));
    ASSERT_TRUE(sheets->createPages(false, reinterpret_cast<HANDLE>(1), nullptr));
    // Plays the reports the GUI would send, in order. For {true, false} the apply writes once and
    // the cancel stops the write at the end, so the count is 1 and the result still true; for
    // {true} alone the end adds a second write.
    for (bool applied : c.reports) sheets->onGuiResult(applied, 0, 0);
    EXPECT_EQ(c.result, sheets->finishSheet());
    EXPECT_EQ(c.writes, record.serializes);
    EXPECT_TRUE(sheets->releaseGui());
    EXPECT_TRUE(sheets->releaseInterfaces());
  }
  // A document sheet writes the devmode streams and the job-code data; a
  // device sheet the device settings.
  EXPECT_EQ((std::vector<std::string>{"JP"}), record.streams);
  record = Record{};
  auto device = make(PropertySheets::kDevice);
  ASSERT_TRUE(device->prepare(nullptr, nullptr));
  // The report alone makes the device sheet write; finishSheet has not been called when the
  // streams are compared.
  device->onGuiResult(true, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"R"}), record.streams);
}

TEST_F(Sheets, ADocumentSheetWithoutInputStartsFromThePrinterDevmode) {
  for (bool valid : {true, false}) {
    record = Record{};
    record.printerDevmode = valid;
    auto sheets = make();
    EXPECT_TRUE(sheets->prepare(nullptr, nullptr));
    // Without a printer devmode the fake default fails as well, so deserialize gets no input and
    // -1 is recorded. prepare still succeeds.
    EXPECT_EQ(valid ? 0x11 : -1, record.loadedFrom);
  }
  // Without a factory nothing can be made.
  PropertySheets orphan(nullptr, nullptr, printer.get(), PropertySheets::kDocument);
  // With a null factory function each call has to fail by its return value.
  EXPECT_FALSE(orphan.prepare(nullptr, nullptr));
  EXPECT_FALSE(orphan.createPages(false, reinterpret_cast<HANDLE>(1), nullptr));
  EXPECT_FALSE(orphan.applySettings());
  DWORD size = 0;
  EXPECT_FALSE(orphan.mergeDevmode(nullptr, devmode(1).get(), &size, DM_OUT_BUFFER, nullptr));
}

}  // namespace
