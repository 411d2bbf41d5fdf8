// Model loading from the package and from the cached model, for the sample
// model and a generated large one (about 2,000 items and 20,000 rules), and
// the recompute after one value is set.
#include <benchmark/benchmark.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "ItemTable.h"
#include "PsdLoader.h"
#include "References.h"
#include "tesnav/Paths.h"
#include "MemoryPrinterData.h"

using namespace capsdb;

namespace {

// Times how long a printer model takes to load and to recompute. The model is named by a module
// path and a model name; largeModel() writes its own package to a temporary folder, while
// sampleModel() points at the driver folder. All benchmarks load through loadModel(), with a
// MemoryPrinterData as the store for the cached model. Whether that store is new or already filled
// decides between a package load and a cache load, and each load benchmark checks that it got the
// kind it measures. The recompute benchmarks load once, untimed, and then work on the same
// ItemTable throughout.
struct Model {
  std::u16string modulePath;
  std::u16string name;
};

Model sampleModel() {
  return {tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcd.dll"), u"Teska Sample Printer"};
}

// 2,000 pick-one items of 4 options; each item has 2 rules and each option
// 2 rules (20,000 rules), every rule naming one of the items near it.
std::string largeModelXml() {
  const int items = 2000;
  std::string x = "<psd version=\"1.1\"><model id=\"Large\">";
  // Wraps the index at both ends, since % keeps the sign of a negative number in C++. For item 0
  // and option 3, i - o * 5 is -15; -15 % 2000 stays -15, adding 2000 gives 1985, so the rule
  // names item_1985.
  auto name = [&](int k) { return "item_" + std::to_string(((k % items) + items) % items); };
  for (int i = 0; i < items; ++i) {
    // Each item gets two bytes of its own: item 3 has offset 6 and size 2, and item 4 starts at 8.
    x += "<item name=\"" + name(i) + "\" type=\"pickone\" default=\"o0\" priority=\"" + std::to_string(i) +
         "\"><datainfo id=\"0\" offset=\"" + std::to_string(i * 2) + "\" type=\"short\" size=\"2\"/>";
    for (int o = 0; o < 4; ++o) {
      x += "<pickone name=\"o" + std::to_string(o) + "\"><datavalue id=\"0\" value=\"" + std::to_string(o) + "\"/>";
      if (o > 0) {
        x += "<constraint><condition expression=\"" + name(i + o * 7) + " == o3\"/></constraint>";
        x += "<constraint><condition expression=\"" + name(i - o * 5) + " == o2\"/><condition expression=\"" +
             name(i + 11) + " != o0\"/></constraint>";
      } else {
        x += "<constraint><condition expression=\"" + name(i + 3) + " is nothing\"/></constraint>";
        // The options run from o0 to o3, so this rule compares with a value that the named item
        // does not offer.
        x += "<constraint><condition expression=\"" + name(i + 13) + " == o9\"/></constraint>";
      }
      x += "</pickone>";
    }
    // For item 0 this names item_1999, which closes the chain of neighbours into a ring.
    x += "<constraint hidden=\"yes\"><condition expression=\"" + name(i - 1) + " == o3\"/></constraint>";
    x += "<constraint fixvalue=\"o0\"><condition expression=\"" + name(i + 17) + " == o2\"/><condition expression=\"" +
         name(i + 19) + " == o2\"/></constraint>";
    x += "</item>";
  }
  return x + "</model></psd>";
}

Model largeModel() {
  // The capture macro puts its arguments into the benchmark's body, so largeModel() is called at
  // each run of a body that uses it. The static keeps it to one generated package per process,
  // which all the large benchmarks share.
  static Model model = [] {
    // Has to be a writable array: mkdtemp replaces the X characters in place with the name it
    // created.
    char dir[] = "/tmp/capsdb-bench-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    std::string path = std::string(dir) + "/tesnavcd.psz";
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    std::string doc = largeModelXml();
    std::string inner = "<innerpsd/>";
    for (auto& e :
         {std::make_pair(std::string("Large.xml"), &doc), std::make_pair(std::string("InnerData.psd"), &inner)}) {
      zip_fileinfo info{};
      zipOpenNewFileInZip(zf, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(zf, e.second->data(), unsigned(e.second->size()));
      // An entry must be closed before the next one is opened in the same archive.
      zipCloseFileInZip(zf);
    }
    // Writes the archive's central directory, without which the package cannot be read, so it
    // comes before the model is returned.
    zipClose(zf, nullptr);
    return Model{tesnav::windowsPath(std::string(dir) + "/tesnavcd.dll"), u"Large"};
  }();
  return model;
}

bool loadModel(const Model& model, MemoryPrinterData& data, ItemTable& items, bool& usedCache) {
  // The record holds a pointer to data, so data has to outlive the loader.
  PsdLoader loader{PrinterDataAccessor(data.record())};
  loader.setModulePath(model.modulePath);
  bool customized = false;
  bool ok = loader.load(model.name, items, customized, {});
  usedCache = loader.usedCache();
  return ok;
}

void loadFromPackage(benchmark::State& state, const Model& model) {
  for (auto _ : state) {
    // A new, empty store in each iteration leaves no cached model to find, which forces the load
    // from the package. Moving it out of the loop would turn later iterations into cache loads.
    MemoryPrinterData data;
    ItemTable items;
    bool cached = true;
    if (!loadModel(model, data, items, cached) || cached) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(items.size());
  }
}

void loadFromCache(benchmark::State& state, const Model& model) {
  MemoryPrinterData data;
  {
    ItemTable items;
    bool cached;
    // Untimed first load that leaves the cached model in data; the timed loads below use the same
    // store with a new item table.
    loadModel(model, data, items, cached);
  }
  for (auto _ : state) {
    ItemTable items;
    bool cached = false;
    if (!loadModel(model, data, items, cached) || !cached) state.SkipWithError("cache not used");
    benchmark::DoNotOptimize(items.size());
  }
}

void setOneValue(benchmark::State& state, const Model& model, const Text& name, const Text& a, const Text& b) {
  MemoryPrinterData data;
  ItemTable items;
  bool cached;
  if (!loadModel(model, data, items, cached)) return state.SkipWithError("load failed");
  items.recomputeAll();
  items.recomputeAfterChange({});  // builds the dependency index
  CapsItem* item = items.find(name);
  if (!item) return state.SkipWithError("no item");
  bool flip = false;
  size_t refreshed = 0;
  for (auto _ : state) {
    // Alternates a, b, a and so on, so that each iteration sets a value different from the one
    // before.
    flip = !flip;
    item->setValue(flip ? a : b, 0);
    items.recomputeAfterChange({name});
    refreshed += items.lastRefreshCount();
  }
  state.counters["items"] = double(items.size());
  // kAvgIterations divides the sum by the number of iterations, so the counter shows the items
  // refreshed per change.
  state.counters["refreshed"] = benchmark::Counter(double(refreshed), benchmark::Counter::kAvgIterations);
}

void fullRecompute(benchmark::State& state, const Model& model) {
  MemoryPrinterData data;
  ItemTable items;
  bool cached;
  if (!loadModel(model, data, items, cached)) return state.SkipWithError("load failed");
  for (auto _ : state) items.recomputeAll();
  state.counters["items"] = double(items.size());
}

// The constant exists for its initializer, which installs the measure query before main() starts
// and so before a model is loaded. Every query is answered with "0".
const int kMetric = [] {
  setMeasureQuery([] { return std::string("0"); });
  return 0;
}();

}  // namespace

BENCHMARK_CAPTURE(loadFromPackage, sample, sampleModel())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadFromCache, sample, sampleModel())->Unit(benchmark::kMillisecond);
// The count is fixed at two instead of letting the library choose one.
BENCHMARK_CAPTURE(loadFromPackage, large, largeModel())->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(loadFromCache, large, largeModel())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(setOneValue, sample_duplex, sampleModel(), u"duplex", u"opentoleft", u"off")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(setOneValue, large_item, largeModel(), u"item_1000", u"o1", u"o0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fullRecompute, sample, sampleModel())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fullRecompute, large, largeModel())->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
