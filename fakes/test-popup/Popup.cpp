// Test stand-in of the pop-up library: the eight PON_ exports over data kept
// in memory per pop-up object. Code data of an item is a packed settings
// stream of {"item": <item>, "usercode": "4711"}; the item "missing" has
// none. Script (TESNAV_FAKE_PON_FAIL): load, create (null object), getdata,
// setdata, codedata (the calls answer 0), grown (the stored data gains a
// byte before each copy, as a store another process changed between a size
// query and its copy), grownonce (the same before the first copy only),
// popup (a pop-up is needed),
// when=<item>:<value> (a pop-up is needed when the item's current value in
// the metadata's capabilities database is that value),
// declined (pop-up results are 0), cancel (the dialog is cancelled). Calls
// go to TESNAV_FAKE_LOG. With TESNAV_FAKE_PON_ANSWERS naming a file, each
// dialog's answer is kept there under its text (the devmode stamp): 0 when
// cancelled, else 1; the pop-up result of a stamp with an answer is that
// answer, whichever process asks.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "CapsDBIF.h"
#include "FakeControl.h"
#include "MetaDataIF.h"
#include "PondaApi.h"
#include "windows.h"

namespace {
const char* const kFake = "pon";
const char* const kScript = "TESNAV_FAKE_PON_FAIL";

struct Pon {
  std::vector<BYTE> data[2];
};

std::string narrow(const WCHAR* text) {
  std::string out;
  while (text && *text) out.push_back(static_cast<char>(*text++));
  return out;
}

std::vector<BYTE> pack(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::vector<BYTE> blob(4 + size);
  uint32_t n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) blob[i] = static_cast<BYTE>(n >> (8 * i));
  compress(blob.data() + 4, &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
  blob.resize(4 + size);
  return blob;
}

const char* answersPath() {
  const char* path = std::getenv("TESNAV_FAKE_PON_ANSWERS");
  return path && *path ? path : nullptr;
}

void keepAnswer(const std::string& stamp, int answer) {
  if (!answersPath()) return;
  std::ofstream(answersPath(), std::ios::app) << stamp << " " << answer << "\n";
}

// "<item>:<value>" against the database behind the metadata.
bool currentValueIs(MetaDataIF* metaData, const std::string& condition) {
  const size_t colon = condition.find(':');
  CapsDBIF* caps = metaData->getCapsDB(0);
  if (colon == std::string::npos || !caps) return false;
  const std::string item = condition.substr(0, colon);
  char16_t* value = caps->getItemCurrentValue(std::u16string(item.begin(), item.end()).c_str());
  const bool same = value && narrow(value) == condition.substr(colon + 1);
  if (value) caps->releaseStream(value);
  return same;
}

#ifndef TESNAV_PON_WITHOUT_RESULT
// The last answer kept for the stamp; -1 when none.
int keptAnswer(const std::string& stamp) {
  if (!answersPath()) return -1;
  std::ifstream in(answersPath());
  int found = -1;
  std::string key;
  int answer = 0;
  while (in >> key >> answer)
    if (key == stamp) found = answer;
  return found;
}
#endif

// The two-call size protocol: filled only when the buffer is the data's size.
int32_t answer(const std::vector<BYTE>& data, BYTE* buffer, uint32_t bufferSize, uint32_t* dataSize) {
  *dataSize = static_cast<uint32_t>(data.size());
  if (buffer && bufferSize == data.size()) std::memcpy(buffer, data.data(), data.size());
  return 1;
}
}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return fakecontrol::dllEntry(kFake, reason, kScript, "load");
}

DECLSPEC_EXPORT void* PON_CreateTesPon(PrinterHandle* printer, const WCHAR* driver, const WCHAR* directory) {
  if (!printer || !driver || !directory || fakecontrol::fails(kScript, "create")) {
    fakecontrol::log(kFake, "refused create");
    return nullptr;
  }
  fakecontrol::log(kFake, "create %s [%s]", narrow(driver).c_str(), narrow(directory).c_str());
  return new (std::nothrow) Pon;
}

DECLSPEC_EXPORT void PON_ReleaseTesPon(void* pon) {
  fakecontrol::log(kFake, "release");
  delete static_cast<Pon*>(pon);
}

DECLSPEC_EXPORT int32_t PON_GetData(void* pon, uint32_t kind, BYTE* buffer, uint32_t bufferSize, uint32_t* dataSize) {
  fakecontrol::log(kFake, "getdata %u %u", kind, bufferSize);
  if (!pon || kind > 1 || !dataSize || fakecontrol::fails(kScript, "getdata")) return 0;
  std::vector<BYTE>& data = static_cast<Pon*>(pon)->data[kind];
  // The store changes between the size query and the copy: at every copy
  // ("grown"), or at the first copy only ("grownonce").
  static bool grownOnce = false;
  const bool once = buffer && fakecontrol::fails(kScript, "grownonce") && !grownOnce;
  if (once) grownOnce = true;
  if ((buffer && fakecontrol::fails(kScript, "grown")) || once) data.push_back(0);
  return answer(data, buffer, bufferSize, dataSize);
}

DECLSPEC_EXPORT int32_t PON_SetData(void* pon, uint32_t kind, const BYTE* bytes, uint32_t size) {
  fakecontrol::log(kFake, "setdata %u %u", kind, size);
  if (!pon || kind > 1 || !bytes || !size || fakecontrol::fails(kScript, "setdata")) return 0;
  static_cast<Pon*>(pon)->data[kind].assign(bytes, bytes + size);
  return 1;
}

DECLSPEC_EXPORT int32_t PON_IsNeededPopup(void* pon, MetaDataIF* metaData) {
  fakecontrol::log(kFake, "isneeded");
  if (!pon || !metaData) return 0;
  if (fakecontrol::fails(kScript, "popup")) return 1;
  const std::string when = fakecontrol::setting(kScript, "when");
  return !when.empty() && currentValueIs(metaData, when) ? 1 : 0;
}

DECLSPEC_EXPORT void PON_PopupDialog(void* pon, const WCHAR* text) {
  if (!pon || !text) return;
  fakecontrol::log(kFake, "popup %s", narrow(text).c_str());
  keepAnswer(narrow(text), fakecontrol::fails(kScript, "cancel") ? 0 : 1);
}

DECLSPEC_EXPORT int32_t PON_GetCodeData(void* pon, const WCHAR* item, BYTE* buffer, uint32_t bufferSize,
                                        uint32_t* dataSize) {
  fakecontrol::log(kFake, "codedata %s %u", narrow(item).c_str(), bufferSize);
  if (!pon || !item || !dataSize || fakecontrol::fails(kScript, "codedata")) return 0;
  std::string name = narrow(item);
  if (name == "missing") return 0;
  return answer(pack("{\"item\":\"" + name + "\",\"usercode\":\"4711\"}"), buffer, bufferSize, dataSize);
}

#ifndef TESNAV_PON_WITHOUT_RESULT
DECLSPEC_EXPORT int32_t PON_GetPopupResult(void* pon, const WCHAR* item, uintptr_t first, uintptr_t second) {
  fakecontrol::log(kFake, "result %s %lu %lu", narrow(item).c_str(), static_cast<unsigned long>(first),
                   static_cast<unsigned long>(second));
  if (!pon || !item) return 0;
  const int kept = keptAnswer(narrow(item));
  if (kept >= 0) return kept;
  return fakecontrol::fails(kScript, "declined") ? 0 : 1;
}
#endif
}
