// Fonts and text: the installed fonts under "<root>/Windows/Fonts" (seeded
// from the system's font packages), font creation and enumeration, metrics,
// extents and text output rendered by FreeType in monochrome (no anti-aliasing).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "FontTableFile.h"
#include "GdiInternal.h"
#include "tesnav/CodePage.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

namespace tesnav::gdi {
namespace {

// Faces the system asks for, mapped to installed families (in order of preference).
struct Substitute {
  const char16_t* face;
  const char16_t* families[3];
};
// pickFont looks for an installed family of the requested name before it turns to this table, so a
// real Arial in the fonts folder wins over Liberation Sans.
const Substitute kSubstitutes[] = {
    {u"MS Shell Dlg", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"MS Shell Dlg 2", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"Tahoma", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"Segoe UI", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"MS Sans Serif", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"Microsoft Sans Serif", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"System", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"Verdana", {u"DejaVu Sans", u"Liberation Sans", nullptr}},
    {u"Arial", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Helvetica", {u"Liberation Sans", u"DejaVu Sans", nullptr}},
    {u"Times New Roman", {u"Liberation Serif", u"DejaVu Serif", nullptr}},
    {u"Times", {u"Liberation Serif", u"DejaVu Serif", nullptr}},
    {u"Courier New", {u"Liberation Mono", u"DejaVu Sans Mono", nullptr}},
    {u"Courier", {u"Liberation Mono", u"DejaVu Sans Mono", nullptr}},
    {u"Consolas", {u"DejaVu Sans Mono", u"Liberation Mono", nullptr}},
    {u"MS UI Gothic", {u"IPAPGothic", u"IPAGothic", nullptr}},
    {u"MS PGothic", {u"IPAPGothic", u"IPAGothic", nullptr}},
    {u"MS Gothic", {u"IPAGothic", u"IPAPGothic", nullptr}},
    {u"Meiryo", {u"IPAPGothic", u"IPAGothic", nullptr}},
    {u"Meiryo UI", {u"IPAPGothic", u"IPAGothic", nullptr}},
    {u"Yu Gothic", {u"IPAPGothic", u"IPAGothic", nullptr}},
    {u"Yu Gothic UI", {u"IPAPGothic", u"IPAGothic", nullptr}},
};
// Walked in order by seedFolder. Where two folders hold a file of the same name, the first one
// linked keeps the name.
const char* kFontPackages[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
                               "/usr/share/fonts/truetype/liberation", "/usr/share/fonts/opentype/ipafont-gothic"};
// Families that lend their glyphs to text in a face that lacks them, in
// order, as the system links fonts: Japanese text in a western face. Any
// other installed face that has a character lends it after them.
const char16_t* kLinkedFamilies[] = {u"IPAPGothic", u"IPAGothic", u"DejaVu Sans"};

// Whether two face names are the same with A-Z folded to a-z.
bool sameFace(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  // Only ASCII letters fold, whatever the locale. FoldedLess folds the same way and has to stay in
  // step with this, or enumeration would group families differently from the way they are matched.
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

std::string fontsFolder() { return rootSubfolder("Windows/Fonts"); }

bool isFontFile(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (auto& c : ext) c = static_cast<char>(tolower(c));
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (isFontFile(e->d_name)) names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order. Sorting keeps the font list stable from run to run, and with it the
  // choice pickFont makes between equally good faces.
  std::sort(names.begin(), names.end());
  return names;
}

// Fills an empty fonts folder with links to the packaged font files.
void seedFolder(const std::string& folder) {
  // A single font file is enough to stop the seeding, so removing some of the links is respected,
  // while removing all of them brings the packaged set back.
  if (!listFolder(folder).empty()) return;
  for (const char* package : kFontPackages)
    for (const std::string& name : listFolder(package)) {
      std::string target = std::string(package) + "/" + name;
      std::string link = folder + "/" + name;
      // A name another process seeded meanwhile stays as it is: writing
      // to it would write through its link into the packaged file.
      if (symlink(target.c_str(), link.c_str()) == 0 || errno == EEXIST) continue;
      // Fall back to a copy where links are not possible, into a new file
      // only.
      FILE* in = fopen(target.c_str(), "rb");
      // The target is created only once the source is open, so an unreadable package file leaves
      // no empty font behind.
      const int created = in ? open(link.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644) : -1;
      FILE* out = created >= 0 ? fdopen(created, "wb") : nullptr;
      char buf[65536];
      size_t n;
      while (in && out && (n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
      if (in) fclose(in);
      if (out) fclose(out);
    }
}

// Finds a name record by its id, preferring US English. Without one it returns the first usable
// record in another language, and an empty string if there is none; readFontFile then falls back
// to FreeType's own names.
std::u16string sfntName(FT_Face face, FT_UShort id) {
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  std::u16string best;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) || name.name_id != id) continue;
    // Platform 3 is Windows, whose symbol (0) and Unicode BMP (1) encodings store names as
    // big-endian UTF-16. Records of other platforms use other encodings and would be misread by
    // the loop below.
    if (name.platform_id == 3 && (name.encoding_id == 1 || name.encoding_id == 0)) {
      std::u16string text;
      // Two bytes make one unit, high byte first: 0x00 0x41 becomes 'A'. The bound k + 1 ignores
      // an odd last byte.
      for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
        text.push_back(static_cast<char16_t>((name.string[k] << 8) | name.string[k + 1]));
      if (name.language_id == 0x409) return text;
      if (best.empty()) best = text;
    }
  }
  return best;
}

// Turns the code page bits of the OS/2 table into charsets. A range of 0x00020001 has bits 0 and
// 17 set and gives ANSI_CHARSET and SHIFTJIS_CHARSET.
std::vector<int> charsetsOf(FT_Face face) {
  static const std::pair<int, int> bits[] = {{0, ANSI_CHARSET},    {1, EASTEUROPE_CHARSET},   {2, RUSSIAN_CHARSET},
                                             {3, GREEK_CHARSET},   {4, TURKISH_CHARSET},      {5, HEBREW_CHARSET},
                                             {6, ARABIC_CHARSET},  {7, BALTIC_CHARSET},       {8, VIETNAMESE_CHARSET},
                                             {16, THAI_CHARSET},   {17, SHIFTJIS_CHARSET},    {18, GB2312_CHARSET},
                                             {19, HANGUL_CHARSET}, {20, CHINESEBIG5_CHARSET}, {31, SYMBOL_CHARSET}};
  std::vector<int> out;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  if (os2 && os2->version != 0xFFFF) {
    for (auto& [bit, charset] : bits)
      if (os2->ulCodePageRange1 & (1u << bit)) out.push_back(charset);
  }
  // A face must have at least one charset, since enumerationCalls loops over them and would
  // otherwise leave the face out.
  if (out.empty()) out.push_back(ANSI_CHARSET);
  return out;
}

struct FontCache {
  // The folder `fonts` was read from. installed compares it with the current one and reads
  // everything again when they differ.
  std::string folder;
  // pickFont, lenderOf and fontTable hand out pointers into this list, which hold only until
  // installed rebuilds it.
  std::vector<DeviceFont> fonts;
  // The faces that lend glyphs, as indices into `fonts`: the linked families
  // first, then every other installed face, the upright regular ones first.
  std::vector<size_t> lenders;
  std::map<char32_t, const DeviceFont*> lenderOf;  // a character's lender once asked (null: none has it)
  // Read by fontTable for screen DCs. pickFont does not look here, so these faces are enumerated
  // but not chosen for drawing.
  std::vector<DeviceFont> extraScreen;
  // While set, realise derives its metrics from the requested height alone and opens no font file,
  // so results do not depend on the installed fonts.
  bool fixedMetrics = false;
};
FontCache& cache() {
  // Allocated once and not freed, so it can still be used while static objects are being
  // destroyed.
  static FontCache* c = new FontCache();
  return *c;
}

// The scalable faces of one font file.
std::vector<DeviceFont> readFontFile(const std::string& path) {
  std::vector<DeviceFont> faces;
  FT_Face face;
  // Opening index 0 also tells how many faces the file holds. The loop uses this first face as it
  // is and opens only the later ones, closing each at the end of its turn. An unreadable file
  // gives an empty list.
  if (FT_New_Face(library(), path.c_str(), 0, &face)) return faces;
  long count = face->num_faces;
  for (long index = 0; index < count; ++index) {
    if (index > 0 && FT_New_Face(library(), path.c_str(), index, &face)) break;
    if (FT_IS_SCALABLE(face)) {
      DeviceFont f;
      f.family = sfntName(face, 1);
      f.style = sfntName(face, 2);
      f.fullName = sfntName(face, 4);
      if (f.family.empty() && face->family_name) f.family = utf16FromUtf8(face->family_name);
      if (f.style.empty() && face->style_name) f.style = utf16FromUtf8(face->style_name);
      if (f.fullName.empty()) f.fullName = f.family + u" " + f.style;
      f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
      f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      f.charsets = charsetsOf(face);
      f.fontType = TRUETYPE_FONTTYPE;
      // A face without a family name could not be matched or listed sensibly, so it is left out.
      // The `file` member is still empty here; installed fills it in.
      if (!f.family.empty()) faces.push_back(f);
    }
    FT_Done_Face(face);
  }
  return faces;
}

// The faces of every font file of the folder, in name order: those of a
// file unchanged since the kept table was written come from the table, the
// others are read (and the table is written again).
std::vector<FontFileFaces> readFontFolder(const std::string& folder) {
  const std::string tableFile = rootSubfolder("Windows/FontCache") + "/installed-fonts.dat";
  std::vector<FontFileFaces> kept = readFontTableFile(tableFile);
  // Points into `kept`, which must stay unchanged while the map is used.
  std::map<std::string, const FontFileFaces*> keptByName;
  for (const FontFileFaces& file : kept) keptByName.emplace(file.name, &file);
  std::vector<FontFileFaces> files;
  bool changed = false;
  for (const std::string& name : listFolder(folder)) {
    FontFileFaces file;
    file.name = name;
    // A file whose version cannot be read, for example because it has just vanished, is passed
    // over and not recorded.
    if (!fileVersion(folder + "/" + name, file.version)) continue;
    auto found = keptByName.find(name);
    if (found != keptByName.end() && found->second->version == file.version) {
      file.faces = found->second->faces;
    } else {
      file.faces = readFontFile(folder + "/" + name);
      changed = true;
    }
    // Files that yielded no faces get an entry too, so their version can be compared next time
    // instead of parsing them again.
    files.push_back(std::move(file));
  }
  // `changed` covers new and altered files; the size comparison catches the case where files were
  // only removed. If one is removed while another is added, the added one sets `changed`.
  if (changed || files.size() != kept.size()) writeFontTableFile(tableFile, files);
  return files;
}

// Fills `lenders` in three passes: one regular face for each linked family, then the other regular
// faces, then the bold and italic ones. The order decides which face supplies a missing character,
// because lenderOf stops at the first that has it.
void orderLenders(FontCache& c) {
  std::vector<bool> taken(c.fonts.size(), false);
  auto take = [&](size_t i) {
    if (!taken[i] && !c.fonts[i].file.empty()) c.lenders.push_back(i);
    // Marked even when not added, so that later passes do not consider the same face again.
    taken[i] = true;
  };
  for (const char16_t* family : kLinkedFamilies)
    for (size_t i = 0; i < c.fonts.size(); ++i)
      if (sameFace(c.fonts[i].family, family) && !c.fonts[i].bold && !c.fonts[i].italic) {
        take(i);
        // One face per linked family is enough in this pass; further regular faces of the family
        // follow in the next one.
        break;
      }
  for (size_t i = 0; i < c.fonts.size(); ++i)
    if (!c.fonts[i].bold && !c.fonts[i].italic) take(i);
  for (size_t i = 0; i < c.fonts.size(); ++i) take(i);
}

// Gives the installed fonts and reads them on first use or after the folder changed. A rebuild
// invalidates earlier DeviceFont pointers, so callers take fresh ones after calling this.
const std::vector<DeviceFont>& installed() {
  FontCache& c = cache();
  std::string folder = fontsFolder();
  if (folder == c.folder) return c.fonts;
  c.folder = folder;
  c.fonts.clear();
  c.lenders.clear();
  // Its values point into the list just cleared, so it has to be emptied along with it.
  c.lenderOf.clear();
  seedFolder(folder);
  for (FontFileFaces& file : readFontFolder(folder))
    for (DeviceFont& f : file.faces) {
      f.file = folder + "/" + file.name;
      c.fonts.push_back(std::move(f));
    }
  // Lenders are indices into the finished list and can only be ordered once all faces are in.
  orderLenders(c);
  return c.fonts;
}

// ---- realised fonts ----

struct RealFont {
  FT_Face face = nullptr;
  // The sizes given here are what callers see when no font is found or its file cannot be opened:
  // a 16 pixel cell, 13 above the baseline and 3 below.
  int em = 16;
  int ascent = 13, descent = 3, internalLeading = 0, aveWidth = 8, maxWidth = 16;
  bool synthBold = false, synthItalic = false, fixed = false;
  double angle = 0;  // radians, counter-clockwise
  // The font as requested. fillMetrics reports weight, italic and underline from here, not from
  // the face that was picked.
  LOGFONTW logFont{};
  // The family actually chosen, which GetTextFaceW reports; with fixed metrics it is the requested
  // name.
  std::u16string family;
  int height() const { return ascent + descent; }
};

std::map<std::string, FT_Face>& faces() {
  static auto* m = new std::map<std::string, FT_Face>();
  return *m;
}

// Opens each file once and shares the face between all realised fonts. Size and transform are
// state of that shared face, so whoever loads glyphs must call setSize first.
FT_Face openFace(const std::string& file) {
  auto& m = faces();
  auto it = m.find(file);
  if (it != m.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(library(), file.c_str(), 0, &face)) face = nullptr;
  // A failed open is stored as null too, so later calls do not try the file again.
  m[file] = face;
  return face;
}

// Tries the requested name, its substitutes and the fallback face in that order, and takes the
// best style of the first family that is installed. Family therefore outweighs style: a regular
// face of the right family beats a bold one of a substitute.
const DeviceFont* pickFont(const std::u16string& requested, bool bold, bool italic) {
  const auto& fonts = installed();
  std::vector<std::u16string> candidates;
  std::u16string face = requested;
  // A leading '@' asks for the vertical variant of a face; the family is looked up without it.
  if (!face.empty() && face[0] == u'@') face = face.substr(1);
  candidates.push_back(face);
  for (const Substitute& s : kSubstitutes)
    if (sameFace(s.face, face))
      for (auto* f : s.families)
        if (f) candidates.push_back(f);
  candidates.push_back(fallbackFace());
  for (const auto& name : candidates) {
    const DeviceFont* best = nullptr;
    int bestScore = 1 << 30;
    for (const DeviceFont& f : fonts) {
      if (!sameFace(f.family, name)) continue;
      // A wrong weight costs 2 and a wrong slant 1. If bold italic is wanted and only bold and
      // italic faces exist, bold scores 1 and italic 2, so bold is taken and realise slants it.
      int score = (f.bold != bold ? 2 : 0) + (f.italic != italic ? 1 : 0);
      if (score < bestScore) bestScore = score, best = &f;
    }
    if (best) return best;
  }
  // With none of the names installed, any font is better than none; null is returned only for an
  // empty list.
  return fonts.empty() ? nullptr : &fonts.front();
}

// Turns a requested font into a face and whole-pixel metrics. It runs for each call that needs the
// font and keeps nothing, so a change of the fixed-metrics flag shows at once. The early returns
// leave a usable RealFont whose `face` is null.
RealFont realise(const LOGFONTW& lf) {
  RealFont rf;
  rf.logFont = lf;
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  // Escapement is in tenths of a degree: 900 is a quarter turn, about 1.571 radians.
  rf.angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
  // A height of 0 asks for the default size, taken here as a 16 pixel em.
  int requested = lf.lfHeight == 0 ? -16 : lf.lfHeight;
  if (cache().fixedMetrics) {
    rf.fixed = true;
    int h = std::abs(requested);
    // For a height of 20 this gives ascent 16, descent 4 and a width of 10 for each character.
    // Taking the descent as the remainder keeps the sum exact where the division rounds.
    rf.em = h;
    rf.ascent = h * 4 / 5;
    rf.descent = h - rf.ascent;
    rf.aveWidth = rf.maxWidth = std::max(h / 2, 1);
    rf.family = lf.lfFaceName;
    return rf;
  }
  const DeviceFont* font = pickFont(lf.lfFaceName, bold, italic);
  if (!font) return rf;
  rf.family = font->family;
  rf.face = openFace(font->file);
  if (!rf.face) return rf;
  FT_Face face = rf.face;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double upem = face->units_per_EM ? face->units_per_EM : 2048;
  double winAscent = os2 ? os2->usWinAscent : face->ascender;
  double winDescent = os2 ? os2->usWinDescent : -face->descender;
  // A face that declares no vertical extent would make the division below fail, so its em is split
  // 80 to 20.
  if (winAscent + winDescent <= 0) winAscent = upem * 0.8, winDescent = upem * 0.2;
  // A negative height is the character (em) height, a positive one the cell height.
  if (requested < 0)
    rf.em = -requested;
  else
    rf.em = std::max(1, static_cast<int>(std::lround(requested * upem / (winAscent + winDescent))));
  // With 2048 units per em, ascent 1901 and descent 483, a height of -16 gives em 16, ascent 15
  // and descent 4, a cell of 19 with internal leading 3.
  rf.ascent = static_cast<int>(std::lround(winAscent * rf.em / upem));
  rf.descent = static_cast<int>(std::lround(winDescent * rf.em / upem));
  // Rounding the parts separately can miss the requested cell height. With the same face and
  // height 17, em is 15, ascent 14 and descent 4, which makes 18; the descent is cut to 3 so that
  // the cell is 17 as asked.
  if (requested > 0) rf.descent = requested - rf.ascent;
  rf.internalLeading = rf.height() - rf.em;
  double avg = os2 && os2->xAvgCharWidth ? os2->xAvgCharWidth : upem / 2;
  rf.aveWidth = std::max(1, static_cast<int>(std::lround(avg * rf.em / upem)));
  rf.maxWidth =
      std::max(rf.aveWidth, static_cast<int>(std::lround((face->bbox.xMax - face->bbox.xMin) * rf.em / upem)));
  // Style is imitated only where the picked file lacks it; a real bold face is not thickened
  // again.
  rf.synthBold = bold && !font->bold;
  rf.synthItalic = italic && !font->italic;
  return rf;
}

// A glyph of the realised face, or of a linked face where that one lacks the character.
struct Glyph {
  FT_Face face = nullptr;
  FT_UInt index = 0;
};

// Sizes a shared face for this font and sets its transform: identity for measuring, or the slant
// followed by the turn for drawing. Both stay on the face until the next call.
void setSize(const RealFont& rf, FT_Face face, bool transform) {
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(rf.em));
  // Matrix entries are 16.16 fixed point, so 0x10000 is 1.
  FT_Matrix m{0x10000, 0, 0, 0x10000};
  if (transform) {
    double c = std::cos(rf.angle), s = std::sin(rf.angle);
    // The slant moves a point right by a fifth of its height. Without a turn only xy changes, to
    // round(0.2 * 65536) = 13107.
    double shear = rf.synthItalic ? 0.2 : 0.0;
    // FreeType works y-up: a counter-clockwise turn on the page is counter-clockwise there too.
    m.xx = static_cast<FT_Fixed>(std::lround(c * 0x10000));
    m.xy = static_cast<FT_Fixed>(std::lround((c * shear - s) * 0x10000));
    m.yx = static_cast<FT_Fixed>(std::lround(s * 0x10000));
    m.yy = static_cast<FT_Fixed>(std::lround((s * shear + c) * 0x10000));
  }
  FT_Set_Transform(face, &m, nullptr);
}

RealFont realFontOf(const DcObject& dc) { return realise(dc.font->logFont); }

// Hints for one-bit output. Measuring and drawing must use the same flags, or the advances would
// not fit the glyphs drawn.
const FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

// Advance of one glyph in whole pixels (unturned), its face sized already.
int advanceOf(const RealFont& rf, const Glyph& glyph) {
  if (rf.fixed) return rf.aveWidth;
  if (!glyph.face || FT_Load_Glyph(glyph.face, glyph.index, kLoadFlags)) return 0;
  // Advances are in 64ths of a pixel and rounded to the nearest whole one: 455 (about 7.1) gives 7
  // and 480 (7.5) gives 8.
  int adv = static_cast<int>((glyph.face->glyph->advance.x + 32) >> 6);
  // Emboldening widens the strokes, so the pen moves one pixel further.
  if (rf.synthBold) adv += 1;
  return adv;
}

FT_UInt glyphOf(const RealFont& rf, char32_t c) {
  // With fixed metrics the character code itself serves as the index; drawGlyphs relies on that to
  // recognise spaces. Otherwise 0 means the face lacks the character.
  if (rf.fixed) return c;
  return rf.face ? FT_Get_Char_Index(rf.face, c) : 0;
}

// The installed face that lends its glyph of a character to a face that
// lacks it: the first lender that has it; null when none has it.
const DeviceFont* lenderOf(char32_t c) {
  FontCache& cached = cache();
  // Must come before the lookup: it may reload the fonts and empty `lenderOf`, whose old entries
  // would point to faces that are gone.
  installed();
  auto known = cached.lenderOf.find(c);
  if (known != cached.lenderOf.end()) return known->second;
  const DeviceFont* lender = nullptr;
  for (size_t i : cached.lenders)
    if (FT_Face face = openFace(cached.fonts[i].file); face && FT_Get_Char_Index(face, c)) {
      lender = &cached.fonts[i];
      break;
    }
  // Null is remembered as well, so a character that no face has is searched for only once per font
  // list.
  return cached.lenderOf[c] = lender;
}

// The glyph of a character: the realised face's, else its lender's.
Glyph linkedGlyphOf(const RealFont& rf, char32_t c) {
  const FT_UInt own = glyphOf(rf, c);
  // Control characters are not linked, so a tab or line feed is not borrowed from another face.
  // Without a realised face there is nothing to link from.
  if (own || rf.fixed || !rf.face || c < 0x20) return Glyph{rf.face, own};
  if (const DeviceFont* lender = lenderOf(c))
    if (FT_Face face = openFace(lender->file); face && face != rf.face) return Glyph{face, FT_Get_Char_Index(face, c)};
  // No lender, or the lender is the realised face itself: index 0 draws that face's missing-glyph
  // shape.
  return Glyph{rf.face, 0};
}

std::vector<Glyph> indexGlyphs(const RealFont& rf, const WORD* indices, size_t count) {
  std::vector<Glyph> out;
  // Indices from the caller belong to the realised face, so no linking takes place.
  for (size_t i = 0; i < count; ++i) out.push_back(Glyph{rf.face, indices[i]});
  return out;
}

std::vector<Glyph> glyphsOf(const RealFont& rf, const char16_t* text, int length) {
  std::vector<Glyph> out;
  for (int i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // A surrogate pair becomes one character and so one glyph: 0xD842 0xDFB7 gives 0x10000 +
      // 0x10800 + 0x3B7 = 0x20BB7. A surrogate without its partner goes on unchanged as a single
      // unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(linkedGlyphOf(rf, c));
  }
  return out;
}

// The advances of the glyphs, each face sized as it comes.
std::vector<int> advancesOf(const RealFont& rf, const std::vector<Glyph>& glyphs) {
  std::vector<int> advances;
  FT_Face sized = nullptr;
  for (const Glyph& g : glyphs) {
    // Resizing is skipped while the face stays the same. Passing false also clears any transform,
    // which matters because FreeType applies it to the advance too.
    if (!rf.fixed && g.face && g.face != sized) setSize(rf, sized = g.face, false);
    advances.push_back(advanceOf(rf, g));
  }
  return advances;
}

// Measures along the baseline without the turn, so escapement does not change the extent. No
// glyphs give width 0 but still the full cell height.
SIZE extentOf(const RealFont& rf, const std::vector<Glyph>& glyphs) {
  int w = 0;
  for (int advance : advancesOf(rf, glyphs)) w += advance;
  return SIZE{w, rf.height()};
}

// Draws glyphs with the cell's top-left at (x, y); the cell turns about that point.
void drawGlyphs(DcObject& dc, const RealFont& rf, int x, int y, const std::vector<Glyph>& glyphs, const INT* dx,
                UINT options, const RECT* rect) {
  Canvas canvas(dc);
  if (!canvas.valid()) return;
  // The rectangle limits pixels only with ETO_CLIPPED; its right and bottom edges are outside.
  auto inRect = [&](int px, int py) {
    return !(options & ETO_CLIPPED) || !rect ||
           (px >= rect->left && px < rect->right && py >= rect->top && py < rect->bottom);
  };
  // The rectangle is filled before any glyph, so the text lies on top of it.
  if ((options & ETO_OPAQUE) && rect) {
    for (int py = rect->top; py < rect->bottom; ++py) canvas.fillSpan(py, rect->left, rect->right, dc.bkColor);
  }
  SIZE extent = extentOf(rf, glyphs);
  // The turn is applied to positions here and to glyph shapes by setSize; both use the same angle
  // and have to agree.
  double c = std::cos(rf.angle), s = std::sin(rf.angle);
  // Page coordinates (y down) of a point (u along the baseline, v down the cell) of the cell.
  auto at = [&](double u, double v) { return std::pair<double, double>{x + u * c + v * s, y - u * s + v * c}; };
  // In opaque mode the text cell gets the background colour, unless ETO_OPAQUE has already painted
  // the caller's rectangle. The cell is drawn as a polygon because a turned one is not aligned
  // with the pixel rows.
  if (dc.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
    Figure cell;
    cell.points = {at(0, 0), at(extent.cx, 0), at(extent.cx, extent.cy), at(0, extent.cy)};
    cell.closed = true;
    Rgn area = polygonRegion({cell});
    for (const Band& band : area.bands())
      for (int py = band.top; py < band.bottom; ++py)
        for (const Span& sp : band.spans)
          for (int px = sp.x0; px < sp.x1; ++px)
            if (inRect(px, py)) canvas.plot(px, py, dc.bkColor);
  }
  double pen = 0;  // along the baseline, pixels
  if (rf.fixed) {
    for (size_t i = 0; i < glyphs.size(); ++i) {
      int w = dx ? dx[i] : rf.aveWidth;
      // Each character becomes a solid box between the top of the cell and the baseline, with a
      // gap on either side; spaces stay blank. No glyph is loaded on this path.
      if (glyphs[i].index != u' ') {
        Figure box;
        box.points = {at(pen + 1, 1), at(pen + w - 1, 1), at(pen + w - 1, rf.ascent), at(pen + 1, rf.ascent)};
        box.closed = true;
        Rgn area = polygonRegion({box});
        for (const Band& band : area.bands())
          for (int py = band.top; py < band.bottom; ++py)
            for (const Span& sp : band.spans)
              for (int px = sp.x0; px < sp.x1; ++px)
                if (inRect(px, py)) canvas.plot(px, py, dc.textColor);
      }
      pen += w;
    }
    return;
  }
  if (!rf.face) return;
  // Measured before the loop sets any transform, since advancesOf resets size and transform on the
  // same shared faces.
  const std::vector<int> advances = advancesOf(rf, glyphs);
  std::vector<FT_Face> turned;  // the faces set for drawing, set back afterwards
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // The caller's spacing, one entry per glyph, replaces the font's advances when given.
    double step = dx ? dx[i] : advances[i];
    FT_Face face = glyphs[i].face ? glyphs[i].face : rf.face;
    if (turned.empty() || turned.back() != face) {
      // Linked text can switch between faces, and each needs its size and transform before its
      // glyphs are loaded. A run of glyphs from one face sets them once.
      setSize(rf, face, true);
      turned.push_back(face);
    }
    FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Glyph(face, glyphs[i].index, kLoadFlags)) {
      // A glyph that cannot be loaded still takes its space, so the following ones keep their
      // places.
      pen += step;
      continue;
    }
    // Has to happen between loading and rendering, while the slot still holds the outline.
    if (rf.synthBold) FT_GlyphSlot_Embolden(slot);
    // A face can supply a ready-made bitmap for this size, which needs no rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) {
      pen += step;
      continue;
    }
    auto origin = at(pen, rf.ascent);
    // The pen keeps fractions along a turned baseline; only the final position is rounded to the
    // nearest pixel, so errors do not add up.
    int ox = static_cast<int>(std::floor(origin.first + 0.5)), oy = static_cast<int>(std::floor(origin.second + 0.5));
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      // The pitch is negative when rows are stored bottom up. The signed cast keeps the product
      // from wrapping as unsigned.
      const unsigned char* line = bm.buffer + static_cast<long>(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        // One-bit bitmaps hold eight pixels per byte with the leftmost in the highest bit, so
        // column 10 is bit 5 of byte 1. In the other formats a byte is one pixel, set from 128
        // upwards.
        bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((line[col >> 3] >> (7 - (col & 7))) & 1) : line[col] >= 128;
        if (!on) continue;
        // bitmap_top counts upwards from the baseline while the page counts down, so it is
        // subtracted.
        int px = ox + slot->bitmap_left + static_cast<int>(col), py = oy - slot->bitmap_top + static_cast<int>(row);
        if (inRect(px, py)) canvas.plot(px, py, dc.textColor);
      }
    }
    pen += step;
  }
  // Puts the shared faces back to an untransformed state for whoever uses them next.
  for (FT_Face face : turned) setSize(rf, face, false);
}

