/*
 * Runs the printer events from end to end: installation values, storage folder, default settings,
 * model registration and device settings, and their removal again. One fixture calls the handlers
 * directly with a ModuleContext that points to a folder of copied installation files, so that
 * tests can change or delete them; the other loads the built tesnavui.dll and calls its exported
 * entry points. Both share a base that adds the printer "Office" and waits for clean-up threads at
 * the end. A replacement for pthread_cond_broadcast lets the last test delay those threads at a
 * chosen point.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "CriticalSection.h"
#include "DefaultUserSettings.h"
#include "InstallData.h"
#include "LocalStorage.h"
#include "LocalStorageFolders.h"
#include "PrinterEvent.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "compstui.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

// Holds up other threads right after they wake waiters, while armed, as
// when the system takes the processor from them there: a thread that counts
// its work done and wakes the waiting side still runs its last steps.
namespace {
// Arms the delay. It is set only after g_slowThread has been stored, and other threads test it
// first, so they do not read the thread id too early.
std::atomic<bool> g_slowBroadcasts{false};
std::atomic<int> g_paused{0};  // threads held up now
std::atomic<int> g_pauses{0};  // times a thread was held up
pthread_t g_slowThread;        // the one not held up
}  // namespace

// A definition in the test program takes the place of the C library's, also for modules loaded
// later, so the driver module's calls to it arrive here.
extern "C" int pthread_cond_broadcast(pthread_cond_t* condition) noexcept {
  using Broadcast = int (*)(pthread_cond_t*);
  // RTLD_NEXT finds the definition after this one; a lookup by name alone could come back here and
  // recurse. The version is given because glibc also carries an older variant that works on a
  // different condition layout.
  static const auto next = reinterpret_cast<Broadcast>(dlvsym(RTLD_NEXT, "pthread_cond_broadcast", "GLIBC_2.3.2"));
  // The real wake-up comes first, so the waiting side can already go on while this thread is held.
  const int result = next(condition);
  if (g_slowBroadcasts && !pthread_equal(pthread_self(), g_slowThread)) {
    ++g_paused;
    // 50 ms, long enough for a waiter that does not wait for the thread's end to be caught:
    // g_paused is still above zero then.
    usleep(50000);
    --g_paused;
    ++g_pauses;
  }
  return result;
}

namespace {

using tesnav::testing::readFile;
using tesnav::testing::writeFile;

const std::u16string kDriver = u"Teska PCL6 Driver";

bool IsDir(const std::u16string& path) {
  struct stat info;
  return ::stat(tesnav::nativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::u16string IniValue(const char16_t* section, const char16_t* key) {
  WCHAR buffer[64] = {};
  GetPrivateProfileStringW(section, key, u"<none>", buffer, 64, DriverRegistration::registrationIniPath().c_str());
  return buffer;
}

class PrinterEventBase : public ::testing::Test {
 protected:
  void SetUp() override {
    lock.attach();
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.driverName = kDriver;
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    printer = PrinterHandle::create(u"Office", 1);
  }
  void TearDown() override {
    EXPECT_TRUE(WaitForLocalStorageCleanUps(10000));
    lock.detach();
  }
  int32_t dword(const std::u16string& scope, const char16_t* name) {
    RegistoryAccess registry(printer.get(), &lock, u"PrinterDriverData");
    int32_t value = -1;
    registry.getInt(name, value, scope);
    return value;
  }
  std::u16string text(const std::u16string& scope, const char16_t* name) {
    RegistoryAccess registry(printer.get(), &lock, u"PrinterDriverData");
    std::u16string value = u"<none>";
    registry.getString(name, value, scope);
    return value;
  }
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
};

// The sequence over an installation folder of the test's own.
class PrinterEventSequence : public PrinterEventBase {
 protected:
  void SetUp() override {
    PrinterEventBase::SetUp();
    folder = tesnav::testing::tempFolder("install") + "/";
    context.lock = &lock;
    context.folder = tesnav::windowsPath(folder);
    context.baseName = u"tesnavui";
    // Copies the shipped files into the test's folder, where they can be removed or overwritten
    // without touching the originals.
    const std::string shipped = tesnav::testing::driverFolder() + "/";
    writeFile(folder + "tesnavui.ixj", readFile(shipped + "tesnavui.ixj"));
    writeFile(folder + "tesnavui.tdj", readFile(shipped + "tesnavui.tdj"));
  }
  std::string folder;
  ModuleContext context;
};

TEST_F(PrinterEventSequence, InitialisationAppliesInstallDataStorageAndTheNamedDefaultSettings) {
  // The section is written in capitals but the printer is "Office": the match ignores case. The
  // [Lab] section belongs to another printer and must neither be handed over nor lost from the
  // file.
  writeFile(folder + "tpcl.ini", "[OFFICE]\nSetUserCode=77\n[Lab]\nSetUserCode=1\n");
  writeFile(folder + "tesnavui.ucf", "<ucf/>");
  std::map<std::u16string, std::u16string> handed;
  // The values are copied inside the callback, so the settings object is not needed after it
  // returns. The assertion leaves the callback only, not the test.
  context.saveSettings = [&](PrinterHandle*, DefaultUserSettings* settings) {
    ASSERT_NE(nullptr, settings);
    handed = settings->values();
  };
  EXPECT_EQ(TRUE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(1, dword(u"common_scope", u"InstallVersion"));
  EXPECT_EQ(u"PCL6", text(u"common_scope", u"PrinterFamily"));
  EXPECT_EQ(u"Teska Sample Printer", text(u"", u"DriverModelName"));
  // The setting arrives as "usercode": the key is in lower case and its "Set" prefix is gone.
  EXPECT_EQ((std::map<std::u16string, std::u16string>{{u"usercode", u"77"}}), handed);
  EXPECT_NE(std::string::npos, readFile(folder + "tpcl.ini").find("[Lab]"));
  EXPECT_EQ(u"tesnavcd.dll", IniValue(u"Teska Printer", u"LoadDll"));
  // The name has to be read before the deletion, as the path checked afterwards is built from it.
  const std::u16string directory = ReadPrinterDirectoryName(printer.get(), &lock);
  ASSERT_FALSE(directory.empty());
  EXPECT_TRUE(IsDir(LocalStorage::buildFolder(kDriver, u"", true) + directory));

  // Deletion removes only that printer's folder.
  EXPECT_EQ(TRUE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_DELETE));
  // The path is put together from the storage root. Asking buildFolder for the driver's folder
  // would create it and could hide a wrong deletion.
  EXPECT_FALSE(IsDir(LocalStorage::buildFolder(u"", u"", true) + kDriver + u"\\" + directory));
  EXPECT_TRUE(IsDir(LocalStorage::buildFolder(u"", u"", true) + kDriver + u"\\_common"));
}

TEST_F(PrinterEventSequence, MissingInstallFilesGiveFalse) {
  std::remove((folder + "tesnavui.ixj").c_str());
  // The missing value file makes the result FALSE but does not end the sequence: the storage
  // folder and the registration below are still there.
  EXPECT_EQ(FALSE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_INITIALIZE));
  EXPECT_FALSE(ReadPrinterDirectoryName(printer.get(), &lock).empty()) << "later steps still run";
  EXPECT_EQ(u"tesnavcd.dll", IniValue(u"Teska Sample Printer", u"LoadDll"));

  writeFile(folder + "tesnavui.ixj", "{\"Teska PCL6 Driver\": {\"ui_scope\": {\"Own\": [\"REG_DWORD\", \"3\"]}}}");
  std::remove((folder + "tesnavui.tdj").c_str());
  EXPECT_EQ(FALSE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_INITIALIZE));
  // The values were written although the registration file is missing, so they do not depend on
  // it.
  EXPECT_EQ(3, dword(u"ui_scope", u"Own"));
}

// Without the registration file the sequence ends after saving the settings:
// nothing is registered and the device-settings step does not run, so the
// printer data it writes first is not there; with the file it is.
TEST_F(PrinterEventSequence, WithoutTheRegistrationFileTheDeviceSettingsStepIsSkipped) {
  auto binary = [&](const std::u16string& scope, const char16_t* name) {
    RegistoryAccess registry(printer.get(), &lock, u"PrinterDriverData");
    std::vector<uint8_t> value;
    registry.getBinary(name, value, scope);
    return value;
  };
  // The text is kept so that the file can be put back for the second half.
  const std::string registration = readFile(folder + "tesnavui.tdj");
  std::remove((folder + "tesnavui.tdj").c_str());
  EXPECT_EQ(FALSE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_INITIALIZE));
  EXPECT_TRUE(binary(u"", u"Meta Printer Driver Name").empty());

  writeFile(folder + "tesnavui.tdj", registration);
  EXPECT_EQ(TRUE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_INITIALIZE));
  const std::vector<uint8_t> name = binary(u"", u"Meta Printer Driver Name");
  // The name is stored as 17 single-byte characters without a terminator; a NUL at the end would
  // make the strings differ.
  EXPECT_EQ(std::string(name.begin(), name.end()), "Teska PCL6 Driver");
}

TEST_F(PrinterEventSequence, EventCodesNamesAndUpgrades) {
  // These events, and codes that are not known such as 99, succeed without looking at the printer,
  // so even a null name is accepted.
  for (INT event : {PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_CACHE_REFRESH, 99})
    EXPECT_EQ(TRUE, HandlePrinterEvent(context, nullptr, event));
  EXPECT_EQ(TRUE, HandlePrinterEvent(context, u"Office", PRINTER_EVENT_ADD_CONNECTION));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FALSE, HandlePrinterEvent(context, u"", PRINTER_EVENT_INITIALIZE));
  // An initialisation without a printer name fails, but not at once: the handler takes about half
  // a second first. The bound of 450 ms leaves some room for timing.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));

  DRIVER_UPGRADE_INFO_1 info = {const_cast<LPWSTR>(u"Office"), nullptr};
  // Only level 1 is accepted of the two tried, with the same data both times.
  EXPECT_EQ(FALSE, HandleUpgradePrinter(context, 3, &info));
  EXPECT_EQ(TRUE, HandleUpgradePrinter(context, 1, &info));
  const std::u16string directory = ReadPrinterDirectoryName(printer.get(), &lock);
  EXPECT_EQ(TRUE, HandleUpgradePrinter(context, 1, &info));
  EXPECT_EQ(directory, ReadPrinterDirectoryName(printer.get(), &lock)) << "an upgrade keeps the storage folder";
}

// The module as the spooler loads it.
class PrinterInterfaceModule : public PrinterEventBase {
 protected:
  void SetUp() override {
    PrinterEventBase::SetUp();
    const std::string path = tesnav::testing::driverFolder() + "/tesnavui.dll";
    module = LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, 0);
    ASSERT_NE(nullptr, module);
    printerEvent = reinterpret_cast<PrinterEventFn>(GetProcAddress(module, "DrvPrinterEvent"));
    driverEvent = reinterpret_cast<DriverEventFn>(GetProcAddress(module, "DrvDriverEvent"));
    ASSERT_NE(nullptr, printerEvent);
    ASSERT_NE(nullptr, driverEvent);
  }
  void TearDown() override {
    // A test may have freed the module itself and set it to null. Otherwise it is freed here,
    // while the lock it may still use is attached.
    if (module) FreeLibrary(module);
    PrinterEventBase::TearDown();
  }
  using PrinterEventFn = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);
  using DriverEventFn = BOOL (*)(DWORD, DWORD, LPBYTE, LPARAM);
  HMODULE module = nullptr;
  PrinterEventFn printerEvent = nullptr;
  DriverEventFn driverEvent = nullptr;
};

TEST_F(PrinterInterfaceModule, InitialisesAPrinterFromTheShippedFiles) {
  EXPECT_EQ(TRUE, printerEvent(const_cast<LPWSTR>(u"Office"), PRINTER_EVENT_INITIALIZE, 0, 0));
  // This value and the ones below come from the files beside the library, so the module has found
  // its own folder without being told.
  EXPECT_EQ(0, dword(u"gr_scope", u"NODRAW_OBJECT"));
  EXPECT_EQ(u"PCL6", text(u"common_scope", u"PrinterFamily"));
  EXPECT_EQ(u"tesres.dll", IniValue(u"Teska Sample Printer", u"ResDll"));
  EXPECT_FALSE(ReadPrinterDirectoryName(printer.get(), &lock).empty());

  DRIVER_INFO_1W info = {const_cast<LPWSTR>(kDriver.c_str())};
  EXPECT_EQ(TRUE, driverEvent(DRIVER_EVENT_DELETE, 1, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_FALSE(IsDir(LocalStorage::buildFolder(u"", u"", true) + kDriver));
}

// The spooler frees the module right after the initialisation, whose
// clean-up pass ends on a thread of its own. Held up in its last steps, after
// it counted its pass done, the thread has still ended when the module is
// freed: its code is gone after that.
TEST_F(PrinterInterfaceModule, FreeingTheModuleWaitsForTheCleanUpThreadToEnd) {
  // The test's own thread is exempt, so that its broadcasts do not add pauses that would be
  // counted as the clean-up thread's.
  g_slowThread = pthread_self();
  g_slowBroadcasts = true;
  EXPECT_EQ(TRUE, printerEvent(const_cast<LPWSTR>(u"Office"), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(FreeLibrary(module));
  module = nullptr;
  // Read directly after the module is freed and before the delay is disarmed. If FreeLibrary
  // waited only for the pass to be counted done, the thread would still be in its 50 ms pause and
  // the value would be 1.
  const int stillPaused = g_paused;
  g_slowBroadcasts = false;
  // Proves that a thread was held up at all; without a pause the check below would pass and show
  // nothing.
  EXPECT_GT(g_pauses.load(), 0);
  EXPECT_EQ(0, stillPaused) << "the clean-up thread still ran after the module was freed";
}

}  // namespace
