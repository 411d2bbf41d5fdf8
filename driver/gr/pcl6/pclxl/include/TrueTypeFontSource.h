// The object text output downloads TrueType fonts through: it makes a font
// current (an installed face by full name, or the font file data of the
// font being printed), maps character codes to glyphs, measures runs, and
// for each glyph decides whether it was sent and, when not, collects its
// character data with everything it needs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TrueTypeFont.h"

class TrueTypeFontSource {
 public:
  TrueTypeFontSource() = default;
  virtual ~TrueTypeFontSource();
  TrueTypeFontSource(const TrueTypeFontSource&) = delete;
  TrueTypeFontSource& operator=(const TrueTypeFontSource&) = delete;

  // An installed face by full name becomes current (not cached).
  virtual bool RegistFont(const std::u16string& fullName);
  // Font data of the caller (valid while the font is in use) becomes
  // current under the download name; a name seen before only has its
  // data moved.
  virtual bool RegistFontData(const uint8_t* data, size_t size, const char16_t* faceName, const char16_t* downloadName);
  // 0: the header is in the vector; 1: built before (vector empty);
  // -1: no current font or its data could not be read.
  virtual int buildFontHeader(std::vector<uint8_t>& header);
  // 1: sent before, nothing added; 0: the list holds the glyph and what
  // it needs, and the glyph counts as sent; -1: no current font, or the
  // glyph could not be built whole (nothing of it is added, it is not
  // recorded and is built again when asked again).
  virtual int markGlyph(uint16_t glyph, std::vector<GlyphData>& list);
  // markGlyph for each glyph of a run in order: the list gains the data of
  // those not sent before that could be built; -1 when there is no current
  // font or a glyph of the run could not be built.
  template <typename Glyph>
  int markGlyphs(const Glyph* glyphs, size_t count, std::vector<GlyphData>& list) {
    if (!current_) {
      return -1;
    }
    int result = 0;
    for (size_t i = 0; i < count; ++i) {
      if (markOne(uint16_t(glyphs[i]), list) < 0) {
        result = -1;
      }
    }
    return result;
  }
  // Null when the font has no PostScript name.
  virtual const char* GetPostScriptName();
  virtual uint16_t GetGlyphIndex(uint16_t code);
  // 0, or -1 when total is null or a lookup fails.
  virtual int GetStringMetrics(double size, const uint16_t* glyphs, uint32_t count, double* total, double* ascent,
                               double* descent);

  const std::shared_ptr<CTrueTypeGlyph>& current() const { return current_; }

 private:
  // With a current font: 1 when the glyph was sent before, 0 when its data
  // was appended, -1 when it could not be built.
  int markOne(uint16_t glyph, std::vector<GlyphData>& list) {
    return sent_ != nullptr && sent_->contains(glyph) ? 1 : markNew(glyph, list);
  }
  int markNew(uint16_t glyph, std::vector<GlyphData>& list);

  std::map<std::u16string, std::shared_ptr<CTrueTypeGlyph>> cache_;
  std::shared_ptr<CTrueTypeGlyph> current_;
  // The codes sent under the current font's name once its header made
  // them (null before): looked up once, not for every glyph.
  GlyphCodeSet* sent_ = nullptr;
  std::string postScript_;
};
