// Font download speed with a stock face (Liberation Sans, 2,620 glyphs):
// - FontDataOf200GlyphRun: a fresh font source builds the soft-font header
//   and the character data of 200 distinct glyphs (composites with their
//   components), as the rendering pipeline does for the first run of a font;
// - TextRunsWithDownloadedFont: 5,000 runs of 20 characters each with the
//   font and its glyphs already downloaded (advances from the spool).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "GenericResourceCreater.h"
#include "ResourceSpool.h"
#include "TrueTypeFontSource.h"
#include "XLMemoryStream.h"
#include "XLStateWriters.h"
#include "XLText.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::vector<uint8_t> fontBytes() {
  std::ifstream in(kFont, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 200 glyphs of the Latin range, accented letters (composites) included.
std::vector<uint16_t> run200(TrueTypeFontSource& source) {
  std::vector<uint16_t> glyphs;
  for (uint16_t code = 0x21; glyphs.size() < 200 && code < 0x250; ++code) {
    if (uint16_t g = source.GetGlyphIndex(code)) {
      glyphs.push_back(g);
    }
  }
  return glyphs;
}

void FontDataOf200GlyphRun(benchmark::State& state) {
  const std::vector<uint8_t> data = fontBytes();
  size_t bytes = 0;
  for (auto _ : state) {
    TrueTypeFontSource source;
    if (!source.RegistFontData(data.data(), data.size(), u"Liberation Sans", u"Liberation Sans")) {
      state.SkipWithError("font not loadable");
      return;
    }
    std::vector<uint8_t> header;
    source.buildFontHeader(header);
    bytes += header.size();
    std::vector<GlyphData> list;
    for (uint16_t g : run200(source)) {
      list.clear();
      source.markGlyph(g, list);
      for (const auto& d : list) {
        bytes += d.bytes.size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(FontDataOf200GlyphRun)->Unit(benchmark::kMicrosecond);

struct Elements : XLElementStack {
  XLElement element;
  const XLElement* top() const override { return &element; }
};

void TextRunsWithDownloadedFont(benchmark::State& state) {
  const std::vector<uint8_t> data = fontBytes();
  auto mem = std::make_shared<XLMemoryStream>();
  PrintQuality quality;
  quality.protocolClass = kClass30;
  Elements elements;
  XLGraphicsContext g;
  g.stream = mem;
  g.quality = &quality;
  g.elements = &elements;
  ResourceSpool* spool = nullptr;
  ResourceSpool::create(&spool);
  g.spool = spool;
  XL_ResourceEntry::create(g.stream, 0, 32, 0, &g.resources);
  XL_BeginPageGraphics(g, 0, 0);

  // The pipeline's registration of the font and its glyphs.
  TrueTypeFontSource source;
  source.RegistFontData(data.data(), data.size(), u"Liberation Sans", u"Liberation Sans");
  std::unique_ptr<GenericResourceCreater> creator;
  GenericResourceCreater::create(creator, spool);
  creator->setName(u"Liberation Sans");
  std::vector<uint8_t> header;
  source.buildFontHeader(header);
  creator->AddData(header.data(), uint32_t(header.size()));
  const std::vector<uint16_t> glyphs = run200(source);
  for (uint16_t gl : glyphs) {
    std::vector<GlyphData> list;
    source.markGlyph(gl, list);
    for (const auto& d : list) {
      creator->AddData(d.index, d.bytes.data(), uint32_t(d.bytes.size()));
    }
  }
  XLElement& e = elements.element;
  e.text.status = 1;
  e.text.fontName = u"Liberation Sans";
  e.text.fontSize = e.text.fontSecond = 50;
  e.text.m11 = e.text.m22 = 50;
  // First run downloads everything.
  XL_Text(g, glyphs.data(), uint32_t(glyphs.size()), nullptr, 0, 0, nullptr);

  size_t runs = 0;
  for (auto _ : state) {
    mem->clear();
    for (int i = 0; i < 5000; ++i) {
      e.text.position = {float(100 + (i % 40) * 100), float(100 + (i / 40) * 50)};
      const uint16_t* codes = glyphs.data() + (i * 7) % 180;
      if (!XL_Text(g, codes, 20, nullptr, 0, 0, nullptr)) {
        state.SkipWithError(XL_TextError().c_str());
        return;
      }
    }
    runs += 5000;
    benchmark::DoNotOptimize(mem->bytes().data());
  }
  state.SetItemsProcessed(int64_t(runs));
  XL_ResourceList::clear(g.stream, g.resources);
  ResourceSpool::destroy(spool);
}
BENCHMARK(TextRunsWithDownloadedFont)->Unit(benchmark::kMillisecond);

}  // namespace