// DEFAULT_CHARSET depends on the code page: 932 (Japanese) means SHIFTJIS_CHARSET, any other
// ANSI_CHARSET.
int resolveCharset(int charset) {
  if (charset != DEFAULT_CHARSET) return charset;
  return currentCodePage() == 932 ? SHIFTJIS_CHARSET : ANSI_CHARSET;
}

const char16_t* scriptName(int charset) {
  switch (charset) {
    case ANSI_CHARSET:
      return u"Western";
    case EASTEUROPE_CHARSET:
      return u"Central European";
    case RUSSIAN_CHARSET:
      return u"Cyrillic";
    case GREEK_CHARSET:
      return u"Greek";
    case TURKISH_CHARSET:
      return u"Turkish";
    case HEBREW_CHARSET:
      return u"Hebrew";
    case ARABIC_CHARSET:
      return u"Arabic";
    case BALTIC_CHARSET:
      return u"Baltic";
    case VIETNAMESE_CHARSET:
      return u"Vietnamese";
    case THAI_CHARSET:
      return u"Thai";
    case SHIFTJIS_CHARSET:
      return u"Japanese";
    case GB2312_CHARSET:
      return u"CHINESE_GB2312";
    case HANGUL_CHARSET:
      return u"Hangul";
    case CHINESEBIG5_CHARSET:
      return u"CHINESE_BIG5";
    case SYMBOL_CHARSET:
      return u"Symbol";
    default:
      return u"";
  }
}

