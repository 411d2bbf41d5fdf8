// Per call: PON_GetCodeData of a job (the two-call protocol; the job's data
// is handed out once, so later calls answer the kept current job code) and
// PON_GetPopupResult, over the stand-in registry of the current user.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PondaApi.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace {

// Loads the DLL, resolves its entry points and keeps one `pon` with its job data for both
// benchmarks. When the load fails, `pon` stays null, which is what the benchmarks test before they
// call through the pointers.
struct Module {
  Module() {
    handle = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcp.dll").c_str(), nullptr,
                            LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!handle) return;
    create = reinterpret_cast<PON_CreateTesPonFn>(GetProcAddress(handle, "PON_CreateTesPon"));
    release = reinterpret_cast<PON_ReleaseTesPonFn>(GetProcAddress(handle, "PON_ReleaseTesPon"));
    setData = reinterpret_cast<PON_SetDataFn>(GetProcAddress(handle, "PON_SetData"));
    codeData = reinterpret_cast<PON_GetCodeDataFn>(GetProcAddress(handle, "PON_GetCodeData"));
    result = reinterpret_cast<PON_GetPopupResultFn>(GetProcAddress(handle, "PON_GetPopupResult"));
    pon = create(reinterpret_cast<PrinterHandle*>(&standIn), u"Bench Driver", u"bench-1");
    std::vector<BYTE> code(200, 0x41);
    setData(pon, 1, code.data(), static_cast<uint32_t>(code.size()));
  }
  ~Module() {
    // The release function lives in the DLL, so `pon` has to go before the library is freed.
    if (pon) release(pon);
    if (handle) FreeLibrary(handle);
  }
  int standIn = 0;
  HMODULE handle = nullptr;
  PON_CreateTesPonFn create = nullptr;
  PON_ReleaseTesPonFn release = nullptr;
  PON_SetDataFn setData = nullptr;
  PON_GetCodeDataFn codeData = nullptr;
  PON_GetPopupResultFn result = nullptr;
  void* pon = nullptr;
};

Module& module() {
  // Built on the first call and kept until the process exits, so the job data is set once, however
  // often the benchmark functions are entered.
  static Module m;
  return m;
}

void BM_GetCodeData(benchmark::State& state) {
  Module& m = module();
  if (!m.pon) {
    state.SkipWithError("tesnavcp.dll not loaded");
    return;
  }
  std::vector<BYTE> buffer;
  for (auto _ : state) {
    // The first call passes no buffer and learns the size; the second fills a buffer of that size.
    // As `buffer` outlives the iteration, a resize to a size it has already held allocates
    // nothing.
    uint32_t size = 0;
    m.codeData(m.pon, u"12345", nullptr, 0, &size);
    buffer.resize(size);
    benchmark::DoNotOptimize(m.codeData(m.pon, u"12345", buffer.data(), size, &size));
  }
}
BENCHMARK(BM_GetCodeData);

void BM_GetPopupResult(benchmark::State& state) {
  Module& m = module();
  if (!m.pon) {
    state.SkipWithError("tesnavcp.dll not loaded");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(m.result(m.pon, u"12345", 0, 0));
}
BENCHMARK(BM_GetPopupResult);

}  // namespace
