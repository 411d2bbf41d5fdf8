// A tab of a tab menu switched (the shown content committed and torn down,
// the other built and laid out) beside that content's first build on the
// same sub-screen, after a screen whose sub-screen showed nothing yet.
// "ratio" is the switch's time over the first build's, measured in the same
// run; the goal is at most 1.25.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "ControlIdPool.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LayoutRepository.h"
#include "MetaDataAdapter.h"
#include "RegisterGuiTypes.h"
#include "ScreenWindow.h"
#include "SubScreen.h"
#include "commctrl.h"
#include "windows.h"

namespace {

// Compares building a tab's content on an untouched sub-screen with switching back to that same
// content later. A fake database holds an item for each check box, and the layout repository holds
// the tab contents under the names that the menu and the switches use. The host window's procedure
// passes messages to the screen object, whose initialization is started by hand. Each iteration
// needs a fresh page, because a page can show its first content just once.
constexpr int kItems = 30;

// Names run from the prefix with 0 to the prefix with 29, and must match the items TabPage puts in
// the database. Boxes are 20 apart: y is 10 for the first and 590 for the last.
std::string content(const std::string& prefix) {
  std::string text = R"({"type": "Screen::SubScreen", "modules": [)";
  for (int i = 0; i < kItems; ++i)
    text += std::string(i ? "," : "") + R"({"type": "Gui::CheckBox::Feature", "name": ")" + prefix + std::to_string(i) +
            R"(", "params": {"x": 10, "y": )" + std::to_string(10 + i * 20) + R"(, "width": 150}})";
  return text + "]}";
}

class BenchHost : public ScreenWindow {
 public:
  // The pool is in place before the host receives WM_INITDIALOG.
  explicit BenchHost(const GuiContext& context) : ScreenWindow(u"host", context, ScreenType::kPropertyPage, false) {
    setControlIdPool(std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF));
  }
  std::u16string getClassName() override { return u"BenchHost"; }
  bool onOtherMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
  bool pressOk() override { return true; }
  void pressCancel() override {}
};

// Messages that arrive before the screen is attached to the window, such as those sent during
// creation, get the default handling, as do those the screen leaves unhandled.
LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ScreenWindow* screen = ScreenWindow::fromWindow(window))
    if (screen->handleMessage(window, message, wParam, lParam, result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A page with a tab menu over an empty first content and two of check boxes.
struct TabPage {
  FakeCapsDB caps;
  FakeMetaData meta{&caps};
  std::shared_ptr<LayoutRepository> repository = std::make_shared<LayoutRepository>(nullptr, u"gui/layout");
  std::shared_ptr<FeatureAccess> access = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta));
  std::shared_ptr<BenchHost> host;
  HWND window = nullptr;

  TabPage() {
    for (const char* prefix : {"a_", "b_"})
      for (int i = 0; i < kItems; ++i) {
        auto& item = caps.items[Utf8ToWide(prefix + std::to_string(i))];
        item = {u"pickone", u"off", u"off"};
        // Set after the assignment above, which replaces the whole item and would drop the
        // options.
        item.options = {u"off", u"on"};
      }
    registerGuiTypes(*repository);
    // The results are not used; the calls are made so that the repository knows these names when
    // the tab menu and selectContent refer to them.
    repository->getDefinition(u"blank", R"({"type": "Screen::SubScreen", "modules": []})");
    repository->getDefinition(u"tab_a", content("a_"));
    repository->getDefinition(u"tab_b", content("b_"));
    repository->getDefinition(u"host", R"({"type": "Screen::PropertyPage", "modules": [
        {"type": "Gui::MenuList::Tab", "name": "menu", "params": {"x": 10, "y": 10, "width": 300, "height": 200,
         "subscreen_names": ["blank", "tab_a", "tab_b"]}}]})");
    GuiContext context;
    context.metaData = &meta;
    context.layoutRepository = repository;
    context.featureAccess = access;
    host = std::make_shared<BenchHost>(context);
    window = CreateWindowExW(0, u"BenchTabHost", u"host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    // Converted to ScreenWindow first, because the stored address is read back as that type and
    // not as BenchHost.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<ScreenWindow*>(host.get())));
    // A window made with CreateWindowExW gets no WM_INITDIALOG from the system, so it is sent
    // here. SendMessageW returns after it has been handled, so the page is ready when the
    // constructor ends.
    SendMessageW(window, WM_INITDIALOG, 0, 0);
  }
  ~TabPage() {
    // Destroying the window sends it further messages, which hostProc passes to the screen, so the
    // host must still be alive here.
    DestroyWindow(window);
    host.reset();
  }
  // Relies on the host having been initialized and on its child screen being a SubScreen.
  SubScreen& sub() { return static_cast<SubScreen&>(*host->childScreen()); }
};

void registerHostClass() {
  // A second registration of the same class name would fail, and the benchmark function can be run
  // more than once.
  static bool registered = false;
  if (registered) return;
  InitCommonControls();
  WNDCLASSW hostClass{};
  hostClass.lpfnWndProc = hostProc;
  hostClass.lpszClassName = u"BenchTabHost";
  RegisterClassW(&hostClass);
  registered = true;
}

void BM_FirstBuildThenSwitch(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  registerHostClass();
  Clock::duration first{}, switching{};
  for (auto _ : state) {
    state.PauseTiming();
    // Built while the timing is paused. It is destroyed at the end of the iteration, after the
    // last clock reading, so neither step enters the counters.
    TabPage page;
    state.ResumeTiming();
    const auto start = Clock::now();
    page.sub().selectContent(u"tab_b");  // nothing shown before: the first build
    const auto built = Clock::now();
    // Counted in neither sum. It puts other content on the sub-screen, so that the next call is a
    // real switch and builds the same tab_b that the first build did.
    page.sub().selectContent(u"tab_a");
    const auto middle = Clock::now();
    page.sub().selectContent(u"tab_b");  // the switch back: commit, teardown, build, layout
    const auto end = Clock::now();
    first += built - start;
    switching += end - middle;
  }
  state.counters["first_us"] = std::chrono::duration<double, std::micro>(first).count() / state.iterations();
  state.counters["switch_us"] = std::chrono::duration<double, std::micro>(switching).count() / state.iterations();
  // Taken from the totals, with one tick as the smallest divisor: 800 us for first builds and 900
  // us for switches give 1.125, within the goal.
  state.counters["ratio"] = double(switching.count()) / double(first.count() ? first.count() : 1);
}
// With the count fixed, the library makes no trial runs to find one; 40 pages are built per run.
BENCHMARK(BM_FirstBuildThenSwitch)->Iterations(40);

}  // namespace
