// Bytes per second of the PCL XL writer for three page loads: a page of
// 10,000 path segments, a page of 5,000 text runs, and the image blocks of
// one 128-row band of a 600-dpi A4 colour page (its pixels converted by the
// image-primitives library of the driver folder, as in the graphics module);
// and of the job reader over the text runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "BenchImagePrimitives.h"
#include "PclxlReader.h"
#include "ResourceSpool.h"
#include "XLEncoders.h"
#include "XLImage.h"
#include "XLMemoryStream.h"
#include "XLStateWriters.h"
#include "XLSteps.h"

namespace {

struct Elements : XLElementStack {
  XLElement element;
  const XLElement* top() const override { return &element; }
};

struct Page {
  std::shared_ptr<XLMemoryStream> mem = std::make_shared<XLMemoryStream>();
  PrintQuality quality;
  Elements elements;
  XLGraphicsContext g;

  Page() {
    quality.protocolClass = kClass30;
    g.stream = mem;
    g.quality = &quality;
    g.elements = &elements;
    // The drawing state in the colour space of its gray brush and pen, as
    // the drawing commands keep them.
    elements.element.colourSpace = 0;
    XL_BeginPageGraphics(g, 0, 0);
  }
};

// 100 polylines of 100 segments each, wandering over an A4 page.
void PathSegments(benchmark::State& state) {
  Page page;
  XLElement& e = page.elements.element;
  for (int figure = 0; figure < 100; ++figure) {
    XLPathElement line;
    line.kind = kPolyline;
    for (int i = 0; i <= 100; ++i) {
      float x = 200 + 40.0f * float(i) + float(figure % 7);
      float y = 300 + 60.0f * float(figure) + 30.0f * std::sin(float(i) * 0.3f) + float(i % 3) * 200.0f;
      line.points.push_back({x, y});
    }
    e.path.push_back(line);
  }
  size_t bytes = 0;
  for (auto _ : state) {
    page.mem->clear();
    if (!XL_PaintCurrentPath(page.g)) {
      state.SkipWithError("paint failed");
      break;
    }
    bytes += page.mem->bytes().size();
  }
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["segments"] = 10000;
}
BENCHMARK(PathSegments);

// 5,000 runs of 24 characters with x spacing, the font changing every 50 runs.
bool writeTextRuns(Page& page) {
  XLElement& e = page.elements.element;
  e.text.fontSize = e.text.fontSecond = 42;
  uint16_t codes[24], spacing[24];
  for (int i = 0; i < 24; ++i) {
    codes[i] = uint16_t('A' + i);
    spacing[i] = uint16_t(25 + i % 5);
  }
  const std::u16string fonts[2] = {u"Courier", u"Helvetica"};
  page.mem->clear();
  for (int run = 0; run < 5000; ++run) {
    e.text.fontName = fonts[(run / 50) % 2];
    if (!XL_FlushTextGroup(page.g, false) || !XL_SetTextROP(page.g, 0xCC) ||
        !XL_SetCursor(page.g.stream, float(200 + (run % 10) * 400), float(200 + (run / 10) * 13)) ||
        !OP_Text(page.g.stream, 24, codes, spacing, nullptr)) {
      return false;
    }
  }
  return true;
}

void TextRuns(benchmark::State& state) {
  Page page;
  size_t bytes = 0;
  for (auto _ : state) {
    if (!writeTextRuns(page)) {
      state.SkipWithError("text run failed");
      return;
    }
    bytes += page.mem->bytes().size();
  }
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["runs"] = 5000;
}
BENCHMARK(TextRuns);

// The job reader over the text runs' operators, checked as the host's
// read-back checks a job, in pieces of 64 KiB as it reads a spool file.
void ReadTextRuns(benchmark::State& state) {
  Page page;
  if (!writeTextRuns(page)) {
    state.SkipWithError("text run failed");
    return;
  }
  const std::vector<uint8_t>& stream = page.mem->bytes();
  pclxl::Options options;
  options.wholeJob = false;
  options.kept = {"EndPage"};
  const size_t operators = pclxl::readFragment(stream).operators.size();
  for (auto _ : state) {
    pclxl::Reader reader(options);
    for (size_t from = 0; from < stream.size(); from += size_t(1) << 16) {
      reader.feed(stream.data() + from, std::min(stream.size() - from, size_t(1) << 16));
    }
    const pclxl::Stream read = reader.finish();
    if (!read.ok()) {
      state.SkipWithError(("the runs do not read back clean: " + read.errors[0]).c_str());
      return;
    }
  }
  state.SetBytesProcessed(int64_t(stream.size() * state.iterations()));
  state.counters["operators_per_second"] =
      benchmark::Counter(double(operators), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ReadTextRuns);

// One band of a 600-dpi A4 colour page: 4960 x 128 BGR pixels, delta-row
// coded as a class 3.0 device does.
void ImageBand(benchmark::State& state) {
  Page page;
  const int32_t width = 4960, rows = 128;
  std::vector<uint8_t> pixels(size_t(width) * 3 * rows);
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < width * 3; ++x) {
      // A photograph-like gradient with some texture: most rows differ.
      pixels[size_t(y) * width * 3 + size_t(x)] = uint8_t((x / 3 + y * 2 + (x * 7 + y) % 5) & 0xFF);
    }
  }
  XLImageInfo info;
  info.colourType = 1;
  XLImageDescriptor d;
  d.width = width;
  d.height = rows;
  d.info = &info;
  if (!bindImagePrimitives()) {
    state.SkipWithError("no image primitives in the driver folder");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    page.mem->clear();
    if (!XL_SendImage(page.g, d, pixels.data(), uint32_t(width * 3), 0, 0, float(width), float(rows))) {
      state.SkipWithError("image failed");
      break;
    }
    bytes += page.mem->bytes().size();
  }
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["input_bytes_per_second"] =
      benchmark::Counter(double(pixels.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ImageBand);

}  // namespace
