// The rendering attribute and the path, bitmap and text components: each
// drawing call becomes clip, colour, path, image or text records. A failed
// call ends that call only; the next call starts from a clean state.
#include <cmath>
#include <cstring>

#include "Document.h"
#include "StringUtil.h"
#include "TrueTypeFontSource.h"

namespace {
// Turns engine drawing calls into connector calls in a fixed order: clip, then raster operation,
// pen and brush, then the path, image or text itself. The path, bitmap and text classes share one
// attribute object, which remembers the last clip sent and the patterns already downloaded, so
// state set by one kind of drawing carries over to the next. Connector steps are mostly chained
// with &&, so the first failure skips the rest of the chain. Text is drawn either from a TrueType
// font file or from glyph bitmaps, and the choice is made anew for each call.
bool sameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

// Skips sending when the clip matches the one remembered from the last successful call. A null
// clip counts as DC_TRIVIAL, and two trivial clips match without comparing anything else.
bool RenderingAttribute::setClip(CLIPOBJ* clip) {
  BYTE complexity = clip ? clip->iDComplexity : DC_TRIVIAL;
  if (haveClip_ && complexity == clipComplexity_) {
    if (complexity == DC_TRIVIAL) return true;
    // An iUniq of 0 means the engine gives no identity to compare, so such a clip is sent again. A
    // rectangle must also have the same bounds to count as unchanged.
    if (clip->iUniq == clipUniq_ && clip->iUniq != 0 && (complexity != DC_RECT || sameRect(clip->rclBounds, clipBounds_)))
      return true;
  }
  // The remembered clip is dropped before anything is sent. If a step fails part way, the early
  // returns leave it dropped and the next call sends its clip in full.
  haveClip_ = false;
  bool ok;
  if (complexity == DC_TRIVIAL) {
    ok = connector_->setDefaultClip();
  } else if (complexity == DC_RECT) {
    // The new rectangle starts from the default clip, so that the previous clip has no part in it.
    ok = connector_->setDefaultClip() && connector_->addRectanglePath(clip->rclBounds) && connector_->setClipPath();
  } else {
    // The engine allocates this path for the caller, so it must be given back with EngDeletePath
    // whether or not the connector took it.
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) return false;
    ok = connector_->setDefaultClip() && connector_->setClipMode(FP_WINDINGMODE) &&
         connector_->setLineAndBezierPath(nullptr, path, nullptr, nullptr) && connector_->setClipPath();
    EngDeletePath(path);
  }
  if (!ok) return false;
  haveClip_ = true;
  clipComplexity_ = complexity;
  clipUniq_ = clip ? clip->iUniq : 0;
  if (clip) clipBounds_ = clip->rclBounds;
  return true;
}

// Three cases: no brush selects the null brush, a solid colour is sent as it is, and an
// iSolidColor of 0xFFFFFFFF marks a pattern that has to be realized first.
bool RenderingAttribute::setBrush(BRUSHOBJ* brush) {
  if (!brush) return connector_->setNullBrush();
  if (brush->iSolidColor != 0xFFFFFFFFu) return connector_->setBrushColor(brush->iSolidColor);
  auto* rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  if (!rb) return false;
  // The name may fill its array with no terminating zero, so its length is bounded by the array
  // size.
  std::string name(rb->name, strnlen(rb->name, sizeof(rb->name)));
  SIZEL size{static_cast<LONG>(rb->width), static_cast<LONG>(rb->height)};
  if (!downloaded_.count(name)) {
    // The pattern goes down once per job; later uses only select it.
    bool ok = connector_->setPaletteBytes(rb->format, rb->paletteSize, rb->palette) &&
              connector_->beginPattern(size, rb->format, name) &&
              connector_->writePatternData(rb->height, rb->bitsSize, rb->bits) && connector_->endPattern();
    if (!ok) return false;
    // Recorded only after endPattern succeeds, so a download that failed is tried again. The key
    // is the name alone: two patterns of the same name would share the first one's bits.
    downloaded_[name] = true;
  }
  return connector_->selectPattern(size, name, rb->hatched != 0);
}

