// Device settings taken from the print server through the recording assist
// libraries of the system folder: the calls in their order, what reaches
// Device_Settings, and what is refused on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "DeviceSettingsAssist.h"
#include "Encrypt.h"
#include "FakeDriverFolder.h"
#include "LocalStorageFolders.h"
#include "PackedBlob.h"
#include "PrinterEvent.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "UserIdentity.h"
#include "compstui.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;
using tesnav::testing::readFile;
using tesnav::testing::writeFile;

const char kIni[] =
    "[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n"
    "[ui_scope]\r\nBidiAssist_DllName=tbidiast64.dll\r\nIOAssist_DllName=tioassist64.dll\r\n";
// Given to the spooler as the driver name and expected again later, as bytes, in the value Meta
// Printer Driver Name.
const std::u16string kDriver = u"Teska PCL6 Driver";

// Produces the inner form of device settings, a length prefix followed by the compressed text.
// Tests pass the result through translateD to get the form that is stored.
Bytes Packed(const std::string& text) {
  Bytes out;
  CompressWithLengthPrefix(text.data(), text.size(), &out);
  return out;
}

class DeviceSettingsAssist : public ::testing::Test {
 protected:
  // The environment variables steer the fake libraries and last as long as the process, so values
  // left by an earlier test are removed first.
  void SetUp() override {
    for (const char* name :
         {"TESNAV_FAKE_BIDI", "TESNAV_FAKE_IOASSIST", "TESNAV_FAKE_BIDI_DATA", "TESNAV_FAKE_IOASSIST_DATA"})
      unsetenv(name);
    drv.add(FakeDriverFolder::driverLibrary("tjobcode64.dll"), "tjobcode64.dll");
    drv.ini(kIni);
    ASSERT_NE(nullptr, drv.module());
    // The assist libraries go to the system folder, while the job code library sits in the driver
    // folder. copy_file without options fails when the target exists, so each test needs a system
    // folder that does not hold these files yet.
    const std::string system = tesnav::nativePath(GetSystemFolder());
    std::filesystem::create_directories(system);
    for (const std::string name : {"tbidiast64.dll", "tioassist64.dll"})
      std::filesystem::copy_file(FakeDriverFolder::driverLibrary(name), system + "/" + name);
    std::filesystem::copy_file(FakeDriverFolder::testLibrary("tbidiast_noimpersonate.dll"),
                               system + "/tbidiast_noimpersonate.dll");
    lock.attach();
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.driverName = kDriver;
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = PrinterHandle::create(u"Office", 1);
    encrypt = Encrypt::create(drv.module());
    ASSERT_NE(nullptr, encrypt);

    // What the server holds, in the form the driver stores.
    serverBytes = encrypt->translateD(Packed("{\"installedoptions\":\"tray3\"}"));
    ioBytes = encrypt->translateD(Packed("{\"installedoptions\":\"finisher\"}"));
    original = encrypt->translateD(Packed("{\"installedoptions\":\"none\"}"));
    ASSERT_FALSE(serverBytes.empty());
    serve("bidi.bin", serverBytes, "TESNAV_FAKE_BIDI_DATA");
    serve("io.bin", ioBytes, "TESNAV_FAKE_IOASSIST_DATA");
  }
  void TearDown() override {
    // Waits for the clean-ups while the lock is still attached, and fails the test if they do not
    // finish in time.
    EXPECT_TRUE(WaitForLocalStorageCleanUps(10000));
    lock.detach();
  }

  // Writes the bytes to a file and puts its path into the variable, replacing an earlier value.
  // Calling it again with the same name changes what the fake library answers.
  void serve(const std::string& file, const Bytes& bytes, const char* variable) {
    const std::string path = drv.folder() + "/" + file;
    writeFile(path, std::string(bytes.begin(), bytes.end()));
    setenv(variable, path.c_str(), 1);
  }
  Bytes binary(const char16_t* name, const char16_t* scope) {
    RegistoryAccess registry(printer.get(), &lock, u"PrinterDriverData");
    Bytes out;
    registry.getBinary(name, out, scope);
    return out;
  }
  // A failed ASSERT leaves only this helper; the calling test carries on with its next statement.
  void setDeviceSettings(const Bytes& bytes) {
    RegistoryAccess registry(printer.get(), &lock, u"PrinterDriverData");
    ASSERT_TRUE(registry.setPrinterDataBinary(u"Device_Settings", bytes, u"ui_scope"));
  }
  // The assist libraries' calls of the log.
  Lines calls() const {
    // Keeps the order of the log and drops lines from other sources, so a whole exchange can be
    // compared at once.
    Lines out;
    for (const std::string& line : drv.log())
      if (line.rfind("bidi: ", 0) == 0 || line.rfind("ioassist: ", 0) == 0) out.push_back(line);
    return out;
  }

