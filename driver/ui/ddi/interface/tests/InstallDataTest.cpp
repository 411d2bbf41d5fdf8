/*
 * Covers the two jobs done from the installation files: InstallData writes typed values from JSON
 * into the printer data, and DriverRegistration writes model sections into an ini file. The tests
 * read the results back through the spooler and profile functions and not through the classes
 * themselves, so the stored bytes and types are what is compared. The fixture supplies one
 * printer, "Office", and an attached lock that both must be in place before an InstallData is
 * built.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CriticalSection.h"
#include "InstallData.h"
#include "JsonHelper.h"
#include "PrinterHandle.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

using tesnav::testing::writeFile;

Json::Value Parse(const std::string& text) {
  Json::Value root;
  std::string errors;
  // EXPECT and not ASSERT, since ASSERT can only return from a void function; after a parse error
  // the caller goes on with whatever root holds.
  EXPECT_TRUE(JsonParseText(text, root, errors)) << errors;
  return root;
}

class InstallDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    lock.attach();
    printer = PrinterHandle::create(u"Office", 1);
    ASSERT_TRUE(printer);
  }
  void TearDown() override { lock.detach(); }

  // Reads a value as raw bytes. An empty result stands for a missing value, but also for one of no
  // length or of more than 256 bytes; type is left as it was when the read fails.
  std::vector<uint8_t> stored(const std::u16string& key, const char16_t* name, DWORD* type = nullptr) {
    DWORD size = 0, kind = 0;
    std::vector<uint8_t> bytes(256);
    if (GetPrinterDataExW(printer->get(), key.c_str(), name, &kind, bytes.data(), 256, &size) != ERROR_SUCCESS)
      return {};
    bytes.resize(size);
    if (type) *type = kind;
    return bytes;
  }

  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
};

TEST_F(InstallDataTest, ValuesAreConvertedByTypeAndWrittenUnderTheirScope) {
  InstallData data(printer.get(), &lock, nullptr);
  const Json::Value root = Parse(R"({
      "common": {
        "root": {"RootDword": ["REG_DWORD", "42"]},
        "common_scope": {
          "b": ["REG_DWORD", "1"],
          "a": ["REG_DWORD", "x"],
          "Big": ["REG_DWORD", "99999999999"],
          "Bin": ["REG_BINARY", "0120"],
          "Bin2": ["REG_BINARY", "7a"],
          "Lower": ["reg_dword", "5"],
          "One": ["REG_SZ"],
          "Number": ["REG_SZ", 5],
          "NotArray": "REG_SZ"
        }
      },
      "Teska PCL6 Driver": {"ui_scope": {"Own": [7, "REG_SZ", "driver", "flag", "extra"]}},
      "Other Driver": {"ui_scope": {"Foreign": ["REG_SZ", "no"]}}
    })");
  EXPECT_TRUE(data.apply(root));

  const std::u16string scope = u"PrinterDriverData\\common_scope";
  DWORD type = 0;
  // The scope named "root" adds no subkey: its values go straight under PrinterDriverData.
  EXPECT_EQ(std::vector<uint8_t>({42, 0, 0, 0}), stored(u"PrinterDriverData", u"RootDword", &type));
  EXPECT_EQ(DWORD(REG_DWORD), type);
  // Text that is no number gives 0, and a number too large for a signed 32-bit value stops at
  // 0x7FFFFFFF, stored low byte first as FF FF FF 7F.
  EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), stored(scope, u"a"));
  EXPECT_EQ(std::vector<uint8_t>({0xFF, 0xFF, 0xFF, 0x7F}), stored(scope, u"Big"));
  // Binary text gives one byte per character, not per pair: "0120" becomes 0, 1, 2, 0. A character
  // that is no decimal digit becomes 0, so "7a" is 7, 0.
  EXPECT_EQ(std::vector<uint8_t>({0, 1, 2, 0}), stored(scope, u"Bin", &type));
  EXPECT_EQ(DWORD(REG_BINARY), type);
  EXPECT_EQ(std::vector<uint8_t>({7, 0}), stored(scope, u"Bin2"));
  // Type names are matched with their case. "reg_dword" is not recognised and the value is stored
  // as the string "5" with its terminator, two UTF-16 units.
  EXPECT_EQ(std::vector<uint8_t>({'5', 0, 0, 0}), stored(scope, u"Lower", &type));
  EXPECT_EQ(DWORD(REG_SZ), type);
  // Each of these lacks a second string to serve as the value, so nothing is written.
  for (const char16_t* name : {u"One", u"Number", u"NotArray"}) EXPECT_TRUE(stored(scope, name).empty());
  // The number 7 at the front is passed over; the first string after it is the type and the next
  // one the value.
  EXPECT_EQ(14u, stored(u"PrinterDriverData\\ui_scope", u"Own").size());  // "driver" + NUL, UTF-16
  EXPECT_TRUE(stored(u"PrinterDriverData\\ui_scope", u"Foreign").empty());
}

TEST_F(InstallDataTest, ResultIsThatOfTheLastCommonValue) {
  InstallData data(printer.get(), &lock, nullptr);
  // JsonCpp goes through members in name order, so "b" comes last although it is written first. An
  // empty REG_BINARY value fails: as "b" it decides the result, as "a" in the next check it does
  // not.
  EXPECT_FALSE(data.apply(Parse(R"({"common": {"s": {"b": ["REG_BINARY", ""], "a": ["REG_SZ", "x"]}}})")));
  EXPECT_TRUE(data.apply(Parse(R"({"common": {"s": {"b": ["REG_SZ", "x"], "a": ["REG_BINARY", ""]}}})")));
  EXPECT_FALSE(data.apply(Parse(R"({"Teska PCL6 Driver": {"s": {"a": ["REG_SZ", "x"]}}})")));
  EXPECT_FALSE(stored(u"PrinterDriverData\\s", u"a").empty()) << "the driver's own section is still applied";
  EXPECT_FALSE(data.apply(Parse("{}")));
  InstallData encrypted(printer.get(), &lock, nullptr);
  EXPECT_FALSE(encrypted.writeValue(u"ui_scope", u"E", u"REG_BINARY", u"secret", u"encrypt"));
}

TEST_F(InstallDataTest, RegistrationWritesEveryModelAndShippedFilesApply) {
  const std::string folder = tesnav::testing::tempFolder("install") + "/";
  const std::u16string wideFolder = tesnav::windowsPath(folder);
  DriverRegistration missing(wideFolder, u"tesnavui");
  EXPECT_THROW(missing.run(), InitialisationError);
  writeFile(folder + "tesnavui.tdj", "{broken");
  // The same object is run again: the file is read in run(), and broken JSON throws just as a
  // missing file does.
  EXPECT_THROW(missing.run(), InitialisationError);
  // A base name that leads out of the folder gives an empty path.
  EXPECT_EQ(u"", InstallFilePath(wideFolder, u"..\\tesnavui", u".tdj"));

  writeFile(folder + "tesnavui.tdj", R"({"ini_list": [
        {"PrinterModelName": ["M1", "M2"], "Version": "2.0"},
        {"PrinterModelName": "Plain", "LoadDll": "p.dll", "ResDll": "r.dll", "Version": "1"},
        {"PrinterModelName": ["M3", 4], "LoadDll": "a.dll", "ResDll": "r.dll", "Version": "1.0"}]})");
  const std::u16string ini = DriverRegistration::registrationIniPath();
  ASSERT_FALSE(ini.empty());
  EXPECT_TRUE(DriverRegistration(wideFolder, u"tesnavui").run());
  // A section of someone else is placed between two runs, to show that registering again leaves it
  // alone.
  WritePrivateProfileStringW(u"Keep", u"Key", u"kept", ini.c_str());
  EXPECT_TRUE(DriverRegistration(wideFolder, u"tesnavui").run());
  auto value = [&](const char16_t* section, const char16_t* key) {
    WCHAR buffer[64] = {};
    GetPrivateProfileStringW(section, key, u"<none>", buffer, 64, ini.c_str());
    return std::u16string(buffer);
  };
  EXPECT_EQ(u"", value(u"M2", u"LoadDll"));
  EXPECT_EQ(u"2.0", value(u"M1", u"Version"));
  EXPECT_EQ(u"<none>", value(u"Plain", u"LoadDll"));
  EXPECT_EQ(u"a.dll", value(u"M3", u"LoadDll"));
  EXPECT_EQ(u"kept", value(u"Keep", u"Key"));

  // The files shipped in the driver folder.
  const std::u16string driver = tesnav::windowsPath(tesnav::testing::driverFolder() + "/");
  Json::Value root;
  ASSERT_TRUE(ReadInstallJson(InstallFilePath(driver, u"tesnavui", u".ixj"), root));
  EXPECT_TRUE(InstallData(printer.get(), &lock, nullptr).apply(root));
  EXPECT_TRUE(DriverRegistration(driver, u"tesnavui").run());
  EXPECT_EQ(u"tesnavcd.dll", value(u"Teska Sample Printer", u"LoadDll"));
}

}  // namespace