// Sends the colour and the line attributes together. A null brush gives colour 0, and pattern pens
// have no single colour to send, so both end up black.
bool PathRendering::pen(BRUSHOBJ* brush, XFORMOBJ* xform, LINEATTRS* line) {
  DWORD color = brush ? brush->iSolidColor : 0;
  if (color == 0xFFFFFFFFu) color = 0;  // a pattern pen draws in black
  return connector_->setPenColor(color) && connector_->setLineWidth(xform, line) && connector_->setLineJoin(line) &&
         connector_->setLineCap(line) && connector_->setMiterLimit(line);
}

BOOL PathRendering::StrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush, POINTL*,
                               LINEATTRS* line, MIX mix) {
  if (!draws_) return TRUE;
  if (!path) return FALSE;
  // A clip that cannot be set draws nothing (rather than drawing unclipped).
  if (!attribute_->setClip(clip)) return FALSE;
  bool ok = connector_->setROP(static_cast<DWORD>(mix & 0xFF) == R2_COPYPEN ? 0xCC : 0xCC) && pen(brush, xform, line) &&
            connector_->setNullBrush();
  // Stays false when the path yields no points. Painting is then skipped and the call still
  // succeeds, since an empty path is not an error.
  bool drawn = false;
  ok = ok && connector_->setLineAndBezierPath(so, path, nullptr, &drawn);
  if (ok && drawn) ok = connector_->paintPath();
  return ok ? TRUE : FALSE;
}

BOOL PathRendering::FillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL*, MIX,
                             FLONG options) {
  if (!draws_) return TRUE;
  if (!path || !brush) return FALSE;
  if (!attribute_->setClip(clip)) return FALSE;
  // The null pen keeps paintPath from outlining the shape with a pen left over from an earlier
  // stroke. StrokePath does the reverse with a null brush.
  bool ok = connector_->setNullPen() && attribute_->setBrush(brush) && connector_->setFillMode(options);
  bool drawn = false;
  ok = ok && connector_->setLineAndBezierPath(so, path, nullptr, &drawn);
  if (ok && drawn) ok = connector_->paintPath();
  return ok ? TRUE : FALSE;
}

BOOL PathRendering::StrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                      LINEATTRS* line, BRUSHOBJ* fill, POINTL*, MIX, FLONG options) {
  if (!draws_) return TRUE;
  if (!path || !fill) return FALSE;
  if (!attribute_->setClip(clip)) return FALSE;
  // Pen and brush are both set before the one paintPath call, so the path is sent once and both
  // stroked and filled. The stroke brush may be null, as pen handles that; the fill brush may not.
  bool ok = pen(stroke, xform, line) && attribute_->setBrush(fill) && connector_->setFillMode(options);
  bool drawn = false;
  ok = ok && connector_->setLineAndBezierPath(so, path, nullptr, &drawn);
  if (ok && drawn) ok = connector_->paintPath();
  return ok ? TRUE : FALSE;
}

// Sends the part s of the source to dst. The source goes directly when it is a whole standard
// bitmap in a format that beginImage accepts; otherwise a temporary copy is made first. A source
// without width or height draws nothing and counts as success.
bool BitmapRendering::image(SURFOBJ* src, XLATEOBJ* xlate, const RECTL& dst, const RECTL& s) {
  LONG w = std::abs(s.right - s.left), h = std::abs(s.bottom - s.top);
  if (!w || !h) return true;
  bool whole = std::min(s.left, s.right) == 0 && std::min(s.top, s.bottom) == 0 && w == src->sizlBitmap.cx &&
               h == src->sizlBitmap.cy;
  ULONG f = src->iBitmapFormat;
  bool direct = f == BMF_1BPP || f == BMF_4BPP || f == BMF_8BPP || f == BMF_24BPP;
  SURFOBJ* image = src;
  HSURF temp = nullptr;
  if (!whole || !direct || src->iType != STYPE_BITMAP) {
    // A part of the source, or a format the records cannot carry: copy it
    // into a 24-bit bitmap (through the colour translation).
    ULONG format = direct && whole ? f : BMF_24BPP;
    // A whole 8-bit device surface is copied as 8-bit, while a 100 by 50 part of it becomes a 100
    // by 50 bitmap of 24 bits. With no bits passed in, the engine allocates them.
    temp = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, format, BMF_TOPDOWN, nullptr));
    if (!temp) return false;
    image = EngLockSurface(temp);
    RECTL all{0, 0, w, h};
    POINTL origin{std::min(s.left, s.right), std::min(s.top, s.bottom)};
    // The translation must be applied once. A copy in the same format leaves the pixels as indices
    // and keeps xlate for the palette record; a copy to 24-bit applies it here, and xlate is then
    // cleared below.
    XLATEOBJ* copyXlate = format == f ? nullptr : xlate;
    if (!EngCopyBits(image, src, nullptr, copyXlate, &all, &origin)) {
      EngUnlockSurface(image);
      EngDeleteSurface(temp);
      return false;
    }
    if (format != f) xlate = nullptr;
  }
  // The palette goes before the image it colours. The destination is passed to both image calls
  // because beginImage writes its normalized position and size, while writeImageData reads the
  // mirroring from its edges.
  bool ok = connector_->setPalette(image, xlate, gray_) && connector_->beginImage(image, dst, gray_) &&
            connector_->writeImageData(image, dst) && connector_->endImage();
  // Reached whether or not the image was sent, so the temporary bitmap is released on both
  // outcomes. It has to be unlocked before it is deleted.
  if (temp) {
    EngUnlockSurface(image);
    EngDeleteSurface(temp);
  }
  return ok;
}

