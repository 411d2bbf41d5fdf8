// JPEG encoding of a 600-dpi A4 colour page beside libjpeg at the same
// quality: speed, size and PSNR of the decoded page against the source (the
// target: equal to libjpeg's within 2 % and 0.05 dB); and delta-row
// compression of a page of rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchImagePrimitives.h"
#include "DeltaRowCompressor.h"
#include "ImagePixelOps.h"
#include "JpegEncoder.h"
#include "LibjpegEncode.h"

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

// Size and PSNR of each encoder's page, for the closing comparison.
struct Coded {
  double bytes = 0, psnr = -1;
};
Coded driverCoded, libjpegCoded;

void BM_DriverJpegA4Colour(benchmark::State& state) {
  bindImagePrimitives();
  const auto& src = page();
  std::vector<BYTE> out(src.size() + 4096);
  DWORD bytes = 0;
  for (auto _ : state) {
    bytes = JpegEncoder::encode(out.data(), static_cast<DWORD>(out.size()), src.data(), kWidth, kHeight, 4, 8, 0, 3,
                                kQuality);
    benchmark::DoNotOptimize(bytes);
  }
  driverCoded = {double(bytes),
                 psnrBgr(out.data(), bytes, src.data(), kWidth, kHeight, imageRowBytes(kWidth, 4, 8, 3))};
  state.counters["MPixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = bytes;
  state.counters["PSNR_dB"] = driverCoded.psnr;
}

void BM_LibjpegA4Colour(benchmark::State& state) {
  const auto& src = page();
  std::vector<uint8_t> coded;
  for (auto _ : state) {
    coded = libjpegEncodeBgr(src.data(), kWidth, kHeight, imageRowBytes(kWidth, 4, 8, 3), kQuality);
    benchmark::DoNotOptimize(coded.data());
  }
  libjpegCoded = {double(coded.size()),
                  psnrBgr(coded.data(), coded.size(), src.data(), kWidth, kHeight, imageRowBytes(kWidth, 4, 8, 3))};
  state.counters["MPixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = static_cast<double>(coded.size());
  state.counters["PSNR_dB"] = libjpegCoded.psnr;
}

void printComparison() {
  if (driverCoded.bytes <= 0 || libjpegCoded.bytes <= 0) return;
  const double size = 100 * (driverCoded.bytes / libjpegCoded.bytes - 1), psnr = driverCoded.psnr - libjpegCoded.psnr;
  std::printf(
      "\nJPEG at quality %d beside libjpeg: %.0f bytes against %.0f (%+.2f %%), PSNR %.2f dB against %.2f "
      "(%+.3f dB); target within 2 %% and 0.05 dB: %s\n",
      kQuality, driverCoded.bytes, libjpegCoded.bytes, size, driverCoded.psnr, libjpegCoded.psnr, psnr,
      std::fabs(size) <= 2 && std::fabs(psnr) <= 0.05 ? "met" : "missed");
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printComparison();
  return 0;
}