void copyText(WCHAR* out, size_t capacity, std::u16string_view text) {
  // Cuts the text so that the terminator fits: 32 units hold at most 31 characters. The capacity
  // must be at least 1, since 0 would wrap around in the subtraction.
  size_t n = std::min(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + n, out);
  out[n] = 0;
}

void fillMetrics(const RealFont& rf, int charset, TEXTMETRICW& tm) {
  tm = TEXTMETRICW{};
  tm.tmHeight = rf.height();
  tm.tmAscent = rf.ascent;
  tm.tmDescent = rf.descent;
  tm.tmInternalLeading = rf.internalLeading;
  tm.tmAveCharWidth = rf.aveWidth;
  tm.tmMaxCharWidth = rf.maxWidth;
  // A weight of 0 means the caller did not care and is reported as normal.
  tm.tmWeight = rf.logFont.lfWeight ? rf.logFont.lfWeight : FW_NORMAL;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = rf.logFont.lfItalic ? 255 : 0;
  tm.tmUnderlined = rf.logFont.lfUnderline;
  tm.tmStruckOut = rf.logFont.lfStrikeOut;
  // The low bit set means a variable pitch font (the historic inversion).
  bool fixedPitch = rf.face ? FT_IS_FIXED_WIDTH(rf.face) : true;
  tm.tmPitchAndFamily = static_cast<BYTE>((fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                          (rf.logFont.lfPitchAndFamily & 0xF0));
  tm.tmCharSet = static_cast<BYTE>(charset);
}

}  // namespace

