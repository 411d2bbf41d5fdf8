/*
 * Tests the Win32 print spooler calls over records kept as files: printers in the root's printers
 * folder, jobs as .spl files in the spool folder. The fixture registers one printer and its TCP
 * port through the spool functions, and the tests then open handles by name and read or change
 * printer data, driver details, devmodes, jobs and port settings. Many answers follow one
 * protocol: a call with no buffer yields the size, a second fills it. Several tests close, reopen
 * or fork between a write and the read that checks it, so that the answer has to come from the
 * stored record.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

using namespace tesnav;
namespace fs = std::filesystem;

namespace {

const char16_t* kPrinter = u"Teska Office 1";

// No terminator is added. A caller that wants one stored passes a string whose length already
// counts it, as u16string(u"abc", 4) does for 8 bytes.
std::vector<BYTE> wideBytes(const std::u16string& text) {
  std::vector<BYTE> b(text.size() * 2);
  std::memcpy(b.data(), text.data(), b.size());
  return b;
}

// The names of the files of a folder that hold `part`.
std::vector<std::string> filesWithin(const std::string& folder, const std::string& part) {
  // Matching looks at the file name alone, but full paths are returned, so a result can be
  // compared with spoolFilePath directly.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(part) != std::string::npos) names.push_back(entry.path().string());
  return names;
}

// addPrinter refuses a name that is already recorded, in whatever case, so each test has to start
// in a root without this printer. Settings left out here take defaults that some tests check, such
// as the driver name and port number 9100.
class Spool : public ::testing::Test {
 protected:
  void SetUp() override {
    spool::PrinterConfig config;
    config.name = kPrinter;
    config.portName = u"IP_10.0.0.5";
    ASSERT_TRUE(spool::addPrinter(config));
    spool::PortConfig port;
    port.name = u"IP_10.0.0.5";
    port.hostAddress = u"10.0.0.5";
    port.community = u"office";
    ASSERT_TRUE(spool::setPort(port));
  }

  // Access 0 passes no defaults at all, which opens the printer with the rights of an ordinary
  // user: reading and printing work, changes to printer data are denied. A failed open is reported
  // but does not end the test here, and the caller has to close the handle.
  HANDLE open(ACCESS_MASK access = PRINTER_ALL_ACCESS, const char16_t* name = kPrinter) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name, &h, access ? &defaults : nullptr)) << GetLastError();
    return h;
  }
};

// Asks for the size first, then fetches exactly that many bytes. An empty result can mean a
// missing value, another error or a value of no bytes, for which the first call already succeeds;
// rc, left from the last call made, tells success from failure.
std::vector<BYTE> readData(HANDLE h, const char16_t* key, const char16_t* value, DWORD* type, DWORD* rc) {
  DWORD needed = 0;
  *rc = GetPrinterDataExW(h, key, value, type, nullptr, 0, &needed);
  if (*rc != ERROR_MORE_DATA) return {};
  std::vector<BYTE> data(needed);
  *rc = GetPrinterDataExW(h, key, value, type, data.data(), needed, &needed);
  return data;
}

// Each value is written through one handle and read through another. The final read spells the key
// with a slash and other letter case and still has to reach the same value.
TEST_F(Spool, PrinterDataOfEachTypeRoundTripsWithExactBytes) {
  HANDLE h = open();
  const char16_t* key = u"PrinterDriverData\\common_scope";
  std::vector<BYTE> sz = wideBytes(std::u16string(u"abc", 4));  // with its terminator: 8 bytes
  // Six units, given by count since the text holds zeros: a, 0, b, c, 0 and the extra 0 that ends
  // the list, 12 bytes in all.
  std::vector<BYTE> multi = wideBytes(std::u16string(u"a\0bc\0\0", 6));
  std::vector<BYTE> dword = {1, 2, 3, 4};
  std::vector<BYTE> blob = {0, 0xFF, 0, 7, 9};
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
  } cases[] = {{u"Text", REG_SZ, sz},
               {u"List", REG_MULTI_SZ, multi},
               {u"Number", REG_DWORD, dword},
               {u"Blob", REG_BINARY, blob},
               {u"Empty", REG_BINARY, {}}};
  for (const auto& c : cases)
    ASSERT_EQ(SetPrinterDataExW(h, key, c.name, c.type, c.bytes.data(), DWORD(c.bytes.size())), DWORD(ERROR_SUCCESS));
  ClosePrinter(h);

  h = open(0);  // a reader with default access sees the stored values
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + 4));
    // Odd starting values show that the call sets both outputs, even for the empty value.
    DWORD type = 99, needed = 12345;
    DWORD rc = GetPrinterDataExW(h, key, c.name, &type, nullptr, 0, &needed);
    EXPECT_EQ(needed, c.bytes.size());
    EXPECT_EQ(type, c.type);
    // Asking without a buffer is an error only when there is something to fetch; a value of 0
    // bytes succeeds at once.
    EXPECT_EQ(rc, DWORD(c.bytes.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA));
    // Three spare bytes of 0xEE act as a guard, and keep buf[needed] inside the vector when the
    // value is empty.
    std::vector<BYTE> buf(c.bytes.size() + 3, 0xEE);
    if (!c.bytes.empty()) {
      EXPECT_EQ(GetPrinterDataExW(h, key, c.name, &type, buf.data(), needed - 1, &needed), DWORD(ERROR_MORE_DATA));
    }
    EXPECT_EQ(GetPrinterDataExW(h, key, c.name, &type, buf.data(), DWORD(buf.size()), &needed), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(std::vector<BYTE>(buf.begin(), buf.begin() + needed), c.bytes);
    EXPECT_EQ(buf[needed], 0xEE);  // nothing written past the value
  }
  // Names of keys and values compare without regard to case.
  DWORD type = 0, rc = 0;
  EXPECT_EQ(readData(h, u"printerdriverdata/COMMON_SCOPE", u"text", &type, &rc), sz);
  ClosePrinter(h);
}

TEST_F(Spool, MissingDataAndWritesWithoutAdministratorAccessFail) {
  HANDLE admin = open();
  HANDLE user = open(0);
  DWORD value = 1, needed = 7;
  EXPECT_EQ(GetPrinterDataExW(user, u"PrinterDriverData", u"Nope", nullptr, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataExW(user, u"NoKey", u"Nope", nullptr, nullptr, 0, &needed), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(SetPrinterDataExW(user, u"PrinterDriverData", u"UI_WRITABLE_STATE", REG_DWORD,
                              reinterpret_cast<BYTE*>(&value), 4),
            DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SetPrinterDataExW(admin, u"", u"X", REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
            DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetPrinterDataExW(admin, u"PrinterDriverData", u"UI_WRITABLE_STATE", REG_DWORD,
                              reinterpret_cast<BYTE*>(&value), 4),
            DWORD(ERROR_SUCCESS));
  // The value exists by now, so the refusal comes from the handle's access and not from a failed
  // lookup.
  EXPECT_EQ(DeletePrinterDataExW(user, u"PrinterDriverData", u"UI_WRITABLE_STATE"), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetPrinterDataExW(nullptr, u"PrinterDriverData", u"X", nullptr, nullptr, 0, &needed),
            DWORD(ERROR_INVALID_HANDLE));
  ClosePrinter(user);
  ClosePrinter(admin);
}

TEST_F(Spool, KeysAndValuesEnumerateAndDelete) {
  HANDLE h = open();
  DWORD one = 1;
  // Writing a value creates the keys on its path: a\b brings a into being, which is then listed
  // though it holds no value.
  for (const char16_t* key :
       {u"PrinterDriverData\\ui_scope", u"PrinterDriverData\\common_scope", u"PrinterDriverData\\a\\b"})
    ASSERT_EQ(SetPrinterDataExW(h, key, u"V", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), DWORD(ERROR_SUCCESS));
  std::vector<BYTE> text = wideBytes(std::u16string(u"xy", 3));
  SetPrinterDataExW(h, u"PrinterDriverData\\ui_scope", u"W", REG_SZ, text.data(), DWORD(text.size()));

  DWORD needed = 0;
  ASSERT_EQ(EnumPrinterKeyW(h, u"PrinterDriverData", nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
  std::vector<WCHAR> keys(needed / 2);
  ASSERT_EQ(EnumPrinterKeyW(h, u"PrinterDriverData", keys.data(), needed, &needed), DWORD(ERROR_SUCCESS));
  // Only direct sub-keys are listed, sorted, each with its terminator and a last zero to close the
  // list: 2 + 13 + 9 + 1 = 25 characters.
  EXPECT_EQ(std::u16string(keys.data(), keys.size()), std::u16string(u"a\0common_scope\0ui_scope\0\0", 25));

  DWORD count = 0;
  ASSERT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData\\ui_scope", nullptr, 0, &needed, &count), DWORD(ERROR_MORE_DATA));
  std::vector<BYTE> buf(needed);
  ASSERT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData\\ui_scope", buf.data(), needed, &needed, &count),
            DWORD(ERROR_SUCCESS));
  ASSERT_EQ(count, 2u);
  // The buffer starts with the array of structures, whose pointers lead to names and data further
  // on in the same buffer, so buf must stay alive and unresized while they are read.
  auto* values = reinterpret_cast<PRINTER_ENUM_VALUESW*>(buf.data());
  EXPECT_EQ(std::u16string(values[0].pValueName), u"V");
  EXPECT_EQ(values[0].cbValueName, 4u);
  EXPECT_EQ(values[0].dwType, REG_DWORD);
  EXPECT_EQ(values[0].cbData, 4u);
  EXPECT_EQ(*reinterpret_cast<DWORD*>(values[0].pData), 1u);
  EXPECT_EQ(std::u16string(values[1].pValueName), u"W");
  EXPECT_EQ(values[1].cbData, 6u);

  EXPECT_EQ(DeletePrinterDataExW(h, u"PrinterDriverData\\ui_scope", u"V"), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(DeletePrinterDataExW(h, u"PrinterDriverData\\ui_scope", u"V"), DWORD(ERROR_FILE_NOT_FOUND));
  // Deleting a key takes its sub-keys along, so the value under a\b is gone as well.
  EXPECT_EQ(DeletePrinterKeyW(h, u"PrinterDriverData\\a"), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(GetPrinterDataExW(h, u"PrinterDriverData\\a\\b", u"V", nullptr, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(DeletePrinterKeyW(h, u"PrinterDriverData\\a"), DWORD(ERROR_FILE_NOT_FOUND));
  std::string dump;
  ASSERT_TRUE(spool::dumpPrinterData(kPrinter, dump));
  // The key PrinterDriverData is listed though it has no values itself, and neither the deleted V
  // of ui_scope nor the key a appears.
  EXPECT_EQ(dump,
            "[PrinterDriverData]\n"
            "[PrinterDriverData\\common_scope]\n"
            "V REG_DWORD 1 (0x00000001)\n"
            "[PrinterDriverData\\ui_scope]\n"
            "W REG_SZ \"xy\" (6 bytes)\n");
  ClosePrinter(h);
}

// Two processes write printer data of one printer at the same time; every
// write of both survives, and the shared counter loses no increment.
TEST_F(Spool, TwoProcessesWritingOnePrinterLoseNothing) {
  // The children write different names, p0_0 to p0_59 and p1_0 to p1_59, so one overwriting the
  // other's record with a stale copy would show as fewer than 120 values.
  constexpr int kWrites = 60;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE h = nullptr;
      // The child opens its own handle and avoids the test macros: a failure there would stay in
      // the copy of the process, so the exit code carries it to the parent.
      if (!OpenPrinterW(kPrinter, &h, &defaults)) _exit(2);
      for (int i = 0; i < kWrites; ++i) {
        std::u16string name = utf16FromUtf8("p" + std::to_string(c) + "_" + std::to_string(i));
        DWORD v = DWORD(i);
        if (SetPrinterDataExW(h, u"PrinterDriverData\\gr_scope", name.c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&v),
                              4) != ERROR_SUCCESS)
          _exit(3);
      }
      ClosePrinter(h);
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  HANDLE h = open(0);
  DWORD count = 0, needed = 0;
  EnumPrinterDataExW(h, u"PrinterDriverData\\gr_scope", nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  ASSERT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData\\gr_scope", buf.data(), needed, &needed, &count),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(count, DWORD(2 * kWrites));
  ClosePrinter(h);
}

TEST_F(Spool, CorruptRecordIsNeitherReadNorOverwritten) {
  // The record's file name is the printer's name in lower case with spaces written as %20.
  std::string path = rootSubfolder("printers") + "/teska%20office%201.printer";
  ASSERT_TRUE(fs::exists(path));
  // Opened while the record is still whole; the damage comes afterwards, so the calls below have
  // to notice it when they read the record again.
  HANDLE h = open();
  tesnav::testing::writeFile(path, "TNPR garbage");
  DWORD needed = 0, one = 1;
  EXPECT_EQ(GetPrinterDataExW(h, u"PrinterDriverData", u"X", nullptr, nullptr, 0, &needed), DWORD(ERROR_BADKEY));
  EXPECT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"X", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            DWORD(ERROR_BADKEY));
  EXPECT_EQ(tesnav::testing::readFile(path), "TNPR garbage");
  ClosePrinter(h);
}

// A change that cannot be written is refused by its own call, and the record
// stays as it was, whole, with no temporary left beside it.
TEST_F(Spool, AChangeThatCannotBeWrittenFailsAndLeavesTheRecordWhole) {
  const std::string path = rootSubfolder("printers") + "/teska%20office%201.printer";
  HANDLE h = open();
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"kept", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            DWORD(ERROR_SUCCESS));
  const std::string record = tesnav::testing::readFile(path);
  std::vector<BYTE> large(64 * 1024, 0x5a);
  {
    // Leaves room for the present record and 512 bytes more, far less than the 65536 of the new
    // value.
    FileSizeLimit cap(record.size() + 512);
    EXPECT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"large", REG_BINARY, large.data(), DWORD(large.size())),
              DWORD(ERROR_CANTWRITE));
  }
  EXPECT_EQ(tesnav::testing::readFile(path), record);
  EXPECT_TRUE(filesWithin(rootSubfolder("printers"), ".tmp-").empty());
  DWORD type = 0, rc = 0;
  EXPECT_EQ(readData(h, u"PrinterDriverData", u"kept", &type, &rc), std::vector<BYTE>({1, 0, 0, 0}));
  EXPECT_EQ(rc, DWORD(ERROR_SUCCESS));
  readData(h, u"PrinterDriverData", u"large", &type, &rc);
  EXPECT_EQ(rc, DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(ClosePrinter(h));
}

// The driver's name and files come from the printer's install record, which
// takes what the set-up leaves out from the driver folder's installation file.
TEST(SpoolInstallRecord, DriverFilesComeFromTheInstallRecord) {
  const std::string folder = tesnav::testing::tempFolder("drv");
  tesnav::testing::writeFile(folder + "/sample.inf",
                             "[Driver]\nDriverName=Sample Driver\nDriverFile=samplegr.dll\n"
                             "ConfigFile=sampleui.dll\nDataFile=sample.dat\n");
  // helper.dll is the one file the installation file does not name, which makes it the dependent
  // file expected below.
  for (const char* file : {"samplegr.dll", "sampleui.dll", "sample.dat", "helper.dll"})
    tesnav::testing::writeFile(folder + "/" + file, "x");
  const std::string bare = tesnav::testing::tempFolder("bare");
  struct Case {
    const char16_t* printer;
    std::string folder;
    std::u16string configFile;  // as the set-up names it
    std::u16string driverName, driverPath, configPath;
  };
  const std::u16string at = windowsPath(folder) + u"\\";
  // The set-up's own configFile wins over the one in sample.inf, while what it leaves empty is
  // filled from there; a folder without such a file leaves the names empty.
  const Case cases[] = {
      {u"From the file", folder, u"", u"Sample Driver", at + u"samplegr.dll", at + u"sampleui.dll"},
      {u"Set up", folder, u"other.dll", u"Sample Driver", at + u"samplegr.dll", at + u"other.dll"},
      {u"No file", bare, u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    spool::PrinterConfig config;
    config.name = c.printer;
    config.driverFolder = c.folder;
    config.configFile = c.configFile;
    ASSERT_TRUE(spool::addPrinter(config));
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(c.printer, &h, nullptr));
    DWORD needed = 0;
    GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed));
    ClosePrinter(h);
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buf.data());
    // A null pointer and an empty string count as the same answer.
    auto text = [](const WCHAR* t) { return t ? std::u16string(t) : std::u16string(); };
    EXPECT_EQ(text(driver->pName), c.driverName);
    EXPECT_EQ(text(driver->pDriverPath), c.driverPath);
    EXPECT_EQ(text(driver->pConfigFile), c.configPath);
    std::vector<std::u16string> dependents;
    // The list is a run of terminated strings closed by an empty one, so each step skips the
    // string and its zero; a null list counts as empty.
    for (const WCHAR* d = driver->pDependentFiles; d && *d; d += std::char_traits<char16_t>::length(d) + 1)
      dependents.push_back(d);
    if (c.folder == folder && c.configFile.empty()) {
      EXPECT_EQ(dependents, std::vector<std::u16string>{u"helper.dll"});
    }
  }
}

TEST_F(Spool, PrinterInfoAndDriverInfoFollowTheSizeProtocol) {
  HANDLE h = open(0);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // The strings lie behind the structure in the same buffer, so the size has to exceed the
  // structure's.
  ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));
  std::vector<BYTE> buf(needed);
  EXPECT_FALSE(GetPrinterW(h, 2, buf.data(), needed - 1, &needed));
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
  EXPECT_EQ(std::u16string(info->pDriverName), u"Teska PCL6 Driver");
  EXPECT_EQ(std::u16string(info->pPortName), u"IP_10.0.0.5");
  EXPECT_EQ(info->pServerName, nullptr);
  EXPECT_EQ(info->pDevMode, nullptr);

  ASSERT_FALSE(GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed));
  buf.assign(needed, 0);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed));
  auto* driver = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  std::u16string folder = windowsPath(spool::defaultDriverFolder()) + u"\\";
  EXPECT_EQ(std::u16string(driver->pName), u"Teska PCL6 Driver");
  EXPECT_EQ(std::u16string(driver->pDriverPath), folder + u"tesnavgr.dll");
  EXPECT_EQ(std::u16string(driver->pConfigFile), folder + u"tesnavui.dll");
  ASSERT_NE(driver->pDependentFiles, nullptr);
  ClosePrinter(h);

  DWORD returned = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  buf.assign(needed, 0);
  ASSERT_TRUE(
      EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buf.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pPrinterName), kPrinter);

  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  buf.assign(needed, 0);
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buf.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(buf.data())), windowsPath(spool::defaultDriverFolder()));
}

TEST_F(Spool, StoredDevmodeAndConfigurationChangesPersist) {
  HANDLE h = open();
  // Bytes 68 to 71 give the two lengths, low byte first: 220 for the public part and 16 for the
  // driver's, together the 236 bytes that must come back. The rest is a recognisable filler.
  std::vector<BYTE> devmode(220 + 16, 0x5A);
  devmode[68] = 220;  // dmSize
  devmode[69] = 0;
  devmode[70] = 16;  // dmDriverExtra
  devmode[71] = 0;
  PRINTER_INFO_9W info9{reinterpret_cast<struct _devicemodeW*>(devmode.data())};
  ASSERT_TRUE(SetPrinterW(h, 9, reinterpret_cast<BYTE*>(&info9), 0));
  ClosePrinter(h);

  // Reopened with default access, so the devmode must have been stored with the printer and not
  // just in the old handle.
  h = open(0);
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  ASSERT_NE(info->pDevMode, nullptr);
  EXPECT_EQ(std::memcmp(info->pDevMode, devmode.data(), devmode.size()), 0);
  // The vector's storage is itself aligned, so this checks the devmode's place within the answer:
  // callers use it as a structure where it lies.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info->pDevMode) % 8, 0u);
  // Level 9 answers the same devmode.
  GetPrinterW(h, 9, nullptr, 0, &needed);
  std::vector<BYTE> buf9(needed);
  ASSERT_TRUE(GetPrinterW(h, 9, buf9.data(), needed, &needed));
  const auto* user = reinterpret_cast<PRINTER_INFO_9W*>(buf9.data())->pDevMode;
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(std::memcmp(user, devmode.data(), devmode.size()), 0);
  // Level 2 changes need administrator access.
  EXPECT_FALSE(SetPrinterW(h, 2, buf.data(), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ClosePrinter(h);
}

TEST_F(Spool, RefusedAccessAndUnknownNames) {
  spool::PrinterConfig config;
  // The whole configuration is read, changed and stored back, so that the other settings survive.
  ASSERT_TRUE(spool::getPrinter(kPrinter, config));
  config.deniedAccess = PRINTER_ACCESS_ADMINISTER;
  ASSERT_TRUE(spool::updatePrinter(config));
  HANDLE h = nullptr;
  // PRINTER_ALL_ACCESS includes the denied administer right, which refuses the open as a whole;
  // with default access the same printer still opens.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  EXPECT_FALSE(OpenPrinterW(kPrinter, &h, &all));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(h, nullptr);
  EXPECT_TRUE(OpenPrinterW(kPrinter, &h, nullptr));
  ClosePrinter(h);
  EXPECT_FALSE(OpenPrinterW(u"No Such Printer", &h, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(ClosePrinter(nullptr));
}

TEST_F(Spool, LongAndUnusualNamesKeepTheirOwnRecords) {
  // 150 characters of three UTF-8 bytes each make 450 bytes, beyond the 255 that common Linux file
  // systems allow in a file name. The second name differs only in its last character, so simply
  // cutting the name would give both the same record.
  std::u16string longName(150, u'\u65e5');
  std::u16string other = longName + u"2";
  for (const auto& name : {longName, other, std::u16string(u"a/b\\c:*")}) {
    spool::PrinterConfig config;
    config.name = name;
    ASSERT_TRUE(spool::addPrinter(config));
  }
  spool::PrinterConfig same;
  same.name = u"TESKA OFFICE 1";
  EXPECT_FALSE(spool::addPrinter(same));  // names ignore case
  HANDLE h = open(PRINTER_ALL_ACCESS, other.c_str());
  DWORD one = 1, needed = 0;
  ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"V", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(h);
  h = open(0, longName.c_str());
  EXPECT_EQ(GetPrinterDataExW(h, u"PrinterDriverData", u"V", nullptr, nullptr, 0, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  ClosePrinter(h);
  // The three added here and the fixture's own; the refused duplicate is not counted.
  EXPECT_EQ(spool::listPrinters().size(), 4u);
  EXPECT_TRUE(spool::removePrinter(u"a/b\\c:*"));
  EXPECT_EQ(spool::listPrinters().size(), 3u);
}

TEST_F(Spool, JobsWriteDistinctSpoolFilesAndAbortRemovesOne) {
  // Two documents are open at once on one printer, and their writes alternate, so the test would
  // catch bytes landing in the other job's file.
  HANDLE a = open(0), b = open(0);
  DOC_INFO_1W docA{const_cast<LPWSTR>(u"Report"), nullptr, const_cast<LPWSTR>(u"RAW")};
  DOC_INFO_1W docB{const_cast<LPWSTR>(u"Other"), nullptr, nullptr};
  DWORD jobA = StartDocPrinterW(a, 1, reinterpret_cast<BYTE*>(&docA));
  DWORD jobB = StartDocPrinterW(b, 1, reinterpret_cast<BYTE*>(&docB));
  ASSERT_NE(jobA, 0u);
  ASSERT_NE(jobB, 0u);
  EXPECT_NE(jobA, jobB);
  DWORD written = 0;
  char first[] = "ABC", second[] = "defg";
  ASSERT_TRUE(StartPagePrinter(a));
  ASSERT_TRUE(WritePrinter(a, first, 3, &written));
  EXPECT_EQ(written, 3u);
  ASSERT_TRUE(WritePrinter(b, second, 4, &written));
  ASSERT_TRUE(WritePrinter(a, second, 4, &written));
  ASSERT_TRUE(EndPagePrinter(a));

  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(a, jobA, 2, nullptr, 0, &needed));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetJobW(a, jobA, 2, buf.data(), needed, &needed));
  auto* job = reinterpret_cast<JOB_INFO_2W*>(buf.data());
  EXPECT_EQ(job->JobId, jobA);
  EXPECT_EQ(std::u16string(job->pDocument), u"Report");
  EXPECT_EQ(std::u16string(job->pPrinterName), kPrinter);
  EXPECT_NE(job->pUserName, nullptr);
  EXPECT_EQ(job->Size, 7u);
  EXPECT_EQ(job->TotalPages, 1u);
  EXPECT_GE(job->Submitted.wYear, 2020);

  ASSERT_TRUE(EndDocPrinter(a));
  ASSERT_TRUE(AbortPrinter(b));
  // Read before the handle is closed, since closing removes the file of a printed job.
  EXPECT_EQ(tesnav::testing::readFile(spool::spoolFilePath(jobA)), "ABCdefg");
  EXPECT_FALSE(fs::exists(spool::spoolFilePath(jobB)));
  EXPECT_FALSE(GetJobW(b, jobB, 2, nullptr, 0, &needed));
  // Aborting ends the document, so the still open handle has none to write to.
  EXPECT_FALSE(WritePrinter(b, first, 3, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  ClosePrinter(a);
  ClosePrinter(b);
}

// A printed job leaves the spooler, spool file and all, once the
// application lets go of the printer; an unfinished one is deleted then; a
// printer that keeps printed jobs keeps them.
TEST_F(Spool, PrintedJobsLeaveUnlessThePrinterKeepsThem) {
  // Prints one three-byte job from open to close and returns its id, so what is left afterwards
  // can be checked by id.
  auto printOne = [&]() {
    HANDLE h = open(0);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Doc"), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
    char data[] = "job";
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(h, data, 3, &written));
    EXPECT_TRUE(EndDocPrinter(h));
    EXPECT_EQ(tesnav::testing::readFile(spool::spoolFilePath(job)), "job") << "readable until the printer is let go";
    ClosePrinter(h);
    return job;
  };
  const DWORD printed = printOne();
  EXPECT_FALSE(fs::exists(spool::spoolFilePath(printed)));
  DWORD needed = 0;
  HANDLE h = open(0);
  EXPECT_FALSE(GetJobW(h, printed, 1, nullptr, 0, &needed));
  ClosePrinter(h);

  spool::PrinterConfig config;
  ASSERT_TRUE(spool::getPrinter(kPrinter, config));
  config.attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  ASSERT_TRUE(spool::updatePrinter(config));
  const DWORD kept = printOne();
  EXPECT_TRUE(fs::exists(spool::spoolFilePath(kept)));
  EXPECT_NE(kept, printed);
}

// A process that printed a job and ended before it let go of the printer
// (killed) leaves the job printed in the spooler; the next process clears
// it, while a job another live process is still printing stays. A printer
// without jobs lists none, as an answer of its own.
TEST_F(Spool, APrintedJobAProcessLeftBehindIsClearedByTheNext) {
  // Set to 1 so the zeros below must come from the call, which succeeds without a buffer as there
  // is nothing to return.
  DWORD needed = 1, count = 1;
  HANDLE h = open(0);
  EXPECT_TRUE(EnumJobsW(h, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(0u, needed);
  EXPECT_EQ(0u, count);
  ClosePrinter(h);

  // Each child ends at once after its step, as a killed process does.
  const auto inChild = [&](const std::function<void()>& step) {
    const pid_t child = fork();
    if (child == 0) {
      step();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  };
  // Ends the document but does not close the handle. Results are not checked in here, as the
  // child's failures would not reach the parent; the count of .spl files below stands in for that.
  const auto printWithoutClosing = [&] {
    HANDLE p = open(0);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Left"), nullptr, nullptr};
    StartDocPrinterW(p, 1, reinterpret_cast<BYTE*>(&doc));
    char data[] = "job";
    DWORD written = 0;
    StartPagePrinter(p);
    WritePrinter(p, data, 3, &written);
    EndPagePrinter(p);
    EndDocPrinter(p);
  };
  inChild(printWithoutClosing);
  // A job this process is printing meanwhile is held, not left over.
  HANDLE live = open(0);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Live"), nullptr, nullptr};
  const DWORD liveJob = StartDocPrinterW(live, 1, reinterpret_cast<BYTE*>(&doc));
  // The document is finished, yet the handle stays open, and that has to protect the job from the
  // next process's clearing.
  ASSERT_TRUE(EndDocPrinter(live));
  ASSERT_EQ(2u, filesWithin(spool::spoolFolder(), ".spl").size());

  // Opening and closing the printer, without printing, is enough to clear the leftover job.
  inChild([&] { ClosePrinter(open(0)); });  // the next process to use the spooler
  const std::vector<std::string> left = filesWithin(spool::spoolFolder(), ".spl");
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ(spool::spoolFilePath(liveJob), left[0]);
  ClosePrinter(live);
  EXPECT_TRUE(filesWithin(spool::spoolFolder(), ".spl").empty());
}

// A program printing job after job through one handle holds one descriptor
// for them, however many it prints before it lets go of the printer.
TEST_F(Spool, JobAfterJobThroughOneHandleHoldsNoDescriptorEach) {
  const pid_t child = fork();
  if (child == 0) {
    // At most 64 descriptors against 200 jobs: one descriptor kept per job would run out well
    // before the loop ends. The limit is set in the child so the other tests keep theirs.
    const rlimit few{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(2);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, 0};
    HANDLE h = nullptr;
    if (!OpenPrinterW(kPrinter, &h, &defaults)) _exit(3);
    for (int i = 0; i < 200; ++i) {
      DOC_INFO_1W doc{const_cast<LPWSTR>(u"Doc"), nullptr, nullptr};
      char data[] = "job";
      DWORD written = 0;
      if (!StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc)) || !WritePrinter(h, data, 3, &written) ||
          !EndDocPrinter(h))
        _exit(4);
    }
    // Closing must succeed too; the exit codes 2 to 5 tell which step failed.
    _exit(ClosePrinter(h) ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_TRUE(filesWithin(spool::spoolFolder(), ".spl").empty());
}

TEST_F(Spool, ScriptedShortAndFailingWrites) {
  HANDLE h = open(0);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Doc"), nullptr, nullptr};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_NE(job, 0u);
  // As the calls below show, 2 is the most one write accepts and 3 the call that fails: 5 bytes
  // asked give 2, 3 asked give 2, and the third call writes 0.
  spool::scriptWritePrinter(2, 3);
  char data[] = "12345";
  DWORD written = 0;
  EXPECT_TRUE(WritePrinter(h, data, 5, &written));
  EXPECT_EQ(written, 2u);
  // Goes on after the 2 bytes accepted, as a caller handling short writes does; the file then
  // holds 12 and 34.
  EXPECT_TRUE(WritePrinter(h, data + 2, 3, &written));
  EXPECT_EQ(written, 2u);
  EXPECT_FALSE(WritePrinter(h, data, 1, &written));
  EXPECT_EQ(written, 0u);
  spool::scriptWritePrinter(0, 0);
  EXPECT_EQ(spool::writePrinterCalls(), (std::vector<uint32_t>{5, 3, 1}));
  EndDocPrinter(h);
  EXPECT_EQ(tesnav::testing::readFile(spool::spoolFilePath(job)), "1234");
  ClosePrinter(h);
}

TEST_F(Spool, PortMonitorAnswersThePortRecord) {
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, READ_CONTROL};
  // A name of the form ,XcvPort and a port opens a channel to the port's monitor instead of a
  // printer.
  ASSERT_TRUE(OpenPrinterW(u",XcvPort IP_10.0.0.5", &xcv, &defaults));
  CONFIG_INFO_DATA_1 in{};
  in.dwVersion = 1;
  std::vector<BYTE> out(964, 0xCC);
  DWORD needed = 0, status = 99;
  // XcvDataW itself succeeds even when the monitor refuses; the outcome is in status, here for 10
  // bytes of room where 964 are needed.
  ASSERT_TRUE(
      XcvDataW(xcv, u"GetConfigInfo", reinterpret_cast<BYTE*>(&in), sizeof in, out.data(), 10, &needed, &status));
  EXPECT_EQ(status, DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 964u);
  ASSERT_TRUE(
      XcvDataW(xcv, u"GetConfigInfo", reinterpret_cast<BYTE*>(&in), sizeof in, out.data(), 964, &needed, &status));
  EXPECT_EQ(status, DWORD(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.data() + 242)), u"office");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.data() + 144)), u"10.0.0.5");
  // SetUp gives no port number, so 9100 is the default.
  EXPECT_EQ(*reinterpret_cast<DWORD*>(out.data() + 952), 9100u);
  ClosePrinter(xcv);

  // The server form of the channel name, and a port of another monitor.
  ASSERT_TRUE(OpenPrinterW(u"\\\\srv\\,XcvPort IP_10.0.0.5", &xcv, &defaults));
  ClosePrinter(xcv);
  spool::PortConfig local;
  local.name = u"LPT1:";
  // A port of another monitor can be opened, but the request for TCP settings ends in an error
  // status.
  local.standardTcpIp = false;
  ASSERT_TRUE(spool::setPort(local));
  ASSERT_TRUE(OpenPrinterW(u",XcvPort LPT1:", &xcv, &defaults));
  ASSERT_TRUE(
      XcvDataW(xcv, u"GetConfigInfo", reinterpret_cast<BYTE*>(&in), sizeof in, out.data(), 964, &needed, &status));
  EXPECT_NE(status, DWORD(ERROR_SUCCESS));
  ClosePrinter(xcv);
  EXPECT_FALSE(OpenPrinterW(u",XcvPort IP_1.2.3.4", &xcv, &defaults));
}

TEST_F(Spool, LongCommunityIsCutInsideItsField) {
  spool::PortConfig port;
  port.name = u"IP_long";
  // 40 characters for a field that keeps 32 and a terminator.
  port.community = std::u16string(40, u'c');
  ASSERT_TRUE(spool::setPort(port));
  HANDLE xcv = nullptr;
  ASSERT_TRUE(OpenPrinterW(u",XcvPort IP_long", &xcv, nullptr));
  CONFIG_INFO_DATA_1 in{};
  in.dwVersion = 1;
  // Left uninitialised, so the terminator that ends the comparison has to be written by the call.
  PORT_DATA_1 out;
  DWORD needed = 0, status = 0;
  ASSERT_TRUE(XcvDataW(xcv, u"GetConfigInfo", reinterpret_cast<BYTE*>(&in), sizeof in, reinterpret_cast<BYTE*>(&out),
                       sizeof out, &needed, &status));
  EXPECT_EQ(std::u16string(out.sztSNMPCommunity), std::u16string(32, u'c'));
  ClosePrinter(xcv);
}

}  // namespace
