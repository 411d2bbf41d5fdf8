// JPEG encoding beside libjpeg at the same quality (85, and the driver's
// default 70) on a few pictures of the kinds the driver sends (a smooth
// 600-dpi A4 colour page, the print-road photograph, hard-edged shapes and
// lines, the photograph in gray): speed, size and PSNR of the decoded
// picture against the source (the target: equal to libjpeg's within 2 % and
// 0.05 dB on every picture at each quality); and delta-row compression of a
// page of rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BenchImagePrimitives.h"
#include "DeltaRowCompressor.h"
#include "ImagePixelOps.h"
#include "JpegEncoder.h"
#include "LibjpegEncode.h"
#include "PrintRoadDocuments.h"

namespace {

// The quality the comparison was set at, and the driver's default one.
const int kQualities[] = {85, 70};

struct Picture {
  DWORD width = 0, height = 0, components = 3;
  std::vector<BYTE> rows;  // 4-byte aligned rows; colour pixels blue, green, red
  DWORD step() const { return imageRowBytes(width, 4, 8, components); }
  BYTE* at(DWORD x, DWORD y) { return &rows[static_cast<size_t>(y) * step() + components * x]; }
};

Picture blank(DWORD width, DWORD height, DWORD components) {
  Picture p;
  p.width = width;
  p.height = height;
  p.components = components;
  p.rows.assign(static_cast<size_t>(p.step()) * height, 0);
  return p;
}

// A4 at 600 dpi: smooth waves and ramps, with steps every 64 columns in red.
Picture page() {
  Picture p = blank(4960, 7016, 3);
  for (DWORD y = 0; y < p.height; ++y)
    for (DWORD x = 0; x < p.width; ++x) {
      BYTE* px = p.at(x, y);
      px[0] = static_cast<BYTE>(128 + 90 * std::sin(x / 37.0) * std::cos(y / 53.0));
      px[1] = static_cast<BYTE>((x * 255) / p.width);
      px[2] = static_cast<BYTE>((y * 255) / p.height ^ ((x / 64) & 1 ? 40 : 0));
    }
  return p;
}

// The print road's first photograph, in colour or in gray.
Picture photo(DWORD components) {
  const std::vector<uint8_t> rgb = printroad::photoPixels(0);
  Picture p = blank(printroad::kPhotoWidth, printroad::kPhotoHeight, components);
  for (DWORD y = 0; y < p.height; ++y)
    for (DWORD x = 0; x < p.width; ++x) {
      const uint8_t* s = &rgb[(static_cast<size_t>(y) * p.width + x) * 3];
      BYTE* d = p.at(x, y);
      if (components == 1) {
        d[0] = static_cast<BYTE>((77 * s[0] + 150 * s[1] + 29 * s[2]) >> 8);
      } else {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    }
  return p;
}

// White paper with coloured boxes, one-dot to four-dot lines and rows of
// glyph-sized black marks: hard edges, where chroma sampling shows.
Picture edges() {
  Picture p = blank(2400, 1800, 3);
  std::fill(p.rows.begin(), p.rows.end(), BYTE(255));
  auto fill = [&](DWORD x0, DWORD y0, DWORD x1, DWORD y1, BYTE b, BYTE g, BYTE r) {
    for (DWORD y = y0; y < std::min(y1, p.height); ++y)
      for (DWORD x = x0; x < std::min(x1, p.width); ++x) {
        BYTE* px = p.at(x, y);
        px[0] = b;
        px[1] = g;
        px[2] = r;
      }
  };
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int i = 0; i < 40; ++i) {
    DWORD x = next(2200), y = next(600);
    fill(x, y, x + 40 + next(300), y + 20 + next(200), BYTE(next(256)), BYTE(next(256)), BYTE(next(256)));
  }
  for (DWORD i = 0; i < 60; ++i) {
    DWORD y = 650 + i * 8, width = 1 + i % 4;
    fill(100, y, 2300, y + width, BYTE(i * 37), BYTE(i * 11), BYTE(255 - i * 5));
  }
  for (DWORD line = 0; line < 16; ++line)
    for (DWORD x = 100; x < 2300; x += 14) {
      if (next(7) == 0) continue;
      DWORD y = 1150 + line * 40 + next(6);
      fill(x, y, x + 3 + next(8), y + 18 + next(10), 0, 0, 0);
    }
  return p;
}

const char* const kPictures[] = {"page", "photo", "edges", "photo-gray"};

// Each picture made when first asked for.
const Picture& picture(const std::string& name) {
  static std::map<std::string, Picture> made;
  auto found = made.find(name);
  if (found != made.end()) return found->second;
  Picture p = name == "page" ? page() : name == "photo" ? photo(3) : name == "edges" ? edges() : photo(1);
  return made.emplace(name, std::move(p)).first->second;
}

// Size and PSNR of each encoder's picture, for the closing comparison.
struct Coded {
  double bytes = 0, psnr = -1;
};
std::map<std::pair<std::string, int>, Coded> driverCoded, libjpegCoded;

void setCounters(benchmark::State& state, const Picture& p, const Coded& coded) {
  state.counters["MPixel/s"] =
      benchmark::Counter(double(p.width) * p.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = coded.bytes;
  state.counters["PSNR_dB"] = coded.psnr;
}

void driverJpeg(benchmark::State& state, const std::string& name, int quality) {
  bindImagePrimitives();
  const Picture& p = picture(name);
  std::vector<BYTE> out(p.rows.size() + 4096);
  DWORD bytes = 0;
  for (auto _ : state) {
    bytes = JpegEncoder::encode(out.data(), static_cast<DWORD>(out.size()), p.rows.data(), p.width, p.height, 4, 8, 0,
                                p.components, static_cast<BYTE>(quality));
    benchmark::DoNotOptimize(bytes);
  }
  Coded& coded = driverCoded[{name, quality}];
  coded = {double(bytes), libjpegPsnr(out.data(), bytes, p.rows.data(), p.width, p.height, p.step(), p.components)};
  setCounters(state, p, coded);
}

void libjpeg(benchmark::State& state, const std::string& name, int quality) {
  const Picture& p = picture(name);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out = libjpegEncode(p.rows.data(), p.width, p.height, p.step(), p.components, quality);
    benchmark::DoNotOptimize(out.data());
  }
  Coded& coded = libjpegCoded[{name, quality}];
  coded = {double(out.size()),
           libjpegPsnr(out.data(), out.size(), p.rows.data(), p.width, p.height, p.step(), p.components)};
  setCounters(state, p, coded);
}

void printComparison() {
  bool any = false, met = true;
  for (int quality : kQualities)
    for (const char* name : kPictures) {
      auto ours = driverCoded.find({name, quality}), theirs = libjpegCoded.find({name, quality});
      if (ours == driverCoded.end() || theirs == libjpegCoded.end() || ours->second.bytes <= 0 ||
          theirs->second.bytes <= 0)
        continue;
      if (!any) std::printf("\nJPEG beside libjpeg at the same quality (target: within 2 %% and 0.05 dB on each)\n");
      any = true;
      const Coded &a = ours->second, &b = theirs->second;
      const double size = 100 * (a.bytes / b.bytes - 1), psnr = a.psnr - b.psnr;
      const bool here = std::fabs(size) <= 2 && std::fabs(psnr) <= 0.05;
      met = met && here;
      std::printf("  %-11s q%-3d %9.0f bytes against %9.0f (%+.2f %%), PSNR %.3f dB against %.3f (%+.3f dB): %s\n",
                  name, quality, a.bytes, b.bytes, size, a.psnr, b.psnr, psnr, here ? "met" : "missed");
    }
  if (any) std::printf("  target %s\n", met ? "met" : "missed");
}

void BM_DeltaRowPage(benchmark::State& state) {
  const Picture& p = picture("page");
  const DWORD step = p.step();
  std::vector<BYTE> seed(step, 0), out(step * 2);
  size_t total = 0;
  for (auto _ : state) {
    total = 0;
    std::fill(seed.begin(), seed.end(), 0);
    for (DWORD y = 0; y < p.height; ++y) {
      const BYTE* row = p.rows.data() + static_cast<size_t>(y) * step;
      INT n = compressDeltaRow(row, seed.data(), step, out.data(), static_cast<DWORD>(out.size()));
      total += n > 0 ? static_cast<size_t>(n) : 0;
      std::copy(row, row + step, seed.begin());
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * step * p.height);
  state.counters["bytes"] = static_cast<double>(total);
}

}  // namespace

BENCHMARK(BM_DeltaRowPage)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  for (int quality : kQualities)
    for (const char* name : kPictures) {
      const std::string picture = name, suffix = "/" + picture + "/q" + std::to_string(quality);
      benchmark::RegisterBenchmark(("BM_DriverJpeg" + suffix).c_str(), driverJpeg, picture, quality)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
      benchmark::RegisterBenchmark(("BM_Libjpeg" + suffix).c_str(), libjpeg, picture, quality)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printComparison();
  return 0;
}
