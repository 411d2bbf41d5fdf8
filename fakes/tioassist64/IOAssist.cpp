// Our own IO-assist library: TeskaMetaSetPrinterConfig2 stores the pretend
// server's device settings as the printer's REG_BINARY "PrinterData" under
// "PrinterDriverData" and reports success (0x8001). Every call goes to
// TESNAV_FAKE_LOG as "ioassist: <call> ...".
//
// Script (TESNAV_FAKE_IOASSIST, comma-separated): result=<n> (the result
// answered, for example 0x80FF or 0; nothing is stored unless its bits 8 to
// 15 hold 0x80); nowrite (success without storing). TESNAV_FAKE_IOASSIST_DATA
// names the file whose bytes are stored (none or empty: nothing is stored).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AssistApi.h"
#include "FakeControl.h"
#include "winspool.h"

namespace {
const char* const kFake = "ioassist";
const char* const kScript = "TESNAV_FAKE_IOASSIST";

std::string narrow(const WCHAR* text) {
  std::string out;
  while (text && *text) out.push_back(static_cast<char>(*text++));
  return out;
}

std::vector<BYTE> serverData() {
  const char* path = std::getenv("TESNAV_FAKE_IOASSIST_DATA");
  if (!path || !*path) return {};
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool store(LPCWSTR printerName, const std::vector<BYTE>& data) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (data.empty() || !OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &access)) return false;
  const DWORD rc = SetPrinterDataExW(printer, u"PrinterDriverData", u"PrinterData", REG_BINARY, data.data(),
                                     static_cast<DWORD>(data.size()));
  ClosePrinter(printer);
  return rc == ERROR_SUCCESS;
}
}  // namespace

extern "C" {

DECLSPEC_EXPORT DWORD TeskaMetaSetPrinterConfig(LPCWSTR printerName, DWORD one, BYTE addConnection) {
  fakecontrol::log(kFake, "config %s %u %u", narrow(printerName).c_str(), one, addConnection);
  return 0;
}

DECLSPEC_EXPORT DWORD TeskaMetaSetPrinterConfig2(LPCWSTR printerName, DWORD one, BYTE addConnection) {
  fakecontrol::log(kFake, "config2 %s %u %u", narrow(printerName).c_str(), one, addConnection);
  const std::string scripted = fakecontrol::setting(kScript, "result");
  const DWORD result = scripted.empty() ? 0x8001u : static_cast<DWORD>(std::strtoul(scripted.c_str(), nullptr, 0));
  if (IsAssistConfigSuccess(result) && !fakecontrol::fails(kScript, "nowrite") && printerName)
    fakecontrol::log(kFake, "stored %s", store(printerName, serverData()) ? "yes" : "no");
  return result;
}
}
