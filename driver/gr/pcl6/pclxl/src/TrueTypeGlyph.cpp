// A loaded TrueType face: opening by full name or from data, the table
// directory, glyph lookup, metrics and the glyph data with its components.
#include <cstddef>
#include <cstring>
#include <new>

#include "TrueTypeFont.h"

namespace {

// "ttcf" opens a TrueType collection, where several faces share one file.
bool isCollection(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "ttcf", 4) == 0; }

// The first letter lands in the highest byte, as in the file: "head" gives 0x68656164. The casts
// keep letters above 127 from extending their sign.
uint32_t tagOf(const char* t) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint8_t(t[3]);
}

std::string tagText(uint32_t tag) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    s.push_back(char(tag >> shift));
  }
  return s;
}

// Loads a reader of type R into the slot; a rejected reader leaves it empty.
template <typename R>
void loadInto(std::unique_ptr<R>& slot, const CByteStreamAccess& stream, uint32_t tag, uint32_t offset, uint32_t length,
              bool skipEmpty, std::vector<std::string>& notes) {
  // For these tables an entry of all zeros counts as absent: no note is made and the slot stays as
  // it is.
  if (skipEmpty && offset == 0 && length == 0) {
    return;
  }
  auto reader = std::make_unique<R>();
  bool ok = false;
  try {
    ok = reader->load(stream, offset, length);
  } catch (const FontReadError&) {
    ok = false;
  }
  if (ok) {
    slot = std::move(reader);
  } else {
    // The reason is taken from the reader before it is destroyed at the end of the function.
    notes.push_back(tagText(tag) + ": " + reader->reason());
    slot.reset();
  }
}

}  // namespace

CTrueTypeGlyph::~CTrueTypeGlyph() {
  file_.unmap();
  mort.reset();
  glyf.reset();
  vmtx.reset();
  hmtx.reset();
  loca.reset();
  vhea.reset();
  hhea.reset();
  head.reset();
  name.reset();
  cmap.reset();
  prep.reset();
  fpgm.reset();
  cvt.reset();
  maxp.reset();
  os2.reset();
}

