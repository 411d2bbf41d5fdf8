// Text drawing: TrueType fonts downloaded once per document and drawn by
// glyph index, or the engine's glyphs as bitmap fonts drawn by code.
#include <cmath>
#include <cstring>

#include "Rendering.h"
#include "StringUtil.h"
#include "TrueTypeFontSource.h"

// Draws a text run in one of two ways and sends it through the connector. TextOut applies clip,
// raster operation and brush, then graphicsWay picks the way and remembers it for the last font.
// The TrueType way registers the font file in fonts_, sends the header and glyph pieces that are
// due and draws by glyph index; the other way sends the glyph bitmaps and draws by character code.
// Both end in drawCodes, which takes the positions from the STROBJ. Font data goes out before the
// text that uses it.
TextRenderer::TextRenderer(std::shared_ptr<RenderingAttribute> attribute,
                           std::shared_ptr<GraphicsCoreConnector> connector, std::shared_ptr<IPP_Interface> primitives)
    : TextRendering(std::move(attribute), std::move(connector), std::move(primitives)),
      fonts_(std::make_unique<TrueTypeFontSource>()) {}

TextRenderer::~TextRenderer() = default;

namespace {
// High byte first: 600 goes out as 02 58. Only the low 16 bits are kept, so -1 becomes FF FF.
void be16(std::vector<BYTE>& v, int value) {
  v.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
  v.push_back(static_cast<BYTE>(value & 0xFF));
}
bool contains(const std::u16string& s, const std::u16string& part) { return s.find(part) != std::u16string::npos; }
// Takes the lowest digit first and puts each next one in front, so 0x1A3 gives "1a3". The loop
// tests at its end so that 0 still gives "0".
std::u16string hexLower(ULONG v) {
  static const char16_t digits[] = u"0123456789abcdef";
  std::u16string out;
  do {
    out.insert(out.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v);
  return out;
}
}  // namespace

std::vector<BYTE> bitmapFontHeader(SIZE resolution) {
  std::vector<BYTE> h{0, 0, 0, 0, 254, 0, 0x08, 0x00, 'B', 'R', 0, 0, 0, 4};
  be16(h, resolution.cx);
  be16(h, resolution.cy);
  h.insert(h.end(), {0xFF, 0xFF, 0, 0, 0, 0});
  return h;
}

std::vector<BYTE> bitmapFontChar(const GLYPHBITS& g) {
  std::vector<BYTE> c{0, 0};
  be16(c, g.ptlOrigin.x);
  // The origin's y is negative above the baseline and is written with its sign turned: -12 becomes
  // 12.
  be16(c, -g.ptlOrigin.y);
  be16(c, g.sizlBitmap.cx);
  be16(c, g.sizlBitmap.cy);
  // Rows are padded to whole bytes: 10 x 12 pixels take 2 * 12 = 24 bytes. A negative height
  // counts as 0, or the product would wrap to a huge size.
  size_t n = static_cast<size_t>((g.sizlBitmap.cx + 7) / 8) * static_cast<size_t>(std::max<LONG>(g.sizlBitmap.cy, 0));
  c.insert(c.end(), g.aj, g.aj + n);
  return c;
}

bool TextRenderer::graphicsWay(FONTOBJ* font, const std::u16string& face) {
  // A hit skips chooseWay and with it RegistFontData, so it relies on this font still being the
  // current one in fonts_. Keeping more than the last font would break that. A font whose iUniq is
  // 0 is judged anew on every call.
  if (font->iUniq != 0 && font->iUniq == last_.uniq && font->flFontType == last_.type && face == last_.face)
    return last_.graphics;
  // Cleared first, so that a throw from chooseWay leaves no earlier font's answer behind.
  last_ = LastWay{};
  const bool graphics = chooseWay(font, face);
  last_ = LastWay{font->iUniq, font->flFontType, face, graphics};
  return graphics;
}

// True means bitmaps. This is more than a question: when no earlier test decides, it registers the
// font file, and trueTypeText then works on that face.
bool TextRenderer::chooseWay(FONTOBJ* font, const std::u16string& face) {
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  std::u16string lower = ToLowerAscii(face);
  bool previewOnly = ifi && (ifi->fsType & 0x0004);
  if (previewOnly) return true;
  if ((lower.size() >= 4 && lower.compare(lower.size() - 4, 4, u".tmp") == 0) || contains(face, u"Z@R")) return true;
  if (contains(face, u"EUDC") || contains(face, u"\u5916\u5B57")) return true;
  if (font->flFontType & FO_VERT_FACE) return true;
  ULONG size = 0;
  const BYTE* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
  if (!file || !size) return true;
  // The font is opened without the leading '@' but registered with it: "@Face" opens "Face" under
  // the name "TT_@Face".
  std::u16string open = !face.empty() && face[0] == u'@' ? face.substr(1) : face;
  std::u16string name = u"TT_" + face;
  return !fonts_->RegistFontData(file, size, open.c_str(), name.c_str());
}

void TextRenderer::drawCodes(STROBJ* str, FONTOBJ* font, const std::vector<WCHAR>& codes, bool trueType) {
  if (codes.empty()) return;
  XFORML m{1, 0, 0, 1, 0, 0};
  bool haveXform = XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m) != 0xFFFFFFFFu;
  auto matrix = [&](const POINTL& origin, bool identity) {
    float f[6] = {
        identity ? 1.0f : m.eM11, identity ? 0.0f : m.eM12, identity ? 0.0f : m.eM21, identity ? 1.0f : m.eM22, 0, 0};
    if (identity || haveXform) connector_->setTextMatrix(f, origin.x, origin.y);
  };
  // With pgp set the positions of the whole run come in one call; otherwise they come in batches,
  // each with a text matrix of its own.
  if (str->pgp) {
    ULONG count = 0;
    GLYPHPOS* pos = nullptr;
    STROBJ_vEnumStart(str);
    STROBJ_bEnumPositionsOnly(str, &count, &pos);
    if (!pos || !count) return;
    matrix(pos[0].ptl, false);
    connector_->drawText(codes.data(), static_cast<DWORD>(std::min<size_t>(codes.size(), count)), pos, count, trueType);
    return;
  }
  // graphicsText has already run this enumeration to its end, so it must start again here.
  STROBJ_vEnumStart(str);
  size_t at = 0;
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* pos = nullptr;
    more = STROBJ_bEnum(str, &count, &pos);
    if (!pos || !count || at >= codes.size()) break;
    matrix(pos[0].ptl, !trueType);
    // The last batch may hold more positions than codes are left: with 5 codes and batches of 4,
    // the second draws 1.
    DWORD n = static_cast<DWORD>(std::min<size_t>(count, codes.size() - at));
    connector_->drawText(codes.data() + at, n, pos, n, trueType);
    at += count;
  } while (more);
}

