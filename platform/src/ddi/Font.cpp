// Realised TrueType fonts and strings of the graphics engine stand-in: glyph
// bitmaps, outlines, metrics and positions come from the installed font file
// through FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <set>

#include "DdiInternal.h"
#include "tesnav/Gdi.h"

namespace tesnav::ddi::detail {
namespace {

// A font file mapped read-only: only the pages the face reads take memory.
class MappedFontFile {
 public:
  MappedFontFile() = default;
  ~MappedFontFile() {
    if (bytes_) munmap(bytes_, size_);
  }
  // Copying is off because the destructor unmaps the file: two copies would unmap the same pages
  // twice.
  MappedFontFile(const MappedFontFile&) = delete;
  MappedFontFile& operator=(const MappedFontFile&) = delete;
  // False when the file cannot be opened or is empty.
  bool map(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // An empty file is turned away here because mmap refuses a length of zero; bytes_ then stays
    // null and the result is false.
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) bytes_ = static_cast<BYTE*>(p), size_ = static_cast<size_t>(st.st_size);
    }
    // The mapping outlives its descriptor, so the descriptor can go at once whether or not the
    // mapping worked.
    close(fd);
    return bytes_ != nullptr;
  }
  BYTE* data() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  BYTE* bytes_ = nullptr;
  size_t size_ = 0;
};

// A realised font: the face, the file it reads from and the caches filled as glyphs are asked for.
// The lock guards the caches and the face, whose one glyph slot is overwritten by each load. The
// path, metrics block, transform and mapping are set before createFont registers the font, and are
// read without the lock.
struct FontImpl {
  // Has to stay the first member: callers hold its address, and findFont casts that address back
  // to the FontImpl.
  FONTOBJ fo{};
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string path;
  MappedFontFile file;
  std::vector<BYTE> ifi;
  XFORMOBJ* xform = nullptr;
  bool simBold = false, simItalic = false;
  // What was worked out for one glyph. Each flag is set before the work starts, so a glyph that
  // fails to load is not tried again and keeps its blank values.
  struct Glyph {
    std::vector<BYTE> bits;  // GLYPHBITS
    PATHOBJ* path = nullptr;
    GLYPHDEF bitsDef{}, pathDef{};
    GLYPHDATA data{};
    bool haveBits = false, havePath = false, haveMetrics = false;
  };
  // A std::map, because addresses of its entries are handed out (CharGlyph::info, the GLYPHDATA
  // and GLYPHDEF given to drivers) and have to stay good while further glyphs are added.
  std::map<HGLYPH, Glyph> glyphs;
  // Character code -> glyph index, as the face's character map gave it, and
  // the glyph's entry once a string asked for its metrics; the first 256
  // codes in a table of their own.
  struct CharGlyph {
    HGLYPH glyph = 0;
    bool known = false;
    Glyph* info = nullptr;
  };
  CharGlyph latin[256];
  std::unordered_map<char32_t, CharGlyph> indices;
  std::mutex lock;

