// StartDoc to dialog: a printer whose customization asks the user code
// before printing; per iteration the printer interface gets STARTDOC for a
// fresh device context, and the time runs until the user code dialog is on
// the screen (its modal loop idle for the first time). The dialog is then
// cancelled. The goal is 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentEvents.h"
#include "JobDevmode.h"
#include "tesnav/Spooler.h"
#include "tesnav/Windows.h"
#include "winspool.h"

namespace {

using Clock = std::chrono::steady_clock;

const char16_t kPrinter[] = u"Popup Bench";

bool setData(HANDLE printer, const char16_t* key, const char16_t* name, DWORD type, const void* bytes, DWORD size) {
  return SetPrinterDataExW(printer, key, name, type, static_cast<const BYTE*>(bytes), size) == ERROR_SUCCESS;
}

// The printer, added once, asking the user code before every job.
HANDLE openPrinter() {
  tesnav::spool::PrinterConfig config;
  if (!tesnav::spool::getPrinter(kPrinter, config)) {
    config.name = kPrinter;
    config.driverFolder = TESNAV_DRIVER_DIR;
    if (!tesnav::spool::addPrinter(config)) return nullptr;
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &access)) return nullptr;
  const std::u16string directory = u"popup-bench";
  const std::string customization = "<ucf><popupbeforeprint type=\"usercode\"/></ucf>";
  if (!setData(printer, u"PrinterDriverData\\common_scope", u"PrinterDirectoryName", REG_SZ, directory.c_str(),
               DWORD((directory.size() + 1) * 2)) ||
      !setData(printer, u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY, customization.data(),
               DWORD(customization.size()))) {
    ClosePrinter(printer);
    return nullptr;
  }
  return printer;
}

void BM_StartDocToDialog(benchmark::State& state) {
  HANDLE printer = openPrinter();
  if (!printer) {
    state.SkipWithError("cannot set up the printer");
    return;
  }
  Clock::time_point shown;
  int dialogs = 0;
  tesnav::ui::onModal(u"User Code", [&](HWND dialog) {
    shown = Clock::now();
    ++dialogs;
    tesnav::ui::closeBox(dialog);
  });
  const std::vector<BYTE> user = UserDevmode(printer, kPrinter);
  for (auto _ : state) {
    DocumentEvents events(TESNAV_DRIVER_DIR, printer);
    std::vector<BYTE> devmode = user;
    events.createDC(devmode, kPrinter);
    const int before = dialogs;
    const Clock::time_point start = Clock::now();
    events.startDoc();
    if (dialogs != before + 1) {
      state.SkipWithError("no user code dialog at STARTDOC");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    events.deleteDC();
  }
  tesnav::ui::clearModalScripts();
  ClosePrinter(printer);
}
BENCHMARK(BM_StartDocToDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // A stand-in root of the bench's own.
  std::filesystem::create_directories(POPUP_BENCH_ROOT);
  setenv("TESNAV_ROOT", POPUP_BENCH_ROOT, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
