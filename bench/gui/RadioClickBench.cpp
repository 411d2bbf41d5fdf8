// A click on a radio button of a page of 40 pick-one feature items (as the
// radio factory builds them, balloon icons and all), until the last
// coordinator has shown the model again, beside the database's own work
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
#include "RadioButtonAgentFactory.h"
#include "RadioButtonContainer.h"
#include "ScreenContext.h"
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

std::shared_ptr<DI::Set::Hash> place(int32_t x, int32_t y, int32_t width) {
  auto set = std::make_shared<DI::Set::Hash>();
  set->add(std::make_shared<DI::Integer>(x), u"x");
  set->add(std::make_shared<DI::Integer>(y), u"y");
  set->add(std::make_shared<DI::Integer>(width), u"width");
  return set;
}

// The page: one radio group of two options per feature, built by the
// radio factory as a screen builds it (each option with its balloon icon).
struct RadioPage {
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  HWND window = nullptr;
  std::shared_ptr<ControlIdPool> pool = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  std::shared_ptr<FeatureAccess> access;
  std::shared_ptr<DataModel> model;
  std::shared_ptr<ScreenContext> context = std::make_shared<ScreenContext>();
  std::shared_ptr<GuiContainer> page;
  std::vector<std::shared_ptr<ComponentAgent>> items;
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
    context->window = window;
    context->metaData = &meta;
    context->dataModel = model;
    context->controlIdPool = pool;
    page = GuiContainer::create(u"page", window);
    g_page = page.get();
    for (int i = 0; i < kFeatures; ++i) {
      auto params = place(20, i * 18, 200);
      params->add(std::make_shared<DI::Integer>(18), u"height");
      auto members = std::make_shared<DI::Set::Hash>();
      members->add(place(40, i * 18 + 2, 80), u"one");
      members->add(place(140, i * 18 + 2, 80), u"two");
      params->add(members, u"members");
      params->add(std::make_shared<DI::Boolean>(false), u"label");
      params->add(std::make_shared<ObjectItem>(context, u"ScreenContext"), u"context");
      auto item = RadioButtonAgentFactory::createComponent(featureName(i), params);
      auto group = asGuiComponent(item->getComponent());
      page->addChild(group);
      items.push_back(item);
      if (!first)
        first = std::static_pointer_cast<RadioButtonContainer>(group->findComponent(u"RadioButtonContainer", u""));
    }
    page->updateText();
    model->notifyUpdate();
  }
  ~RadioPage() {
    g_page = nullptr;
    page.reset();
    items.clear();
    DestroyWindow(window);
  }
  HWND button(size_t index) const { return first->members()[index].button->getHwnd(); }
};

void databaseWork(FakeCapsDB& caps, const char16_t* value) {
  caps.setItemCurrentValue(featureName(0).c_str(), value, 0);
  for (int i = 0; i < kFeatures; ++i) benchmark::DoNotOptimize(fetchItemRecord(&caps, featureName(i)));
  caps.calls.clear();
}

// The button's own click (it checks itself and tells the page), without the
// window system's painting afterwards: the time ends when the last
// coordinator has brought its controls up to date.
void click(RadioPage& page, size_t index) {
  SendMessageW(page.button(index), BM_CLICK, 0, 0);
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
