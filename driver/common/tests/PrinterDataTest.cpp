// Printer data access, the printer handle and the spooler wrapper over the
// stand-in spooler.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "CriticalSection.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "WinSpool.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winspool.h"

namespace {

const std::u16string kPrinter = u"Office Printer";

// Gives each test a registered printer, an attached lock that stands for the module lock, and a
// handle created in mode 1, which may write printer data.
class PrinterData : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = kPrinter;
    config.portName = u"IP_10.0.0.5";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    // An unattached lock does nothing, and the tests that wait on it would then show nothing.
    lock.attach();
    // The result says that the object exists, not that the printer is open; the open waits for the
    // first use.
    printer = PrinterHandle::create(kPrinter, 1);
    ASSERT_TRUE(printer);
  }
  void TearDown() override { lock.detach(); }

  // Stores raw bytes the way another program might have left them.
  void store(const char16_t* key, const char16_t* name, DWORD type, const void* bytes, DWORD size) {
    // Goes straight to the spooler, so type and size arrive exactly as given, odd sizes and
    // missing terminators included.
    ASSERT_EQ(SetPrinterDataExW(printer->get(), key, name, type, static_cast<const BYTE*>(bytes), size),
              DWORD(ERROR_SUCCESS));
  }
  // Asks twice: the call without a buffer yields the size, the next one fills a vector of that
  // size.
  std::vector<BYTE> stored(const char16_t* key, const char16_t* name, DWORD* type) {
    DWORD needed = 0;
    GetPrinterDataExW(printer->get(), key, name, type, nullptr, 0, &needed);
    std::vector<BYTE> b(needed);
    GetPrinterDataExW(printer->get(), key, name, type, b.data(), needed, &needed);
    return b;
  }

  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
};