  // The face reads from the mapped file without a copy, so it must be closed before the mapping
  // goes. That holds because members are destroyed after this body; the face also has to go before
  // its library.
  ~FontImpl() {
    for (auto& g : glyphs)
      if (g.second.path) EngDeletePath(g.second.path);
    if (xform) tesnav::ddi::deleteXform(xform);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// A string of more glyphs than this hands its positions out in batches of
// so many, each placed as it is asked for, as the engine does for a long
// string: its positions are never all held at once (pgp is then null).
constexpr size_t kGlyphsAtOnce = size_t(1) << 17;

// A string laid out in one font. so comes first for the same reason as FontImpl::fo. A short
// string keeps its positions for its whole life, a batched one overwrites them with each batch.
struct StringImpl {
  STROBJ so{};
  // Not owned: enumeration takes this font's lock and reads its glyphs, so the font must outlive
  // the use of its strings.
  FontImpl* font = nullptr;
  std::u16string text;
  std::vector<GLYPHPOS> positions;  // all of them, or the batch handed out
  POINTL end{0, 0};                 // the pen after the last glyph
  bool done = false;
  POINTL origin{};
  bool glyphIndices = false;
  bool batched = false;
  // Where the next batch begins: in the text, and the pen (26.6 dots).
  size_t next = 0;
  int64_t pen = 0;
};

// This set and the one of strings are read and changed under the engine lock, which the caller
// takes.
std::set<FontImpl*>& fonts() {
  static std::set<FontImpl*> all;
  return all;
}
std::set<StringImpl*>& strings() {
  static std::set<StringImpl*> all;
  return all;
}
// Strings given back, kept with their room for the next ones: a page makes
// and drops one string after another (under the engine lock).
constexpr size_t kSpareStrings = 8;
std::vector<std::unique_ptr<StringImpl>>& spareStrings() {
  static std::vector<std::unique_ptr<StringImpl>> spare = [] {
    std::vector<std::unique_ptr<StringImpl>> room;
    room.reserve(kSpareStrings);
    return room;
  }();
  return spare;
}

// A spare string or a new one. Only the fields createString does not set itself are reset here; a
// field added to StringImpl needs a reset in one of the two places, or it carries over from the
// string before.
std::unique_ptr<StringImpl> takeString() {
  {
    std::lock_guard<std::mutex> guard(engineLock());
    auto& spare = spareStrings();
    if (!spare.empty()) {
      std::unique_ptr<StringImpl> s = std::move(spare.back());
      spare.pop_back();
      s->so = STROBJ{};
      s->positions.clear();
      s->done = false;
      s->next = 0;
      return s;
    }
  }
  return std::make_unique<StringImpl>();
}

// Checks a handle by its address alone: the pointer is not followed until it is found in the set,
// so null or a deleted font gives null. It takes the engine lock, which is not recursive, so it
// must not be called with that lock held.
FontImpl* findFont(const FONTOBJ* fo) {
  auto* f = reinterpret_cast<FontImpl*>(const_cast<FONTOBJ*>(fo));
  std::lock_guard<std::mutex> guard(engineLock());
  return fonts().count(f) ? f : nullptr;
}
StringImpl* findString(const STROBJ* so) {
  auto* s = reinterpret_cast<StringImpl*>(const_cast<STROBJ*>(so));
  std::lock_guard<std::mutex> guard(engineLock());
  return strings().count(s) ? s : nullptr;
}

std::u16string fromAscii(const char* s) {
  std::u16string out;
  for (; s && *s; ++s) out.push_back(static_cast<unsigned char>(*s));
  return out;
}

// Loads a glyph with the font's simulations applied to its outline.
bool loadGlyph(FontImpl& f, HGLYPH glyph) {
  // A nonzero answer from FreeType is an error. Without hinting or embedded bitmaps the outline is
  // the plain scaled one. The result lies in the face's slot and must be used before the next
  // load.
  if (FT_Load_Glyph(f.face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return false;
  FT_GlyphSlot slot = f.face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  if (f.simItalic) {
    // The slant moves a point right by 0.3162 of its height: one 10 pixels (640 units) above the
    // baseline moves by about 202 units, a little over 3 pixels.
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(0.3162 * 0x10000), 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  // The strength is in 1/64 pixel and at least one pixel: 24 pixels per em or fewer give 64, 48
  // give 128, or two pixels. The slot's advance is not changed, so bold simulation does not widen
  // the spacing.
  if (f.simBold) FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(64, f.face->size->metrics.y_ppem * 64 / 24));
  return true;
}

// The cache entry of a character, its glyph looked up in the face's
// character map once.
FontImpl::CharGlyph& charGlyph(FontImpl& f, char32_t c) {
  FontImpl::CharGlyph& entry = c < 256 ? f.latin[c] : f.indices[c];
  // The flag is needed because 0 is a real answer, meaning that the face lacks the character;
  // linkedRuns relies on that 0 to pick another face.
  if (!entry.known) {
    entry.glyph = FT_Get_Char_Index(f.face, c);
    entry.known = true;
  }
  return entry;
}
HGLYPH cachedGlyph(FontImpl& f, char32_t c) { return charGlyph(f, c).glyph; }

// Fills the advance and ink box of a glyph once. If the load fails they stay zero, so the glyph
// takes no room in a string.
void metrics(FontImpl& f, HGLYPH glyph, FontImpl::Glyph& g) {
  if (g.haveMetrics) return;
  g.haveMetrics = true;
  g.data.hg = glyph;
  if (!loadGlyph(f, glyph)) return;
  FT_GlyphSlot slot = f.face->glyph;
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  // FreeType counts 64 units to a pixel, FIX 16, hence the division by 4: an advance of 645
  // becomes 161. Heights change sign because FreeType's y goes up and the device's goes down.
  g.data.fxD = static_cast<FIX>(slot->advance.x / 4);
  g.data.fxA = static_cast<FIX>(box.xMin / 4);
  g.data.fxAB = static_cast<FIX>(box.xMax / 4);
  g.data.fxInkTop = static_cast<FIX>(-box.yMax / 4);
  g.data.fxInkBottom = static_cast<FIX>(-box.yMin / 4);
  // The ink box is rounded outwards to whole pixels. With yMax 650 the top is -11, with yMin -130
  // the bottom is 3, and an xMin of -10 gives a left of -1.
  g.data.rclInk = RECTL{static_cast<LONG>(box.xMin >> 6), static_cast<LONG>(-((box.yMax + 63) >> 6)),
                        static_cast<LONG>((box.xMax + 63) >> 6), static_cast<LONG>(-(box.yMin >> 6))};
  g.data.ptqD.x = static_cast<LONGLONG>(slot->advance.x) << 26;  // 32.32 fixed from 26.6
}

// Renders a glyph to one bit per pixel and stores it behind a GLYPHBITS header in g.bits. bitsDef
// points into that buffer, so it must not be resized afterwards; haveBits sees to that.
void glyphBits(FontImpl& f, HGLYPH glyph, FontImpl::Glyph& g) {
  if (g.haveBits) return;
  g.haveBits = true;
  LONG w = 0, h = 0, left = 0, top = 0;
  std::vector<BYTE> rows;
  if (loadGlyph(f, glyph) && !FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_MONO)) {
    const FT_Bitmap& bm = f.face->glyph->bitmap;
    w = static_cast<LONG>(bm.width);
    h = static_cast<LONG>(bm.rows);
    left = f.face->glyph->bitmap_left;
    top = f.face->glyph->bitmap_top;
    // Rows are packed to whole bytes, whereas FreeType's rows may be padded: a glyph 10 pixels
    // wide takes 2 bytes a row here, whatever the pitch.
    size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    rows.assign(rowBytes * static_cast<size_t>(h), 0);
    for (LONG y = 0; y < h; ++y) {
      const BYTE* src = bm.buffer + static_cast<ptrdiff_t>(bm.pitch) * y;
      // With a negative pitch the rows are read from the far end of the buffer, so the copy still
      // runs from top to bottom.
      if (bm.pitch < 0) src = bm.buffer + static_cast<ptrdiff_t>(-bm.pitch) * (h - 1 - y);
      std::memcpy(rows.data() + rowBytes * y, src, rowBytes);
    }
  }
  if (w == 0 || h == 0) {  // a blank glyph is one white pixel, as the engine hands it out
    w = h = 1;
    rows.assign(1, 0);
  }
  g.bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(rows.size(), 1), 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(g.bits.data());
  // bitmap_top is the height of the top row above the baseline, so it is negated: a top of 9 puts
  // the bitmap's origin at y -9 from the pen.
  gb->ptlOrigin = POINTL{left, -top};
  gb->sizlBitmap = SIZEL{w, h};
  std::memcpy(gb->aj, rows.data(), rows.size());
  g.bitsDef.pgb = gb;
}

// State handed through FreeType's outline callbacks. last is the current point in FreeType's own
// units and direction, since a conic curve needs its start point and the callback does not pass
// it.
struct Decompose {
  PATHOBJ* path;
  FT_Vector last{};
  static POINTFIX pt(const FT_Vector* v) { return POINTFIX{static_cast<FIX>(v->x / 4), static_cast<FIX>(-v->y / 4)}; }
};

// Builds the glyph's outline as a path owned by the font. The path is made before the load, so a
// glyph without an outline still gives a valid, empty path.
void glyphPath(FontImpl& f, HGLYPH glyph, FontImpl::Glyph& g) {
  if (g.havePath) return;
  g.havePath = true;
  g.path = tesnav::ddi::createPath();
  g.pathDef.ppo = g.path;
  if (!loadGlyph(f, glyph) || f.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* u) {
    auto* d = static_cast<Decompose*>(u);
    // FreeType reports no end of a contour, so the figure before is closed when the next one
    // starts, and the last one after the decomposition.
    tesnav::ddi::pathClose(d->path);
    tesnav::ddi::pathMoveTo(d->path, Decompose::pt(to));
    d->last = *to;
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    auto* d = static_cast<Decompose*>(u);
    tesnav::ddi::pathLineTo(d->path, Decompose::pt(to));
    d->last = *to;
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
    auto* d = static_cast<Decompose*>(u);
    // Raises a conic curve to a cubic: each control point lies two thirds of the way from an end
    // to the conic's control point. From x 0 to 96 with control 48, they fall at 32 and 64.
    FT_Vector c1{d->last.x + 2 * (c->x - d->last.x) / 3, d->last.y + 2 * (c->y - d->last.y) / 3};
    FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
    tesnav::ddi::pathBezierTo(d->path, Decompose::pt(&c1), Decompose::pt(&c2), Decompose::pt(to));
    d->last = *to;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* d = static_cast<Decompose*>(u);
    tesnav::ddi::pathBezierTo(d->path, Decompose::pt(c1), Decompose::pt(c2), Decompose::pt(to));
    d->last = *to;
    return 0;
  };
  Decompose d{g.path};
  FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &d);
  tesnav::ddi::pathClose(g.path);
}

// The whole font file in one read; false when it is missing or empty.
void buildIfi(FontImpl& f, const tesnav::gdi::DeviceFont& font) {
  std::u16string family = font.family, style = fromAscii(f.face->style_name);
  std::u16string faceName = font.fullName.empty() ? family : font.fullName;
  std::u16string unique = faceName + u";" + style;
  std::vector<std::u16string> names{family, style, faceName, unique};
  // The four names lie behind the structure in one block, found by byte offsets from its start.
  // The zero fill supplies their terminators: a five-letter name takes 12 bytes.
  size_t size = sizeof(IFIMETRICS);
  for (auto& n : names) size += (n.size() + 1) * sizeof(char16_t);
  f.ifi.assign(size, 0);
  auto* ifi = reinterpret_cast<IFIMETRICS*>(f.ifi.data());
  ifi->cjThis = static_cast<ULONG>(size);
  LONG_PTR offset = sizeof(IFIMETRICS);
  LONG_PTR* slots[] = {&ifi->dpwszFamilyName, &ifi->dpwszStyleName, &ifi->dpwszFaceName, &ifi->dpwszUniqueName};
  for (size_t i = 0; i < names.size(); ++i) {
    *slots[i] = offset;
    std::memcpy(f.ifi.data() + offset, names[i].data(), names[i].size() * sizeof(char16_t));
    offset += static_cast<LONG_PTR>((names[i].size() + 1) * sizeof(char16_t));
  }
  ifi->jWinCharSet = 0;
  ifi->jWinPitchAndFamily = FT_IS_FIXED_WIDTH(f.face) ? 1 : 2;
  ifi->flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
                FM_INFO_1BPP | FM_INFO_UNICODE_COMPLIANT;
  ifi->fwdUnitsPerEm = static_cast<FWORD>(f.face->units_per_EM);
  ifi->fwdMacAscender = ifi->fwdTypoAscender = static_cast<FWORD>(f.face->ascender);
  ifi->fwdMacDescender = ifi->fwdTypoDescender = static_cast<FWORD>(f.face->descender);
  // The face's descender is negative, so adding it takes it off: a height of 2355 with ascender
  // 1854 and descender -434 leaves a gap of 67.
  ifi->fwdMacLineGap = static_cast<FWORD>(f.face->height - f.face->ascender + f.face->descender);
  ifi->fwdMaxCharInc = static_cast<FWORD>(f.face->max_advance_width);
  ifi->fwdUnderscoreSize = static_cast<FWORD>(f.face->underline_thickness);
  ifi->fwdUnderscorePosition = static_cast<FWORD>(f.face->underline_position);
  ifi->rclFontBox = RECTL{static_cast<LONG>(f.face->bbox.xMin), static_cast<LONG>(f.face->bbox.yMax),
                          static_cast<LONG>(f.face->bbox.xMax), static_cast<LONG>(f.face->bbox.yMin)};
  ifi->usWinWeight = (f.face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  // Where the face has an OS/2 table its weight replaces the one guessed from the style flag;
  // without one, the fields read only from it stay zero.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2))) {
    ifi->fsType = os2->fsType;
    ifi->usWinWeight = os2->usWeightClass;
    ifi->fwdWinAscender = static_cast<FWORD>(os2->usWinAscent);
    ifi->fwdWinDescender = static_cast<FWORD>(os2->usWinDescent);
    ifi->fwdAveCharWidth = os2->xAvgCharWidth;
    ifi->fwdXHeight = os2->sxHeight;
    ifi->fwdCapHeight = os2->sCapHeight;
    ifi->fwdStrikeoutSize = os2->yStrikeoutSize;
    ifi->fwdStrikeoutPosition = os2->yStrikeoutPosition;
    std::memcpy(ifi->achVendId, os2->achVendID, 4);
  }
  if (f.face->style_flags & FT_STYLE_FLAG_ITALIC) ifi->fsSelection |= FM_SEL_ITALIC;
  if (f.face->style_flags & FT_STYLE_FLAG_BOLD) ifi->fsSelection |= FM_SEL_BOLD;
  if (!ifi->fsSelection) ifi->fsSelection = FM_SEL_REGULAR;
  ifi->wcFirstChar = 0x20;
  ifi->wcLastChar = 0xFFFF;
  ifi->wcDefaultChar = 0x20;
  ifi->wcBreakChar = 0x20;
  ifi->chFirstChar = 0x20;
  ifi->chLastChar = 0xFF;
  ifi->chDefaultChar = 0x20;
  ifi->chBreakChar = 0x20;
  ifi->ptlBaseline = POINTL{1, 0};
  ifi->ptlAspect = POINTL{1, 1};
  ifi->ptlCaret = POINTL{0, 1};
}

// The glyphs of the string's text from unit `from` on, up to `most` of them,
// each placed at the pen, which moves on by its advance, and appended to
// `out` (null: only measured); the number placed, s.next left past the last
// unit taken. Under the font's lock.
size_t placeGlyphs(StringImpl& s, size_t from, size_t most, int64_t& pen, std::vector<GLYPHPOS>* out) {
  FontImpl& f = *s.font;
  const std::u16string& text = s.text;
  const size_t n = text.size();
  const LONG y = s.origin.y;
  size_t i = from, placed = 0;
  auto place = [&](HGLYPH g, FontImpl::Glyph& info) {
    if (!info.haveMetrics) metrics(f, g, info);
    // The pen keeps its fraction and only the position is rounded, so rounding errors do not add
    // up. From x 100 the pen is 6400; advances of 161 (644 units) put the next glyphs at 110 and
    // 120.
    if (out) out->push_back(GLYPHPOS{g, nullptr, POINTL{static_cast<LONG>((pen + 32) >> 6), y}});
    pen += info.data.fxD * 4;
    ++placed;
  };
  if (s.glyphIndices) {
    for (; i < n && placed < most; ++i) place(text[i], f.glyphs[text[i]]);
  } else {
    for (; i < n && placed < most; ++i) {
      char32_t c = text[i];
      // A surrogate pair becomes one character: D83D DE00 gives 1F600. The test looks at the whole
      // text and not the batch, so a batch cannot split a pair; a lone half is looked up as it
      // stands.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      FontImpl::CharGlyph& entry = charGlyph(f, c);
      if (!entry.info) entry.info = &f.glyphs[entry.glyph];
      place(entry.glyph, *entry.info);
    }
  }
  s.next = i;
  return placed;
}

}  // namespace
}  // namespace tesnav::ddi::detail