int currentCodePage() { return static_cast<int>(threadCodePage()); }

std::vector<DeviceFont> installedFonts() {
  GDI_LOCK;
  // The result is a copy, so callers may keep it across a rescan.
  return installed();
}

std::u16string fallbackFace() { return u"DejaVu Sans"; }

std::u16string linkedFamilyOf(char32_t c) {
  GDI_LOCK;
  // Control characters have no lender here either, matching linkedGlyphOf.
  const DeviceFont* lender = c < 0x20 ? nullptr : lenderOf(c);
  return lender ? lender->family : std::u16string();
}

std::u16string substituteFace(const std::u16string& face) {
  GDI_LOCK;
  const DeviceFont* f = pickFont(face, false, false);
  // pickFont ends with any installed font, so the fallback name is returned only when there are
  // none at all.
  return f ? f->family : fallbackFace();
}

void addScreenFont(const DeviceFont& font) {
  GDI_LOCK;
  // Adding can move the list in memory, so pointers obtained earlier from fontTable must not be
  // used afterwards.
  cache().extraScreen.push_back(font);
}

void resetScreenFonts() {
  GDI_LOCK;
  cache().extraScreen.clear();
}

void rescanInstalledFonts() {
  GDI_LOCK;
  // An empty folder name no longer matches the current one, so the next call of installed reads
  // the folder again. Until then the old list and pointers into it remain.
  cache().folder.clear();
}

