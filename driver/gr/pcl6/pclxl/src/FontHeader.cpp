// The PCL XL soft font of a loaded face: the font header (format 0,
// TrueType scaling, segments GT, GC, VE, optional VT and the end) and the
// character data of one glyph (format 1, class 1 or 2). Big-endian.
#include "TrueTypeFont.h"

namespace {

// A missing table counts as length 0, so it adds nothing to the sizes and gets no directory entry.
template <typename R>
uint32_t padded(const std::unique_ptr<R>& t) {
  return t ? t->paddedLength() : 0;
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

// Returns the offset for the next table. An empty table is skipped and leaves the offset as it
// was; gdir, passed with offset 0, is still written although its length is 0.
uint32_t CTrueTypeGlyph::WriteTableEntry(const char* tag, uint32_t offset, uint32_t length, std::vector<uint8_t>& out) {
  if (offset != 0 && length == 0) {
    return offset;
  }
  putTag(out, tag);
  putBe32(out, 0);  // checksum
  putBe32(out, offset);
  putBe32(out, length);
  return offset + length;
}

// Gives 0 with the header in out, 1 with out empty when downloaded_ already has the name, and -1
// with out emptied when a table cannot be written.
int CTrueTypeGlyph::buildFontHeader(std::vector<uint8_t>& out) {
  out.clear();
  if (downloaded_.has(name_)) {
    return 1;
  }
  const uint32_t lCvt = padded(cvt), lFpgm = padded(fpgm), lHead = padded(head), lHhea = padded(hhea),
                 lMaxp = padded(maxp), lPrep = padded(prep);
  // The 3 stands for gdir, head and maxp; the other four count only when they have data.
  const uint16_t n = uint16_t(3 + (lHhea ? 1 : 0) + (lCvt ? 1 : 0) + (lFpgm ? 1 : 0) + (lPrep ? 1 : 0));
  uint16_t p = 1, log = 0;
  // Finds the largest power of two not above n and its exponent. With n = 7, p is 4 and log 2, so
  // the directory's search fields become 64, 2 and 48.
  while (p * 2 <= n) {
    p = uint16_t(p * 2);
    ++log;
  }
  const uint32_t gtSize = 12u + 16u * n + lCvt + lFpgm + lHead + lHhea + lMaxp + lPrep;

  uint16_t chars = 0;
  if (!cmap->CountChars(chars)) {
    chars = 0;
  }
  out.reserve(8 + 6 + gtSize + 12 + 12 + (mort ? 6u + mort->substitutionSize() : 0u) + 6);
  const uint8_t fixed[6] = {0x00, 0x00, 0x02, 0x6D, 0x01, 0x00};  // format, orientation, mapping 621, TrueType, variety
  out.insert(out.end(), fixed, fixed + 6);
  putBe16(out, chars);

  out.push_back('G');
  out.push_back('T');
  putBe32(out, gtSize);
  putBe32(out, 0x00010000);
  putBe16(out, n);
  putBe16(out, uint16_t(16 * p));
  putBe16(out, log);
  putBe16(out, uint16_t(16 * n - 16 * p));
  WriteTableEntry("gdir", 0, 0, out);
  // Offsets count from the 0x00010000 word, so the first table follows 12 fixed bytes and n
  // entries: 124 for n = 7.
  uint32_t offset = 12u + 16u * n;
  offset = WriteTableEntry("cvt ", offset, lCvt, out);
  offset = WriteTableEntry("fpgm", offset, lFpgm, out);
  offset = WriteTableEntry("head", offset, lHead, out);
  offset = WriteTableEntry("hhea", offset, lHhea, out);
  offset = WriteTableEntry("maxp", offset, lMaxp, out);
  WriteTableEntry("prep", offset, lPrep, out);
  // Same order as the entries above, since their offsets assume it.
  const TrueTypeTable* data[] = {cvt.get(), fpgm.get(), head.get(), hhea.get(), maxp.get(), prep.get()};
  for (const TrueTypeTable* t : data) {
    // A table the header announces must be there: a header with missing
    // bytes would be a corrupt soft font.
    if (t != nullptr && !t->WriteData(out)) {
      out.clear();
      return -1;
    }
  }

  const uint8_t gc[12] = {'G', 'C', 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
  const uint8_t ve[12] = {'V', 'E', 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF};
  out.insert(out.end(), gc, gc + 12);
  out.insert(out.end(), ve, ve + 12);
  if (mort) {
    out.push_back('V');
    out.push_back('T');
    putBe32(out, mort->substitutionSize());
    mort->WriteSubstitutions(out);
  }
  const uint8_t end[6] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
  out.insert(out.end(), end, end + 6);
  // Done last, so a failed build leaves downloaded_ unchanged.
  downloaded_.reset(name_);
  return 0;
}

// Both metrics are fetched before the first byte is appended, so a throw leaves out as it was.
void CTrueTypeGlyph::WriteCharHeader(uint16_t g, uint32_t glyphLength, std::vector<uint8_t>& out) const {
  int16_t bearing = 0, top = 0;
  uint16_t advance = 0, height = 0;
  if (!hmtx->GetMetrics(g, hhea->numberOfLongMetrics, bearing, advance)) {
    throw std::runtime_error("GetMetrics Failed");
  }
  if (vmtx && !vmtx->GetMetrics(g, vhea->numberOfLongMetrics, top, height)) {
    throw std::runtime_error("GetMetrics Failed");
  }
  out.push_back(1);
  out.push_back(vmtx ? 2 : 1);
  // The size counts itself, bearing, advance and glyph id (8 bytes), plus top for class 2.
  putBe16(out, uint16_t(glyphLength + (vmtx ? 10 : 8)));
  putBe16(out, uint16_t(bearing));
  putBe16(out, advance);
  if (vmtx) {
    putBe16(out, uint16_t(top));
  }
  putBe16(out, g);
}