using namespace tesnav::ddi::detail;

namespace tesnav::ddi {

// Picks the installed file nearest to the request, opens it and simulates what it lacks. Null when
// the family has no file or the file cannot be used. The font is registered last, so no lookup
// meets a half-built one.
FONTOBJ* createFont(const FontRequest& request) {
  std::u16string face = request.face;
  // A leading @ in the face name asks for the vertical form; it is taken off before the family is
  // looked up.
  bool vertical = request.vertical || (!face.empty() && face[0] == u'@');
  if (!face.empty() && face[0] == u'@') face = face.substr(1);
  std::u16string family = tesnav::gdi::substituteFace(face);
  const auto all = tesnav::gdi::installedFonts();
  const tesnav::gdi::DeviceFont* best = nullptr;
  int bestScore = 1 << 30;
  for (const auto& f : all) {
    if (f.family != family || f.file.empty()) continue;
    // A wrong weight counts more than a wrong slant, and the first of equals wins. For bold
    // italic, a regular file scores 3, an italic one 2 and a bold one 1: the bold file is taken
    // and its slant simulated.
    int score = (f.bold != request.bold ? 2 : 0) + (f.italic != request.italic ? 1 : 0);
    if (score < bestScore) bestScore = score, best = &f;
  }
  if (!best) return nullptr;
  auto font = std::make_unique<FontImpl>();
  font->path = best->file;
  if (!font->file.map(best->file) || FT_Init_FreeType(&font->library)) return nullptr;
  if (FT_New_Memory_Face(font->library, font->file.data(), static_cast<FT_Long>(font->file.size()), 0, &font->face)) {
    // Cleared so that the destructor does not close a face that was never opened.
    font->face = nullptr;
    return nullptr;
  }
  // The sign of the height is dropped, and a height of zero becomes one pixel.
  LONG em = std::max<LONG>(1, std::abs(request.emHeight));
  FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(em));
  font->simBold = request.bold && !best->bold;
  font->simItalic = request.italic && !best->italic;
  buildIfi(*font, *best);
  FONTOBJ& fo = font->fo;
  fo.iUniq = nextUniq();
  fo.iFace = 1;
  // The widest advance in pixels, rounded up: 2250 units of 2048 per em at 20 pixels are 21.97,
  // giving 22.
  fo.cxMax = static_cast<ULONG>((font->face->max_advance_width * em + font->face->units_per_EM - 1) /
                                std::max<int>(1, font->face->units_per_EM));
  fo.flFontType = FO_TYPE_TRUETYPE | (font->simBold ? FO_SIM_BOLD : 0) | (font->simItalic ? FO_SIM_ITALIC : 0) |
                  (vertical ? FO_VERT_FACE : 0) | request.extraFlags;
  ULONG_PTR hash = 1469598103934665603ull;
  for (char c : font->path) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // Made from the file's path, so fonts realised from one file at different sizes share it, while
  // iUniq is taken anew for each.
  fo.iTTUniq = hash;
  fo.iFile = hash;
  fo.sizLogResPpi = SIZE{request.dpi, request.dpi};
  // The size in points: 50 pixels at 300 dpi are 12.
  fo.ulStyleSize = static_cast<ULONG>(em * 72 / std::max<LONG>(1, request.dpi));
  FLOATL scale = static_cast<FLOATL>(em) / static_cast<FLOATL>(std::max<int>(1, font->face->units_per_EM));
  font->xform = createXform(XFORML{scale, 0, 0, scale, 0, 0});
  FontImpl* f = font.release();
  std::lock_guard<std::mutex> guard(engineLock());
  fonts().insert(f);
  return &f->fo;
}