  // Declared first, so the folder with the module is destroyed after encrypt, which was created
  // from that module.
  FakeDriverFolder drv{TESNAV_HOST_MODULE, "tesnavui.dll"};
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
  std::unique_ptr<Encrypt> encrypt;
  Bytes serverBytes, ioBytes, original;
};

// The size request for server type 17; the row with type 18 spells out its own line.
const std::string kSize = "bidi: size 17 server-Office PrinterDriverData\\ui_scope device_settings";

// Runs each row of a table through SyncDeviceSettings and compares three things: the calls logged,
// the returned flag and the bytes left in Device_Settings. In the rows, a successful revert is
// followed by an impersonate on every path, and a disconnect appears only after a successful
// connect. IO-assist is asked only when the server gave no usable settings.
TEST_F(DeviceSettingsAssist, ExchangesInOrderWithTheTokenAlwaysHandedBack) {
  // Names whose bytes end up in Device_Settings. Unchanged also means that the call returns false.
  enum Outcome { Server, IO, Unchanged };
  struct Case {
    const char* what;
    DWORD event;
    // An empty name leaves the BidiAssist_DllName entry out of the ini file, so the exchange
    // starts with IO-assist.
    const char* bidiName;
    // Text for the variable TESNAV_FAKE_BIDI, which makes the fake library fail at a step or
    // answer a value; empty means the normal course.
    const char* bidi;
    const char* io;
    // Null keeps serverBytes, while an empty string serves a file of zero bytes, so the two are
    // not interchangeable.
    const char* serverData;  // replaces the server's bytes when set
    Lines expected;
    Outcome outcome;
  };
  // The last number is the byte count asked for, which follows the size answered before: with
  // datasize=64 the line ends in 64 even though the file is empty.
  const std::string data = "bidi: data 17 " + std::to_string(serverBytes.size());
  // The number after revert is the event, 3 here and 1 in the new connection rows; the closing
  // impersonate repeats it.
  const Lines head3 = {"bidi: revert 3", "bidi: servertype Office 256 256", "bidi: connect 17 port-9100",
                       "bidi: ostype 17 276"};
  // Takes its first list by value, so head3 and the other shared pieces stay unchanged while rows
  // are put together.
  auto with = [](Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The last digit is 0 for event 3 and 1 for a new connection. The second line is missing in the
  // rows where the library reports 0 or writes nothing.
  const Lines ioInit = {"ioassist: config2 Office 1 0", "ioassist: stored yes"};
  // The connection is closed before the token is handed back.
  const Lines closed3 = {"bidi: disconnect 0 17", "bidi: impersonate 3"};
  // Server type 17 is read at both events, with a clear before the read at a new connection. Type
  // 18 is read only at initialisation; at a new connection it is disconnected without a size
  // request and IO-assist takes over. A size of 0 or 0x20000 stops before the data call, whereas
  // 64 gets as far as the read and is refused by its content.
  const std::vector<Case> cases = {
      {"initialisation", 3, "tbidiast64.dll", "", "", nullptr, with(with(head3, {kSize, data}), closed3), Server},
      {"new connection clears the saved information first",
       1,
       "tbidiast64.dll",
       "",
       "",
       nullptr,
       {"bidi: revert 1", "bidi: servertype Office 256 256", "bidi: connect 17 port-9100", "bidi: ostype 17 276",
        "bidi: clear Office 17", kSize, data, "bidi: disconnect 0 17", "bidi: impersonate 1"},
       Server},
      {"server type 18 at a new connection",
       1,
       "tbidiast64.dll",
       "type=18",
       "",
       nullptr,
       {"bidi: revert 1", "bidi: servertype Office 256 256", "bidi: connect 18 port-9100", "bidi: ostype 18 276",
        "bidi: disconnect 0 18", "bidi: impersonate 1", "ioassist: config2 Office 1 1", "ioassist: stored yes"},
       IO},
      {"server type 18 at initialisation",
       3,
       "tbidiast64.dll",
       "type=18",
       "",
       nullptr,
       {"bidi: revert 3", "bidi: servertype Office 256 256", "bidi: connect 18 port-9100", "bidi: ostype 18 276",
        "bidi: size 18 server-Office PrinterDriverData\\ui_scope device_settings",
        "bidi: data 18 " + std::to_string(serverBytes.size()), "bidi: disconnect 0 18", "bidi: impersonate 3"},
       Server},
      {"unknown server type", 3, "tbidiast64.dll", "type=19", "", nullptr,
       with({"bidi: revert 3", "bidi: servertype Office 256 256", "bidi: impersonate 3"}, ioInit), IO},
      {"no token", 3, "tbidiast64.dll", "revert", "", nullptr, with({"bidi: revert 3"}, ioInit), IO},
      {"no connection: nothing to close", 3, "tbidiast64.dll", "connect", "", nullptr,
       with({"bidi: revert 3", "bidi: servertype Office 256 256", "bidi: connect 17 port-9100", "bidi: impersonate 3"},
            ioInit),
       IO},
      {"not an NT server", 3, "tbidiast64.dll", "platform=1", "", nullptr, with(with(head3, closed3), ioInit), IO},
      {"size 0", 3, "tbidiast64.dll", "datasize=0", "", nullptr, with(with(with(head3, {kSize}), closed3), ioInit), IO},
      {"a size no device settings have is not allocated", 3, "tbidiast64.dll", "datasize=0x20000", "result=0", nullptr,
       with(with(with(head3, {kSize}), closed3), {"ioassist: config2 Office 1 0"}), Unchanged},
      {"failed read", 3, "tbidiast64.dll", "data", "", nullptr, with(with(with(head3, {kSize, data}), closed3), ioInit),
       IO},
      {"server bytes that are no device settings are not stored", 3, "tbidiast64.dll", "", "result=0",
       "not device settings",
       with(with(with(head3, {kSize, "bidi: data 17 19"}), closed3), {"ioassist: config2 Office 1 0"}), Unchanged},
      {"a server without bytes that answers a size of its own", 3, "tbidiast64.dll", "datasize=64", "result=0", "",
       with(with(with(head3, {kSize, "bidi: data 17 64"}), closed3), {"ioassist: config2 Office 1 0"}), Unchanged},
      {"a library lacking one call is not used", 3, "tbidiast_noimpersonate.dll", "", "", nullptr, ioInit, IO},
      {"IO-assist success whatever the low bits",
       3,
       "",
       "",
       "result=0x80FF",
       nullptr,
       {"ioassist: config2 Office 1 0", "ioassist: stored yes"},
       IO},
      {"IO-assist result 0", 3, "", "", "result=0", nullptr, {"ioassist: config2 Office 1 0"}, Unchanged},
      {"IO-assist success without the printer data",
       3,
       "",
       "",
       "nowrite",
       nullptr,
       {"ioassist: config2 Office 1 0"},
       Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ini file is rebuilt for each row, with the IO-assist entry present each time so that the
    // fallback can be reached.
    std::string ini = std::string("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n[ui_scope]\r\n") +
                      (*c.bidiName ? std::string("BidiAssist_DllName=") + c.bidiName + "\r\n" : "") +
                      "IOAssist_DllName=tioassist64.dll\r\n";
    drv.ini(ini);
    setenv("TESNAV_FAKE_BIDI", c.bidi, 1);
    setenv("TESNAV_FAKE_IOASSIST", c.io, 1);
    // The file is served again in every round, because a row with its own server data replaces it.
    serve("bidi.bin", c.serverData ? Bytes(c.serverData, c.serverData + std::strlen(c.serverData)) : serverBytes,
          "TESNAV_FAKE_BIDI_DATA");
    setDeviceSettings(original);
    // Removes the PrinterData of an earlier row. Otherwise the "nowrite" row could find old bytes
    // and take them for the library's result.
    DeletePrinterDataExW(printer->get(), u"PrinterDriverData", u"PrinterData");
    drv.clearLog();

    const bool stored = SyncDeviceSettings(&lock, printer.get(), drv.module(), encrypt.get(), c.event);
    EXPECT_EQ(c.expected, calls());
    // True covers both sources; the byte comparison below tells the server from IO-assist.
    EXPECT_EQ(c.outcome != Unchanged, stored);
    EXPECT_EQ(c.outcome == Server ? serverBytes
              : c.outcome == IO   ? ioBytes
                                  : original,
              binary(u"Device_Settings", u"ui_scope"));
  }

  // Without either name nothing is loaded and the settings stay.
  drv.ini("[common_scope]\r\nJobCode_DllName=tjobcode64.dll\r\n");
  drv.clearLog();
  EXPECT_FALSE(SyncDeviceSettings(&lock, printer.get(), drv.module(), encrypt.get(), 1));
  EXPECT_TRUE(calls().empty());
  // Relies on the last table row being an Unchanged one, which left the original bytes in place.
  EXPECT_EQ(original, binary(u"Device_Settings", u"ui_scope"));
}

// Covers the check that bytes must pass before they are stored. The rows fail at different depths:
// the outer form, the compressed stream, the shape of the parsed text, and the size limits.
TEST_F(DeviceSettingsAssist, OnlyDeviceSettingsInTheDriversFormPass) {
  const Bytes packed = Packed("{\"a\":\"b\"}");
  Bytes early = packed;  // the stored length promises more than the stream holds
  // Only the length prefix is changed, so the compressed stream behind it is still intact and the
  // mismatch in length is the one fault.
  early[0] += 8;
  struct Case {
    const char* what;
    Bytes stored;
    bool valid;
  };
  // Rows built with translateD carry a correct outer form and must fail further in. The last row
  // is one byte over kMaxServerDeviceSettings.
  const std::vector<Case> cases = {
      {"settings object", encrypt->translateD(packed), true},
      {"empty", {}, false},
      {"plain bytes", {1, 2, 3, 4, 5, 6, 7, 8}, false},
      {"unpacked text", encrypt->translateD(Bytes{'{', '}'}), false},
      {"stream ends before the stored length", encrypt->translateD(early), false},
      {"not an object", encrypt->translateD(Packed("[\"a\"]")), false},
      {"member not a text", encrypt->translateD(Packed("{\"a\":1}")), false},
      {"text beyond the limit", encrypt->translateD(Packed("{\"a\":\"" + std::string(0x100000, 'x') + "\"}")), false},
      {"more bytes than device settings have", Bytes(kMaxServerDeviceSettings + 1, 0x41), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.valid, IsValidDeviceSettings(c.stored, encrypt.get())) << c.what;
  // The same bytes pass in the loop above, so the missing Encrypt object is the only reason for
  // the refusal.
  EXPECT_FALSE(IsValidDeviceSettings(cases[0].stored, nullptr)) << "nothing to check with";
}

// Goes one level up and drives the same exchange through HandlePrinterEvent. The steps share the
// printer and build on each other: a connection first, then an initialisation with the
// registration file present, then one without it.
TEST_F(DeviceSettingsAssist, PrinterEventsTakeTheServerSettingsAndMirrorThem) {
  // The context borrows the module, the lock and the Encrypt object from the fixture, which keeps
  // them alive for the whole test.
  ModuleContext context;
  context.module = drv.module();
  context.lock = &lock;
  context.encrypt = encrypt.get();
  context.folder = tesnav::windowsPath(drv.folder() + "/");
  context.baseName = u"tesnavui";
  // The file takes the base name of the context, tesnavui, in the context's folder.
  writeFile(drv.folder() + "/tesnavui.tdj", readFile(tesnav::testing::driverFolder() + "/tesnavui.tdj"));

  EXPECT_EQ(TRUE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_EQ(serverBytes, binary(u"Device_Settings", u"ui_scope"));
  EXPECT_EQ(1u, drv.count("bidi: clear Office 17"));
  EXPECT_TRUE(binary(u"PrinterData", u"").empty()) << "a connection mirrors nothing";

  // Failing at the token sends the next event to IO-assist, so its bytes differ from those the
  // connection stored and an update can be seen.
  setenv("TESNAV_FAKE_BIDI", "revert", 1);
  drv.clearLog();
  // The event fails as a whole, yet the checks below find the settings stored and mirrored: that
  // step runs before the failure and is not undone.
  EXPECT_EQ(FALSE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_INITIALIZE)) << "no install data";
  EXPECT_EQ(1u, drv.count("ioassist: config2 Office 1 0"));
  EXPECT_EQ(ioBytes, binary(u"Device_Settings", u"ui_scope"));
  const std::string name = "Teska PCL6 Driver";
  // The name is stored as one byte per character without a terminator, although the spooler was
  // given a UTF-16 string.
  EXPECT_EQ(Bytes(name.begin(), name.end()), binary(u"Meta Printer Driver Name", u""));
  EXPECT_EQ(ioBytes, binary(u"PrinterData", u""));
  RegistoryAccess registry(printer.get(), &lock, u"PrinterDriverData");
  int32_t size = 0;
  ASSERT_TRUE(registry.getInt(u"PrinterDataSize", size, u""));
  EXPECT_EQ(static_cast<int32_t>(ioBytes.size()), size);

  // Without the registration file the device settings step is not reached.
  std::filesystem::remove(drv.folder() + "/tesnavui.tdj");
  drv.clearLog();
  // The return value is FALSE here as it was above, so only the empty call log shows that the step
  // was not reached.
  EXPECT_EQ(FALSE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_INITIALIZE));
  EXPECT_TRUE(calls().empty());
}

}  // namespace
