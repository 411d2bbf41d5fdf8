// The radio click of gui_bench over the sample model's own capabilities
// database: a page of 40 of the model's pick-one features (the first two
// options of each as radio buttons, each with its balloon icon), a click
// until the last coordinator has shown the model again, beside the
// database's own work for that change (the set and one item read per
// watched feature) in the same loop. "ratio" is the first over the second;
// the goal is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CapsDBIF.h"
#include "CriticalSection.h"
#include "ItemRecord.h"
#include "MetaData.h"
#include "PrinterHandle.h"
#include "RadioPage.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "winspool.h"

namespace {

namespace fs = std::filesystem;
using radiobench::Feature;
using radiobench::RadioPage;

constexpr size_t kFeatures = 40;
const char16_t* const kPrinter = u"Bench Office";

// The sample printer's metadata, over the driver folder's own modules.
struct SampleMetaData {
  CriticalSection lock;
  HMODULE module = nullptr;
  std::unique_ptr<PrinterHandle> printer;
  std::unique_ptr<MetaDataIF> meta;

  SampleMetaData() {
    module = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE);
    lock.attach();
    printer = PrinterHandle::create(kPrinter, 0);
    meta.reset(CreateMetaData(module, &lock, printer.get(), 2, nullptr));
  }
  ~SampleMetaData() {
    meta.reset();
    lock.detach();
    if (module) FreeLibrary(module);
  }
  CapsDBIF* caps() const { return meta ? meta->getCapsDB(0) : nullptr; }
};

// The model's first pick-one features that are shown and free, with two options or more.
std::vector<Feature> pickOneFeatures(CapsDBIF* caps) {
  std::vector<Feature> features;
  for (auto* node = caps ? caps->getFeatureNameList() : nullptr; node && features.size() < kFeatures;
       node = node->next) {
    const std::u16string name = recordText(node->text);
    ItemRecord item = fetchItemRecord(caps, name);
    if (!item || recordText(item->kind) != u"pickone" || item->hidden || item->disabled || item->locked) continue;
    const auto* first = static_cast<const CdbPickOneRecord*>(item->kindRecord);
    if (!first || !first->next) continue;
    features.push_back({name, recordText(first->name), recordText(first->next->name)});
  }
  return features;
}

void databaseWork(CapsDBIF* caps, const std::vector<Feature>& features, const std::u16string& value) {
  caps->setItemCurrentValue(features.front().name.c_str(), value.c_str(), 0);
  for (const Feature& feature : features) benchmark::DoNotOptimize(fetchItemRecord(caps, feature.name));
}

void BM_SampleRadioClickOverDatabase(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  SampleMetaData sample;
  CapsDBIF* caps = sample.caps();
  const std::vector<Feature> features = pickOneFeatures(caps);
  if (features.size() < kFeatures) {
    state.SkipWithError(("the sample model has too few pick-one features: " + std::to_string(features.size()) +
                         (caps ? "" : " (no database)"))
                            .c_str());
    return;
  }
  RadioPage page(sample.meta.get(), features);
  Clock::duration database{}, clicking{};
  size_t index = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    databaseWork(caps, features, index ? features.front().first : features.front().second);
    const auto middle = Clock::now();
    page.click(index = 1 - index);
    clicking += Clock::now() - middle;
    database += middle - start;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["click_us"] = std::chrono::duration<double, std::micro>(clicking).count() / runs;
  state.counters["database_us"] = std::chrono::duration<double, std::micro>(database).count() / runs;
  state.counters["ratio"] = double(clicking.count()) / double(database.count() ? database.count() : 1);
}
BENCHMARK(BM_SampleRadioClickOverDatabase);

// A stand-in root of the benchmark's own with the sample printer of the
// build's driver folder, its model chosen as the installer chooses it.
bool installPrinter() {
  const std::string root = fs::absolute(CLICK_BENCH_WORK_DIR).string();
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root);
  setenv("TESNAV_ROOT", root.c_str(), 1);
  tesnav::spool::PrinterConfig config;
  config.name = kPrinter;
  config.driverFolder = TESNAV_DRIVER_DIR;
  if (!tesnav::spool::addPrinter(config)) return false;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(kPrinter, &printer, &admin)) return false;
  const std::u16string model = u"Teska Sample Printer";
  SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                    reinterpret_cast<const BYTE*>(model.c_str()), static_cast<DWORD>((model.size() + 1) * 2));
  ClosePrinter(printer);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!installPrinter()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