// The font leaves the set under the engine lock and is destroyed outside it, so closing the face
// does not hold up other lookups.
void deleteFont(FONTOBJ* font) {
  FontImpl* f = findFont(font);
  if (!f) return;
  {
    std::lock_guard<std::mutex> guard(engineLock());
    fonts().erase(f);
  }
  delete f;
}

std::string fontFile(const FONTOBJ* font) {
  FontImpl* f = findFont(font);
  return f ? f->path : std::string();
}

HGLYPH glyphOf(FONTOBJ* font, char32_t ch) {
  FontImpl* f = findFont(font);
  if (!f) return 0;
  std::lock_guard<std::mutex> guard(f->lock);
  return cachedGlyph(*f, ch);
}

// Lays the text out and registers the string; null for an unknown font. The font's lock is
// released before the engine lock is taken, so the two are not held together here.
STROBJ* createString(FONTOBJ* font, std::u16string text, POINTL origin, bool glyphIndices) {
  FontImpl* f = findFont(font);
  if (!f) return nullptr;
  std::unique_ptr<StringImpl> s = takeString();
  s->font = f;
  s->text = std::move(text);
  s->origin = origin;
  s->glyphIndices = glyphIndices;
  // Counted in text units, not glyphs, so a surrogate pair counts as two.
  s->batched = s->text.size() > kGlyphsAtOnce;
  size_t glyphs = 0;
  {
    std::lock_guard<std::mutex> guard(f->lock);
    int64_t pen = int64_t(origin.x) * 64;
    if (s->batched) {
      // Measured here, placed batch by batch as they are asked for.
      s->positions.clear();
      glyphs = placeGlyphs(*s, 0, SIZE_MAX, pen, nullptr);
    } else {
      s->positions.reserve(s->text.size());
      placeGlyphs(*s, 0, SIZE_MAX, pen, &s->positions);
      glyphs = s->positions.size();
    }
    LONG ascent = static_cast<LONG>((f->face->size->metrics.ascender + 63) >> 6);
    LONG descent = static_cast<LONG>((-f->face->size->metrics.descender + 63) >> 6);
    // The right edge is rounded up to cover the last advance, while the end is rounded to the
    // nearest pixel: a pen of 7044 gives 111 and 110.
    s->so.rclBkGround = RECTL{origin.x, origin.y - ascent, static_cast<LONG>((pen + 63) >> 6), origin.y + descent};
    s->end = POINTL{static_cast<LONG>((pen + 32) >> 6), origin.y};
  }
  s->so.cGlyphs = static_cast<ULONG>(glyphs);
  s->so.flAccel =
      SO_HORIZONTAL | (glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0) | ((f->fo.flFontType & FO_VERT_FACE) ? 0 : 0);
  // Both pointers lead into the string's own storage, which must not be moved or resized while a
  // short string lives.
  s->so.pgp = s->batched || s->positions.empty() ? nullptr : s->positions.data();
  s->so.pwszOrg = glyphIndices ? nullptr : s->text.data();
  StringImpl* p = s.release();
  std::lock_guard<std::mutex> guard(engineLock());
  strings().insert(p);
  return &p->so;
}

