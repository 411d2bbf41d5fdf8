// JPEG encoding of a 600-dpi A4 colour page beside libjpeg at the same
// quality, and delta-row compression of a page of rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DeltaRowCompressor.h"
#include "ImagePixelOps.h"
#include "JpegEncoder.h"
#include "LibjpegEncode.h"
#include "ProcessImagePrimitives.h"
#include "tesnav/Paths.h"

namespace {

const DWORD kWidth = 4960, kHeight = 7016;  // A4 at 600 dpi
const int kQuality = 85;

const std::vector<BYTE>& page() {
  static std::vector<BYTE> rows = [] {
    DWORD step = imageRowBytes(kWidth, 4, 8, 3);
    std::vector<BYTE> px(static_cast<size_t>(step) * kHeight);
    for (DWORD y = 0; y < kHeight; ++y)
      for (DWORD x = 0; x < kWidth; ++x) {
        BYTE* p = &px[static_cast<size_t>(y) * step + 3 * x];
        p[0] = static_cast<BYTE>(128 + 90 * std::sin(x / 37.0) * std::cos(y / 53.0));
        p[1] = static_cast<BYTE>((x * 255) / kWidth);
        p[2] = static_cast<BYTE>((y * 255) / kHeight ^ ((x / 64) & 1 ? 40 : 0));
      }
    return px;
  }();
  return rows;
}

void bindPrimitives() {
  if (processImagePrimitives()) return;
  std::shared_ptr<DllFile> library(DllFile::create(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tippcore64.dll")));
  auto ipp = std::make_shared<IPP_Interface>(library);
  if (ipp->resolveFunctions()) setProcessImagePrimitives(ipp);
}

void BM_DriverJpegA4Colour(benchmark::State& state) {
  bindPrimitives();
  const auto& src = page();
  std::vector<BYTE> out(src.size() + 4096);
  DWORD bytes = 0;
  for (auto _ : state) {
    bytes = JpegEncoder::encode(out.data(), static_cast<DWORD>(out.size()), src.data(), kWidth, kHeight, 4, 8, 0, 3,
                                kQuality);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MPixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = bytes;
}

void BM_LibjpegA4Colour(benchmark::State& state) {
  const auto& src = page();
  size_t size = 0;
  for (auto _ : state) {
    size = libjpegEncodeBgr(src.data(), kWidth, kHeight, imageRowBytes(kWidth, 4, 8, 3), kQuality);
    benchmark::DoNotOptimize(size);
  }
  state.counters["MPixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = static_cast<double>(size);
}

void BM_DeltaRowPage(benchmark::State& state) {
  const auto& src = page();
  DWORD step = imageRowBytes(kWidth, 4, 8, 3);
  std::vector<BYTE> seed(step, 0), out(step * 2);
  size_t total = 0;
  for (auto _ : state) {
    total = 0;
    std::fill(seed.begin(), seed.end(), 0);
    for (DWORD y = 0; y < kHeight; ++y) {
      const BYTE* row = src.data() + static_cast<size_t>(y) * step;
      INT n = compressDeltaRow(row, seed.data(), step, out.data(), static_cast<DWORD>(out.size()));
      total += n > 0 ? static_cast<size_t>(n) : 0;
      std::copy(row, row + step, seed.begin());
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * step * kHeight);
  state.counters["bytes"] = static_cast<double>(total);
}

}  // namespace

BENCHMARK(BM_DriverJpegA4Colour)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibjpegA4Colour)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeltaRowPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
