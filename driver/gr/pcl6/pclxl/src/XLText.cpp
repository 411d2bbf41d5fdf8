// Text output and font download.
#include "XLText.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "GenericResourceCreater.h"
#include "XLEncoders.h"
#include "XLStateWriters.h"

namespace {

thread_local std::string gTextError;

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

const XLElement* currentText(const XLGraphicsContext& g) { return g.elements ? g.elements->top() : nullptr; }

// A spacing value: rounded by adding one half and truncating, kept in 16 bits.
uint16_t spacing(double v) {
  v = std::trunc(v + 0.5);
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) {
    v = 0;
  }
  return uint16_t(int32_t(v));
}

bool allZero(const std::vector<uint16_t>& values) {
  for (uint16_t v : values) {
    if (v != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

// --- download list -------------------------------------------------------------

XL_FontDownloadList* XL_FontDownloadList::create(uint32_t capacity) {
  return new (std::nothrow) XL_FontDownloadList(capacity);
}

void XL_FontDownloadList::removeAll(XLSR s, XL_FontDownloadList* list) {
  if (list == nullptr) {
    return;
  }
  for (size_t i = 0; const std::u16string* name = list->nthKey(i); ++i) {
    XL_RemoveFont(s, name->c_str());
  }
  list->clear();
}

XL_FontDownloadList::Entry* XL_FontDownloadList::entry(const std::u16string& name) const {
  // Compared as bytes: the text comparison goes one character at a time.
  if (last_ && last_->first.size() == name.size() &&
      std::memcmp(last_->first.data(), name.data(), name.size() * sizeof(char16_t)) == 0) {
    return last_;
  }
  auto it = fonts_.find(name);
  if (it == fonts_.end()) {
    return nullptr;
  }
  last_ = const_cast<Entry*>(&*it);  // the list's own entry; only lookups are const
  return last_;
}

bool XL_FontDownloadList::hasCode(const std::u16string& name, uint16_t code) const {
  const Entry* e = entry(name);
  return e && e->second.contains(code);
}

const GlyphCodeSet* XL_FontDownloadList::codesOf(const std::u16string& name) const {
  const Entry* e = entry(name);
  return e ? &e->second : nullptr;
}

void XL_FontDownloadList::addCode(const std::u16string& name, uint16_t code) {
  if (Entry* e = entry(name)) {
    e->second.add(code);
  }
}

const std::u16string* XL_FontDownloadList::nthKey(size_t n) const {
  if (n >= fonts_.size()) {
    return nullptr;
  }
  auto it = fonts_.begin();
  std::advance(it, n);
  return &it->first;
}

int XL_ResourceEntry::create(XLSR, int32_t first, uint32_t listNumber, int32_t second, XL_ResourceEntry** out) {
  if (out == nullptr) {
    return 0;
  }
  *out = nullptr;
  auto* entry = static_cast<XL_ResourceEntry*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(XL_ResourceEntry)));
  if (entry == nullptr) {
    return 0;
  }
  entry->downloads = XL_FontDownloadList::create(listNumber);
  if (entry->downloads == nullptr) {
    HeapFree(GetProcessHeap(), 0, entry);
    return 0;
  }
  entry->first = first;
  entry->second = second;
  *out = entry;
  return 1;
}

void XL_ResourceList::clear(XLSR, XL_ResourceEntry* entry) {
  if (entry == nullptr) {
    return;
  }
  delete entry->downloads;
  HeapFree(GetProcessHeap(), 0, entry);
}

// --- font download ---------------------------------------------------------------

bool XL_DownloadRunFont(XLGraphicsContext& g, const std::u16string& fontName, const uint16_t* codes, uint32_t count) {
  if (g.resources == nullptr || g.resources->downloads == nullptr) {
    return false;
  }
  std::unique_ptr<GenericResourceCreater> creator;
  if (GenericResourceCreater::create(creator, g.spool) != 0) {
    return false;
  }
  creator->setName(fontName);
  XL_FontDownloadList& list = *g.resources->downloads;
  return XL_DownloadFontHeader(g.stream, *creator, list, fontName) &&
         XL_DownloadGlyphs(g.stream, *creator, list, fontName, codes, count);
}

bool XL_DownloadFontHeader(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                           const std::u16string& fontName) {
  if (list.find(fontName)) {
    return true;
  }
  try {
    uint32_t size = 0;
    // A font without a stored header cannot be defined on the printer:
    // an empty header would only make it reject the font. It is fetched
    // before anything is removed or written.
    if (creator.GetData(nullptr, 0, size) != 0 || size == 0) {
      return false;
    }
    std::vector<uint8_t> header(size);
    uint32_t got = 0;
    if (creator.GetData(header.data(), size, got) != 0 || got != size) {
      return false;
    }
    if (list.size() >= list.capacity()) {
      XL_FontDownloadList::removeAll(s, &list);
    }
    if (!XL_BeginFontHeader(s, fontName.c_str())) {
      return false;
    }
    for (uint32_t at = 0; at < size; at += kFontHeaderPiece) {
      const uint32_t piece = std::min(kFontHeaderPiece, size - at);
      if (!OP_ReadFontHeader(s, header.data() + at, uint16_t(piece))) {
        return false;
      }
    }
    if (!XL_EndFontHeader(s)) {
      return false;
    }
    list.addFont(fontName);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool XL_DownloadGlyphs(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                       const std::u16string& fontName, const uint16_t* codes, uint32_t count) {
  bool begun = false;
  // The font is looked up once a run: most of its codes are sent already.
  const GlyphCodeSet* sent = list.codesOf(fontName);
  for (uint32_t i = 0; i < count; ++i) {
    if (sent && sent->contains(codes[i])) {
      continue;
    }
    XL_DownloadGlyph(s, creator, list, fontName, codes[i], 0, begun);  // a failed glyph is skipped
  }
  return !begun || OP_EndChar(s) != 0;
}

bool XL_DownloadGlyph(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                      const std::u16string& fontName, uint16_t code, uint32_t depth, bool& begun) {
  if (list.hasCode(fontName, code)) {
    return true;
  }
  if (depth > kMaxDownloadDepth) {
    return false;
  }
  try {
    // The data is fetched before anything is written: a glyph that is
    // not in the spool leaves no half character in the stream.
    uint32_t size = 0;
    if (creator.GetData(code, nullptr, 0, size) != 0 || size == 0) {
      return false;
    }
    std::vector<uint8_t> data(size);
    uint32_t got = 0;
    if (creator.GetData(code, data.data(), size, got) != 0 || got != size) {
      return false;
    }
    if (!begun) {
      if (!XL_BeginChar(s, fontName.c_str())) {
        return false;
      }
      begun = true;
    }
    if (!OP_ReadChar(s, code, data.data(), size)) {
      return false;
    }
    list.addCode(fontName, code);
    XL_DownloadComponents(s, creator, list, fontName, depth + 1, begun, data);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void XL_DownloadComponents(XLSR s, GenericResourceCreater& creator, XL_FontDownloadList& list,
                           const std::u16string& fontName, uint32_t depth, bool& begun,
                           const std::vector<uint8_t>& data) {
  const size_t size = data.size();
  if (size < 4) {
    return;
  }
  size_t headerLength;
  switch (data[1]) {
    case 0:
      headerLength = 6;
      break;
    case 1:
      headerLength = 10;
      break;
    case 2:
      headerLength = 12;
      break;
    default:
      return;
  }
  const size_t declared = size_t((data[2] << 8) | data[3]);
  if (declared <= headerLength - 2 || headerLength + 2 > size) {
    return;
  }
  if (int16_t((data[headerLength] << 8) | data[headerLength + 1]) >= 0) {
    return;
  }
  size_t at = headerLength + 10;  // past numberOfContours and the bounding box
  uint16_t flags = 0;
  do {
    if (at + 4 > size) {
      return;
    }
    flags = uint16_t((data[at] << 8) | data[at + 1]);
    const uint16_t glyph = uint16_t((data[at + 2] << 8) | data[at + 3]);
    XL_DownloadGlyph(s, creator, list, fontName, glyph, depth, begun);
    at += 4;
    at += (flags & 0x0001) ? 4 : 2;
    at += (flags & 0x0080) ? 8 : (flags & 0x0040) ? 4 : (flags & 0x0008) ? 2 : 0;
  } while (flags & 0x0020);
}

// --- text ------------------------------------------------------------------------

double XL_GlyphAdvance(XLGraphicsContext& g, const std::u16string& fontName, uint16_t code) {
  const XLElement* e = currentText(g);
  if (e == nullptr) {
    return 0;
  }
  std::unique_ptr<GenericResourceCreater> creator;
  if (GenericResourceCreater::create(creator, g.spool) != 0) {
    return 0;
  }
  const double size = std::sqrt(double(e->text.m11) * e->text.m11 + double(e->text.m12) * e->text.m12);
  double advance = 0;
  GenericResourceCreater::advanceWidths(*creator, fontName, size, &code, &advance, 1);
  return advance;
}

bool XL_OutputText(XLGraphicsContext& g, const std::u16string& fontName, const uint16_t* codes, uint32_t count,
                   const XLTextPosition* positions, uint32_t positionCount) {
  if (count > 0 && codes == nullptr) {
    return false;
  }
  std::vector<uint16_t> xs, ys;
  if (count > 1) {
    try {
      xs.assign(count, 0);
      ys.assign(count, 0);
    } catch (const std::bad_alloc&) {
      xs.clear();
      ys.clear();
    }
  }
  if (!xs.empty()) {
    const XLElement* e = currentText(g);
    // Characters without a next position advance by their glyph's
    // width along the text direction; the advances of the whole run are
    // read in one pass over the stored font.
    std::vector<double> advances;
    if (e != nullptr && !(positions != nullptr && uint64_t(count) <= positionCount)) {
      advances.assign(count, 0);
      std::unique_ptr<GenericResourceCreater> creator;
      if (GenericResourceCreater::create(creator, g.spool) == 0) {
        const double size = std::sqrt(double(e->text.m11) * e->text.m11 + double(e->text.m12) * e->text.m12);
        GenericResourceCreater::advanceWidths(*creator, fontName, size, codes, advances.data(), count);
      }
    }
    const double theta = e != nullptr ? XL_TextRotation(e->text) * M_PI / 180.0 : 0;
    const double c = std::cos(theta), sn = std::sin(theta);
    for (uint32_t i = 0; i + 1 < count; ++i) {
      if (positions != nullptr && uint64_t(i) + 1 < positionCount) {
        xs[i] = uint16_t(uint32_t(positions[i + 1].x) - uint32_t(positions[i].x));
        ys[i] = uint16_t(uint32_t(positions[i + 1].y) - uint32_t(positions[i].y));
      } else if (e != nullptr) {
        const double w = advances[i];
        xs[i] = spacing(w * c);
        ys[i] = spacing(w * -sn);
      }
    }
    if (allZero(xs)) {
      xs.clear();
    }
    if (allZero(ys)) {
      ys.clear();
    }
  }
  // An empty run still carries its (empty) TextData.
  static const uint16_t none = 0;
  if (count == 0) {
    return OP_Text(g.stream, 0, &none, nullptr, nullptr) != 0;
  }
  // A run longer than one Text operator carries goes out in pieces; the
  // spacing of each piece's last character leads to the next piece's
  // first, so the printer's cursor is there when the next piece starts.
  for (uint32_t at = 0; at < count;) {
    const uint32_t n = std::min<uint32_t>(count - at, 0xFFFF);
    if (OP_Text(g.stream, uint16_t(n), codes + at, xs.empty() ? nullptr : xs.data() + at,
                ys.empty() ? nullptr : ys.data() + at) == 0) {
      return false;
    }
    at += n;
  }
  return true;
}

const std::string& XL_TextError() { return gTextError; }

int XL_Text(XLGraphicsContext& g, const uint16_t* codes, uint32_t count, const XLTextPosition* positions,
            uint32_t positionCount, int32_t textKind, const XLTextOptions* options) {
  gTextError.clear();
  try {
    const XLElement* e = currentText(g);
    if (e != nullptr && !(e->text.status & 1)) {
      fail("ERROR in XL_Text: Text object status \r\n");
    }
    // Plug-in text with text-as-black is drawn in its own colours; the
    // guard gives text group A its writers back on every way out.
    std::optional<XLPlainTextWritersScope> plain;
    if (options != nullptr && options->plugin == 1 && g.quality != nullptr && g.quality->textAsBlack) {
      plain.emplace(g);
    }
    if (e == nullptr) {
      fail("ERROR in XL_Text: CGS_GetFontNameObject()\r\n");
    }
    const std::u16string fontName = e->text.fontName;
    if (count > 0 && codes == nullptr) {
      fail("ERROR in XL_Text: XL_OutputText Operator \r\n");
    }
    // A run that starts beyond the reach of the coordinates is not on
    // the paper: it is left out, as a path there is clipped away.
    if (!XL_CursorCarries(XLPoint{e->text.position.x + e->text.tx, e->text.position.y + e->text.ty})) {
      return 1;
    }
    if (!XL_DownloadRunFont(g, fontName, codes, count)) {
      fail("ERROR in XL_Text: Font download  \r\n");
    }
    if (!XL_FlushTextGroup(g, textKind != 0 && textKind != 1)) {
      fail("ERROR in XL_Text: XL_OutputTextGstatus Operator \r\n");
    }
    const float x = e->text.position.x + e->text.tx;
    const float y = e->text.position.y + e->text.ty;
    if (!XL_SetCursor(g.stream, x, y)) {
      fail("ERROR in XL_Text: SetCursor Operator \r\n");
    }
    // The printer's cursor moves with the text: the record forgets it.
    g.sent.cursorKnown = false;
    if (!XL_SetTextROP(g, e->rop3)) {
      fail("ERROR in XL_Text: SetROP Operator \r\n");
    }
    if (!XL_OutputText(g, fontName, codes, count, positions, positionCount)) {
      fail("ERROR in XL_Text: XL_OutputText Operator \r\n");
    }
    return 1;
  } catch (const std::exception& error) {
    gTextError = error.what();
    return 0;
  }
}