// Values are written through the access object, checked as raw bytes in the spooler, then read
// back through the access object.
TEST_F(PrinterData, EachTypeRoundTripsWithItsStoredSizeAndTerminator) {
  RegistoryAccess access(printer.get(), &lock, u"PrinterDriverData");
  EXPECT_EQ(access.makeKeyName(u""), u"PrinterDriverData");
  // A section becomes a subkey of the root key, while an empty section means the root key itself.
  EXPECT_EQ(access.makeKeyName(u"ui_scope"), u"PrinterDriverData\\ui_scope");

  ASSERT_TRUE(access.setInt(u"UI_WRITABLE_STATE", -2, u""));
  ASSERT_TRUE(access.setPrinterDataValue(u"PrinterDirectoryName", u"dir", u"common_scope"));
  ASSERT_TRUE(access.setPrinterDataValue(u"Empty", u"", u"common_scope"));
  ASSERT_TRUE(access.setPrinterDataBinary(u"Device_Settings", {1, 0, 2}, u"ui_scope"));
  // An empty blob is refused, unlike an empty text, which is stored as its terminator alone.
  EXPECT_FALSE(access.setPrinterDataBinary(u"Nothing", {}, u"ui_scope"));

  DWORD type = 0;
  EXPECT_EQ(stored(u"PrinterDriverData", u"UI_WRITABLE_STATE", &type).size(), 4u);
  EXPECT_EQ(type, REG_DWORD);
  // "dir" takes 8 bytes: three units of two bytes each, low byte first, and the terminating zero
  // unit.
  EXPECT_EQ(stored(u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", &type),
            (std::vector<BYTE>{'d', 0, 'i', 0, 'r', 0, 0, 0}));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(stored(u"PrinterDriverData\\common_scope", u"Empty", &type), (std::vector<BYTE>{0, 0}));
  EXPECT_EQ(stored(u"PrinterDriverData\\ui_scope", u"Device_Settings", &type), (std::vector<BYTE>{1, 0, 2}));
  EXPECT_EQ(type, REG_BINARY);
  DWORD needed = 0;
  // The refused blob must not have left a value behind.
  EXPECT_NE(GetPrinterDataExW(printer->get(), u"PrinterDriverData\\ui_scope", u"Nothing", &type, nullptr, 0, &needed),
            DWORD(ERROR_SUCCESS));

  int32_t number = 0;
  ASSERT_TRUE(access.getInt(u"UI_WRITABLE_STATE", number, u""));
  EXPECT_EQ(number, -2);
  std::u16string text;
  ASSERT_TRUE(access.getString(u"PrinterDirectoryName", text, u"common_scope"));
  EXPECT_EQ(text, u"dir");
  std::vector<uint8_t> blob;
  ASSERT_TRUE(access.getBinary(u"Device_Settings", blob, u"ui_scope"));
  EXPECT_EQ(blob, (std::vector<uint8_t>{1, 0, 2}));
  // Takes no key or section and finds the value stored above under common_scope.
  EXPECT_EQ(ReadPrinterDirectoryName(printer.get(), &lock), u"dir");

  // The size query alone reports the size and answers false.
  needed = 0;
  EXPECT_FALSE(access.getBinaryRaw(u"Device_Settings", nullptr, 0, &needed, u"ui_scope"));
  EXPECT_EQ(needed, 3u);
  uint8_t small[2];
  EXPECT_FALSE(access.getBinaryRaw(u"Device_Settings", small, 2, &needed, u"ui_scope"));
  uint8_t exact[3];
  EXPECT_TRUE(access.getBinaryRaw(u"Device_Settings", exact, 3, &needed, u"ui_scope"));
}

TEST_F(PrinterData, TextsAndListsAsOtherProgramsStoreThem) {
  RegistoryAccess access(printer.get(), &lock, u"PrinterDriverData");
  const char16_t* key = u"PrinterDriverData\\gr_scope";
  // 6 bytes are three units with no terminator, so the reader has to end the text itself.
  store(key, u"NoZero", REG_SZ, u"abc", 6);
  // 10 bytes are five units: "a", zero, "b", zero and the zero that closes the list.
  store(key, u"List", REG_MULTI_SZ, u"a\0b\0\0", 10);
  store(key, u"OnlyZeros", REG_MULTI_SZ, u"\0\0", 4);
  // 14 bytes are seven units, so the last text has no terminator and the list no closing zero;
  // "two" must still come back.
  store(key, u"Unclosed", REG_MULTI_SZ, u"one\0two", 14);
  store(key, u"Odd", REG_MULTI_SZ, "x\0y", 3);
  store(key, u"Long", REG_BINARY, "12345678", 8);

  // The preset value shows that a failed read leaves the caller's variable untouched.
  std::u16string text = u"unchanged";
  ASSERT_TRUE(access.getString(u"NoZero", text, u"gr_scope"));
  EXPECT_EQ(text, u"abc");
  text = u"unchanged";
  EXPECT_FALSE(access.getString(u"Missing", text, u"gr_scope"));
  EXPECT_EQ(text, u"unchanged");

  struct Case {
    const char16_t* name;
    std::vector<std::u16string> list;
  } cases[] = {{u"List", {u"a", u"b"}},
               {u"OnlyZeros", {u""}},
               {u"Unclosed", {u"one", u"two"}},
               {u"Odd", {u"xy"}}};  // 3 bytes: a unit "x", then half a unit "y"
  for (const auto& c : cases) {
    // The old entry must be gone afterwards: the list is replaced, not appended to.
    std::vector<std::u16string> list = {u"stale"};
    ASSERT_TRUE(access.getStringList(c.name, list, u"gr_scope"));
    EXPECT_EQ(list, c.list);
  }
  int32_t number = 7;
  // Eight bytes do not fit a 32-bit number, so the read fails and the 7 stays.
  EXPECT_FALSE(access.getInt(u"Long", number, u"gr_scope"));
  EXPECT_EQ(number, 7);
}

TEST_F(PrinterData, NullPrinterAnswersFalseWithoutTakingTheLock) {
  RegistoryAccess access(nullptr, &lock, u"PrinterDriverData");
  CriticalSection::lock(&lock);  // held here: a call that took it from another thread would hang
  std::atomic<bool> done{false};
  // Needs its own thread: the lock is recursive, so on the holding thread a call that took it
  // would pass unnoticed.
  std::thread other([&] {
    std::u16string s;
    std::vector<uint8_t> b;
    int32_t n = 0;
    EXPECT_FALSE(access.getString(u"x", s, u""));
    EXPECT_FALSE(access.getBinary(u"x", b, u""));
    EXPECT_FALSE(access.getInt(u"x", n, u""));
    EXPECT_FALSE(access.setInt(u"x", 1, u""));
    EXPECT_FALSE(access.setPrinterDataValue(u"x", u"v", u""));
    done = true;
  });
  other.join();
  EXPECT_TRUE(done);
  CriticalSection::unlock(&lock);
}

// The module lock covers each whole call sequence, the lazy open included:
// while another thread holds it, a read does not reach the spooler.
TEST_F(PrinterData, EveryAccessWaitsForTheModuleLock) {
  auto lazy = PrinterHandle::create(kPrinter, 0);
  RegistoryAccess access(lazy.get(), &lock, u"PrinterDriverData");
  // Written through the fixture's handle, so the lazy one is still unopened when the reader
  // starts.
  ASSERT_TRUE(RegistoryAccess(printer.get(), &lock, u"PrinterDriverData").setPrinterDataValue(u"V", u"1", u""));
  CriticalSection::lock(&lock);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    std::u16string s;
    EXPECT_TRUE(access.getString(u"V", s, u""));
    done = true;
  });
  // Lets the reader get as far as the lock before the checks below.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  EXPECT_FALSE(lazy->openedHere());  // not even opened yet
  CriticalSection::unlock(&lock);
  reader.join();
  EXPECT_TRUE(done);
  EXPECT_TRUE(lazy->openedHere());
}

