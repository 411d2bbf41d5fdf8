// The sample model loaded with the watermark plug-in's items beside the
// model loaded alone (both from the cached model): the plug-in is asked for
// its features as the capabilities database asks it (ids 42, 45, 46, 47).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "CriticalSection.h"
#include "PluginIF.h"
#include "PluginItems.h"
#include "PrinterHandle.h"
#include "PsdLoader.h"
#include "References.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

using namespace capsdb;

namespace {

struct NoPrinterData {
  static int32_t read(void*, const char16_t*, void*, uint32_t, uint32_t* needed) { return *needed = 0, 0; }
  static int32_t write(void*, const char16_t*, const void*, uint32_t) { return 1; }
};

// The watermark plug-in of the driver folder, loaded as the hosts load it.
class WatermarkHost : public PluginHost {
 public:
  bool load() {
    tesnav::spool::PrinterConfig config;
    config.name = u"Bench Watermark Printer";
    tesnav::spool::addPrinter(config);  // kept from an earlier run otherwise
    printer_ = PrinterHandle::create(config.name, 0);
    lock_.attach();
    module_ = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/Plugin/tesnavpw.dll").c_str(),
                             nullptr, 0);
    if (!module_) return false;
    auto getList = reinterpret_cast<PLUGIN_GetFuncListFn>(GetProcAddress(module_, "PLUGIN_GetFuncList"));
    PluginFuncList list{};
    if (!getList || getList(1, &list) != 1) return false;
    for (uint32_t i = 0; i < list.count; ++i) functions_[uint32_t(list.entries[i].id)] = list.entries[i].function;
    instance_ = fn<pluginfn::Create>(pluginfn::kCreate)(printer_.get(), u"watermark", &lock_, 1);
    return instance_ != nullptr;
  }
  ~WatermarkHost() override {
    if (instance_) fn<pluginfn::Release>(pluginfn::kRelease)(instance_);
    if (module_) FreeLibrary(module_);
  }
  // A new binding: the store and the feature set are made again.
  void rebind() {
    fn<pluginfn::Named>(pluginfn::kClosePlugin)(instance_, u"watermark");
    openPlugin(u"watermark");
  }

  void openPlugin(const Text&) override { fn<pluginfn::Named>(pluginfn::kOpenPlugin)(instance_, u"watermark"); }
  CDB_PluginItemRecord* listItems(const Text&) override {
    return reinterpret_cast<CDB_PluginItemRecord*>(fn<pluginfn::NoArgument>(pluginfn::kListItems)(instance_));
  }
  int32_t setItemValue(const Text&, const Text& item, const Text& value) override {
    return int32_t(fn<pluginfn::TwoArguments>(pluginfn::kSetItemValue)(instance_, const_cast<char16_t*>(item.c_str()),
                                                                       const_cast<char16_t*>(value.c_str())));
  }
  CDB_PluginItemInfo* getItemInfo(const Text&, const Text& item) override {
    return reinterpret_cast<CDB_PluginItemInfo*>(
        fn<pluginfn::OneArgument>(pluginfn::kGetItemInfo)(instance_, const_cast<char16_t*>(item.c_str())));
  }
  void checkItem(const Text&, const Text& item, int32_t* result) override {
    fn<pluginfn::TwoArguments>(pluginfn::kCheckItem)(instance_, const_cast<char16_t*>(item.c_str()), result);
  }
  void releaseRecord(const Text&, void* record) override {
    fn<pluginfn::OneArgument>(pluginfn::kReleaseRecord)(instance_, record);
  }

 private:
  template <typename F>
  F fn(uint32_t id) {
    return reinterpret_cast<F>(functions_.at(id));
  }
  std::unique_ptr<PrinterHandle> printer_;
  CriticalSection lock_;
  HMODULE module_ = nullptr;
  std::map<uint32_t, void*> functions_;
  void* instance_ = nullptr;
};

double loadOnce(PluginItemSource* plugin) {
  const auto start = std::chrono::steady_clock::now();
  CDB_DataAccess_S data{nullptr, &NoPrinterData::read, &NoPrinterData::write};
  PsdLoader loader{PrinterDataAccessor(data)};
  loader.setModulePath(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcd.dll"));
  ItemTable items;
  bool customized = false;
  std::vector<PluginItemSource*> plugins;
  if (plugin) plugins.push_back(plugin);
  if (!loader.load(u"Teska Sample Printer", items, customized, plugins)) return -1;
  items.recomputeAll();  // the plug-in's items are asked for their values and states
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void loadWithWatermark(benchmark::State& state) {
  WatermarkHost host;
  if (!host.load()) return state.SkipWithError("the watermark plug-in cannot be loaded");
  PluginAccess access(u"watermark", &host);
  host.openPlugin(u"watermark");
  loadOnce(nullptr);  // the cached model is written once
  double plain = 0, withPlugin = 0;
  for (auto _ : state) {
    const double a = loadOnce(nullptr);
    host.rebind();
    const double b = loadOnce(&access);
    if (a < 0 || b < 0) return state.SkipWithError("load failed");
    plain += a;
    withPlugin += b;
    state.SetIterationTime(b);
  }
  const double n = double(state.iterations());
  state.counters["model_ms"] = plain / n * 1000;
  state.counters["with_plugin_ms"] = withPlugin / n * 1000;
  state.counters["ratio"] = withPlugin / plain;
  state.SetLabel(withPlugin / plain <= 1.2 ? "within 1.2x: met" : "within 1.2x: missed");
}

}  // namespace

BENCHMARK(loadWithWatermark)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
