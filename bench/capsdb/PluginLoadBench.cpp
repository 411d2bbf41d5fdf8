// The sample model loaded with the watermark plug-in's items beside the
// model loaded alone (both from the cached model): the plug-in is asked for
// its features as the capabilities database asks it (ids 42, 45, 46, 47).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "CriticalSection.h"
#include "MemoryPrinterData.h"
#include "PluginIF.h"
#include "PluginItems.h"
#include "PrinterHandle.h"
#include "PsdLoader.h"
#include "References.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"

using namespace capsdb;

namespace {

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

// One load from the cached model, the plug-in's items asked for their values
// and states; with the plug-in, its binding is made again first (a new store
// and feature set, as at every creation of a database).
double loadOnce(MemoryPrinterData& data, WatermarkHost* host, PluginItemSource* plugin) {
  const auto start = std::chrono::steady_clock::now();
  if (host) host->rebind();
  PsdLoader loader{PrinterDataAccessor(data.record())};
  loader.setModulePath(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcd.dll"));
  ItemTable items;
  bool customized = false;
  std::vector<PluginItemSource*> plugins;
  if (plugin) plugins.push_back(plugin);
  if (!loader.load(u"Teska Sample Printer", items, customized, plugins) || !loader.usedCache()) return -1;
  items.recomputeAll();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// rebind: every load binds the plug-in anew (id 41, then 40), as a new
// database of a new plug-in object does; otherwise the plug-in stays bound
// and only its items join the load.
void loadWithWatermark(benchmark::State& state, bool rebind) {
  WatermarkHost host;
  if (!host.load()) return state.SkipWithError("the watermark plug-in cannot be loaded");
  PluginAccess access(u"watermark", &host);
  host.openPlugin(u"watermark");
  MemoryPrinterData data;
  loadOnce(data, nullptr, nullptr);  // writes the cached model
  double plain = 0, withPlugin = 0;
  for (auto _ : state) {
    const double a = loadOnce(data, nullptr, nullptr);
    const double b = loadOnce(data, rebind ? &host : nullptr, &access);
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

BENCHMARK_CAPTURE(loadWithWatermark, bound, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(loadWithWatermark, rebound, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