BOOL BitmapRendering::BitBlt(SURFOBJ*, SURFOBJ* src, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                             POINTL* srcPoint, POINTL*, BRUSHOBJ* brush, POINTL*, ROP4 rop4) {
  if (!draws_) return TRUE;
  if (!dstRect) return FALSE;
  if (!attribute_->setClip(clip)) return FALSE;
  // The low byte of a ROP4 is the foreground operation; the background byte above it is not used
  // here.
  BYTE rop3 = static_cast<BYTE>(rop4 & 0xFF);
  // In a ROP3, the result bits for source 1 lie two places above those for source 0. If both
  // halves agree, the source has no effect. For 0xCC the halves are 0x33 and 0x00, so it needs the
  // source; for 0xF0 both are 0x30, so it is a fill.
  bool usesSource = ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
  if (!connector_->setROP(rop3)) return FALSE;
  if (!usesSource || !src) {
    // A fill: the brush (or black/white for the ROPs that name them).
    bool ok;
    if (rop3 == 0x00) ok = connector_->setBrushColor(0);
    else if (rop3 == 0xFF) ok = connector_->setBrushColor(0xFFFFFF);
    else ok = attribute_->setBrush(brush);
    ok = ok && connector_->setNullPen() && connector_->addRectanglePath(*dstRect) && connector_->paintPath();
    return ok ? TRUE : FALSE;
  }
  POINTL sp = srcPoint ? *srcPoint : POINTL{0, 0};
  // The source rectangle takes the size of the destination, as a BitBlt does not scale.
  RECTL s{sp.x, sp.y, sp.x + (dstRect->right - dstRect->left), sp.y + (dstRect->bottom - dstRect->top)};
  return image(src, xlate, *dstRect, s) ? TRUE : FALSE;
}

BOOL BitmapRendering::CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                               POINTL* srcPoint) {
  // 0xCCCC is source copy in both the foreground and background bytes, so with a source the
  // missing brush is not looked at.
  return BitBlt(dst, src, nullptr, clip, xlate, dstRect, srcPoint, nullptr, nullptr, nullptr, 0xCCCC);
}

// Scaling needs no work here: image sends the pixel size of the bitmap along with the size of the
// destination, and the two may differ.
BOOL BitmapRendering::StretchBlt(SURFOBJ*, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dstRect,
                                 RECTL* srcRect, ROP4 rop4) {
  if (!draws_) return TRUE;
  if (!src || !dstRect || !srcRect) return FALSE;
  if (!attribute_->setClip(clip) || !connector_->setROP(rop4 & 0xFF)) return FALSE;
  return image(src, xlate, *dstRect, *srcRect) ? TRUE : FALSE;
}

BOOL BitmapRendering::outputBand(SURFOBJ* band, const RECTL& place) {
  if (!draws_) return TRUE;
  if (!band) return FALSE;
  RECTL all{0, 0, band->sizlBitmap.cx, band->sizlBitmap.cy};
  // A band is finished output, so it is placed with no clip and with plain source copy, whatever
  // state the earlier drawing left.
  bool ok = attribute_->setClip(nullptr) && connector_->setROP(0xCC) && image(band, nullptr, place, all);
  return ok ? TRUE : FALSE;
}