void setFixedTextMetrics(bool on) {
  GDI_LOCK;
  cache().fixedMetrics = on;
}

// Collects the fonts a DC can enumerate, in reporting order. A printer lists its own fonts first
// and the installed ones only if it takes TrueType; a screen lists installed fonts, then the added
// ones. The pointers refer to the stored lists and last only as long as those stay unchanged.
std::vector<const DeviceFont*> fontTable(const DcObject& dc) {
  std::vector<const DeviceFont*> out;
  auto add = [&out](const std::vector<DeviceFont>& fonts) {
    for (const DeviceFont& f : fonts) out.push_back(&f);
  };
  if (dc.device.printer) {
    add(dc.device.fonts);
    if (dc.device.trueTypeFonts) add(installed());
    return out;
  }
  add(installed());
  add(cache().extraScreen);
  return out;
}

namespace {

// What one call of an enumeration hands its callback.
struct EnumeratedFont {
  ENUMLOGFONTEXW elf{};
  NEWTEXTMETRICEXW ntm{};
  DWORD type = 0;
};

// A family and charset, ordered by the family with A-Z folded to a-z (as
// sameFace compares), without making the folded copy.
using FamilyCharset = std::pair<const std::u16string*, int>;
// Keys hold pointers to family names, so the names must outlive the map. The shorter name comes
// first when it is a prefix of the other, and the charset breaks ties, which gives a family one
// key per charset.
struct FoldedLess {
  bool operator()(const FamilyCharset& a, const FamilyCharset& b) const {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    const std::u16string &x = *a.first, &y = *b.first;
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
      if (fold(x[i]) != fold(y[i])) return fold(x[i]) < fold(y[i]);
    if (x.size() != y.size()) return x.size() < y.size();
    return a.second < b.second;
  }
};

// The fonts an enumeration reports, in table order, each with the charset
// of its call. A family stands for itself by its regular style when it has
// one, as the system reports families.
std::vector<std::pair<const DeviceFont*, int>> enumerationCalls(const std::vector<const DeviceFont*>& table,
                                                                const std::u16string& face, int charset) {
  // Stays equal to `face` until a substitute is found to be present; that comparison is also what
  // stops the search at the first match. Tahoma, when not in the table itself, becomes DejaVu Sans
  // if the table has it.
  std::u16string wanted = face;
  if (!face.empty()) {
    bool present = std::any_of(table.begin(), table.end(), [&](auto* f) { return sameFace(f->family, face); });
    if (!present) {
      // A substitute face ("MS Shell Dlg") lists the family it stands for.
      for (const Substitute& s : kSubstitutes)
        if (sameFace(s.face, face))
          for (auto* fam : s.families)
            if (fam && wanted == face &&
                std::any_of(table.begin(), table.end(), [&](auto* f) { return sameFace(f->family, fam); }))
              wanted = fam;
    }
  }
  std::vector<std::pair<const DeviceFont*, int>> calls;
  std::map<FamilyCharset, size_t, FoldedLess> seenFamilies;  // family and charset -> its call
  for (const DeviceFont* f : table) {
    if (!wanted.empty() && !sameFace(f->family, wanted)) continue;
    for (int set : f->charsets) {
      // DEFAULT_CHARSET asks for all charsets, so a face with three of them is reported up to
      // three times.
      if (charset != DEFAULT_CHARSET && set != charset) continue;
      if (wanted.empty()) {
        // The map stores a position in `calls`, which stays valid because entries are only
        // appended or changed in place.
        auto [seen, added] = seenFamilies.try_emplace(FamilyCharset(&f->family, set), calls.size());
        if (!added) {
          auto& call = calls[seen->second];
          // If the bold face of a family came first, the regular one takes over its entry and
          // keeps its place in the order.
          if ((call.first->bold || call.first->italic) && !f->bold && !f->italic) call.first = f;
          continue;
        }
      }
      calls.push_back({f, set});
    }
  }
  return calls;
}

// Fills the records for one font without opening its file. Sizes are nominal constants for a 16
// pixel cell, the same for all fonts; names, weight, slant, charset and type come from the font.
// Names that are too long are cut by copyText.
EnumeratedFont enumeratedFont(const DeviceFont& font, int charset) {
  EnumeratedFont out;
  ENUMLOGFONTEXW& elf = out.elf;
  NEWTEXTMETRICEXW& ntm = out.ntm;
  out.type = font.fontType;
  LOGFONTW& lf = elf.elfLogFont;
  lf.lfHeight = 16;
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.italic ? 255 : 0;
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = 3;
  lf.lfClipPrecision = 2;
  lf.lfQuality = 1;
  lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
  copyText(lf.lfFaceName, LF_FACESIZE, font.family);
  copyText(elf.elfFullName, LF_FULLFACESIZE, font.fullName.empty() ? font.family : font.fullName);
  copyText(
      elf.elfStyle, LF_FACESIZE,
      font.style.empty() ? std::u16string_view(font.bold ? u"Bold" : u"Regular") : std::u16string_view(font.style));
  copyText(elf.elfScript, LF_FACESIZE, scriptName(charset));
  NEWTEXTMETRICW& tm = ntm.ntmTm;
  tm.tmHeight = 16;
  tm.tmAscent = 13;
  tm.tmDescent = 3;
  tm.tmAveCharWidth = 7;
  tm.tmMaxCharWidth = 16;
  tm.tmWeight = lf.lfWeight;
  tm.tmItalic = lf.lfItalic;
  tm.tmCharSet = static_cast<BYTE>(charset);
  tm.tmPitchAndFamily =
      static_cast<BYTE>(lf.lfPitchAndFamily | TMPF_VECTOR | (font.fontType == TRUETYPE_FONTTYPE ? TMPF_TRUETYPE : 0));
  tm.ntmFlags =
      (font.italic ? NTM_ITALIC : 0) | (font.bold ? NTM_BOLD : 0) | (!font.bold && !font.italic ? NTM_REGULAR : 0);
  tm.ntmSizeEM = 2048;
  tm.ntmCellHeight = 2355;
  tm.ntmAvgWidth = 904;
  return out;
}

}  // namespace

}  // namespace tesnav::gdi

