// The printer interface's readers of files the installation or a user may
// have changed. The first byte picks what the rest is:
//   0..7: an ini file, read with the three reader options the byte's bits
//         give, and queried for the driver's own sections and keys;
//   8:    the install-data file (.ixj), applied to a printer of its own;
//   9:    the driver-registration file (.tdj), written into tesdb.ini.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "CriticalSection.h"
#include "IniFile.h"
#include "InstallData.h"
#include "JsonHelper.h"
#include "PrinterHandle.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"

namespace {

void readIni(uint8_t options, const std::string& bytes) {
  IniFile ini((options & 1) != 0, (options & 2) != 0, (options & 4) != 0);
  if (ini.loadData(bytes) != 0) return;
  static const char16_t* const kPairs[][2] = {
      {u"common_scope", u"CapsDB_DllName"}, {u"ui_scope", u"GUI_DllName"}, {u"gr_scope", u"JobTicket_DllName"},
      {u"plugin_scope", u"watermark"},      {u"Printer", u"Key"},          {u"", u""},
      {u"COMMON_SCOPE", u"capsdb_dllname"}};
  for (const auto& pair : kPairs) ini.getValue(pair[0], pair[1]);
  ini.fileComment();
}

// The printer lives for the whole process; it is never closed, so that no
// handle outlives the spooler stand-in's own state at exit.
PrinterHandle* printer() {
  static CriticalSection lock;
  static PrinterHandle* const handle = [] {
    tesnav::spool::PrinterConfig config;
    config.name = u"Fuzz";
    tesnav::spool::addPrinter(config);  // kept from an earlier run when it fails
    lock.attach();
    return PrinterHandle::create(u"Fuzz", 1).release();
  }();
  if (!handle) std::abort();
  return handle;
}

// Each input starts from a printer without driver data, so that the store
// does not grow with the number of inputs run.
void applyInstallData(const std::string& bytes) {
  Json::Value root;
  std::string errors;
  if (!JsonParseText(bytes, root, errors)) return;
  try {
    InstallData(printer(), nullptr, nullptr).apply(root);
  } catch (const InitialisationError&) {
  }
  DeletePrinterKeyW(printer()->get(), u"PrinterDriverData");
}

void registerDriver(const std::string& bytes) {
  const std::string folder = tesnav::rootSubfolder("fuzz-install");
  {
    std::ofstream out(folder + "/tesnavui.tdj", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  try {
    DriverRegistration(tesnav::windowsPath(folder + "/"), u"tesnavui").run();
  } catch (const InitialisationError&) {
    // a missing or broken file ends the initialisation
  }
  // The next input starts from no registration file, as the one before did.
  WCHAR windows[MAX_PATH];
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::u16string registration = std::u16string(windows, length) + u"\\system32\\tesdb.ini";
    DeleteFileW(registration.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] < 8)
    readIni(data[0], rest);
  else if (data[0] == 8)
    applyInstallData(rest);
  else if (data[0] == 9)
    registerDriver(rest);
  tesnav::msgbox::clearRecords();
  return 0;
}