TextRendering::TextRendering(std::shared_ptr<RenderingAttribute> attribute,
                             std::shared_ptr<GraphicsCoreConnector> connector, bool draws)
    : Rendering(std::move(attribute), std::move(connector), draws), fonts_(std::make_unique<TrueTypeFontSource>()) {}

// Defined here, where TrueTypeFontSource is a complete type, because destroying the unique_ptr
// needs its definition.
TextRendering::~TextRendering() = default;

namespace {
// Appends the low 16 bits, high byte first: 600 becomes 02 58 and -1 becomes FF FF. Higher bits
// are dropped.
void be16(std::vector<BYTE>& v, int value) {
  v.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
  v.push_back(static_cast<BYTE>(value & 0xFF));
}
bool contains(const std::u16string& s, const std::u16string& part) { return s.find(part) != std::u16string::npos; }
std::u16string hexLower(ULONG v) {
  static const char16_t digits[] = u"0123456789abcdef";
  std::u16string out;
  // The loop body runs at least once, so 0 gives "0" rather than an empty string; 0x1A2 gives
  // "1a2".
  do {
    out.insert(out.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v);
  return out;
}
}  // namespace

// The fixed part is 14 bytes, so the two resolution values land at offsets 14 and 16, and the
// whole header is 24 bytes long.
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
  // The engine measures y downwards and the character record upwards, so a bitmap whose top is 20
  // rows above the origin has y of -20 here and is written as 20.
  be16(c, -g.ptlOrigin.y);
  be16(c, g.sizlBitmap.cx);
  be16(c, g.sizlBitmap.cy);
  // Each row is padded to a whole byte: 13 pixels take 2 bytes, so 20 rows take 40. A negative
  // height gives no data.
  size_t n = static_cast<size_t>((g.sizlBitmap.cx + 7) / 8) * static_cast<size_t>(std::max<LONG>(g.sizlBitmap.cy, 0));
  c.insert(c.end(), g.aj, g.aj + n);
  return c;
}

// Answers true when the text must go as glyph bitmaps. Answering false has a side effect that
// trueTypeText depends on: the font file has been registered in fonts_. The order matters, as the
// tests on metrics and name come before the file is fetched.
bool TextRendering::graphicsWay(FONTOBJ* font, const std::u16string& face) {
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
  // The leading @ is removed only to find the face in the file; the registered name keeps it, so
  // "@Abc" opens "Abc" and registers "TT_@Abc".
  std::u16string open = !face.empty() && face[0] == u'@' ? face.substr(1) : face;
  std::u16string name = u"TT_" + face;
  return !fonts_->RegistFontData(file, size, open.c_str(), name.c_str());
}

// Sends the codes with the engine's glyph positions. Both callers have one code per glyph, in
// string order, and the enumeration is restarted here because graphicsText has already run through
// it.
void TextRendering::drawCodes(STROBJ* str, FONTOBJ* font, const std::vector<WCHAR>& codes, bool trueType) {
  if (codes.empty()) return;
  XFORML m{1, 0, 0, 1, 0, 0};
  bool haveXform = XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &m) != 0xFFFFFFFFu;
  auto matrix = [&](const POINTL& origin, bool identity) {
    float f[6] = {identity ? 1.0f : m.eM11, identity ? 0.0f : m.eM12, identity ? 0.0f : m.eM21,
                  identity ? 1.0f : m.eM22, 0, 0};
    if (identity || haveXform) connector_->setTextMatrix(f, origin.x, origin.y);
  };
  // With pgp set the positions are all available at once, so one matrix and one run are enough.
  // Otherwise they arrive in batches below.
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
  STROBJ_vEnumStart(str);
  size_t at = 0;
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* pos = nullptr;
    more = STROBJ_bEnum(str, &count, &pos);
    if (!pos || !count || at >= codes.size()) break;
    // Glyph bitmaps are already at device size and need the identity matrix, while outlines need
    // the font's own transform.
    matrix(pos[0].ptl, !trueType);
    DWORD n = static_cast<DWORD>(std::min<size_t>(count, codes.size() - at));
    connector_->drawText(codes.data() + at, n, pos, n, trueType);
    // Keeps the codes in step with the batches. With batches of 40 and 25 glyphs and 50 codes, the
    // second batch starts at code 40 and draws 10.
    at += count;
  } while (more);
}

