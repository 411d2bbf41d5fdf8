// A click on a radio button of a page of 40 pick-one features, until the
// last coordinator has shown the model again, beside the database's own work
// for that change: the set and one item read per watched feature. "ratio" is
// the click's time over the database's, measured in the same run; the goal
// is at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ControlIdPool.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "GuiContainer.h"
#include "MetaDataAdapter.h"
#include "PickOneCoordinator.h"
#include "RadioButtonContainer.h"
#include "TwoStateButtonComponent.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

constexpr int kFeatures = 40;

std::u16string featureName(int i) { return u"feature_" + std::u16string(1, char16_t(u'A' + i / 26)) + char16_t(u'a' + i % 26); }

ScreenComponent* g_page = nullptr;
LRESULT CALLBACK pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (g_page && g_page->onCommand(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// The page: one radio group of two options per feature, wired as the
// factory wires them.
struct RadioPage {
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  HWND window = nullptr;
  std::shared_ptr<ControlIdPool> pool = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access;
  std::shared_ptr<DataModel> model;
  std::shared_ptr<GuiContainer> page;
  std::vector<std::shared_ptr<PickOneCoordinator>> coordinators;
  std::shared_ptr<RadioButtonContainer> first;

  RadioPage() {
    for (int i = 0; i < kFeatures; ++i) {
      caps.items[featureName(i)] = {u"pickone", u"one", u"one"};
      caps.items[featureName(i)].options = {u"one", u"two"};
    }
    WNDCLASSW pageClass{};
    pageClass.lpfnWndProc = pageProc;
    pageClass.lpszClassName = u"BenchPage";
    RegisterClassW(&pageClass);
    window = CreateWindowExW(0, u"BenchPage", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 800, nullptr, nullptr,
                             nullptr, nullptr);
    access = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta));
    model = DataModel::create(&meta, nullptr, access);
    page = GuiContainer::create(u"page", window);
    g_page = page.get();
    for (int i = 0; i < kFeatures; ++i) {
      auto group = GuiContainer::create(featureName(i), window);
      auto coordinator = PickOneCoordinator::create(featureName(i), model, window);
      auto radios = RadioButtonContainer::create(featureName(i), {0, i * 16, 200, 16, 0}, window, coordinator, pool,
                                                 nullptr);
      radios->addMember(u"one", {0, i * 16, 90, 14, 0});
      radios->addMember(u"two", {100, i * 16, 90, 14, 0});
      group->addChild(radios);
      coordinator->setControlAdapter(std::make_shared<RadioButtonAdapter>(radios));
      coordinator->setWholeGui(group);
      page->addChild(group);
      coordinators.push_back(coordinator);
      if (!first) first = radios;
    }
    page->updateText();
    model->notifyUpdate();
  }
  ~RadioPage() {
    g_page = nullptr;
    page.reset();
    DestroyWindow(window);
  }
  HWND button(size_t index) const { return first->members()[index].button->getHwnd(); }
};

void databaseWork(FakeCapsDB& caps, const char16_t* value) {
  caps.setItemCurrentValue(featureName(0).c_str(), value, 0);
  for (int i = 0; i < kFeatures; ++i) benchmark::DoNotOptimize(fetchItemRecord(&caps, featureName(i)));
  caps.calls.clear();
}

void click(RadioPage& page, size_t index) {
  tesnav::ui::click(page.button(index));
  page.caps.calls.clear();
}

void BM_DatabaseWorkOfAChange(benchmark::State& state) {
  RadioPage page;
  bool second = false;
  for (auto _ : state) databaseWork(page.caps, (second = !second) ? u"two" : u"one");
}
BENCHMARK(BM_DatabaseWorkOfAChange);

void BM_RadioClick(benchmark::State& state) {
  RadioPage page;
  size_t index = 0;
  for (auto _ : state) click(page, index = 1 - index);
}
BENCHMARK(BM_RadioClick);

// Both in the same loop, so that the ratio compares like with like.
void BM_RadioClickOverDatabase(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  RadioPage page;
  FakeCapsDB& caps = page.caps;
  Clock::duration database{}, clicking{};
  size_t index = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    databaseWork(caps, u"one");
    const auto middle = Clock::now();
    click(page, index = 1 - index);
    clicking += Clock::now() - middle;
    database += middle - start;
  }
  state.counters["ratio"] = double(clicking.count()) / double(database.count() ? database.count() : 1);
}
BENCHMARK(BM_RadioClickOverDatabase);

}  // namespace