POINTL stringEnd(const STROBJ* string) {
  StringImpl* s = findString(string);
  return s ? s->end : POINTL{0, 0};
}

void deleteString(STROBJ* string) {
  auto* s = reinterpret_cast<StringImpl*>(string);
  std::lock_guard<std::mutex> guard(engineLock());
  // Looked up here directly, since findString would take the engine lock a second time. A string
  // that is not alive is left untouched.
  if (strings().erase(s) == 0) return;
  // A long string's text is not kept with the room of the next strings.
  if (s->batched) std::u16string().swap(s->text);
  if (spareStrings().size() < kSpareStrings)
    spareStrings().emplace_back(s);
  else
    delete s;
}

}  // namespace tesnav::ddi

extern "C" {

WINAPI_EXPORT IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
  FontImpl* f = findFont(pfo);
  return f ? reinterpret_cast<IFIMETRICS*>(f->ifi.data()) : nullptr;
}

// Gives the mapping itself, not a copy: it is read-only and lasts as long as the font.
WINAPI_EXPORT PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  FontImpl* f = findFont(pfo);
  if (pcjFile) *pcjFile = f ? static_cast<ULONG>(f->file.size()) : 0;
  return f ? f->file.data() : nullptr;
}

WINAPI_EXPORT XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  FontImpl* f = findFont(pfo);
  return f ? f->xform : nullptr;
}

