// The machine picture of the sample model: building the drawing from the
// machine-image file and the driver archive (done once per model name), and
// one repaint with every option on and the trays of the settings marked.
#include <benchmark/benchmark.h>

#include <string>

#include "MachineImageDrawing.h"
#include "MachineImagePainting.h"
#include "tesnav/Gdi.h"
#include "tesnav/Paths.h"

namespace {

std::u16string driverFile(const char* name) { return tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/" + name); }

std::shared_ptr<MachineImageDrawing> sampleDrawing() {
  return MachineImageDrawing::create(driverFile("tesnavmi.cfz"), driverFile("tesnav.cfz"), u"Teska Sample Printer");
}

void BM_BuildDrawing(benchmark::State& state) {
  for (auto _ : state) {
    auto drawing = sampleDrawing();
    if (!drawing || !drawing->isValid()) state.SkipWithError("no sample machine picture");
    benchmark::DoNotOptimize(drawing);
  }
}
BENCHMARK(BM_BuildDrawing)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State& state) {
  auto drawing = sampleDrawing();
  if (!drawing || !drawing->isValid()) {
    state.SkipWithError("no sample machine picture");
    return;
  }
  const OptionValueMap options{{u"relayunit", u"on"},
                               {u"finisherunit", u"on"},
                               {u"largecapacityunit", u"on"},
                               {u"paperfeedunit", u"on"},
                               {u"punchkit", u"on"}};
  const TrayModeMap trays{{u"tray2", {u"standard_inputtray", u"slipsheet_inputtray"}},
                          {u"largecapacitytray", {u"frontcover_inputtray"}},
                          {u"finisher_upper", {u"outputtray"}}};
  HDC screen = tesnav::gdi::createScreenDC();
  for (auto _ : state) {
    bool painted = paintMachineImage(screen, drawing.get(), options, trays, true, [](HDC, int32_t, int32_t) {});
    benchmark::DoNotOptimize(painted);
  }
  tesnav::gdi::releaseSurfaceDC(screen);
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
