/*
 * Collects fonts through EnumFontFamiliesExW and answers which faces exist, which suit a device's
 * character set and which full name belongs to a face and style. FontList keeps a snapshot of the
 * screen's TrueType fonts: enumerate() fills it, and contains() and containsName() answer false
 * until that has succeeded. The default face is read on the first request and forgotten at the
 * next enumerate(). The functions that take a device context ask that device anew and leave the
 * snapshot alone.
 */
#include "FontList.h"

#include <algorithm>

namespace {

// Stops at the terminator or at the end of the array, whichever comes first, so a name that fills
// its array is still read within bounds.
std::u16string fromBuffer(const WCHAR* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return std::u16string(text, n);
}

LOGFONTW makeLogFont(const std::u16string& face, uint8_t charset) {
  LOGFONTW font{};
  font.lfCharSet = charset;
  // One element is kept for the terminator, which the zeroed structure supplies: of a 40-character
  // name the first 31 remain.
  const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), font.lfFaceName);
  return font;
}

// What the enumeration callback needs, passed through its LPARAM: where to append, and the one
// font type to keep.
struct Collector {
  std::vector<FontFaceRecord>* list;
  uint32_t fontType;
};

uint32_t fontTypeOfKind(int32_t kind) {
  switch (kind) {
    case kDeviceFonts:
      return DEVICE_FONTTYPE;
    case kTrueTypeFonts:
      return TRUETYPE_FONTTYPE;
    case kRasterFonts:
      return RASTER_FONTTYPE;
    default:
      return 0;
  }
}

int CALLBACK collectFontFace(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD type, LPARAM param) {
  auto* collector = reinterpret_cast<Collector*>(param);
  // Returning 1 keeps the enumeration going, so an unusable or unwanted font is skipped; 0 would
  // end it for the fonts that follow.
  if (!font || !metric || !collector || !collector->list) return 1;
  // Compared as a whole and not bit by bit, so a font reported with two type flags at once matches
  // none of the three kinds.
  if (type != collector->fontType) return 1;
  const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
  const auto* metrics = reinterpret_cast<const NEWTEXTMETRICEXW*>(metric);
  collector->list->push_back({fromBuffer(font->lfFaceName, LF_FACESIZE), fromBuffer(full->elfFullName, LF_FULLFACESIZE),
                              metrics->ntmTm.ntmFlags, font->lfCharSet});
  return 1;
}

std::vector<FontFaceRecord> enumerateFonts(HDC dc, LOGFONTW* font, int32_t kind) {
  std::vector<FontFaceRecord> list;
  if (!dc) return list;
  // Can live on the stack, because EnumFontFamiliesExW makes its callbacks before it returns.
  Collector collector{&list, fontTypeOfKind(kind)};
  EnumFontFamiliesExW(dc, font, &collectFontFace, reinterpret_cast<LPARAM>(&collector), 0);
  return list;
}

// Whether a style's flags are those of a style number (1 bold, 2 italic, 3
// bold italic, else regular): exactly, or, when the face has no such style,
// loosely (bold or italic among other flags). A face whose styles come bold
// italic first still gives its plain italic for italic and its bold for bold.
bool styleMatches(uint32_t flags, int32_t style, bool exactly) {
  const bool bold = (flags & NTM_BOLD) != 0, italic = (flags & NTM_ITALIC) != 0;
  switch (style) {
    case 1:
      return bold && (!exactly || !italic);
    case 2:
      return italic && (!exactly || !bold);
    case 3:
      // Loosely an italic face will do, bold or not, so bold is given up before italic.
      return exactly ? bold && italic : italic;
    default:
      return (flags & NTM_REGULAR) != 0;
  }
}

// The full name of the last TrueType face that "MS Shell Dlg" enumerates
// in the charset.
std::u16string shellDialogFace(HDC screen, uint8_t charset) {
  std::u16string face;
  LOGFONTW shellDialog = makeLogFont(u"MS Shell Dlg", charset);
  for (const FontFaceRecord& r : enumerateFonts(screen, &shellDialog, kTrueTypeFonts)) face = r.fullName;
  return face;
}

}  // namespace

FontList::~FontList() {
  if (screenDc_) ReleaseDC(nullptr, screenDc_);
}

bool FontList::enumerate() {
  // Cleared first, so that a failure part way leaves the list marked unusable even if some entries
  // are already in.
  valid_ = false;
  try {
    // Fetched once and kept until the destructor, since defaultFace() needs it later too.
    if (!screenDc_) screenDc_ = GetDC(nullptr);
    if (!screenDc_) return false;
    screenCharset_ = static_cast<uint8_t>(GetTextCharset(screenDc_));
    defaultFaceRead_ = false;
    defaultFace_.clear();
    LOGFONTW all = makeLogFont(u"", DEFAULT_CHARSET);
    entries_.clear();
    std::vector<FontFaceRecord> records = enumerateFonts(screenDc_, &all, kTrueTypeFonts);
    entries_.reserve(records.size());
    // An entry's name is the full name, style included, not the family name. The names given to
    // containsName() and faceHasCharset() must therefore be full names as well.
    for (FontFaceRecord& r : records) entries_.push_back({std::move(r.fullName), r.charset});
    valid_ = true;
  } catch (...) {
    valid_ = false;
  }
  return valid_;
}