TEST_F(PrinterData, LazyOpeningInBothModes) {
  auto user = PrinterHandle::create(kPrinter, 0);
  EXPECT_FALSE(user->openedHere());
  RegistoryAccess viaUser(user.get(), &lock, u"PrinterDriverData");
  // The open itself succeeds in mode 0, as the next checks show; it is the write that is refused.
  EXPECT_FALSE(viaUser.setInt(u"X", 1, u""));  // default access may not change printer data
  EXPECT_TRUE(user->openedHere());
  EXPECT_NE(user->get(), nullptr);
  RegistoryAccess viaAdmin(printer.get(), &lock, u"PrinterDriverData");
  EXPECT_TRUE(viaAdmin.setInt(u"X", 1, u""));

  // A printer that refuses the open: null now, opened again at the next get.
  tesnav::spool::PrinterConfig config;
  // Starts from the stored configuration so that the update changes nothing but the denied access.
  ASSERT_TRUE(tesnav::spool::getPrinter(kPrinter, config));
  config.deniedAccess = PRINTER_ACCESS_ADMINISTER;
  ASSERT_TRUE(tesnav::spool::updatePrinter(config));
  auto refused = PrinterHandle::create(kPrinter, 1);
  EXPECT_EQ(refused->get(), nullptr);
  // True even though the open failed, so it tells that an open was tried here, not that a handle
  // is live.
  EXPECT_TRUE(refused->openedHere());
  {
    auto failed = PrinterHandle::create(u"No Such Printer", 1);
    EXPECT_EQ(failed->get(), nullptr);
    // Cleared after the failed open, so an error seen below can come from nothing but the
    // destructor.
    SetLastError(ERROR_SUCCESS);
  }  // a failed open leaves nothing to close: no ClosePrinter(NULL)
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(refused->getPrinterName(), u"");
  config.deniedAccess = 0;
  ASSERT_TRUE(tesnav::spool::updatePrinter(config));
  // The same object succeeds once access is allowed, as the earlier failure was not kept.
  EXPECT_NE(refused->get(), nullptr);
  EXPECT_EQ(refused->getPrinterName(), kPrinter);
  refused.reset();  // closes only what it opened
}