std::unique_ptr<CTrueTypeGlyph> CTrueTypeGlyph::CreateFromName(const std::u16string& fullName) {
  try {
    std::unique_ptr<CTrueTypeGlyph> font(new CTrueTypeGlyph());
    std::u16string path;
    if (!FontMap::lookup(fullName, path)) {
      throw std::runtime_error("Font is not exist!");
    }
    // The mapping is held by the font itself, so the view lasts as long as the tables that read
    // from it.
    const uint8_t* view = font->file_.map(path);
    font->LoadFont(view, font->file_.size(), fullName, fullName);
    return font;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Nothing is mapped here. faceName just picks the face inside a collection, while fontName becomes
// the font's own name.
std::unique_ptr<CTrueTypeGlyph> CTrueTypeGlyph::CreateFromData(const uint8_t* data, size_t size,
                                                               const std::u16string& faceName,
                                                               const std::u16string& fontName) {
  try {
    std::unique_ptr<CTrueTypeGlyph> font(new (std::nothrow) CTrueTypeGlyph());
    if (!font) {
      throw std::runtime_error("Bad Allocation : CTrueTypeGlyph.");
    }
    font->LoadFont(data, size, faceName, fontName);
    return font;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Family names of all faces are tried before any full name. No match, or a read error, gives face
// 0.
uint32_t CTrueTypeGlyph::GetFaceIndex(const uint8_t* data, size_t size, const std::u16string& faceName) {
  try {
    CByteStreamAccess stream(data, size);
    // A collection has its face count at byte 8 and one 32-bit offset per face from byte 12.
    stream.seek(8);
    const uint32_t count = stream.u32();
    std::vector<std::unique_ptr<NameTable>> faces;
    for (uint32_t i = 0; i < count; ++i) {
      CByteStreamAccess at = stream;
      at.seek(12 + 4ull * i);
      // Adding 4 passes over the face's version number to its table count, the same place where
      // GetTableDir starts.
      faces.push_back(NameTable::Find(stream, uint64_t(at.u32()) + 4));
      for (const auto& family : faces.back()->GetFamilyNames()) {
        if (family == faceName) {
          return i;
        }
      }
    }
    // A face asked for by its full name ("Family Bold") has no family
    // of that name: its full name picks it.
    for (uint32_t i = 0; i < faces.size(); ++i) {
      for (const auto& full : faces[i]->GetFullNames()) {
        if (full == faceName) {
          return i;
        }
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}

// Attaches the data, picks the face, loads its tables and then checks the metrics against the
// glyph count. Any failure throws, and the two Create methods turn that into null.
void CTrueTypeGlyph::LoadFont(const uint8_t* data, size_t size, const std::u16string& faceName,
                              const std::u16string& fontName) {
  if (data == nullptr || size == 0) {
    throw std::runtime_error("FontMap is NULL");
  }
  name_ = fontName;
  faceOffset_ = 0;
  stream_.attach(data, size);
  try {
    if (isCollection(data, size)) {
      const uint32_t face = GetFaceIndex(data, size, faceName);
      CByteStreamAccess s(data, size);
      s.seek(12 + 4ull * face);
      // The offset of face 2 is read at byte 20. A plain font file keeps faceOffset_ at 0.
      faceOffset_ = s.u32();
    }
    GetTableDir();
  } catch (const std::exception&) {
    throw std::runtime_error("GetTableDir failed");
  }
  const uint32_t glyphs = maxp->numGlyphs;
  const uint32_t h = hhea->numberOfLongMetrics;
  // Long metrics take 4 bytes and the remaining glyphs 2 each: 100 glyphs with 60 long metrics
  // need 240 + 80 = 320 bytes.
  if (h == 0 || hmtx->length() < uint32_t(4u * h + 2u * (glyphs - h))) {
    throw std::runtime_error("invalid hmtxLength");
  }
  // Testing vhea is enough, because GetTableDir keeps vhea and vmtx both or neither.
  if (vhea) {
    const uint32_t v = vhea->numberOfLongMetrics;
    if (v == 0 || vmtx->length() < uint32_t(4u * v + 2u * (glyphs - v))) {
      throw std::runtime_error("invalid vmtxLength");
    }
  }
  // One bit per glyph, rounded up to whole bytes: 9 glyphs need 2 bytes.
  emitted_.assign((glyphs - 1) / 8 + 1, 0);
}

void CTrueTypeGlyph::GetTableDir() {
  enum Kind { kCmap, kGlyf, kHead, kHhea, kHmtx, kLoca, kMaxp, kOs2, kCvt, kFpgm, kPrep, kMort, kVhea, kVmtx, kName };
  struct Entry {
    const char* tag;
    Kind kind;
  };
  static const Entry kTags[] = {
      {"cmap", kCmap}, {"glyf", kGlyf}, {"head", kHead}, {"hhea", kHhea}, {"hmtx", kHmtx},
      {"loca", kLoca}, {"maxp", kMaxp}, {"OS/2", kOs2},  {"cvt ", kCvt},  {"fpgm", kFpgm},
      {"prep", kPrep}, {"mort", kMort}, {"vhea", kVhea}, {"vmtx", kVmtx}, {"name", kName},
  };

  CByteStreamAccess dir = stream_;
  dir.seek(uint64_t(faceOffset_) + 4);
  const uint16_t tables = dir.u16();
  // The 6 bytes are search values that are not needed here; the 16-byte table records follow.
  dir.skip(6);
  for (uint16_t i = 0; i < tables; ++i) {
    const uint32_t tag = dir.u32();
    dir.u32();  // checksum
    const uint32_t offset = dir.u32();
    const uint32_t length = dir.u32();
    const Entry* entry = nullptr;
    for (const Entry& e : kTags) {
      if (tagOf(e.tag) == tag) {
        entry = &e;
      }
    }
    if (entry == nullptr) {
      continue;
    }
    // Table offsets count from the start of the file even inside a collection, so the readers get
    // the whole stream and not the face's part.
    const CByteStreamAccess& s = stream_;
    switch (entry->kind) {
      case kCmap:
        loadInto(cmap, s, tag, offset, length, false, notes_);
        break;
      case kGlyf:
        loadInto(glyf, s, tag, offset, length, false, notes_);
        break;
      case kHead:
        loadInto(head, s, tag, offset, length, false, notes_);
        break;
      case kHhea:
        loadInto(hhea, s, tag, offset, length, true, notes_);
        break;
      case kHmtx:
        loadInto(hmtx, s, tag, offset, length, true, notes_);
        break;
      case kLoca:
        loadInto(loca, s, tag, offset, length, false, notes_);
        break;
      case kMaxp:
        loadInto(maxp, s, tag, offset, length, false, notes_);
        break;
      case kOs2:
        loadInto(os2, s, tag, offset, length, false, notes_);
        break;
      case kCvt:
        loadInto(cvt, s, tag, offset, length, false, notes_);
        break;
      case kFpgm:
        loadInto(fpgm, s, tag, offset, length, false, notes_);
        break;
      case kPrep:
        loadInto(prep, s, tag, offset, length, false, notes_);
        break;
      case kMort:
        loadInto(mort, s, tag, offset, length, true, notes_);
        break;
      case kVhea:
        loadInto(vhea, s, tag, offset, length, true, notes_);
        break;
      case kVmtx:
        loadInto(vmtx, s, tag, offset, length, true, notes_);
        break;
      case kName:
        loadInto(name, s, tag, offset, length, false, notes_);
        break;
    }
  }
  // The other tables may be missing, so code that uses name, mort or the vertical metrics has to
  // test for them.
  if (!cmap || !glyf || !head || !hhea || !hmtx || !maxp || !loca || !os2) {
    notes_.push_back("Invalid Table");
    throw std::runtime_error("Invalid Table");
  }
  // Vertical metrics are usable just as a pair. Dropping a lone half lets later code test either
  // one.
  if (!vhea || !vmtx) {
    vhea.reset();
    vmtx.reset();
  }
}

// Points each loaded reader at the current stream. A table type added to the class must be listed
// here too, or it would go on using the earlier stream.
void CTrueTypeGlyph::attachAll() {
  TrueTypeTable* readers[] = {os2.get(),  maxp.get(), cvt.get(),  fpgm.get(), prep.get(),
                              cmap.get(), name.get(), head.get(), hhea.get(), vhea.get(),
                              loca.get(), hmtx.get(), vmtx.get(), glyf.get(), mort.get()};
  for (TrueTypeTable* t : readers) {
    if (t != nullptr) {
      t->AttachStream(stream_);
    }
  }
}

// The tables are not parsed again and the checks of LoadFont are not repeated, so the data must be
// the same font with the same layout. The marks of emitted glyphs stay.
void CTrueTypeGlyph::SetFontData(const uint8_t* data, size_t size) {
  stream_.attach(data, size);
  attachAll();
}

int CTrueTypeGlyph::GetStringMetrics(double size, const uint16_t* glyphs, uint32_t count, double* total, double* ascent,
                                     double* descent) const {
  if (total == nullptr || !hmtx || !hhea || !head || (count > 0 && glyphs == nullptr)) {
    return -1;
  }
  // Summed wide: a 16-bit total would wrap after 65535 font units.
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int16_t bearing;
    uint16_t advance;
    // One glyph without metrics fails the whole run, and the outputs are then left untouched.
    if (!hmtx->GetMetrics(glyphs[i], hhea->numberOfLongMetrics, bearing, advance)) {
      return -1;
    }
    sum += advance;
  }
  // Font units become the unit of size: a sum of 3000 at size 12 with 1000 units per em gives 36.
  const double scale = size / head->unitsPerEm;
  *total = double(sum) * scale;
  if (ascent) {
    *ascent = hhea->ascender * scale;
  }
  if (descent) {
    *descent = hhea->descender * scale;
  }
  return 0;
}

std::string CTrueTypeGlyph::GetPostScriptName() { return name ? name->postScriptName() : std::string(); }

// --- glyph data ----------------------------------------------------------------

bool CTrueTypeGlyph::locate(uint16_t g, uint32_t& start, uint32_t& length) const {
  // A glyph's data runs from its own loca entry to the next one, so two neighbouring entries are
  // read together. In the long format glyph 10 uses bytes 40 to 47, and the table must hold at
  // least 48.
  uint64_t first, next;
  if (head->indexToLocFormat == 1) {
    if (4ull * g + 8 > loca->length()) {
      return false;
    }
    const uint8_t* p = stream_.at(uint64_t(loca->offset()) + 4ull * g, 8);
    if (p == nullptr) {
      return false;
    }
    first = be32(p);
    next = be32(p + 4);
  } else {
    if (2ull * g + 4 > loca->length()) {
      return false;
    }
    const uint8_t* p = stream_.at(uint64_t(loca->offset()) + 2ull * g, 4);
    if (p == nullptr) {
      return false;
    }
    // The short format stores half the offset: a stored 150 means byte 300.
    first = 2ull * be16(p);
    next = 2ull * be16(p + 2);
  }
  // Equal or falling entries mean a glyph without an outline. That is a success with length 0, not
  // an error.
  const uint64_t size = next > first ? next - first : 0;
  if (size > 0 && first + size > glyf->length()) {
    return false;
  }
  start = uint32_t(first);
  length = uint32_t(size);
  return true;
}

// Adds the glyph to the list, then its components one level deeper, and for a top-level glyph also
// its substitute from mort. A failure part way leaves entries and marks behind, which
// DownloadWholeGlyph takes back.
bool CTrueTypeGlyph::DownloadGlyph(uint16_t g, uint16_t depth, std::vector<GlyphData>& list) {
  try {
    // Depth is held to the font's own limit and to a fixed one, so a font that claims a huge limit
    // cannot exhaust the stack.
    if (depth > maxp->maxComponentDepth || depth > kMaxComponentDepth || g > maxp->numGlyphs - 1) {
      throw std::runtime_error("InvalidFont");
    }
    uint32_t start = 0, length = 0;
    if (!locate(g, start, length)) {
      throw std::runtime_error("InvalidFont");
    }
    // The character data size is a 16-bit field.
    if (length > (vmtx ? 65525u : 65527u)) {
      throw std::runtime_error("InvalidFont");
    }
    const uint8_t* bytes = BuildCharData(g, start, length, list);
    // Emitted once in the list: a component that refers back ends the walk.
    setEmitted(g, true);
    // An empty glyph has no bytes to search for components: the pointer is null here, so the walk
    // below must not run.
    if (length == 0) {
      return true;
    }
    DownloadDependents(std::vector<uint8_t>(bytes, bytes + length), 0, depth, list);

    uint16_t substitute = 0;
    if (depth == 0 && mort && mort->substitute(g, substitute) && substitute != g && !emitted(substitute)) {
      // Each substitute may have its own: the chain is bounded too.
      if (++substituteChain_ > kMaxComponentDepth) {
        --substituteChain_;
        throw std::runtime_error("InvalidFont");
      }
      // The substitute starts again at depth 0, so depth cannot bound a chain of them;
      // substituteChain_ does. It is lowered again on each way out of this block.
      const bool ok = DownloadGlyph(substitute, 0, list);
      --substituteChain_;
      if (!ok) {
        throw std::runtime_error("DownloadGlyph failed");
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // "Can't allocate memory."
  } catch (const std::exception&) {
    return false;
  }
}

bool CTrueTypeGlyph::DownloadWholeGlyph(uint16_t g, std::vector<GlyphData>& list) {
  const size_t before = list.size();
  // The glyph may have been emitted earlier as a component of another one, and a failed attempt
  // must not lose that mark.
  const bool emittedBefore = emitted(g);
  if (DownloadGlyph(g, 0, list)) {
    return true;
  }
  // If the list had 3 entries and the failed glyph added 2, those two are unmarked and removed, so
  // a later attempt can emit them again.
  for (size_t i = before; i < list.size(); ++i) {
    setEmitted(list[i].index, false);
  }
  // This comes after the loop, because the loop also clears the mark of g when g itself was added.
  setEmitted(g, emittedBefore);
  list.erase(list.begin() + std::ptrdiff_t(before), list.end());
  return false;
}

void CTrueTypeGlyph::setEmitted(uint16_t g, bool on) {
  if (size_t(g / 8) >= emitted_.size()) {
    return;
  }
  // Glyph 10 is bit 2 of byte 1, a mask of 4.
  const uint8_t bit = uint8_t(1u << (g % 8));
  emitted_[g / 8] = uint8_t(on ? emitted_[g / 8] | bit : emitted_[g / 8] & ~bit);
}

// Puts one glyph into the list as header plus outline. The pointer returned leads into the font's
// data, not into the list, and is null for an empty glyph, which still gets its header.
const uint8_t* CTrueTypeGlyph::BuildCharData(uint16_t g, uint32_t start, uint32_t length,
                                             std::vector<GlyphData>& list) {
  const uint8_t* bytes = nullptr;
  if (length > 0) {
    bytes = stream_.at(uint64_t(glyf->offset()) + start, length);
    if (bytes == nullptr) {
      throw std::runtime_error("InvalidFont");
    }
  }
  GlyphData data;
  data.index = g;
  WriteCharHeader(g, length, data.bytes);
  if (length > 0) {
    data.bytes.insert(data.bytes.end(), bytes, bytes + length);
  }
  list.push_back(std::move(data));
  return bytes;
}

void CTrueTypeGlyph::DownloadDependents(const std::vector<uint8_t>& bytes, size_t glyphStart, uint16_t depth,
                                        std::vector<GlyphData>& list) {
  const size_t size = bytes.size() - glyphStart;
  const uint8_t* p = bytes.data() + glyphStart;
  // A negative contour count marks a composite glyph; a simple one has no components to fetch.
  if (size < 2 || int16_t(be16(p)) >= 0) {
    return;
  }
  // The component records follow the contour count (2 bytes) and the bounding box (8 bytes).
  size_t at = 10;
  uint16_t flags = 0;
  do {
    if (at + 4 > size) {
      throw std::runtime_error("InvalidFont");  // a record past the glyph's bytes
    }
    flags = be16(p + at);
    const uint16_t component = be16(p + at + 2);
    // Checked before emitted is asked, since the marks cover just the glyphs that maxp counts.
    if (component > maxp->numGlyphs - 1) {
      throw std::runtime_error("InvalidFont");
    }
    // A component already emitted is passed over, which saves repeats and ends a circle of
    // references.
    if (!emitted(component) && !DownloadGlyph(component, uint16_t(depth + 1), list)) {
      throw std::runtime_error("DownloadGlyph failed");
    }
    at += 4;
    // Bit 0x0001 makes the two arguments words instead of bytes. The scale then takes 8, 4, 2 or 0
    // bytes. Flags 0x0029 give 4 + 4 + 2 = 10, so after a first record at 10 the next starts at
    // 20.
    at += (flags & 0x0001) ? 4 : 2;
    at += (flags & 0x0080) ? 8 : (flags & 0x0040) ? 4 : (flags & 0x0008) ? 2 : 0;
  } while (flags & 0x0020);
}
