// One input is the model package (a ZIP of model documents, check entries
// and the inner document) beside the capabilities module: it is loaded for
// model "F" with empty printer data, as the database loads it on first use,
// and the loaded items are recomputed and described.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "ItemTable.h"
#include "PsdLoader.h"
#include "References.h"
#include "tesnav/Paths.h"

using namespace capsdb;

namespace {

// Printer data that holds nothing and keeps what is written for one load.
struct Store {
  std::map<std::u16string, Bytes> values;
  static int32_t read(void* c, const char16_t* n, void* b, uint32_t s, uint32_t* need) {
    auto& v = static_cast<Store*>(c)->values;
    auto it = v.find(n);
    if (it == v.end()) return *need = 0, 0;
    *need = uint32_t(it->second.size());
    if (!b || s < it->second.size()) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(b));
    return 1;
  }
  static int32_t write(void* c, const char16_t* n, const void* d, uint32_t s) {
    auto* p = static_cast<const uint8_t*>(d);
    static_cast<Store*>(c)->values[n] = Bytes(p, p + s);
    return 1;
  }
};

const std::string& folder() {
  static const std::string dir = [] {
    setMeasureQuery([] { return std::string("0"); });
    char name[] = "/tmp/package-fuzz-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(folder() + "/tesnavcd.psz", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Store store;
  PsdLoader loader(PrinterDataAccessor(CDB_DataAccess_S{&store, &Store::read, &Store::write}));
  loader.setModulePath(tesnav::windowsPath(folder() + "/tesnavcd.dll"));
  ItemTable items;
  bool customized = false;
  try {
    if (!loader.load(u"F", items, customized, {})) return 0;
    items.recomputeAll();
    for (CapsItem* item : items.items()) item->getDescription();
  } catch (const std::out_of_range&) {
    // a model item whose value expression gives no value
  }
  return 0;
}