// Answers for the first handle only and returns 1, so a caller with several glyphs asks for them
// one by one. The record stays in the font's cache until the font is deleted.
WINAPI_EXPORT ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  FontImpl* f = findFont(pfo);
  if (!f || !phg || !ppvGlyph || cGlyph == 0 || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) return 0;
  std::lock_guard<std::mutex> guard(f->lock);
  FontImpl::Glyph& g = f->glyphs[*phg];
  metrics(*f, *phg, g);
  if (iMode == FO_GLYPHBITS) {
    glyphBits(*f, *phg, g);
    // Both modes share one GLYPHDATA, so its gdf follows the latest request; string enumeration
    // uses bitsDef itself and is not affected.
    g.data.gdf = g.bitsDef;
  } else {
    glyphPath(*f, *phg, g);
    g.data.gdf = g.pathDef;
  }
  *ppvGlyph = &g.data;
  return 1;
}

// Handles are simply the indices from 0. A null array asks for the count, which tells the caller
// how much room to provide.
WINAPI_EXPORT ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  FontImpl* f = findFont(pfo);
  if (!f) return 0;
  ULONG n = static_cast<ULONG>(f->face->num_glyphs);
  if (phg)
    for (ULONG i = 0; i < n; ++i) phg[i] = i;
  return n;
}

