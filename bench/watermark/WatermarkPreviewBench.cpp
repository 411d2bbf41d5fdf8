// The watermark preview painted once with an A4 sheet and a turned text in
// a TrueType face, as the dialog repaints it after a value changed (goal:
// under 10 ms a paint).
#include <benchmark/benchmark.h>

#include <memory>

#include "DataModel.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "MetaDataAdapter.h"
#include "WatermarkPreviewBox.h"
#include "WatermarkPreviewCoordinator.h"

namespace {

// Fixes the paper at 826 by 1169, the A4 size of 8.268 by 11.693 inches in hundredths, cut to
// whole numbers, so the size does not depend on a printer's settings.
class A4Preview : public WatermarkPreviewCoordinator {
 public:
  using WatermarkPreviewCoordinator::WatermarkPreviewCoordinator;
  SIZE paperSize() override { return SIZE{826, 1169}; }
};

// Takes the place of the dialog's preview control and paints into a bitmap in memory, so no window
// is needed.
class MemoryBox : public WatermarkPreviewBox {
 public:
  // Members are initialised in the order of their declaration, and the bitmap is made from dc, so
  // dc must stay declared before it.
  MemoryBox() : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, 300, 220)) {
    old = SelectObject(dc, bitmap);
  }
  ~MemoryBox() override {
    // The first bitmap goes back into the device context before anything is deleted, because GDI
    // does not delete a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC getPaintDC() override { return dc; }
  void drawFromDC(HDC source, int width, int height, bool) override {
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
  }
  // Nothing to do without a window: the benchmark loop calls paint itself.
  void invalidate(bool) override {}
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

void BM_PreviewPaint(benchmark::State& state) {
  FakeCapsDB caps;
  const std::pair<const char16_t*, const char16_t*> values[] = {{u"wmk_text", u"CONFIDENTIAL"},
                                                                {u"wmk_font", u"Liberation Sans"},
                                                                {u"wmk_fontsize", u"72"},
                                                                {u"wmk_fontstyle", u"wmk_fontstyle_bold"},
                                                                {u"wmk_angle", u"45"},
                                                                {u"wmk_density", u"50"},
                                                                {u"wmk_color", u"wmk_color_red"},
                                                                {u"wmk_positionx_inch", u"0"},
                                                                {u"wmk_positiony_inch", u"0"}};
  // All values are stored as strings, the numbers too.
  for (const auto& v : values) caps.items[v.first] = FakeItem(u"string", v.second, v.second);
  FakeMetaData meta(&caps);
  auto access = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(&meta));
  auto model = DataModel::create(&meta, nullptr, access);
  auto preview = std::make_shared<A4Preview>(u"preview", model, nullptr, 300, 220);
  preview->initialize();
  auto box = std::make_shared<MemoryBox>();
  // The box is attached before the loop, so that the first paint already has a target.
  preview->setComponent(box);
  // Only paint is timed; the model, the preview and the box are built once and used again for each
  // pass.
  for (auto _ : state) preview->paint();
}
BENCHMARK(BM_PreviewPaint)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
