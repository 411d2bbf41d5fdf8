// Setting up a page's shortcut list: with no shortcuts, with twenty whose
// icons are drawn the first time, and with twenty whose icons are stored.
// "first_ratio" and "after_ratio" are the two twenty-shortcut set-ups over
// the empty one, measured in the same loop (goals: at most 10 and 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "CriticalSection.h"
#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "ListViewComponent.h"
#include "LocalStorage.h"
#include "MetaDataAdapter.h"
#include "ShortcutCoordinator.h"
#include "ShortcutModel.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "commctrl.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace {

// Times a shortcut list being built from nothing, for three pages that live side by side and
// differ in stored shortcuts and icon state. An in-memory file store feeds each page its shortcut
// files, while icons go to a user folder on disk. A set-up makes its storage, models and view
// anew, so what carries over from one pass to the next is that folder. The root must therefore be
// set before the first page is set up, and one page's icon folder is emptied before each pass.
constexpr int kShortcuts = 20;

// The driver data of a printer with `count` stored shortcuts.
class ShortcutData : public StorageFileAccess {
 public:
  // The index file lists the ids in creation order, and each id has a file of its own under the
  // same folder. With a count of 2 the list becomes "s0", "s1"; with 0 it is empty, but the index
  // file still exists and names the three features.
  explicit ShortcutData(int count) {
    std::string ids;
    for (int i = 0; i < count; ++i) {
      const std::string id = "s" + std::to_string(i);
      ids += (i ? ", \"" : "\"") + id + "\"";
      // Duplex alternates and layout changes at every third shortcut, so the pairs repeat after
      // six: 0 is off with 2pagespersheet, 1 is opentoleft with 1pagepersheet, 3 is opentoleft
      // with 2pagespersheet.
      files_[u".\\gui\\shortcut\\" + Utf8ToWide(id) + u".json"] =
          "{\"name\": \"Shortcut " + std::to_string(i) + "\", \"settings\": {\"duplex\": \"" +
          (i % 2 ? "opentoleft" : "off") + "\", \"layout\": \"" + (i % 3 ? "1pagepersheet" : "2pagespersheet") + "\"}}";
    }
    files_[u".\\gui\\shortcut\\shortcut_settings.json"] =
        "{\"shortcuts\": [" + ids + "], \"features\": [\"duplex\", \"layout\", \"orientation\"]}";
  }
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  // The path must match a key exactly, backslashes and case included; for any other path the
  // result is false and the buffer keeps what it held.
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    const auto found = files_.find(path);
    if (found == files_.end()) return false;
    bytes.assign(found->second.begin(), found->second.end());
    return true;
  }
  // Refuses every write, so the shortcut data is the same for each set-up.
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return {}; }

 private:
  std::map<std::u16string, std::string> files_;
};

// The members that setUp passes on by address (lock, meta, data) belong to the page, so they
// outlive the objects a set-up creates. The fake metadata points at caps, which is why caps is
// declared before it.
struct ShortcutPage {
  CriticalSection lock;
  HMODULE module = nullptr;
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  HWND window = nullptr;
  ShortcutData data;
  std::string printer;

  ShortcutPage(int count, const std::string& name) : data(count), printer(name) {
    lock.attach();
    InitCommonControls();
    module = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE);
    // The first pair is spelled out because the element type is deduced from it; the bare braces
    // after it give no type. The three items are the features the shortcut index names.
    for (const auto& [item, value] :
         {std::pair{u"orientation", u"portrait"}, {u"duplex", u"off"}, {u"layout", u"1pagepersheet"}})
      caps.items[item] = {u"pickone", value, value};
    window = CreateWindowExW(0, u"Static", u"page", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  }
  ~ShortcutPage() {
    DestroyWindow(window);
    FreeLibrary(module);
    lock.detach();
  }
  // The page's list as its factory builds it, up to the first value refresh.
  void setUp() {
    // The storage borrows the page's data by pointer. This and the other shared pointers are
    // local, so their release on return falls within the caller's measured time.
    std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Bench Driver", Utf8ToWide(printer), &data));
    storage->setDefaultsDocument(u"gui/main", u"documentproperties_defaults");
    auto model =
        DataModel::create(&meta, nullptr, std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta)));
    auto shortcuts = ShortcutModel::create(model, storage, &meta);
    auto view = ShortcutCoordinator::create(u"shortcuts", &lock, model, window, &meta, shortcuts, 32, module);
    // The list takes its coordinator as an argument, so it is made second and handed back through
    // setComponent. The notification comes last, when the two are connected.
    auto list = ListViewComponent::create(u"shortcuts", {0, 0, 300, 200, 0}, window, view, nullptr, &meta, storage,
                                          ListViewComponent::Icons, {{u"name", 100}, {u"comment", 200}});
    list->updateText();
    view->setComponent(list);
    model->notifyUpdate();
    benchmark::DoNotOptimize(list->getRowCount());
  }
  // Uses the same driver and printer names as setUp, so the folder removed is the one belonging to
  // this page's storage. A folder that does not exist yet is no error for remove_all.
  void forgetIcons() {
    std::shared_ptr<LocalStorage> storage(LocalStorage::create(u"Bench Driver", Utf8ToWide(printer), &data));
    fs::remove_all(tesnav::nativePath(storage->userFolder() + u"gui\\img"));
  }
};

void useOwnRoot() {
  // The benchmark library may call the benchmark function several times while it looks for an
  // iteration count. The static keeps the folder from being wiped again on later calls.
  static const bool done = [] {
    const std::string root = fs::absolute(SHORTCUT_BENCH_WORK_DIR).string();
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root);
    setenv("TESNAV_ROOT", root.c_str(), 1);
    return true;
  }();
  (void)done;
}

void BM_ShortcutPageSetUp(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  useOwnRoot();
  // Each page has a printer name of its own, which its storage is created with.
  ShortcutPage none(0, "none"), first(kShortcuts, "first"), after(kShortcuts, "after");
  after.setUp();  // its icons are stored from here on
  Clock::duration empty{}, drawing{}, stored{};
  for (auto _ : state) {
    state.PauseTiming();
    // Has to happen in every pass, since the set-up below stores the icons again. It runs before
    // the first clock reading, so it is in neither the counters nor the library's time.
    first.forgetIcons();
    state.ResumeTiming();
    const auto start = Clock::now();
    none.setUp();
    // Each reading ends one set-up and starts the next, so three set-ups need four readings. The
    // sums are updated after the last one.
    const auto second = Clock::now();
    first.setUp();
    const auto third = Clock::now();
    after.setUp();
    stored += Clock::now() - third;
    drawing += third - second;
    empty += second - start;
  }
  const double runs = double(state.iterations() ? state.iterations() : 1);
  state.counters["none_ms"] = std::chrono::duration<double, std::milli>(empty).count() / runs;
  state.counters["first_ms"] = std::chrono::duration<double, std::milli>(drawing).count() / runs;
  state.counters["after_ms"] = std::chrono::duration<double, std::milli>(stored).count() / runs;
  // At least one tick, so the ratios never divide by zero. They use the totals, as the number of
  // runs cancels out: 2 ms empty and 12 ms drawing give 6.
  const double base = double(empty.count() ? empty.count() : 1);
  state.counters["first_ratio"] = double(drawing.count()) / base;
  state.counters["after_ratio"] = double(stored.count()) / base;
}
BENCHMARK(BM_ShortcutPageSetUp)->Unit(benchmark::kMillisecond);

}  // namespace
// The main function comes from this macro, so the root is prepared inside the benchmark instead.
BENCHMARK_MAIN();