bool TextRenderer::trueTypeText(STROBJ* str, FONTOBJ* font, const std::u16string& face) {
  std::u16string name = u"TT_" + face;
  std::vector<WCHAR> codes(str->pwszOrg, str->pwszOrg + str->cGlyphs);
  if (!(str->flAccel & SO_GLYPHINDEX_TEXTOUT)) {
    // The current face's map, asked straight for every code of the run.
    const std::shared_ptr<CTrueTypeGlyph>& loaded = fonts_->current();
    for (WCHAR& c : codes) {
      WORD g = loaded ? loaded->GetGlyphIndex(c) : 0;
      // Symbol fonts keep their characters at 0xF000 and up, so 0x41 is tried again as 0xF041. A
      // code found in neither place stays 0.
      if (g == 0 && loaded) g = loaded->GetGlyphIndex(static_cast<WORD>(c | 0xF000));
      c = g;
    }
  }
  std::vector<uint8_t> header;
  if (fonts_->buildFontHeader(header) == 0) {
    connector_->beginFontHeader(name);
    connector_->readFontHeader(std::vector<BYTE>(header.begin(), header.end()));
    connector_->endFontHeader();
  }
  std::vector<GlyphData> pieces;
  const bool built = fonts_->markGlyphs(codes.data(), codes.size(), pieces) == 0;
  // Pieces already made go out even when markGlyphs failed; only then is the run given up.
  if (!pieces.empty()) {
    connector_->beginChar(name);
    for (GlyphData& piece : pieces) connector_->readChar(piece.index, std::move(piece.bytes));
    connector_->endChar();
  }
  if (!built) return false;
  connector_->beginText();
  // The size is the em in design units, because the text matrix from the font's transform scales
  // those to device units.
  if (IFIMETRICS* ifi = FONTOBJ_pifi(font)) connector_->setFont(name, static_cast<float>(ifi->fwdUnitsPerEm), false);
  connector_->setVerticalText((font->flFontType & FO_VERT_FACE) != 0);
  if (font->flFontType & FO_SIM_ITALIC) connector_->setCharShear(0.0f, 0.3162f);
  if (font->flFontType & FO_SIM_BOLD) connector_->setCharBold(0.0015f);
  drawCodes(str, font, codes, true);
  connector_->endText();
  return true;
}

