// Pattern-filled pages through the whole print road: tesnav-print runs a
// page description whose one page (a rectangle filled with a picture
// pattern and a line of text) is printed 3,000, 12,000 and 24,000 times
// over ("repeat"), in a stand-in root of the benchmark's own. The time of a
// job grows with its pages: the page-end purge of the resource spool
// visits what the page holds, not every pattern the job has sent.
//
//   build/bench/patternpages/bench_patternpages
//   PATTERNPAGES_PRINT=<tesnav-print> PATTERNPAGES_DRIVER=<driver folder>
//   PATTERNPAGES_ROOT=<stand-in root>
//     (another build's host and driver, in a root of their own, for a
//     comparison)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::string workFolder() { return PATTERNPAGES_WORK_DIR; }

// The description of n pages, beside its pattern picture.
std::string description(int pages) {
  const std::string folder = workFolder();
  fs::create_directories(folder);
  fs::copy_file(std::string(TESNAV_SOURCE_DIR) + "/data/samples/checker.png", folder + "/checker.png",
                fs::copy_options::overwrite_existing);
  const std::string path = folder + "/pattern-" + std::to_string(pages) + ".json";
  std::ofstream out(path);
  out << "{\"name\": \"Pattern pages\", \"settings\": {\"graphicsmode\": \"vector\", \"resolution\": \"600\"},\n"
         " \"repeat\": "
      << pages
      << ",\n \"pages\": [{\"items\": [\n"
         "  {\"type\": \"rectangle\", \"rect\": [72, 72, 300, 300], \"fill\": {\"pattern\": \"checker.png\"}},\n"
         "  {\"type\": \"text\", \"face\": \"Arial\", \"size\": 12, \"x\": 72, \"y\": 340, \"text\": \"Pattern "
         "page\"}\n"
         " ]}]}\n";
  return path;
}

void PatternPages(benchmark::State& state) {
  const int pages = int(state.range(0));
  const std::string doc = description(pages);
  const std::string root = setting("PATTERNPAGES_ROOT", (workFolder() + "/root").c_str());
  fs::create_directories(root);
  setenv("TESNAV_ROOT", root.c_str(), 1);
  setenv("TESNAV_DRIVER_DIR", setting("PATTERNPAGES_DRIVER", TESNAV_DRIVER_DIR).c_str(), 1);
  const std::string command = setting("PATTERNPAGES_PRINT", TESNAV_PRINT_EXE) + " '" + doc + "' '" + workFolder() +
                              "/pattern.prn' > '" + workFolder() + "/log.txt' 2>&1";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      state.SkipWithError("tesnav-print failed (see work/log.txt)");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["pages"] = pages;
  state.counters["pages/s"] =
      benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  std::error_code error;
  state.counters["bytes"] = double(fs::file_size(workFolder() + "/pattern.prn", error));
}
BENCHMARK(PatternPages)->Arg(3000)->Arg(12000)->Arg(24000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
