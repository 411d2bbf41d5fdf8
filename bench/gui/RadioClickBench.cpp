// A click on a radio button of a page of 40 pick-one feature items (as the
// radio factory builds them, balloon icons and all), until the last
// coordinator has shown the model again, beside the database's own work
// for that change: the set and one item read per watched feature. "ratio" is
// the click's time over the database's, measured in the same run; the goal
// is at most 2. The database here is the tests' fake one, whose reads cost
// next to nothing (gui_sample_click_bench measures the same over the sample
// model's own database).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FakeCapsDB.h"
#include "RadioPage.h"

namespace {

using radiobench::Feature;
using radiobench::RadioPage;

constexpr int kFeatures = 40;

std::u16string featureName(int i) {
  return u"feature_" + std::u16string(1, char16_t(u'A' + i / 26)) + char16_t(u'a' + i % 26);
}

struct FakePage {
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  std::unique_ptr<RadioPage> page;

  FakePage() {
    std::vector<Feature> features;
    for (int i = 0; i < kFeatures; ++i) {
      caps.items[featureName(i)] = {u"pickone", u"one", u"one"};
      caps.items[featureName(i)].options = {u"one", u"two"};
      features.push_back({featureName(i), u"one", u"two"});
    }
    page = std::make_unique<RadioPage>(&meta, features);
  }
  void click(size_t index) {
    page->click(index);
    caps.calls.clear();
  }
};

void databaseWork(FakeCapsDB& caps, const char16_t* value) {
  caps.setItemCurrentValue(featureName(0).c_str(), value, 0);
  for (int i = 0; i < kFeatures; ++i) benchmark::DoNotOptimize(fetchItemRecord(&caps, featureName(i)));
  caps.calls.clear();
}

void BM_DatabaseWorkOfAChange(benchmark::State& state) {
  FakePage page;
  bool second = false;
  for (auto _ : state) databaseWork(page.caps, (second = !second) ? u"two" : u"one");
}
BENCHMARK(BM_DatabaseWorkOfAChange);

void BM_RadioClick(benchmark::State& state) {
  FakePage page;
  size_t index = 0;
  for (auto _ : state) page.click(index = 1 - index);
}
BENCHMARK(BM_RadioClick);

// Both in the same loop, so that the ratio compares like with like.
void BM_RadioClickOverDatabase(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  FakePage page;
  Clock::duration database{}, clicking{};
  size_t index = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    databaseWork(page.caps, u"one");
    const auto middle = Clock::now();
    page.click(index = 1 - index);
    clicking += Clock::now() - middle;
    database += middle - start;
  }
  state.counters["ratio"] = double(clicking.count()) / double(database.count() ? database.count() : 1);
}
BENCHMARK(BM_RadioClickOverDatabase);

}  // namespace
