// A job of N pages as the job core feeds it: one page layer per page, then
// the lookups a page makes. The time per page must stay flat as N grows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PrintMode.h"
#include "PrintModeRecords.h"

namespace {

const char kJob[] = R"({ "jobname":"long", "resolution":"600", "colorbw":"color", "layout":"4pagespersheet" })";
const char kDocument[] = R"({ "dmCollate":"1", "booklet":"off", "documentsize":"a4" })";

void setPages(PMS::PrintMode& mode, int64_t pages, benchmark::State* state) {
  std::u16string value;
  for (int64_t page = 1; page <= pages; ++page) {
    // Pages alternate between a few texts, as chapter pages do.
    const std::string text =
        page % 10 == 0 ? R"({ "chapterpages_printmode_bypage":"oneside" })" : R"({ "dmCollate":"1" })";
    mode.set(2, int32_t(page), text);
    mode.getVariable(u"jobname", value);
    mode.getVariable(u"chapterpages_printmode_bypage", value);
    if (state) {
      benchmark::DoNotOptimize(value);
    }
  }
}

// Whole job: set + lookups for every page.
void BM_PageLayers(benchmark::State& state) {
  const int64_t pages = state.range(0);
  for (auto _ : state) {
    PMS::PrintMode mode;
    mode.set(0, 1, kJob);
    mode.set(1, 1, kDocument);
    setPages(mode, pages, &state);
  }
  state.SetItemsProcessed(state.iterations() * pages);  // pages per second
}
BENCHMARK(BM_PageLayers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Lookups at the end of a long job: current value, scoped early page, a record.
void BM_LookupsAfterPages(benchmark::State& state) {
  PMS::PrintMode mode;
  mode.set(0, 1, kJob);
  mode.set(1, 1, kDocument);
  setPages(mode, state.range(0), nullptr);
  std::u16string value;
  std::vector<int32_t> entries;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mode.getVariable(u"documentsize", value));
    benchmark::DoNotOptimize(mode.getScopedVariable(u"dmCollate", value, 2, 1));
    benchmark::DoNotOptimize(mode.getGroup("Nup", entries));
  }
}
BENCHMARK(BM_LookupsAfterPages)->Arg(1000)->Arg(100000);

}  // namespace