TEST_F(PrinterData, WrappedHandleIsUsedAsGivenAndNeverClosed) {
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter.c_str(), &h, nullptr));
  {
    auto wrapped = CreatePrinterHandle(h);
    EXPECT_EQ(wrapped->get(), h);
    EXPECT_FALSE(wrapped->openedHere());
    // A wrapped handle carries no name to open by; the printer name below is asked from the
    // handle.
    EXPECT_FALSE(wrapped->openName().has_value());
    EXPECT_EQ(wrapped->getPrinterName(), kPrinter);
    EXPECT_EQ(wrapped->getDriverName(), u"Teska PCL6 Driver");
  }
  // The wrapper is gone by now, and the size query gets an answer if the handle has outlived it.
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  EXPECT_GT(needed, 0u);  // still open
  EXPECT_TRUE(ClosePrinter(h));

  // Wrapping null still gives an object, whose queries answer null or empty.
  auto nothing = CreatePrinterHandle(nullptr);
  EXPECT_EQ(nothing->get(), nullptr);
  EXPECT_EQ(nothing->getDriverName(), u"");
}

TEST_F(PrinterData, SpoolerBlocksAndNames) {
  auto spool = WinSpool::create(printer.get(), &lock);
  ASSERT_TRUE(spool);
  std::vector<uint8_t> block;
  ASSERT_TRUE(spool->getPrinterInfo2(block));
  // The structure's text pointers lead into the block, so they hold until the block is refilled by
  // the next call.
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pPortName), u"IP_10.0.0.5");
  ASSERT_TRUE(spool->getDriverInfo3(block));
  const auto* d3 = reinterpret_cast<DRIVER_INFO_3W*>(block.data());
  EXPECT_EQ(std::u16string(d3->pName), u"Teska PCL6 Driver");
  // Copied out because the block is reused for the level 2 query, whose path is compared with this
  // one.
  std::u16string path = d3->pDriverPath;
  // 13 is the length of "\tesnavgr.dll", so the comparison covers the end of the path whatever
  // folder it lies in.
  EXPECT_EQ(path.substr(path.size() - 13), u"\\tesnavgr.dll");
  ASSERT_TRUE(spool->getDriverInfo2(block));
  EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_2W*>(block.data())->pDriverPath), path);

  store(u"PrinterDriverData\\common_scope", u"DriverProductVersion", REG_SZ, u"abc", 6);
  DWORD type = 0;
  ASSERT_TRUE(spool->getPrinterDataEx(u"PrinterDriverData\\common_scope", u"DriverProductVersion", &type, block));
  EXPECT_EQ(type, REG_SZ);
  // 6 bytes were stored and 8 come back: the missing terminator is added to the text.
  EXPECT_EQ(block, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  EXPECT_FALSE(spool->getPrinterDataEx(u"PrinterDriverData", u"Missing", &type, block));
  EXPECT_FALSE(spool->getPrinterDataEx(u"PrinterDriverData", u"DriverProductVersion", nullptr, block));

  EXPECT_EQ(WinSpoolWrapper::getPrinterName(printer.get()), kPrinter);
  EXPECT_EQ(WinSpoolWrapper::getDriverName(printer.get()), u"Teska PCL6 Driver");
  // Created without trouble, since the name is not looked up until the handle is needed; the
  // failed open then reads as an empty name.
  auto missing = PrinterHandle::create(u"No Such Printer", 0);
  EXPECT_EQ(WinSpoolWrapper::getPrinterName(missing.get()), u"");
  EXPECT_EQ(WinSpoolWrapper::getDriverName(nullptr), u"");
}

}  // namespace
