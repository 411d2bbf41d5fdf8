// The sample printer's printing preferences opened as the print system opens
// them (tesnav-sheet, closed with Cancel as soon as the start page is built)
// with the user-interface library's pages beside the interface module's
// built-in item page of the same printer, alternately in the same run.
// "ratio" is the pages' time over the item page's; the goal is at most 2.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tesnav/Spooler.h"
#include "windows.h"
#include "winspool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kPrinter[] = "Bench Office";

// Seconds the sheet took, or a negative value when it failed.
double openSheet(bool itemPage) {
  std::vector<std::string> args{TESNAV_SHEET_EXE, kPrinter, "--cancel"};
  if (itemPage) args.push_back("--item-page");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_PreferencesPagesOverItemPage(benchmark::State& state) {
  double pages = 0, items = 0;
  bool pagesFirst = true;
  for (auto _ : state) {
    const double first = openSheet(!pagesFirst);
    const double second = openSheet(pagesFirst);
    if (first < 0 || second < 0) {
      state.SkipWithError("tesnav-sheet failed");
      return;
    }
    (pagesFirst ? pages : items) += first;
    (pagesFirst ? items : pages) += second;
    state.SetIterationTime(first + second);
    pagesFirst = !pagesFirst;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["pages_ms"] = pages / runs * 1000;
  state.counters["item_page_ms"] = items / runs * 1000;
  state.counters["ratio"] = items > 0 ? pages / items : 0;
}
BENCHMARK(BM_PreferencesPagesOverItemPage)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A stand-in root of the benchmark's own with the sample printer of the
// build's driver folder, its model chosen as the installer chooses it.
bool installPrinter() {
  const std::string root = fs::absolute(SHEET_BENCH_WORK_DIR).string();
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root);
  setenv("TESNAV_ROOT", root.c_str(), 1);
  tesnav::spool::PrinterConfig config;
  config.name = u"Bench Office";
  config.driverFolder = TESNAV_DRIVER_DIR;
  if (!tesnav::spool::addPrinter(config)) return false;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(config.name.c_str(), &printer, &admin)) return false;
  const std::u16string model = u"Teska Sample Printer";
  SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", u"PrinterModelName", REG_SZ,
                    reinterpret_cast<const BYTE*>(model.c_str()), static_cast<DWORD>((model.size() + 1) * 2));
  ClosePrinter(printer);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!installPrinter()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
