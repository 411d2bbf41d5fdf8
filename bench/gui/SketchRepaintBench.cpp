// The settings sketch: a change of a watched setting until the sketch is
// painted again, beside one paint of the output-image library into a bitmap
// of the same size; "ratio" is the first over the second, measured in the
// same loop (goal: at most 2). A change of an unwatched setting repaints
// nothing ("repaints" counts them; goal: 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "ConfigSkecthCoordinator.h"
#include "CriticalSection.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "ImageBoxComponent.h"
#include "MetaDataAdapter.h"
#include "SketchCanvas.h"
#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 240;

// The picture box of the page: paints when asked to repaint.
class PaintingBox : public ImageBoxComponent {
 public:
  PaintingBox(std::weak_ptr<Coordinator> owner, MetaDataIF* meta, HWND window, HDC dc)
      : ImageBoxComponent(u"sketch", ItemRect{0, 0, kWidth, kHeight, 0}, kNoControlId, nullptr, std::move(owner),
                          nullptr, meta, nullptr, u"", true),
        window_(window),
        dc_(dc) {}
  HWND getHwnd() const override { return window_; }
  void invalidate(bool) override {
    ++repaints;
    paintItem(dc_);
  }
  int repaints = 0;

 private:
  HWND window_;
  HDC dc_;
};

struct SketchPage {
  CriticalSection lock;
  HMODULE module = nullptr;
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  HWND window = nullptr;
  HDC dc = nullptr;
  std::shared_ptr<DataModel> model;
  std::shared_ptr<ConfigSkecthCoordinator> coordinator;
  std::shared_ptr<PaintingBox> box;

  SketchPage() {
    lock.attach();
    module = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE);
    for (const auto& [name, value] : {std::pair{u"orientation", u"portrait"},
                                      {u"duplex", u"off"},
                                      {u"layout", u"2pagespersheet"},
                                      {u"documentsize", u"a4"},
                                      {u"staple", u"topleft"},
                                      {u"inputtray", u"tray1"}})
      caps.items[name] = {u"pickone", value, value};
    window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    dc = tesnav::gdi::createScreenDC();
    model =
        DataModel::create(&meta, nullptr, std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta)));
    coordinator = ConfigSkecthCoordinator::create(u"sketch", &lock, model, nullptr, nullptr, module);
    box = std::make_shared<PaintingBox>(coordinator, &meta, window, dc);
    coordinator->setComponent(box);
    model->notifyUpdate();
  }
  ~SketchPage() {
    box.reset();
    coordinator.reset();
    tesnav::gdi::releaseSurfaceDC(dc);
    DestroyWindow(window);
    FreeLibrary(module);
    lock.detach();
  }
  void set(const char16_t* name, const char16_t* value) {
    caps.items[name].current = value;
    model->refresh(false, false);
  }
};

// One paint of the library over a canvas of the sketch's size.
void libraryPaint(SketchPage& page, SketchCanvas& canvas) {
  const int32_t size[2] = {2100, 2970};
  canvas.clear();
  page.coordinator->binding()->paint(page.coordinator->currentValues(), size, size, canvas.dc());
}

void BM_SketchWatchedChangeOverLibraryPaint(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  SketchPage page;
  SketchCanvas canvas(kWidth, kHeight);
  canvas.create(page.dc);
  Clock::duration library{}, sketch{};
  bool twoSided = false;
  for (auto _ : state) {
    const auto start = Clock::now();
    libraryPaint(page, canvas);
    const auto middle = Clock::now();
    page.set(u"duplex", (twoSided = !twoSided) ? u"opentoleft" : u"off");
    sketch += Clock::now() - middle;
    library += middle - start;
  }
  state.counters["ratio"] = double(sketch.count()) / double(library.count() ? library.count() : 1);
}
BENCHMARK(BM_SketchWatchedChangeOverLibraryPaint);

void BM_SketchUnwatchedChange(benchmark::State& state) {
  SketchPage page;
  const int before = page.box->repaints;
  bool second = false;
  for (auto _ : state) page.set(u"inputtray", (second = !second) ? u"tray2" : u"tray1");
  state.counters["repaints"] = page.box->repaints - before;
}
BENCHMARK(BM_SketchUnwatchedChange);

}  // namespace
