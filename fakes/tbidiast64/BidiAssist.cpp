// Our own bidirectional-assist library: the nine TM calls over a pretend
// print server. Every call goes to TESNAV_FAKE_LOG as "bidi: <call> ...", so
// a test can check the order of the calls and that every token and
// connection handed out came back.
//
// Script (TESNAV_FAKE_BIDI, comma-separated): revert, connect, ostype,
// clear, size, data (that call fails); type=<n> (server type, default 17);
// platform=<n> (platform field of the version record, default 2);
// datasize=<n> (the size answered instead of the data's); name=<text>
// (server-side printer name, default "server-" and the printer name).
// TESNAV_FAKE_BIDI_DATA names the file whose bytes are the server's device
// settings (none: no bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AssistApi.h"
#include "FakeControl.h"

namespace {
const char* const kFake = "bidi";
const char* const kScript = "TESNAV_FAKE_BIDI";
HANDLE const kToken = reinterpret_cast<HANDLE>(uintptr_t(0x7001));
HANDLE const kConnection = reinterpret_cast<HANDLE>(uintptr_t(0x7002));

std::string narrow(const WCHAR* text) {
  std::string out;
  while (text && *text) out.push_back(static_cast<char>(*text++));
  return out;
}

void copyWide(const std::string& text, WCHAR* buffer, DWORD length) {
  if (!buffer || length == 0) return;
  DWORD n = 0;
  for (; n + 1 < length && n < text.size(); ++n) buffer[n] = static_cast<unsigned char>(text[n]);
  buffer[n] = 0;
}

unsigned number(const char* word, unsigned fallback) {
  const std::string value = fakecontrol::setting(kScript, word);
  return value.empty() ? fallback : static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 0));
}

std::vector<BYTE> serverData() {
  const char* path = std::getenv("TESNAV_FAKE_BIDI_DATA");
  if (!path || !*path) return {};
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* mark(HANDLE given, HANDLE expected) { return given == expected ? "" : " wrong-handle"; }
}  // namespace

extern "C" {

DECLSPEC_EXPORT HANDLE TMRevertToPrinterSelf(DWORD event) {
  fakecontrol::log(kFake, "revert %u", event);
  return fakecontrol::fails(kScript, "revert") ? nullptr : kToken;
}

DECLSPEC_EXPORT DWORD TMGetServerType(LPCWSTR printerName, DWORD nameLength, DWORD secondLength, LPWSTR serverName,
                                      LPWSTR second) {
  const bool zeroed = serverName && second && serverName[0] == 0 && second[0] == 0;
  fakecontrol::log(kFake, "servertype %s %u %u%s", narrow(printerName).c_str(), nameLength, secondLength,
                   zeroed ? "" : " dirty-buffers");
  std::string name = fakecontrol::setting(kScript, "name");
  if (name.empty()) name = "server-" + narrow(printerName);
  copyWide(name, serverName, nameLength);
  copyWide("port-9100", second, secondLength);
  return number("type", kAssistServerType17);
}

DECLSPEC_EXPORT DWORD TMPrintConfigConnectEx(BYTE serverType, HANDLE* connection, void* reserved, LPWSTR second,
                                             DWORD* output) {
  fakecontrol::log(kFake, "connect %u %s%s", serverType, narrow(second).c_str(), reserved ? " reserved-set" : "");
  if (!connection || !output || fakecontrol::fails(kScript, "connect")) return 1;
  *connection = kConnection;
  *output = 0x55;
  return 0;
}

DECLSPEC_EXPORT DWORD TMClientOSType(HANDLE connection, BYTE serverType, OSVERSIONINFOW* version) {
  fakecontrol::log(kFake, "ostype %u %u%s", serverType, version ? version->dwOSVersionInfoSize : 0u,
                   mark(connection, kConnection));
  if (!version || fakecontrol::fails(kScript, "ostype")) return 1;
  version->dwMajorVersion = 10;
  version->dwPlatformId = number("platform", 2);
  return 0;
}

DECLSPEC_EXPORT DWORD TMSaveInformationClear(LPCWSTR printerName, BYTE serverType) {
  fakecontrol::log(kFake, "clear %s %u", narrow(printerName).c_str(), serverType);
  return fakecontrol::fails(kScript, "clear") ? 1 : 0;
}

DECLSPEC_EXPORT DWORD TMGetPrinterDataSize(HANDLE connection, BYTE serverType, const char* serverName, const char* key,
                                           const char* value, DWORD* size) {
  fakecontrol::log(kFake, "size %u %s %s %s%s", serverType, serverName ? serverName : "", key ? key : "",
                   value ? value : "", mark(connection, kConnection));
  if (!size || fakecontrol::fails(kScript, "size")) return 1;
  *size = number("datasize", static_cast<unsigned>(serverData().size()));
  return 0;
}

DECLSPEC_EXPORT DWORD TMGetPrinterData(HANDLE connection, BYTE serverType, const char*, const char*, const char*,
                                       DWORD size, BYTE* buffer) {
  fakecontrol::log(kFake, "data %u %u%s", serverType, size, mark(connection, kConnection));
  if (!buffer || fakecontrol::fails(kScript, "data")) return 1;
  const std::vector<BYTE> data = serverData();
  std::memset(buffer, 0, size);
  // A server without bytes may still answer a size of its own (datasize=).
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size() < size ? data.size() : size);
  return 0;
}

DECLSPEC_EXPORT DWORD TMPrintConfigDisConnect(HANDLE connection, DWORD reserved, BYTE serverType) {
  fakecontrol::log(kFake, "disconnect %u %u%s", reserved, serverType, mark(connection, kConnection));
  return 0;
}

#ifndef TESNAV_BIDI_WITHOUT_IMPERSONATE
DECLSPEC_EXPORT DWORD TMImpersonatePrinterClient(HANDLE token, DWORD event) {
  fakecontrol::log(kFake, "impersonate %u%s", event, mark(token, kToken));
  return 0;
}
#endif
}