using namespace tesnav::gdi;

extern "C" {

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  GDI_LOCK;
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    logf(nullptr, "CreateFontIndirectW", "NULL");
    return nullptr;
  }
  if (creationFails("CreateFontIndirectW")) return nullptr;
  auto object = std::make_shared<FontObject>();
  object->logFont = *font;
  // The caller's name may fill the whole array without a terminator, and it is read as a string
  // below and in realise.
  object->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  // Only the request is stored. A font file is looked for when text is measured or drawn, so
  // creation succeeds for faces that are not installed.
  HFONT result = static_cast<HFONT>(addObject(object));
  logf(nullptr, "CreateFontIndirectW", static_cast<int>(font->lfHeight), static_cast<int>(font->lfEscapement),
       static_cast<int>(font->lfWeight), static_cast<int>(font->lfItalic), static_cast<int>(font->lfCharSet),
       std::u16string(object->logFont.lfFaceName));
  return result;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
  GDI_LOCK;
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Without a name the face stays empty, which matches no installed family, and pickFont goes on
  // to the fallback face.
  if (face) {
    std::u16string f = face;
    // Long names are cut to 31 characters plus terminator.
    copyText(lf.lfFaceName, LF_FACESIZE, f);
  }
  if (creationFails("CreateFontW")) {
    logf(nullptr, "CreateFontW", height, std::u16string(lf.lfFaceName));
    return nullptr;
  }
  auto object = std::make_shared<FontObject>();
  object->logFont = lf;
  HFONT result = static_cast<HFONT>(addObject(object));
  logf(nullptr, "CreateFontW", height, width, escapement, orientation, weight, static_cast<unsigned>(italic),
       static_cast<unsigned>(underline), static_cast<unsigned>(strikeOut), static_cast<unsigned>(charSet),
       static_cast<unsigned>(outPrecision), static_cast<unsigned>(clipPrecision), static_cast<unsigned>(quality),
       static_cast<unsigned>(pitchAndFamily), std::u16string(lf.lfFaceName));
  return result;
}