// A batched string needs this before its first enumeration: measuring it in createString left next
// at the end of the text. Going back to 0 also makes enumString restart the pen at the origin.
WINAPI_EXPORT VOID STROBJ_vEnumStart(STROBJ* pstro) {
  if (StringImpl* s = findString(pstro)) {
    s->done = false;
    s->next = 0;
  }
}

namespace {
// Hands out the next batch. FALSE can still come with glyphs, as it means that none follow: 300000
// glyphs come as 131072, 131072 and 37856 with TRUE, TRUE, FALSE, and a further call gives a count
// of 0. A batch of a long string is overwritten by the next.
BOOL enumString(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos, bool withGlyphs) {
  StringImpl* s = findString(pstro);
  if (!s || !pc || !ppgpos) return FALSE;
  if (s->done) {
    *pc = 0;
    *ppgpos = nullptr;
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(s->font->lock);
  if (s->batched) {
    // The next batch, placed now.
    if (s->next == 0) s->pen = int64_t(s->origin.x) * 64;
    s->positions.clear();
    placeGlyphs(*s, s->next, kGlyphsAtOnce, s->pen, &s->positions);
  }
  if (withGlyphs) {
    // Bitmaps are rendered here, on first need. For a short string this fills the same array that
    // pgp shows, whose pgdf pointers are null until then.
    for (GLYPHPOS& pos : s->positions) {
      FontImpl::Glyph& g = s->font->glyphs[pos.hg];
      glyphBits(*s->font, pos.hg, g);
      pos.pgdf = &g.bitsDef;
    }
  }
  // A short string comes in this one batch, a long one until its text ends.
  s->done = !s->batched || s->next >= s->text.size();
  *pc = static_cast<ULONG>(s->positions.size());
  *ppgpos = s->positions.empty() ? nullptr : s->positions.data();
  return s->done ? FALSE : TRUE;
}
}  // namespace

WINAPI_EXPORT BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return enumString(pstro, pc, ppgpos, true);
}

WINAPI_EXPORT BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return enumString(pstro, pc, ppgpos, false);
}

WINAPI_EXPORT DWORD STROBJ_dwGetCodePage(STROBJ* /*pstro*/) { return 1252; }

}  // extern "C"