void TextRendering::trueTypeText(STROBJ* str, FONTOBJ* font, const std::u16string& face) {
  std::u16string name = u"TT_" + face;
  std::vector<WCHAR> codes;
  for (ULONG i = 0; i < str->cGlyphs; ++i) {
    WCHAR c = str->pwszOrg[i];
    // With this flag the string already holds glyph indices, and looking them up as characters
    // would give the wrong glyphs.
    if (str->flAccel & SO_GLYPHINDEX_TEXTOUT) {
      codes.push_back(c);
      continue;
    }
    WORD g = fonts_->GetGlyphIndex(c);
    // Symbol fonts map their characters from 0xF000 up, so 0x41 is tried again as 0xF041. If that
    // fails too, glyph 0 is drawn.
    if (g == 0) g = fonts_->GetGlyphIndex(static_cast<WORD>(c | 0xF000));
    codes.push_back(g);
  }
  std::vector<uint8_t> header;
  if (fonts_->buildFontHeader(header) == 0) {
    connector_->beginFontHeader(name);
    connector_->readFontHeader(std::vector<BYTE>(header.begin(), header.end()));
    connector_->endFontHeader();
  }
  bool began = false;
  for (WCHAR g : codes) {
    std::vector<GlyphData> pieces;
    // A glyph that gives no data to send is passed over here, but its code stays in codes and is
    // still drawn.
    if (fonts_->markGlyph(g, pieces) != 0) continue;
    for (const GlyphData& piece : pieces) {
      if (!began) began = connector_->beginChar(name) || true;
      connector_->readChar(piece.index, std::vector<BYTE>(piece.bytes.begin(), piece.bytes.end()));
    }
  }
  if (began) connector_->endChar();
  connector_->beginText();
  // The size is the em in font units because the matrix from drawCodes maps font units to device
  // units: an em of 2048 at a scale of 0.05 comes out 102.4 pixels high.
  if (IFIMETRICS* ifi = FONTOBJ_pifi(font)) connector_->setFont(name, static_cast<float>(ifi->fwdUnitsPerEm), false);
  connector_->setVerticalText((font->flFontType & FO_VERT_FACE) != 0);
  if (font->flFontType & FO_SIM_ITALIC) connector_->setCharShear(0.0f, 0.3162f);
  if (font->flFontType & FO_SIM_BOLD) connector_->setCharBold(0.0015f);
  drawCodes(str, font, codes, true);
  connector_->endText();
}

void TextRendering::graphicsText(STROBJ* str, FONTOBJ* font, const std::u16string& face) {
  // The font's iUniq keeps realizations of one face apart, as each has its own bitmaps: face "Abc"
  // with iUniq 31 becomes "Abc_1f".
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
    // The index advances for skipped glyphs as well, so each bitmap is stored under the code that
    // drawCodes later uses to draw it.
    for (ULONG i = 0; pos && i < count; ++i, ++at) {
      HGLYPH h = pos[i].hg;
      GLYPHDATA* gd = nullptr;
      if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&gd)) != 1 || !gd || !gd->gdf.pgb)
        continue;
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

// Sets up the state, picks the way with graphicsWay and draws. A failure while setting state
// returns FALSE, but results inside the drawing helpers are not passed back.
BOOL TextRendering::TextOut(SURFOBJ*, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL*, RECTL*, BRUSHOBJ* fore,
                            BRUSHOBJ*, POINTL*, MIX mix) {
  if (!draws_) return TRUE;
  try {
    if (!attribute_->setClip(clip)) return FALSE;  // "RenderingBase::setClip is failed."
    if (!connector_->setROP((mix & 0xFF) == R2_COPYPEN ? 0xCC : 0xCC)) return FALSE;
    if (!connector_->setNullPen() || !attribute_->setBrush(fore)) return FALSE;
    if (!str || !str->pwszOrg || !font) return FALSE;
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    // The metrics give the face name as an offset in bytes from their own start, hence the cast to
    // a byte pointer before adding.
    std::u16string face =
        ifi ? std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName))
            : std::u16string();
    try {
      if (graphicsWay(font, face))
        graphicsText(str, font, face);
      else
        trueTypeText(str, font, face);
    } catch (...) {
      // A failure inside the drawing ends the drawing; the call still succeeds.
    }
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
