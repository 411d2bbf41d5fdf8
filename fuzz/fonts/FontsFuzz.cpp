// One input is a font file or collection: it is loaded, its soft-font
// header and the character data of every glyph are built, characters are
// mapped and runs measured, and the character data is walked for
// components as text output does.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "GenericResourceCreater.h"
#include "ResourceSpool.h"
#include "TrueTypeFontSource.h"
#include "XLMemoryStream.h"
#include "XLText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so a read past it is caught.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  if (size) {
    std::memcpy(copy.get(), data, size);
  }
  FontMap::collectEntries(copy.get(), size);
  TrueTypeFontSource source;
  if (!source.RegistFontData(copy.get(), size, u"Face", u"Fuzz")) {
    return 0;
  }
  std::vector<uint8_t> header;
  source.buildFontHeader(header);
  source.GetPostScriptName();

  ResourceSpool* spool = nullptr;
  ResourceSpool::create(&spool);
  std::unique_ptr<GenericResourceCreater> creator;
  GenericResourceCreater::create(creator, spool);
  creator->setName(u"Fuzz");
  if (!header.empty()) {
    creator->AddData(header.data(), uint32_t(header.size()));
  }
  const uint16_t glyphs = source.current()->maxp->numGlyphs;
  for (uint32_t g = 0; g < glyphs && g < 4096; ++g) {
    std::vector<GlyphData> list;
    source.markGlyph(uint16_t(g), list);
    for (const auto& d : list) {
      creator->AddData(d.index, d.bytes.data(), uint32_t(d.bytes.size()));
    }
  }
  std::vector<uint16_t> run;
  for (uint32_t c = 0; c < 0x10000; c += 97) {
    run.push_back(source.GetGlyphIndex(uint16_t(c)));
  }
  double total = 0, ascent = 0, descent = 0;
  source.GetStringMetrics(12, run.data(), uint32_t(run.size()), &total, &ascent, &descent);
  std::vector<double> advances(run.size());
  GenericResourceCreater::advanceWidths(*creator, u"Fuzz", 12, run.data(), advances.data(), uint32_t(run.size()));

  // The download walk over what was stored.
  auto stream = std::make_shared<XLMemoryStream>();
  XLStreamRef s = stream;
  std::unique_ptr<XL_FontDownloadList> list(XL_FontDownloadList::create(32));
  XL_DownloadFontHeader(s, *creator, *list, u"Fuzz");
  XL_DownloadGlyphs(s, *creator, *list, u"Fuzz", run.data(), uint32_t(run.size()));
  ResourceSpool::destroy(spool);
  return 0;
}