void TextRenderer::graphicsText(STROBJ* str, FONTOBJ* font, const std::u16string& face) {
  std::u16string name = face + u"_" + hexLower(font->iUniq);
  connector_->beginFontHeader(name);
  connector_->readFontHeader(bitmapFontHeader(font->sizLogResPpi));
  connector_->endFontHeader();
  std::vector<WCHAR> codes(str->pwszOrg, str->pwszOrg + str->cGlyphs);
  bool began = false;
  size_t at = 0;
  STROBJ_vEnumStart(str);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* pos = nullptr;
    more = STROBJ_bEnum(str, &count, &pos);
    // The index advances for skipped glyphs too, which keeps each bitmap paired with its own
    // character code.
    for (ULONG i = 0; pos && i < count; ++i, ++at) {
      HGLYPH h = pos[i].hg;
      GLYPHDATA* gd = nullptr;
      if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&gd)) != 1 || !gd || !gd->gdf.pgb)
        continue;
      // Opened at the first glyph that has a bitmap, so a run without any sends no empty block.
      // The "|| true" makes endChar follow whatever beginChar returned.
      if (!began) began = connector_->beginChar(name) || true;
      connector_->readChar(at < codes.size() ? codes[at] : 0, bitmapFontChar(*gd->gdf.pgb));
    }
  } while (more);
  if (began) connector_->endChar();
  connector_->beginText();
  if (IFIMETRICS* ifi = FONTOBJ_pifi(font)) connector_->setFont(name, static_cast<float>(ifi->fwdUnitsPerEm), false);
  drawCodes(str, font, codes, false);
  connector_->endText();
}

BOOL TextRenderer::TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL*, RECTL*, BRUSHOBJ* fore,
                           BRUSHOBJ*, POINTL*, MIX mix) {
  try {
    if (!attribute_->applyClip(so, clip)) return FALSE;                   // "RenderingBase::setClip is failed."
    if (!attribute_->applyROP(attribute_->mixToRop4(mix))) return FALSE;  // "RenderingBase::setRop is failed."
    if (!attribute_->applyBrush(so, nullptr, fore)) return FALSE;
    if (!str || !str->pwszOrg || !font) return FALSE;
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    std::u16string face =
        ifi ? std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName))
            : std::u16string();
    bool drawn = true;
    try {
      if (graphicsWay(font, face))
        graphicsText(str, font, face);
      else
        drawn = trueTypeText(str, font, face);
    } catch (...) {
      // A failure inside the drawing ends the drawing; the call still succeeds.
    }
    // A text with a glyph the font cannot give is not drawn, and the call
    // says so: drawn without it, it would print wrong unseen.
    return drawn ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

// Switched-off text gets an object that stands in for the renderer; nullptr comes back only when
// construction throws.
std::shared_ptr<TextRendering> makeTextRendering(const RenderingParts& parts) {
  try {
    if (!parts.permitted || (parts.noDraw & 0x2)) return std::make_shared<NullTextRendering>();
    return std::make_shared<TextRenderer>(parts.attribute, parts.connector, parts.primitives);
  } catch (...) {
    return nullptr;
  }
}
