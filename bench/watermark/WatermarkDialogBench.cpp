// The watermark dialog with fifty user watermarks, opened as the preferences
// open it: begin edit and function 12 through the plug-in, until the dialog
// waits for the user (goal: within 300 ms). Each run starts with a fresh
// plug-in instance, which reads the lists again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CriticalSection.h"
#include "DriverInfo.h"
#include "FakeCapsDB.h"
#include "LangDB.h"
#include "LocalStorage.h"
#include "Plugin.h"
#include "PluginWordings.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "StorageFileAccess.h"
#include "WatermarkListStorage.h"
#include "WordingSource.h"
#include "commctrl.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/Windows.h"

namespace fs = std::filesystem;

namespace {

// Stands for a printer without model data: the model name is empty and each lookup returns false,
// leaving its output texts untouched.
class NoModelSource : public WordingSource {
 public:
  std::u16string modelName() override { return {}; }
  bool itemDisplayName(const std::u16string&, std::u16string&) override { return false; }
  bool optionDisplayName(const std::u16string&, const std::u16string&, std::u16string&) override { return false; }
  bool limitTexts(const std::u16string&, std::u16string&, std::u16string&) override { return false; }
  bool commonWithoutModel() const override { return true; }
};

// Returns the same plug-in for whatever number is asked. The pointer is borrowed, not owned, and
// the benchmark sets it again in each run before the dialog opens.
class PluginMetaData : public FakeMetaData {
 public:
  using FakeMetaData::FakeMetaData;
  PluginIF* getPluginFolder(int32_t) override { return plugins; }
  PluginIF* plugins = nullptr;
};

// The order of the members matters, since they are destroyed from last to first. lang is created
// with pointers to lock, printer and source, and meta with pointers to caps and lang, so those
// must stay declared before them.
struct Host {
  CriticalSection lock;
  std::unique_ptr<PrinterHandle> printer;
  HMODULE module = nullptr;
  NoModelSource source;
  std::unique_ptr<LangDB> lang;
  FakeCapsDB caps;
  std::unique_ptr<PluginMetaData> meta;
  HWND owner = nullptr;
};

std::u16string pluginPath() { return tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/Plugin/tesnavpw.dll"); }

// Builds everything the runs share, in order of dependence: the root folder, the printer, the
// plug-in module, the wordings, the fake settings, the stored list and the owner window. It
// returns false as soon as a needed part is missing, and main then ends without measuring.
bool setUp(Host& host) {
  const std::string root = fs::absolute(WATERMARK_BENCH_WORK_DIR).string();
  std::error_code ec;
  // The work folder is emptied first, so that a printer or a watermark list from an earlier run
  // cannot change the result.
  fs::remove_all(root, ec);
  fs::create_directories(root);
  // The environment is set before the first spooler call, so that the printer is added under the
  // new root.
  setenv("TESNAV_ROOT", root.c_str(), 1);
  setenv("TESNAV_LCID", "0x0409", 1);
  tesnav::spool::PrinterConfig config;
  config.name = u"Bench Watermark";
  if (!tesnav::spool::addPrinter(config)) return false;
  host.printer = PrinterHandle::create(config.name, 0);
  host.lock.attach();
  host.module = LoadLibraryExW(pluginPath().c_str(), nullptr, 0);
  if (!host.printer || !host.module) return false;
  host.lang.reset(CreateLangDB(host.module, &host.lock, host.printer.get(), &host.source));
  host.meta = std::make_unique<PluginMetaData>(&host.caps);
  host.meta->lang = host.lang.get();
  // The settings the dialog shows.
  const char16_t* const texts[] = {u"wmk_namestring", u"wmk_text", u"wmk_type", u"wmk_nameid", u"wmk_textid"};
  for (const char16_t* name : texts) host.caps.items[name] = FakeItem(u"string", u"", u"", 0, 0, 256);
  // The list as the plug-in's features offer it: the presets, then the users.
  FakeItem& names = host.caps.items[u"wmk_namelist"] = FakeItem(u"pickone", u"Confidential", u"Confidential");
  names.options = {u"Confidential", u"Draft", u"Copy"};
  // Gives "User 0" to "User 49", which with the three presets makes 53 choices. The names must
  // stay the same as those of the stored entries below.
  for (int i = 0; i < 50; ++i) names.options.push_back(u"User " + tesnav::utf16FromUtf8(std::to_string(i)));
  for (const char16_t* name : {u"wmk_font", u"wmk_fontstyle", u"wmk_color", u"wmk_firstpageonly", u"wmk_opaque"})
    host.caps.items[name] = FakeItem(u"pickone", u"", u"");
  for (const char16_t* name : {u"wmk_fontsize", u"wmk_angle", u"wmk_density", u"wmk_positionx_inch",
                               u"wmk_positiony_inch", u"wmk_positionx_mm", u"wmk_positiony_mm"})
    host.caps.items[name] = FakeItem(u"range", u"0", u"0", 0, -1000, 1000);
  // Fifty user watermarks in the plug-in's own storage.
  std::unique_ptr<DriverInfo> info = DriverInfo::create(&host.lock, host.module, host.printer.get());
  auto wordings = CreatePluginWordings(host.module, &host.lock, host.printer.get());
  // Declared before storage, which receives its address, so that it is destroyed after it.
  FolderStorageFileAccess files;
  // The place of the list follows from the driver name and the printer's directory name. Both are
  // read from the real module and printer instead of being written out here, so that the plug-in
  // finds the same list.
  std::shared_ptr<LocalStorage> storage =
      LocalStorage::create(info->getDriverName(), ReadPrinterDirectoryName(host.printer.get(), &host.lock), &files);
  if (!storage || !wordings) return false;
  WatermarkEntryList entries;
  for (int i = 0; i < 50; ++i) {
    const std::u16string n = tesnav::utf16FromUtf8(std::to_string(i));
    entries.push_back({{u"name", u"User " + n},
                       {u"text", u"TEXT " + n},
                       {u"font", u"Liberation Sans"},
                       {u"fontstyle", u"regular"},
                       {u"fontsize", u"60"},
                       {u"color", u"blue"},
                       {u"angle", u"30"},
                       {u"density", u"80"},
                       {u"position_inch_x", u"0"},
                       {u"position_inch_y", u"0"},
                       {u"position_mm_x", u"0"},
                       {u"position_mm_y", u"0"},
                       {u"opaque", u"off"},
                       {u"firstpageonly", u"off"},
                       {u"type", u"users"}});
  }
  // Written once, before any measuring; the runs only read the list.
  WatermarkListStorage::create(storage, wordings)->writeUserList(entries);
  InitCommonControls();
  host.owner = CreateWindowExW(0, u"Static", u"page", WS_OVERLAPPED | WS_VISIBLE, 100, 80, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
  return true;
}

// A benchmark function receives nothing but its state, so the host reaches it through this
// pointer. main sets it after setUp has succeeded and before the benchmarks run.
Host* g_host = nullptr;

void BM_DialogUpWithFiftyUserWatermarks(benchmark::State& state) {
  Host& host = *g_host;
  using Clock = std::chrono::steady_clock;
  // Kept outside the loop, so the counter after it shows the number from the last run.
  size_t listed = 0;
  for (auto _ : state) {
    auto plugin = Plugin::create(u"watermark", nullptr, &host.lock, host.printer.get(), pluginPath(), 1);
    if (!plugin) {
      // After SkipWithError the loop must be left at once, which the return does.
      state.SkipWithError("the plug-in does not load");
      return;
    }
    host.meta->plugins = plugin.get();
    Clock::time_point up;
    // The handler must be registered before the dialog is shown, because showSettingsDialog does
    // not return while the dialog is open. The handler runs inside that call, so the locals it
    // captures by reference are still alive, and closing the box is what lets the run go on.
    tesnav::ui::onModal(u"Watermark", [&](HWND dialog) {
      // The time is taken first, so that finding and counting the list items is not measured.
      up = Clock::now();
      listed = tesnav::ui::items(tesnav::ui::find(dialog, {u"ComboBoxEx32", u"", -1})).size();
      tesnav::ui::closeBox(dialog);
    });
    // The clock starts after the plug-in is loaded and the handler is set. The measured span
    // therefore covers beginSettings and the opening of the dialog, but not the load, the closing
    // or endSettings.
    const Clock::time_point start = Clock::now();
    plugin->beginSettings(u"watermark");
    plugin->showSettingsDialog(u"watermark", host.owner, host.meta.get());
    plugin->endSettings(u"watermark");
    // Manual time is given in seconds: a dialog up after 120 ms is passed as 0.12 and reported as
    // 120 ms.
    state.SetIterationTime(std::chrono::duration<double>(up - start).count());
  }
  // Shows beside the time how many entries the list held, so that a fast result from an empty list
  // is noticed.
  state.counters["listed"] = static_cast<double>(listed);
}
// UseManualTime makes the library report the span set in the loop; its own clock would include
// loading the plug-in and closing the dialog.
BENCHMARK(BM_DialogUpWithFiftyUserWatermarks)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using BENCHMARK_MAIN, because the host must be set up before the
// benchmarks start. The arguments are checked first, so a mistyped option ends the program before
// setUp empties the work folder.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Host host;
  if (!setUp(host)) return 1;
  g_host = &host;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