BOOL TextOutW(HDC handle, int x, int y, LPCWSTR text, int length) {
  GDI_LOCK;
  // Built with checks of its own because the call is logged before its arguments are validated.
  std::u16string t = text && length > 0 ? std::u16string(text, length) : u"";
  logf(handle, "TextOutW", x, y, t);
  auto dc = findDc(handle);
  // A length of 0 is accepted even with null text and draws nothing.
  if (!dc || (!text && length > 0) || length < 0) return FALSE;
  RealFont rf = realFontOf(*dc);
  drawGlyphs(*dc, rf, x, y, glyphsOf(rf, text, length), nullptr, 0, nullptr);
  return TRUE;
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx) {
  GDI_LOCK;
  // The argument text is put together only while the log is on, as it costs a conversion per call.
  if (callLogOn()) {
    std::string args = std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(options);
    // With this flag the text holds glyph numbers, not characters, so they are logged as numbers.
    if (options & ETO_GLYPH_INDEX) {
      args += ", [";
      for (UINT i = 0; i < length && text; ++i) args += (i ? " " : "") + std::to_string(text[i]);
      args += "]";
    } else {
      args += ", \"" + tesnav::utf8FromUtf16(text ? std::u16string(text, length) : u"") + "\"";
    }
    logCall(handle, "ExtTextOutW", args);
  }
  auto dc = findDc(handle);
  if (!dc || (!text && length > 0)) return FALSE;
  RealFont rf = realFontOf(*dc);
  std::vector<Glyph> glyphs;
  // Glyph numbers are used as given in the realised face, while characters may be borrowed from
  // linked faces.
  if (options & ETO_GLYPH_INDEX)
    glyphs = indexGlyphs(rf, reinterpret_cast<const WORD*>(text), length);
  else
    glyphs = glyphsOf(rf, text, static_cast<int>(length));
  drawGlyphs(*dc, rf, x, y, glyphs, dx, options, rect);
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int length, LPSIZE size) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || !size || length < 0 || (!text && length > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Glyphs come from the same path as in TextOutW, linked faces included, so the measured width
  // matches what is drawn.
  RealFont rf = realFontOf(*dc);
  *size = extentOf(rf, glyphsOf(rf, text, length));
  return TRUE;
}

