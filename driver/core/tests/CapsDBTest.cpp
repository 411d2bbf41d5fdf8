/*
 * Drives a CapsDB through a real module load, with a fake database library in place of a device's
 * own. The fixture adds a printer, loads a private copy of the library and writes the ini that
 * names the library to bind; only then can make() build a working CapsDB. The tests then read,
 * write and update values through it and look at what reached the library or the printer's
 * registry data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CapsDB.h"
#include "CriticalSection.h"
#include "ModuleConfig.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

class CapsDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    // A private copy of the fake database, so that its ini is this test's own
    // while other tests run at the same time.
    const std::string copy = tesnav::testing::tempFolder("cdb") + "/tsfakecd.dll";
    std::filesystem::copy_file(TESNAV_FAKE_CDB, copy);
    module = LoadLibraryExW(tesnav::windowsPath(copy).c_str(), nullptr, 0);
    ASSERT_NE(nullptr, module);
    // The ini path is derived from the loaded module, so the library has to be loaded before the
    // ini can be written.
    ini = tesnav::nativePath(GetModuleIniPath(module));
    tesnav::testing::writeFile(ini, "[common_scope]\r\nCapsDB_DllName=tsfakecd.dll\r\n");
  }
  void TearDown() override {
    std::remove(ini.c_str());
    FreeLibrary(module);
  }
  // The mode goes into the printer handle and decides whether the database may write. The fixture
  // owns the handle because CreateCapsDB is given only a raw pointer to it.
  std::unique_ptr<CapsDB> make(int32_t mode) {
    printer = PrinterHandle::create(u"Office", mode);
    return CreateCapsDB(module, &lock, printer.get(), nullptr, 0, nullptr);
  }
  // Returned text is given back through the same CapsDB after copying. A null result reads as an
  // empty string.
  std::u16string value(CapsDB& caps, const char16_t* name) {
    char16_t* v = caps.getItemCurrentValue(name);
    std::u16string s = v ? v : u"";
    if (v) caps.releaseStream(v);
    return s;
  }
  HMODULE module = nullptr;
  std::string ini;
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
};

TEST_F(CapsDBTest, BindsOpensAndForwards) {
  auto caps = make(0);
  ASSERT_NE(nullptr, caps);
  EXPECT_EQ(u"plain", value(*caps, u"kind"));
  EXPECT_EQ(u"no", value(*caps, u"writable"));  // mode 0: no write callback
  CdbNameRecord* features = caps->getFeatureNameList();
  ASSERT_NE(nullptr, features);
  EXPECT_EQ(features, caps->getFeatureNameList());  // cached
  EXPECT_TRUE(caps->setItemCurrentValue(u"kind", u"fancy", 0));
  EXPECT_EQ(u"fancy", value(*caps, u"kind"));
  EXPECT_TRUE(caps->setMultiItemCurrentValue(u"{\"a\":\"b\"}"));
  EXPECT_EQ(u"{\"a\":\"b\"}", value(*caps, u"multi"));

  EXPECT_EQ(nullptr, CreateCapsDB(module, nullptr, printer.get(), nullptr, 0, nullptr));
  EXPECT_EQ(u"yes", value(*make(1), u"writable"));
}

TEST_F(CapsDBTest, CustomPaperTwins) {
  auto caps = make(0);
  ASSERT_NE(nullptr, caps);
  // Writing one unit also writes its twin in the other: 850 × 2.54 = 2159. The width twin stops at
  // its maximum of 2000, while the length twin below has room for the full 2159.
  EXPECT_TRUE(caps->setItemCurrentValue(u"custompapersize_width_inch", u"850", 0));
  EXPECT_EQ(u"2000", value(*caps, u"custompapersize_width_mm"));  // 2159 clamped to the maximum
  EXPECT_TRUE(caps->setItemCurrentValue(u"custompapersize_length_inch", u"850", 0));
  EXPECT_EQ(u"2159", value(*caps, u"custompapersize_length_mm"));
  EXPECT_TRUE(caps->setItemCurrentValue(u"custompapersize_length_mm", u"-5", 0));
  EXPECT_EQ(u"0", value(*caps, u"custompapersize_length_inch"));  // -2 raised to the minimum
  // "12.5" is not a whole number, so the call reports false and the inch twin keeps its 850. The
  // millimetre text itself has already been stored by then.
  EXPECT_FALSE(caps->setItemCurrentValue(u"custompapersize_width_mm", u"12.5", 0));
  EXPECT_EQ(u"12.5", value(*caps, u"custompapersize_width_mm"));
  EXPECT_EQ(u"850", value(*caps, u"custompapersize_width_inch"));
}

TEST_F(CapsDBTest, DeviceUpdateWritesTheModelName) {
  auto caps = make(1);  // a handle that may write printer data
  ASSERT_NE(nullptr, caps);
  const char16_t* before = caps->getModelName();
  ASSERT_NE(nullptr, before);
  EXPECT_EQ(before, caps->getModelName());
  // The text is copied out before the update, and the name is asked for again afterwards, so the
  // test never reads the earlier pointer once doUpdateNow has run.
  EXPECT_EQ(u"Model 0", std::u16string(before));
  EXPECT_EQ(0u, caps->doUpdateNow());
  EXPECT_EQ(u"Model 1", std::u16string(caps->getModelName()));
  RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
  std::u16string stored;
  ASSERT_TRUE(registry.getString(u"PrinterModelName", stored, u"common_scope"));
  EXPECT_EQ(u"Model 1", stored);
}

TEST_F(CapsDBTest, WithoutTheLibraryEverythingFails) {
  // The ini must be emptied before make(). Creation still succeeds without a library name; it is
  // the later calls that fail.
  tesnav::testing::writeFile(ini, "[common_scope]\r\nCapsDB_DllName=\r\n");
  auto caps = make(0);
  ASSERT_NE(nullptr, caps);
  EXPECT_EQ(nullptr, caps->getItem(u"kind"));
  EXPECT_EQ(6u, caps->doUpdateNow());
  EXPECT_FALSE(caps->setItemCurrentValue(u"kind", u"x", 0));
  EXPECT_EQ(nullptr, DuplicateWideString(u""));
  // The copy belongs to the caller and is freed with delete[]. An empty text gives null instead of
  // an empty buffer.
  char16_t* copy = DuplicateWideString(u"abc");
  EXPECT_EQ(u"abc", std::u16string(copy));
  delete[] copy;
}

}  // namespace
