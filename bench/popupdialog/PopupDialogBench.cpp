// StartDoc to dialog: a printer whose customization asks the user code
// before printing; per iteration the printer interface gets STARTDOC for a
// fresh device context, and the time runs until the user code dialog is on
// the screen (its modal loop idle for the first time). The dialog is then
// closed through its close box, from the queue as a user's click would be.
// The goal is 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentEvents.h"
#include "DriverModules.h"
#include "JobDevmode.h"
#include "PrinterInstall.h"
#include "PrinterInterface.h"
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
HANDLE openPrinter(tesnav::spool::PrinterConfig& config) {
  if (!tesnav::spool::getPrinter(kPrinter, config)) {
    config.name = kPrinter;
    config.driverFolder = TESNAV_DRIVER_DIR;
    if (!tesnav::spool::addPrinter(config) || !tesnav::spool::getPrinter(kPrinter, config)) return nullptr;
    // Installed as the print system installs a printer.
    tesnav::host::installPrinter(config);
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &access)) return nullptr;
  const std::string customization = "<ucf><popupbeforeprint type=\"usercode\"/></ucf>";
  const std::u16string model = u"Teska Sample Printer";
  if (!setData(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ, model.c_str(),
               DWORD((model.size() + 1) * 2)) ||
      !setData(printer, u"PrinterDriverData\\capsdb_scope", u"UI_Customize", REG_BINARY, customization.data(),
               DWORD(customization.size()))) {
    ClosePrinter(printer);
    return nullptr;
  }
  return printer;
}

void BM_StartDocToDialog(benchmark::State& state) {
  tesnav::spool::PrinterConfig config;
  HANDLE printer = openPrinter(config);
  const std::string printerInterface = tesnav::host::driverModulesOf(config).printerInterface;
  const auto driver = tesnav::host::PrinterInterface::load(printerInterface);
  if (!printer || !driver) {
    if (printer) ClosePrinter(printer);
    state.SkipWithError("cannot set up the printer");
    return;
  }
  Clock::time_point shown;
  int dialogs = 0;
  const std::vector<BYTE> user = UserDevmode(*driver, printer, kPrinter);
  for (auto _ : state) {
    DocumentEvents events(printerInterface, config.driverFile, printer);
    std::vector<BYTE> devmode = user;
    events.createDC(devmode, kPrinter);
    const int before = dialogs;
    // A modal script answers once.
    tesnav::ui::onModal(u"User Code", [&](HWND dialog) {
      shown = Clock::now();
      ++dialogs;
      PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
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
