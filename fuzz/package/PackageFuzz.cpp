// One input is the model package (a ZIP of model documents, check entries
// and the inner document) beside the capabilities module: it is loaded for
// model "F" with empty printer data, as the database loads it on first use,
// and the loaded items are recomputed and described.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../capsdb/SmallModel.h"

using namespace capsdb;
using capsdb_fuzz::Store;

namespace {

const std::string& folder() {
  static const std::string dir = [] {
    setMeasureQuery([] { return std::string("0"); });
    // In the stand-in root, so that no run leaves a folder behind elsewhere.
    return tesnav::rootSubfolder("package-fuzz");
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
