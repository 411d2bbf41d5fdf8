/*
 * Checks the values a driver reads from a printer's data and the job information built from them.
 * The fixture writes values through an administrator handle, and a new PrinterDriverInfo reads
 * them back through a handle of its own. Device settings arrive as a masked, compressed blob,
 * which packed() builds, and end up as raw members of the job text. The remaining tests cover the
 * per-thread record that caches answers, and the formatter that joins names, values and members
 * into one text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "JobInfoFormatter.h"
#include "Printer.h"
#include "PrinterDriverInfo.h"
#include "PrinterHandle.h"
#include "SettingsTranslator.h"
#include "ThreadCache.h"
#include "tesnav/Spooler.h"
#include "winspool.h"

namespace {

// The job-code translation as a reversible byte mask, for these tests only.
class MaskTranslator : public SettingsTranslator {
 public:
  // XOR with a fixed byte undoes itself, so the same call turns stored bytes into plain ones and
  // back.
  std::vector<uint8_t> translateE(const std::vector<uint8_t>& bytes) override {
    std::vector<uint8_t> out(bytes);
    for (auto& b : out) b ^= 0x5A;
    return out;
  }
};

// Builds a blob in the stored layout: 4 bytes with the length of the plain text, the zlib stream,
// then zero fill, with the mask laid over everything, fill included.
std::vector<uint8_t> packed(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::vector<uint8_t> blob(4 + size);
  uint32_t n = static_cast<uint32_t>(text.size());
  std::memcpy(blob.data(), &n, 4);
  compress(blob.data() + 4, &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  // compress has replaced the bound in size with the real length of the stream, so the unused tail
  // is cut off here.
  blob.resize(4 + size);
  blob.resize(blob.size() + 16, 0);  // zero fill behind the stream is ignored
  for (auto& b : blob) b ^= 0x5A;    // as stored: translated by the job-code library
  return blob;
}

class DriverValues : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.portName = u"IP_10.0.0.5";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    // Opened with full access because the tests change printer data through it; the object under
    // test uses the handle made in make().
    ASSERT_TRUE(OpenPrinterW(u"Office", &admin, &defaults));
  }
  void TearDown() override { ClosePrinter(admin); }
  void set(const char16_t* key, const char16_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(SetPrinterDataExW(admin, key, name, type, static_cast<const BYTE*>(data), size), DWORD(ERROR_SUCCESS));
  }
  void setNumber(const char16_t* key, const char16_t* name, uint32_t value) { set(key, name, REG_DWORD, &value, 4); }
  // Every call gives a fresh object, so an answer that survives from one call to the next must
  // come from the shared tls.
  std::unique_ptr<PrinterDriverInfo> make() {
    std::shared_ptr<Printer> printer = CreatePrinter(PrinterHandle::create(u"Office", 0), 0);
    return std::make_unique<PrinterDriverInfo>(nullptr, nullptr, tls, printer, std::make_shared<MaskTranslator>());
  }

  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  std::shared_ptr<TlsAccess> tls = std::make_shared<TlsAccess>();
};

TEST_F(DriverValues, PrinterDataReads) {
  set(u"PrinterDriverData\\common_scope", u"DriverProductVersion", REG_SZ, u"abc", 6);
  auto info = make();
  DWORD type = 0;
  std::vector<uint8_t> bytes;
  // An empty value name, an empty key or a null type pointer makes the read fail.
  EXPECT_FALSE(info->getPrinterData(u"PrinterDriverData", u"", &type, bytes));
  EXPECT_FALSE(info->getPrinterData(u"", u"x", &type, bytes));
  EXPECT_FALSE(info->getPrinterData(u"PrinterDriverData", u"x", nullptr, bytes));
  ASSERT_TRUE(info->getPrinterData(u"PrinterDriverData\\common_scope", u"DriverProductVersion", &type, bytes));
  EXPECT_EQ(type, REG_SZ);
  // The value was stored as 6 bytes without a terminator; the read adds a two-byte zero, which
  // makes 8, so the text can be used as a string.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  std::u16string name;
  ASSERT_TRUE(info->getPrinterName(name));
  EXPECT_EQ(name, u"Office");
  ASSERT_TRUE(info->getDriverName(name));
  EXPECT_EQ(name, u"Teska PCL6 Driver");
}

TEST_F(DriverValues, JobInformationHoldsTheEightValuesAndTheDeviceSettings) {
  set(u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", REG_SZ, u"d1\0", 6);
  setNumber(u"PrinterDriverData", u"Logging", 1);
  std::vector<uint8_t> settings = packed("{\"increaseautokeepsettings\":\"on\",\"staple\":\"off\"}");
  set(u"PrinterDriverData\\ui_scope", u"Device_Settings", REG_BINARY, settings.data(), DWORD(settings.size()));
  auto info = make();
  JobInfoFormatter formatter;
  ASSERT_TRUE(info->appendDriverValues(formatter));
  const auto& pairs = formatter.pairs();
  // The device settings are not among the eight pairs; their members are held apart as text,
  // without the outer braces.
  EXPECT_EQ(pairs.size(), 8u);
  EXPECT_EQ(pairs.at(u"loggingmode"), u"1");
  EXPECT_EQ(pairs.at(u"driverfilename"), u"tesnavgr.dll");
  EXPECT_EQ(pairs.at(u"portname"), u"IP_10.0.0.5");
  EXPECT_EQ(pairs.at(u"printericonlocaldirpath"), u"d1");
  // A value that is not stored still gets its pair, with empty text.
  EXPECT_EQ(pairs.at(u"driverproductversion"), u"");
  EXPECT_EQ(formatter.memberText(), "\"increaseautokeepsettings\":\"on\",\"staple\":\"off\"");
  EXPECT_TRUE(info->isKeepSettingsEnabled());
}

// The four bytes 0x5A become zeros under the mask, so the blob is a length of 0 with no stream
// behind it. It adds no members, and the job information is still produced.
TEST_F(DriverValues, MissingLoggingAndShortDeviceSettings) {
  set(u"PrinterDriverData\\ui_scope", u"Device_Settings", REG_BINARY, "\x5A\x5A\x5A\x5A", 4);
  auto info = make();
  JobInfoFormatter formatter;
  ASSERT_TRUE(info->appendDriverValues(formatter));
  // A missing Logging value gives empty text, not "0".
  EXPECT_EQ(formatter.pairs().at(u"loggingmode"), u"");
  EXPECT_EQ(formatter.memberText(), "");
  EXPECT_FALSE(info->isKeepSettingsEnabled());
}

// The comparison takes case into account: "ON" and "1" do not count as on.
TEST_F(DriverValues, KeepSettingsMustBeExactlyOn) {
  for (const char* value : {"ON", "1", ""}) {
    std::vector<uint8_t> settings = packed(std::string("{\"increaseautokeepsettings\":\"") + value + "\"}");
    set(u"PrinterDriverData\\ui_scope", u"Device_Settings", REG_BINARY, settings.data(), DWORD(settings.size()));
    EXPECT_FALSE(make()->isKeepSettingsEnabled()) << value;
  }
}

// Only a stored 1 enables the popup; 2 or no value at all leaves it off.
TEST_F(DriverValues, PopupSwitchAndItsPerThreadCache) {
  struct Case {
    bool stored;
    uint32_t value;
    bool enabled;
  } cases[] = {{true, 1, true}, {true, 2, false}, {false, 0, false}};
  for (const auto& c : cases) {
    if (c.stored)
      setNumber(u"PrinterDriverData\\gr_scope", u"EnablePopup", c.value);
    else
      DeletePrinterDataExW(admin, u"PrinterDriverData\\gr_scope", u"EnablePopup");
    EXPECT_EQ(make()->isPopupEnabled(), c.enabled) << c.value;  // no record: read every time
  }
  // From here on the thread has a record, so the first answer is remembered and a later change of
  // the printer data is not seen.
  tls->attachThread();
  setNumber(u"PrinterDriverData\\gr_scope", u"EnablePopup", 1);
  EXPECT_TRUE(make()->isPopupEnabled());
  setNumber(u"PrinterDriverData\\gr_scope", u"EnablePopup", 0);
  EXPECT_TRUE(make()->isPopupEnabled());  // the thread keeps its first answer
  tls->detachThread();
  // Detaching dropped the record, and with it the old answer, so the stored 0 is read now.
  EXPECT_FALSE(make()->isPopupEnabled());
}

TEST_F(DriverValues, NoDrawObject) {
  // A value that is not stored reads as 0.
  EXPECT_EQ(make()->getNoDrawObject(), 0u);
  setNumber(u"PrinterDriverData\\gr_scope", u"NODRAW_OBJECT", 6);
  EXPECT_EQ(make()->getNoDrawObject(), 6u);
}

TEST(ThreadCache, ListsHoldFiveEntriesMadeOnFirstUse) {
  TlsAccess tls;
  EXPECT_EQ(tls.record(), nullptr);
  ThreadCacheRecord* record = tls.attachThread();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(tls.record(), record);
  ValidatedDevmodeInfo_S* list = record->validatedDevmodes();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(record->validatedDevmodes(), list);
  EXPECT_EQ(list->count, 0u);
  // Allocated with malloc because the record takes the block over and frees it when the thread is
  // detached; the test must not free it itself.
  list->pValidatedDevmodeList[0].devmode = static_cast<uint8_t*>(std::malloc(4840));
  list->count = 1;
  DeviceInfoList* devices = record->deviceInfoList();
  ASSERT_NE(devices, nullptr);
  // Index 4 is the last of the five entries; a new list has its pointers set to null.
  EXPECT_EQ(devices->entries[4].gdiInfo, nullptr);
  tls.detachThread();  // frees the copies
  EXPECT_EQ(tls.record(), nullptr);
}

// The first value added under a name wins, and quotes inside a value are escaped so that it cannot
// add members of its own.
TEST(JobInfoFormatter, KeepsFirstValuesAndEscapesText) {
  JobInfoFormatter f;
  std::string out;
  ASSERT_TRUE(f.format(out));
  // Without any content the braces are still written, with two spaces between them.
  EXPECT_EQ(out, "{  }");
  f.add(u"jobname", u"x\", \"drivername\": \"evil");
  f.add(u"drivername", u"D");
  f.add(u"drivername", u"later");
  EXPECT_FALSE(f.appendMembers(""));
  f.appendMembers("{\"a\":\"b\"}");
  ASSERT_TRUE(f.format(out));
  // Pairs come out ordered by name, not in the order they were added, so drivername stands before
  // jobname. The raw members follow without their braces.
  EXPECT_EQ(out, "{ \"drivername\":\"D\", \"jobname\":\"x\\\", \\\"drivername\\\": \\\"evil\", \"a\":\"b\" }");
  ASSERT_TRUE(f.format(out));
  // A successful format empties the formatter, so the second call yields an empty object.
  EXPECT_EQ(out, "{  }");
}

}  // namespace