BOOL GetTextExtentPointI(HDC handle, const WORD* glyphs, int count, LPSIZE size) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || !size || count < 0 || (!glyphs && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The indices must belong to the font selected in this DC, for instance those GetGlyphIndicesW
  // returned for it.
  RealFont rf = realFontOf(*dc);
  *size = extentOf(rf, indexGlyphs(rf, glyphs, static_cast<size_t>(count)));
  return TRUE;
}

DWORD GetGlyphIndicesW(HDC handle, LPCWSTR text, int length, LPWORD glyphs, DWORD flags) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || !text || !glyphs || length < 0) return GDI_ERROR;
  RealFont rf = realFontOf(*dc);
  // One index per UTF-16 unit; a character the font lacks gives 0xFFFF when
  // marked, else the font's missing-glyph index 0.
  for (int i = 0; i < length; ++i) {
    // Linked faces are left out on purpose of the lookup: a character TextOutW would borrow from a
    // lender still counts as lacking here, because an index is only meaningful within its own
    // face.
    FT_UInt g = glyphOf(rf, text[i]);
    glyphs[i] = static_cast<WORD>(g == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : g);
  }
  return static_cast<DWORD>(length);
}

DWORD GetTabbedTextExtentW(HDC handle, LPCWSTR text, int length, int tabCount, const INT* tabStops) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || (!text && length > 0) || length < 0) return 0;
  RealFont rf = realFontOf(*dc);
  int defaultTab = 8 * rf.aveWidth;
  int x = 0, tabIndex = 0;
  int start = 0;
  auto runWidth = [&](int from, int to) { return extentOf(rf, glyphsOf(rf, text + from, to - from)).cx; };
  // Runs one step past the text so that the part after the last tab is measured by the same
  // branch.
  for (int i = 0; i <= length; ++i) {
    if (i == length || text[i] == u'\t') {
      x += runWidth(start, i);
      if (i == length) break;
      // Next tab stop after x.
      if (tabCount > 0 && tabStops) {
        int stop = 0;
        while (tabIndex < tabCount && tabStops[tabIndex] <= x) ++tabIndex;
        // Beyond the given stops, a single stop repeats as an interval and several fall back to
        // the default of eight average widths. With one stop of 40 and x = 50, the next position
        // is (50 / 40 + 1) * 40 = 80.
        if (tabIndex < tabCount)
          stop = tabStops[tabIndex];
        else {
          int interval = tabCount == 1 ? tabStops[0] : defaultTab;
          if (interval <= 0) interval = defaultTab;
          stop = (x / interval + 1) * interval;
        }
        x = stop;
      } else {
        // Moves forward even when x already lies on a stop: with a default of 64, x = 64 goes to
        // 128.
        x = (x / defaultTab + 1) * defaultTab;
      }
      start = i + 1;
    }
  }
  // Width is in the low word and height in the high word.
  return MAKELONG(x, rf.height());
}

BOOL GetTextMetricsW(HDC handle, LPTEXTMETRICW metrics) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || !metrics) return FALSE;
  RealFont rf = realFontOf(*dc);
  // The charset comes from the request, with the default resolved, and not from the face that was
  // found.
  fillMetrics(rf, resolveCharset(dc->font->logFont.lfCharSet), *metrics);
  return TRUE;
}

int GetTextCharset(HDC handle) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc) return DEFAULT_CHARSET;
  return resolveCharset(dc->font->logFont.lfCharSet);
}

int GetTextFaceW(HDC handle, int count, LPWSTR face) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc) return 0;
  RealFont rf = realFontOf(*dc);
  // A null buffer asks for the size needed, terminator included; a filled one returns the
  // characters copied without it.
  if (!face) return static_cast<int>(rf.family.size()) + 1;
  if (count <= 0) return 0;
  copyText(face, static_cast<size_t>(count), rf.family);
  return static_cast<int>(std::min<size_t>(rf.family.size(), count - 1));
}

// The font table of the DC: with an empty face one call per family and
// charset, with a face one call per style (and charset). A NULL LOGFONT
// enumerates nothing: 0 with ERROR_INVALID_PARAMETER.
int EnumFontFamiliesExW(HDC handle, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM param, DWORD) {
  GDI_LOCK;
  auto dc = findDc(handle);
  if (!dc || !font || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Stops at the end of the array if the caller's name has no terminator.
  std::u16string face(font->lfFaceName, std::find(font->lfFaceName, font->lfFaceName + LF_FACESIZE, 0));
  logf(handle, "EnumFontFamiliesExW", face, static_cast<int>(font->lfCharSet));
  // Every record is made before the first call: what a callback does to
  // the font tables cannot pull them from under the enumeration.
  const std::vector<std::pair<const DeviceFont*, int>> calls = enumerationCalls(fontTable(*dc), face, font->lfCharSet);
  std::vector<EnumeratedFont> fonts;
  fonts.reserve(calls.size());
  for (auto& [f, charset] : calls) fonts.push_back(enumeratedFont(*f, charset));
  // Returned as it is when no font matches and the callback is not called at all.
  int result = 1;
  for (const EnumeratedFont& f : fonts) {
    // elfLogFont is the first member of the larger record, so the callback can cast the pointer
    // back to reach the full name, style and script.
    result = proc(&f.elf.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&f.ntm), f.type, param);
    // The callback ends the enumeration by returning 0, and that value becomes the result.
    if (result == 0) break;
  }
  return result;
}

}  // extern "C"