const std::u16string& FontList::defaultFace() const {
  if (!defaultFaceRead_ && screenDc_) {
    // Set before the attempt, so a failure is not tried again on each call; the face stays empty
    // until the next enumerate().
    defaultFaceRead_ = true;
    try {
      defaultFace_ = shellDialogFace(screenDc_, screenCharset_);
    } catch (...) {
      defaultFace_.clear();
    }
  }
  return defaultFace_;
}

bool FontList::containsName(const std::u16string& name) const {
  if (!valid_) return false;
  for (const FontListEntry& e : entries_)
    if (e.name == name) return true;
  return false;
}

// Plain ASCII text passes with a valid list even when the face is not in it. Other text needs an
// entry for the face in the screen's character set.
bool FontList::contains(const std::u16string& face, const std::u16string& text) const {
  return valid_ && (isAsciiText(text) || faceHasCharset(face, screenCharset_));
}

bool FontList::faceHasCharset(const std::u16string& face, uint8_t charset) const {
  for (const FontListEntry& e : entries_)
    if (e.name == face && e.charset == charset) return true;
  return false;
}

bool FontList::isAsciiText(const std::u16string& text) {
  // An empty text counts as ASCII, because all_of is true for an empty range.
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 128; });
}

std::vector<std::u16string> FontList::filterForDC(HDC dc) {
  std::vector<std::u16string> names;
  if (!dc) return names;
  const auto charset = static_cast<uint8_t>(GetTextCharset(dc));
  for (const FontFaceRecord& r : enumerateFontFaces(dc, kTrueTypeFonts)) {
    // Character set 0 is ANSI_CHARSET, which is accepted beside the device's own.
    if (r.charset != charset && r.charset != 0) continue;
    // Windows marks the vertical-writing variant of a face with a leading '@'; those are left out.
    if (r.faceName.find(u'@') != std::u16string::npos) continue;
    // A face can be reported once per style and character set, but its name is listed once.
    if (std::find(names.begin(), names.end(), r.faceName) == names.end()) names.push_back(r.faceName);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::u16string FontList::resolveForDC(HDC dc, const std::u16string& face, int32_t style) {
  std::u16string result;
  if (!dc || face.empty()) return result;
  const auto charset = static_cast<uint8_t>(GetTextCharset(dc));
  // The face's styles in every character set, one run of styles per set in
  // the device's order; the sets the device's text can use decide, the
  // last one that has the style winning.
  const std::vector<FontFaceRecord> all = enumerateFontStyles(dc, face, kTrueTypeFonts, DEFAULT_CHARSET);
  std::vector<uint8_t> sets;
  for (const FontFaceRecord& r : all)
    if (r.faceName == face && (r.charset == charset || r.charset == 0) &&
        std::find(sets.begin(), sets.end(), r.charset) == sets.end())
      sets.push_back(r.charset);
  for (uint8_t set : sets) {
    std::vector<FontFaceRecord> styles;
    for (const FontFaceRecord& r : all)
      if (r.faceName == face && r.charset == set) styles.push_back(r);
    // The exact pass comes first, so a loose match counts only when the set has no exact one. With
    // styles bold italic, then bold, style 1 skips the first and takes the second. The break ends
    // the passes for this set only, so a later set's match, even a loose one, replaces the result.
    for (const bool exactly : {true, false}) {
      auto found = std::find_if(styles.begin(), styles.end(),
                                [&](const FontFaceRecord& s) { return styleMatches(s.ntmFlags, style, exactly); });
      if (found == styles.end()) continue;
      result = found->fullName;
      break;
    }
  }
  return result;
}

// Does the work of FontList::defaultFace() without a list, on a screen context of its own. The
// exception is caught inside so that ReleaseDC is reached on that path too.
std::u16string defaultGuiFaceName() {
  HDC screen = GetDC(nullptr);
  if (!screen) return std::u16string();
  std::u16string face;
  try {
    face = shellDialogFace(screen, static_cast<uint8_t>(GetTextCharset(screen)));
  } catch (...) {
    face.clear();
  }
  ReleaseDC(nullptr, screen);
  return face;
}

std::vector<FontFaceRecord> enumerateFontFaces(HDC dc, int32_t kind) {
  // Every family in every character set: what an enumeration without a
  // LOGFONT reports of a device.
  LOGFONTW all = makeLogFont(u"", DEFAULT_CHARSET);
  return enumerateFonts(dc, &all, kind);
}

// With a face name given, the enumeration reports that family's styles instead of one entry per
// family.
std::vector<FontFaceRecord> enumerateFontStyles(HDC dc, const std::u16string& face, int32_t kind, uint8_t charset) {
  LOGFONTW font = makeLogFont(face, charset);
  return enumerateFonts(dc, &font, kind);
}
