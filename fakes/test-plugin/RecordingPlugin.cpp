// Test stand-in of a plug-in: PLUGIN_GetFuncList with the ids the host
// calls, each recording its call in TESNAV_FAKE_LOG as "plugin-<tag>: ...".
// Built as "full" (kind 3: every id, with id 40 listed twice, the later one
// answering 401) and "border" (kind 1: ids 0, 1, 20, 21, 25 only).
// Script (TESNAV_FAKE_PLUGIN_FAIL): "<tag>.load" (DllMain refuses),
// "<tag>.list" (PLUGIN_GetFuncList answers 0), "<tag>.nocreate" (no id 0);
// "<tag>.data=<text>" sets the job data text of ids 24/25.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "FakeControl.h"
#include "FakePluginList.h"
#include "PluginIF.h"
#include "windows.h"
#include "tesnav/ModuleImage.h"

#ifndef TESNAV_PLUGIN_TAG
#define TESNAV_PLUGIN_TAG "full"
#endif

namespace {
const char* const kScript = "TESNAV_FAKE_PLUGIN_FAIL";
const std::string kTag = TESNAV_PLUGIN_TAG;
const std::string kFake = "plugin-" + kTag;

bool fails(const char* word) { return fakecontrol::fails(kScript, (kTag + "." + word).c_str()); }

std::string narrow(const WCHAR* text) {
  if (!text) return "(null)";
  std::string out;
  while (*text) out.push_back(static_cast<char>(*text++));
  return out;
}

#define LOG(...) fakecontrol::log(kFake.c_str(), __VA_ARGS__)

struct Instance {
  std::string name;
};

std::string jobData() {
  std::string text = fakecontrol::setting(kScript, (kTag + ".data").c_str());
  return text.empty() ? kTag + "-data" : text;
}

void* create(PrinterHandle* printer, const WCHAR* name, CriticalSection* lock, int32_t mode) {
  LOG("create %s mode=%d printer=%s lock=%s", narrow(name).c_str(), mode, printer ? "yes" : "no", lock ? "yes" : "no");
  return new (std::nothrow) Instance{narrow(name)};
}
void release(void* instance) {
  LOG("release %s", instance ? static_cast<Instance*>(instance)->name.c_str() : "(null)");
  delete static_cast<Instance*>(instance);
}
LONG_PTR begin(void*, const WCHAR* name) {
  LOG("10 %s", narrow(name).c_str());
  return 10;
}
LONG_PTR end(void*, const WCHAR* name) {
  LOG("11 %s", narrow(name).c_str());
  return 11;
}
void dialog(void*, HWND parent, MetaDataIF* metaData) {
  LOG("12 %p %p", static_cast<void*>(parent), static_cast<void*>(metaData));
}
LONG_PTR openFirst(void*, const WCHAR* name) {
  LOG("40 first %s", narrow(name).c_str());
  return 400;
}
LONG_PTR openLast(void*, const WCHAR* name) {
  LOG("40 %s", narrow(name).c_str());
  return 401;
}
LONG_PTR closePlugin(void*, const WCHAR* name) {
  LOG("41 %s", narrow(name).c_str());
  return 41;
}
// Records handed out (42, 45) come back through 47 and are freed here.
LONG_PTR listItems(void*) {
  LOG("42 alloc");
  return reinterpret_cast<LONG_PTR>(new int(42));
}
LONG_PTR attach(void*, void* record) {
  LOG("43 %s", record ? "record" : "null");
  return 43;
}
LONG_PTR setValue(void*, void* item, void* value) {
  LOG("44 %s=%s", narrow(static_cast<const WCHAR*>(item)).c_str(), narrow(static_cast<const WCHAR*>(value)).c_str());
  return 1;
}
LONG_PTR itemInfo(void*, void* item) {
  LOG("45 alloc %s", narrow(static_cast<const WCHAR*>(item)).c_str());
  return reinterpret_cast<LONG_PTR>(new int(45));
}
LONG_PTR check(void*, void* item, void* result) {
  LOG("46 %s", narrow(static_cast<const WCHAR*>(item)).c_str());
  if (result) *static_cast<int32_t*>(result) = 1;
  return 46;
}
LONG_PTR releaseRecord(void*, void* record) {
  LOG("47 free %d", record ? *static_cast<int*>(record) : 0);
  delete static_cast<int*>(record);
  return 47;
}
LONG_PTR createJob(void*, uint32_t type, void*, void*) {
  LOG("20 %u", type);
  return 20;
}
LONG_PTR releaseJob(void*, void*, void*) {
  LOG("21");
  return 21;
}
void dataSize(void*, uint32_t event, void*, void*, uint32_t* size) {
  LOG("24 %u", event);
  if (size) *size = static_cast<uint32_t>(jobData().size() + 1);
}
void jobEvent(void*, uint32_t event, void*, void*, uint32_t length, BYTE* buffer) {
  LOG("25 %u %u %s", event, length, buffer ? "buffer" : "null");
  std::string text = jobData();
  if (buffer && length) std::memcpy(buffer, text.c_str(), std::min<size_t>(length, text.size() + 1));
}
void call28(void*, void*, void*) { LOG("28"); }
uint32_t call29(void*, const WCHAR* name, void*, void*, uint32_t c, void*, void*) {
  LOG("29 %s %u", narrow(name).c_str(), c);
  return c ? 0x101u : 0x100u;  // only the low byte counts
}

#define ENTRY(id, f) \
  PluginFuncEntry { id, reinterpret_cast<void*>(f) }
[[maybe_unused]] std::vector<PluginFuncEntry> entries() {
  std::vector<PluginFuncEntry> list;
  if (!fails("nocreate")) list.push_back(ENTRY(0, create));
  list.push_back(ENTRY(1, release));
  if (kTag == "border") {
    list.push_back(ENTRY(20, createJob));
    list.push_back(ENTRY(21, releaseJob));
    list.push_back(ENTRY(0x100000019ull, jobEvent));  // id 25; only the low 32 bits count
    return list;
  }
  const PluginFuncEntry full[] = {
      ENTRY(10, begin),       ENTRY(11, end),       ENTRY(12, dialog),        ENTRY(40, openFirst),
      ENTRY(41, closePlugin), ENTRY(42, listItems), ENTRY(43, attach),        ENTRY(44, setValue),
      ENTRY(45, itemInfo),    ENTRY(46, check),     ENTRY(47, releaseRecord), ENTRY(20, createJob),
      ENTRY(21, releaseJob),  ENTRY(24, dataSize),  ENTRY(25, jobEvent),      ENTRY(28, call28),
      ENTRY(29, call29),      ENTRY(40, openLast),
  };
  list.insert(list.end(), std::begin(full), std::end(full));
  return list;
}

std::vector<PluginFuncEntry> gEntries;
}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return fakecontrol::dllEntry(kFake.c_str(), reason, kScript, (kTag + ".load").c_str());
}

#ifndef TESNAV_PLUGIN_WITHOUT_LIST
DECLSPEC_EXPORT int32_t PLUGIN_GetFuncList(uint32_t version, PluginFuncList* list) {
  LOG("list %u", version);
  if (!list || fails("list")) return 0;
  gEntries = entries();
  return fakecontrol::fillFuncList(list, kTag == "border" ? 1 : 3, gEntries.data(), gEntries.size());
}
#endif
}

// The module image the stand-in lays out, so that a host can read and patch
// the plug-in's MessageBoxW import as it does a Windows module's.
namespace {
const char kResourceByte[] = "x";
const TesnavResourceEntry kResources[] = {{RT_RCDATA, MAKEINTRESOURCEW(1), 1033, kResourceByte, 1}};
}  // namespace
TESNAV_MODULE_IMAGE(kResources, 4096)

// Where the plug-in's own MessageBoxW calls go (its import slot).
extern "C" DECLSPEC_EXPORT void* TestPlugin_MessageBoxTarget() {
  return tesnav_user32_slots()[tesnav::image::kMessageBoxW];
}
