// Text output and font download: a text run is written after its TrueType
// font is on the printer as a PCL XL soft font. The header goes out the first
// time the font is used in the job, each glyph the first time it is used in
// that font (components of composite glyphs included); the download list
// of the job remembers what the printer holds. Header and glyph data come
// from the resource spool, where the rendering pipeline registered them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GlyphCodeSet.h"
#include "XLRecords.h"
#include "XLSteps.h"

class GenericResourceCreater;

// Fonts downloaded in the job, each with the codes already sent for it,
// ordered by font name (16-bit code units).
class XL_FontDownloadList {
 public:
  // A new empty list, or null when memory runs out.
  static XL_FontDownloadList* create(uint32_t capacity);
  // RemoveFont for every font in name order (results not checked), then
  // the list is emptied.
  static void removeAll(XLSR s, XL_FontDownloadList* list);
  // The list at a page or job end: the fonts it holds leave the printer
  // (removeAll), so a later use downloads them again.
  static void write(XLSR s, XL_FontDownloadList* list) { removeAll(s, list); }

  bool find(const std::u16string& name) const { return entry(name) != nullptr; }
  void addFont(const std::u16string& name) { fonts_[name]; }
  bool hasCode(const std::u16string& name, uint16_t code) const;
  // The codes sent for a font, null for a font not in the list; valid
  // until the list is emptied.
  const GlyphCodeSet* codesOf(const std::u16string& name) const;
  void addCode(const std::u16string& name, uint16_t code);
  // The n-th font name in map order, null past the end.
  const std::u16string* nthKey(size_t n) const;
  size_t size() const { return fonts_.size(); }
  uint32_t capacity() const { return capacity_; }
  void clear() {
    fonts_.clear();
    last_ = nullptr;
  }

 private:
  using Entry = std::pair<const std::u16string, GlyphCodeSet>;
  explicit XL_FontDownloadList(uint32_t capacity) : capacity_(capacity) {}
  XL_FontDownloadList(const XL_FontDownloadList&) = delete;
  XL_FontDownloadList& operator=(const XL_FontDownloadList&) = delete;
  // The font's entry, or null; a run asks for one font several times, so
  // the entry found last is tried first.
  Entry* entry(const std::u16string& name) const;

  std::map<std::u16string, GlyphCodeSet> fonts_;
  uint32_t capacity_;
  mutable Entry* last_ = nullptr;  // entries stay in place until the list is emptied
};

// The job's font download entry, from the process heap: the download list
// followed by two 32-bit values.
struct XL_ResourceEntry {
  XL_FontDownloadList* downloads;
  int32_t first;
  int32_t second;
  // 1, or 0 when an allocation fails (out is then null).
  static int create(XLSR s, int32_t first, uint32_t listNumber, int32_t second, XL_ResourceEntry** out);
};
static_assert(sizeof(XL_ResourceEntry) == 16, "list pointer and two 32-bit values");
static_assert(offsetof(XL_ResourceEntry, first) == 8 && offsetof(XL_ResourceEntry, second) == 12,
              "XL_ResourceEntry layout");

struct XL_ResourceList {
  // Frees the download list, then the entry.
  static void clear(XLSR s, XL_ResourceEntry* entry);
};

// A character position in device units.
struct XLTextPosition {
  int32_t x = 0;
  int32_t y = 0;
};

struct XLTextOptions {
  int32_t plugin = 0;  // 1: text drawn through the plug-in drawing table
};

// One text run: codes (glyph indices of the downloaded font), optional
// positions, text kind (0 and 1: writer group text A, other: text B).
// 1 on success, 0 on failure (nothing of the Text operator is written).
int XL_Text(XLGraphicsContext& g, const uint16_t* codes, uint32_t count, const XLTextPosition* positions,
            uint32_t positionCount, int32_t textKind, const XLTextOptions* options);
// The message of the last failed run of this thread (empty after success).
const std::string& XL_TextError();

bool XL_DownloadRunFont(XLGraphicsContext& g, const std::u16string& fontName, const uint16_t* codes, uint32_t count);
bool XL_DownloadFontHeader(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                           const std::u16string& fontName);
bool XL_DownloadGlyphs(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                       const std::u16string& fontName, const uint16_t* codes, uint32_t count);
bool XL_DownloadGlyph(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                      const std::u16string& fontName, uint16_t code, uint32_t depth, bool& begun);
void XL_DownloadComponents(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                           const std::u16string& fontName, uint32_t depth, bool& begun,
                           const std::vector<uint8_t>& data);
bool XL_OutputText(XLGraphicsContext& g, const std::u16string& fontName, const uint16_t* codes, uint32_t count,
                   const XLTextPosition* positions, uint32_t positionCount);
double XL_GlyphAdvance(XLGraphicsContext& g, const std::u16string& fontName, uint16_t code);

// Composite glyphs refer to others; the walk goes no deeper than this.
constexpr uint32_t kMaxDownloadDepth = 32;
// ReadFontHeader carries at most this many bytes.
constexpr uint32_t kFontHeaderPiece = 0x8000;
