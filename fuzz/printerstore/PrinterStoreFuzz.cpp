// One input is one store file: its first byte chooses which (a printer
// record, a port record, the user's or the machine's registry hive), the
// rest are its bytes. The file is put in place as its writer puts it (a new
// file renamed over the old), then read as the programs read it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tesnav/RegistryHives.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "win/winddiui.h"
#include "windows.h"
#include "winspool.h"

namespace {

namespace fs = std::filesystem;

const char16_t kPrinter[] = u"Office";
const char16_t kPort[] = u"IP_10.0.0.5";

// The file of `folder` whose name starts with `prefix` and ends with `suffix`.
std::string fileOf(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return entry.path().string();
  }
  return "";
}

// The printer's record, its port's and the two hives, made once through the
// calls that write them, so that their paths are their writers' own.
std::vector<std::string> storeFiles() {
  tesnav::spool::PrinterConfig printer;
  printer.name = kPrinter;
  printer.portName = kPort;
  tesnav::spool::addPrinter(printer);
  tesnav::spool::PortConfig port;
  port.name = kPort;
  tesnav::spool::setPort(port);
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(hive, u"Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == 0) {
      const DWORD one = 1;
      RegSetValueExW(key, u"one", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
      RegCloseKey(key);
    }
  }
  const std::string root = tesnav::rootFolder();
  const std::vector<std::string> files = {
      fileOf(root + "/printers", "", ".printer"), fileOf(root + "/printers/ports", "", ".port"),
      fileOf(root + "/registry", "HKEY_CURRENT_USER", ".hive"), fileOf(root + "/registry", "HKEY_LOCAL_MACHINE", ".hive")};
  for (const std::string& file : files)
    if (file.empty()) std::abort();
  return files;
}

void putFile(const std::string& path, const uint8_t* data, size_t size) {
  const std::string part = path + ".fuzz";
  if (FILE* f = std::fopen(part.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::rename(part.c_str(), path.c_str());
  }
}

void readPrinter() {
  tesnav::spool::listPrinters();
  tesnav::spool::damagedPrinters();
  tesnav::spool::printerDamaged(kPrinter);
  tesnav::spool::PrinterConfig config;
  tesnav::spool::getPrinter(kPrinter, config);
  std::vector<uint8_t> devmode;
  tesnav::spool::savedDevmode(kPrinter, devmode);
  std::string text;
  tesnav::spool::dumpPrinterData(kPrinter, text);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(kPrinter, &printer, nullptr)) return;
  for (DWORD level : {1u, 2u, 4u, 8u, 9u}) {
    DWORD needed = 0;
    GetPrinterW(printer, level, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed && GetPrinterW(printer, level, info.data(), needed, &needed) && level == 2) {
      // A devmode handed out is whole: every byte its sizes tell is read.
      if (const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode) {
        const auto* bytes = reinterpret_cast<const volatile BYTE*>(dm);
        BYTE sum = 0;
        for (size_t i = 0; i < size_t(dm->dmSize) + dm->dmDriverExtra; ++i) sum = BYTE(sum + bytes[i]);
        (void)sum;
      }
    }
  }
  DWORD needed = 0, count = 0;
  EnumPrinterDataExW(printer, u"PrinterDriverData", nullptr, 0, &needed, &count);
  std::vector<BYTE> values(needed);
  if (needed) EnumPrinterDataExW(printer, u"PrinterDriverData", values.data(), needed, &needed, &count);
  WCHAR keys[512];
  EnumPrinterKeyW(printer, u"", keys, sizeof keys, &needed);
  DWORD type = 0;
  BYTE data[256];
  GetPrinterDataExW(printer, u"PrinterDriverData", u"PrinterModelName", &type, data, sizeof data, &needed);
  ClosePrinter(printer);
}

void readPort() {
  tesnav::spool::listPorts();
  tesnav::spool::PortConfig port;
  tesnav::spool::getPort(kPort, port);
}

// Every key and value below `key`, a few levels deep.
void readKey(HKEY key, int depth) {
  WCHAR name[256];
  BYTE data[512];
  for (DWORD i = 0; i < 64; ++i) {
    DWORD nameSize = 256, type = 0, dataSize = sizeof data;
    if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != 0) break;
    dataSize = sizeof data;
    RegQueryValueExW(key, name, nullptr, &type, data, &dataSize);
  }
  for (DWORD i = 0; depth < 4 && i < 64; ++i) {
    DWORD nameSize = 256;
    if (RegEnumKeyExW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != 0) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == 0) {
      readKey(sub, depth + 1);
      RegCloseKey(sub);
    }
  }
}

void readHive(HKEY hive) {
  readKey(hive, 0);
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, u"Software\\Fuzz", 0, KEY_ALL_ACCESS, &key) != 0) return;
  const DWORD two = 2;
  RegSetValueExW(key, u"two", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof two);
  RegCloseKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> files = storeFiles();
  if (size == 0) return 0;
  const size_t which = data[0] % files.size();
  putFile(files[which], data + 1, size - 1);
  switch (which) {
    case 0:
      readPrinter();
      break;
    case 1:
      readPort();
      break;
    default:
      readHive(which == 2 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
      // A damaged hive is kept aside: each input's copy goes again, so
      // that the runs do not gather them.
      for (const auto& kept : tesnav::registry::takeSetAsideHives())
        std::remove((tesnav::rootFolder() + "/" + kept.keptAs).c_str());
  }
  return 0;
}
