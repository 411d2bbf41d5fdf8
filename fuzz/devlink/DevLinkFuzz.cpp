// What a device answers, read by the capabilities database module: the
// input is the description of the device the fake device-link libraries of
// the driver folder answer for (TESNAV_FAKE_DEVICE), so its model, trays,
// media types, options, interpreters and faults all come from the input.
// A database object of the sample model runs its device update
// (CDB_DoUpdateNow) as the driver core calls it, and its values are read
// back. Every input starts from the same printer data: the store is a copy
// of the one the first object left.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CdbExports.h"
#include "SamplePrinter.h"
#include "tesnav/Root.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Store {
  std::map<std::u16string, Bytes> values;
  static int32_t read(void* ctx, const char16_t* name, void* buffer, uint32_t size, uint32_t* needed) {
    auto& values = static_cast<Store*>(ctx)->values;
    auto it = values.find(name);
    if (it == values.end()) {
      if (needed) *needed = 0;
      return 0;
    }
    if (needed) *needed = uint32_t(it->second.size());
    if (!buffer || size < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(buffer));
    return 1;
  }
  static int32_t write(void* ctx, const char16_t* name, const void* data, uint32_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    static_cast<Store*>(ctx)->values[name] = Bytes(p, p + size);
    return 1;
  }
};

char16_t* copyText(const char16_t* text) {
  std::u16string s(text);
  auto* p = new char16_t[s.size() + 1];
  std::copy(s.begin(), s.end(), p);
  p[s.size()] = 0;
  return p;
}
char16_t* driverName(void*) { return copyText(fuzz_sample::kDriver); }
char16_t* printerName(void*) { return copyText(fuzz_sample::kPrinter); }
char16_t* portInfo(void*) { return copyText(u"public"); }
void freeText(char16_t* text) { delete[] text; }

template <typename F>
F proc(HMODULE module, const char* name) {
  F f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!f) std::abort();
  return f;
}

struct Module {
  CDB_CreateObjectFn create;
  CDB_ReleaseObjectFn release;
  CDB_DoUpdateNowFn updateNow;
  CDB_GetItemCurrentValueFn getValue;
  CDB_GetModelNameFn modelName;
  CDB_GetNameListFn featureNames;
  CDB_ReleaseListFn releaseList;
  CDB_ReleaseStreamFn releaseStream;
  std::string description;  // the file the fakes read
  Store pristine;
};

void* createObject(const Module& m, Store& store) {
  CDB_DataAccess_S data{&store, &Store::read, &Store::write};
  CDB_PrinterInfoAccess_S info{nullptr, &driverName, &printerName, &portInfo, &freeText};
  return m.create(fuzz_sample::kModel, &data, &info, u"alice", 1, 0, nullptr);
}

const Module& module() {
  static const Module m = [] {
    fuzz_sample::addSamplePrinter();
    HMODULE cd = fuzz_sample::driverModule("tesnavcd.dll");
    Module out{proc<CDB_CreateObjectFn>(cd, "CDB_CreateObject"),
               proc<CDB_ReleaseObjectFn>(cd, "CDB_ReleaseObject"),
               proc<CDB_DoUpdateNowFn>(cd, "CDB_DoUpdateNow"),
               proc<CDB_GetItemCurrentValueFn>(cd, "CDB_GetItemCurrentValue"),
               proc<CDB_GetModelNameFn>(cd, "CDB_GetModelName"),
               proc<CDB_GetNameListFn>(cd, "CDB_GetFeatureNameList"),
               proc<CDB_ReleaseListFn>(cd, "CDB_ReleaseList"),
               proc<CDB_ReleaseStreamFn>(cd, "CDB_ReleaseStream"),
               tesnav::rootFolder() + "/fuzz-device.txt",
               {}};
    setenv("TESNAV_FAKE_DEVICE", out.description.c_str(), 1);
    unsetenv("TESNAV_FAKE_LOG");
    std::ofstream(out.description, std::ios::trunc);
    // The first object loads the model package and leaves its cache behind.
    void* first = createObject(out, out.pristine);
    if (!first) std::abort();
    out.release(first);
    return out;
  }();
  return m;
}

void readValues(const Module& m, void* h) {
  for (const char16_t* name : {u"memory", u"hdd", u"optionaltray", u"finisher", u"geneinneritem_inputtray_tray1",
                               u"geneinneritem_maxpapersize", u"pdl", u"colorbw"}) {
    if (char16_t* text = m.getValue(h, name)) m.releaseStream(text);
  }
  if (char16_t* text = m.modelName(h)) m.releaseStream(text);
  if (CdbNameRecord* list = m.featureNames(h)) m.releaseList(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Module& m = module();
  {
    std::ofstream out(m.description, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Store store = m.pristine;
  void* h = createObject(m, store);
  if (!h) std::abort();  // the model and its cache are good
  m.updateNow(h);
  readValues(m, h);
  m.release(h);
  // A second object over what the update stored (custom media types, model).
  if (void* again = createObject(m, store)) {
    readValues(m, again);
    m.release(again);
  }
  return 0;
}
