// One input is the devmode kept in the record of the printer "Office" (of
// the sample model, on the driver folder's modules), its bytes as they
// stand, whatever its sizes tell. The record is written as its writer
// writes it, then the devmode is read as the host programs read it: the
// spooler's answer, their check of it, and the driver's document
// properties taking the user's devmode as their input.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PrinterInstall.h"
#include "PrinterInterface.h"
#include "SavedDevmode.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"
#include "tesnav/Spooler.h"
#include "win/winddiui.h"
#include "windows.h"
#include "winspool.h"

namespace {

const char16_t kPrinter[] = u"Office";
constexpr uint32_t kDevmodeField = 11;

std::vector<uint8_t> readAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The printer's record as its writer made it, split around its devmode
// field: the bytes before the field's length and those after its bytes.
struct Record {
  std::string path;
  std::vector<uint8_t> head, tail;
};

// The driver loads these libraries for a call and unloads them after it
// (the printer's set-up loads and unloads the printer interface module
// itself); an unloaded library would take its coverage counters with it,
// so each is kept loaded for the process.
void keepDriverLibrariesLoaded() {
  for (const char* name :
       {"tesnavui.dll", "tesnavcd.dll", "tesnavcb.dll", "DevLinkApi64.dll", "tjobcode64.dll", "ttrackid64.dll",
        "tdrvlg64.dll", "tippcore64.dll", "tesres.dll", "tesnavgj.dll", "tesnavug.dll", "tesnavcp.dll", "tesnavuo.dll",
        "tesnavgr.dll", "Plugin/tesnavpw.dll", "Plugin/tesnavpb.dll"}) {
    const std::u16string path = tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/" + name);
    LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
}

// The printer as the print system installs it: added, then set up by the
// driver's printer event (its model recorded, its default devmode kept).
Record sampleRecord() {
  keepDriverLibrariesLoaded();
  tesnav::spool::PrinterConfig config;
  config.name = kPrinter;
  config.driverFolder = TESNAV_DRIVER_DIR;
  if (tesnav::spool::addPrinter(config)) {
    tesnav::spool::getPrinter(kPrinter, config);
    tesnav::host::installPrinter(config);
  }
  Record r;
  r.path = tesnav::rootFolder() + "/printers/office.printer";
  const std::vector<uint8_t> bytes = readAll(r.path);
  for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + u32(bytes, at + 4)) {
    if (u32(bytes, at) != kDevmodeField) continue;
    r.head.assign(bytes.begin(), bytes.begin() + long(at + 4));
    r.tail.assign(bytes.begin() + long(at + 8 + u32(bytes, at + 4)), bytes.end());
    return r;
  }
  std::abort();
}

void putRecord(const Record& r, const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes = r.head;
  const uint32_t length = uint32_t(size);
  bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
  bytes.insert(bytes.end(), data, data + size);
  bytes.insert(bytes.end(), r.tail.begin(), r.tail.end());
  const std::string part = r.path + ".fuzz";
  if (FILE* f = std::fopen(part.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::rename(part.c_str(), r.path.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Record record = sampleRecord();
  static const std::unique_ptr<tesnav::host::PrinterInterface> driver = tesnav::host::PrinterInterface::load(
      std::string(TESNAV_DRIVER_DIR) + "/tesnavui.dll", LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!driver) std::abort();
  putRecord(record, data, size);
  tesnav::host::SavedDevmodeFault(*driver, kPrinter);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(kPrinter, &printer, nullptr)) return 0;
  std::u16string name = kPrinter;
  const LONG needed = DocumentPropertiesW(nullptr, printer, &name[0], nullptr, nullptr, 0);
  if (needed > 0 && needed < (1 << 20)) {
    std::vector<BYTE> out(size_t(needed), 0);
    DocumentPropertiesW(nullptr, printer, &name[0], reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_OUT_BUFFER);
  }
  ClosePrinter(printer);
  return 0;
}
