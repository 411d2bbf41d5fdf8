/*
 * Follows a stream operator by operator and records where it breaks the rules of its blocks,
 * attributes or embedded data. check() takes the operators in stream order: it tests the placement
 * against the stack of open blocks, then run() picks the handler named by the operator's table
 * row. Handlers compare the operator with state left by earlier ones: the graphics state stack,
 * the open raster, and the downloaded fonts, patterns and user streams. In a fragment, what was
 * set up before it is unknown, so complaints about undefined things are mostly kept for whole
 * jobs. finish() comes last and looks at what is still open.
 */
#include "StreamChecker.h"

#include <sstream>

#include "RasterData.h"

namespace pclxl {

using namespace format;

std::string hex(size_t v) {
  std::ostringstream out;
  out << "0x" << std::hex << v;
  return out.str();
}

// The first attribute with the id wins if it is repeated. The pointer leads into `op` and lasts no
// longer than its attribute list.
const Attribute* byId(const Operator& op, uint8_t id) {
  for (const Attribute& a : op.attributes) {
    if (a.id == id) {
      return &a;
    }
  }
  return nullptr;
}

namespace {

// `v` is left alone when the attribute or its i-th number is absent; numberOr() relies on this to
// keep its fallback.
bool number(const Operator& op, uint8_t id, double& v, size_t i = 0) {
  const Attribute* a = byId(op, id);
  if (a == nullptr || a->value.numbers.size() <= i) {
    return false;
  }
  v = a->value.numbers[i];
  return true;
}

double numberOr(const Operator& op, uint8_t id, double fallback) {
  double v = fallback;
  number(op, id, v);
  return v;
}

// The operator's name for the messages: it is read from the table, since
// the reader names only the operators it keeps.
std::string opName(const Operator& op) { return operatorName(op.code); }

std::string nameOf(const Operator& op, uint8_t id) {
  const Attribute* a = byId(op, id);
  return a ? a->value.text() : std::string();
}

// Bits of the ColorDepth / PrimaryDepth enumeration e1Bit, e4Bit, e8Bit.
size_t depthBits(double code) {
  static const size_t bits[] = {1, 4, 8};
  // Codes outside 0 to 2, and a NaN, which fails both comparisons, give 0. Callers take 0 as an
  // unknown depth and skip the checks that need it.
  return code >= 0 && code <= 2 ? bits[size_t(code)] : 0;
}

int spaceComponents(double space) { return space == 1 ? 1 : 3; }

}  // namespace

void Findings::error(size_t at, const std::string& text) { out_.errors.push_back(hex(at) + ": " + text); }

void Findings::warning(size_t at, const std::string& text) {
  (strict_ ? out_.errors : out_.warnings).push_back(hex(at) + ": warning: " + text);
}

StreamChecker::StreamChecker(Findings& findings, bool wholeJob, int protocolClass)
    : findings_(findings), wholeJob_(wholeJob), protocolClass_(protocolClass) {
  stack_.push_back(Graphics());
  // Only a whole job starts with a block on the stack; an empty stack is how placement()
  // recognises the outer level of a fragment. The graphics stack starts with one state in both
  // cases, and the page and PopGS handlers keep at least one there.
  if (wholeJob_) {
    blocks_.push_back(kStreamTop);
  }
}

// Returns whether the operator's own check may run. An opening operator is pushed here, before its
// handler, while a closing one is popped by check() after its handler.
bool StreamChecker::placement(const Operator& op, const OpRow& row) {
  if (blocks_.empty()) {
    // A fragment: its blocks are what it opens itself.
    if (row.opens != 0) {
      blocks_.push_back(row.opens);
    }
    return true;
  }
  const Block current = blocks_.back();
  if (row.closes != 0) {
    // A closing operator must match the innermost block. On a mismatch the stack stays as it is,
    // so the block really open can still be closed by its own operator.
    if (current != row.closes) {
      if (wholeJob_ || blocks_.size() > 0) {
        findings_.error(op.offset, opName(op) + " without an open " + blockName(row.closes));
      }
      return false;
    }
    return true;
  }
  // `within` is a set of bits, one for each block the operator may stand in. A misplaced opening
  // operator is reported and not pushed.
  if ((row.within & current) == 0) {
    findings_.error(op.offset, opName(op) + " inside " + blockName(current) + ", expected in " + blockName(row.within));
    return false;
  }
  if (row.opens != 0) {
    blocks_.push_back(row.opens);
  }
  return true;
}

void StreamChecker::check(const Operator& op, const OpRow& row, ByteSpan data) {
  // Classes are held as tens and units, so 21 is printed as 2.1. A protocol class of 0 turns this
  // comparison off.
  if (protocolClass_ != 0 && row.since > protocolClass_) {
    findings_.warning(op.offset, opName(op) + " belongs to protocol class " + std::to_string(row.since / 10) + "." +
                                     std::to_string(row.since % 10) + ", above the stream's");
  }
  const bool placed = placement(op, row);
  if (placed && row.check != kNoCheck) {
    run(row.check, op, data);
  }
  // The emptiness test is for fragments, where a closing operator can arrive with no block
  // recorded.
  if (row.closes != 0 && !blocks_.empty() && blocks_.back() == row.closes) {
    blocks_.pop_back();
  }
}

void StreamChecker::run(Check check, const Operator& op, ByteSpan data) {
  switch (check) {
    case kCheckPage:
      beginPage(op);
      break;
    case kCheckPageEnd:
      endPage(op);
      break;
    case kCheckColorSpace:
      colorSpace(op);
      break;
    case kCheckColorSource:
      colorSource(op);
      break;
    case kCheckImageBegin:
      beginRaster(op, false);
      break;
    case kCheckPatternBegin:
      beginRaster(op, true);
      break;
    case kCheckRasterBlock:
      rasterBlock(op, data);
      break;
    case kCheckRasterEnd:
      endRaster(op);
      break;
    case kCheckFontHeaderBegin:
      beginFontHeader(op);
      break;
    case kCheckFontHeaderData:
      // Header bytes may come in several pieces; they are gathered here and judged as a whole by
      // endFontHeader().
      if (fonts_.count(headerFont_)) {
        fonts_[headerFont_].header.insert(fonts_[headerFont_].header.end(), data.begin(), data.end());
      }
      break;
    case kCheckFontHeaderEnd:
      endFontHeader(op);
      break;
    case kCheckCharBegin:
      beginChar(op);
      break;
    case kCheckCharData:
      charData(op, data);
      break;
    case kCheckRemoveFont:
      removeFont(op);
      break;
    case kCheckSetFont:
      setFont(op);
      break;
    case kCheckText:
      text(op);
      break;
    case kCheckLineDash:
      lineDash(op);
      break;
    case kCheckPushGS:
      // The new top is a copy of the current state, so changes after PushGS are dropped again by
      // PopGS.
      stack_.push_back(gs());
      break;
    case kCheckPopGS:
      popGS(op);
      break;
    case kCheckSetDefaultGS:
      gs() = Graphics();
      // The known flags tell later checks that the colour space and font follow from operators
      // seen here, not from something before a fragment.
      gs().spaceKnown = true;
      gs().fontKnown = true;
      break;
    case kCheckStreamBegin:
      streamBeingDefined_ = nameOf(op, aStreamName);
      if (userStreams_.count(streamBeingDefined_)) {
        findings_.error(op.offset, "stream \"" + streamBeingDefined_ + "\" is already defined");
      }
      // A name already in the set is reported above, and inserting it again changes nothing.
      userStreams_.insert(streamBeingDefined_);
      break;
    case kCheckExecStream:
      if (wholeJob_ && !userStreams_.count(nameOf(op, aStreamName))) {
        findings_.error(op.offset, "ExecStream of the undefined stream \"" + nameOf(op, aStreamName) + "\"");
      }
      break;
    case kCheckRemoveStream:
      // The erase is part of a condition that tests wholeJob_ first, so names are taken out of the
      // set only for whole jobs.
      if (wholeJob_ && userStreams_.erase(nameOf(op, aStreamName)) == 0) {
        findings_.warning(op.offset, "RemoveStream of the undefined stream \"" + nameOf(op, aStreamName) + "\"");
      }
      break;
    default:
      break;
  }
}

void StreamChecker::beginPage(const Operator&) {
  // Whatever the stack held is dropped, so nothing from the previous page's graphics state carries
  // over.
  stack_.assign(1, Graphics());
  gs().spaceKnown = true;  // a page starts in the gray space without palette
  gs().fontKnown = true;   // and without a font
}

void StreamChecker::endPage(const Operator& op) {
  if (stack_.size() > 1) {
    findings_.error(op.offset, "page ends with PushGS not popped");
  }
  stack_.assign(1, Graphics());
  for (auto it = patterns_.begin(); it != patterns_.end();) {
    // Patterns with a persistence below 2 end with the page; the others stay selectable on later
    // pages. erase() returns the next element, so the iterator is advanced only when nothing is
    // removed.
    it = it->second < 2 ? patterns_.erase(it) : std::next(it);
  }
}

void StreamChecker::colorSpace(const Operator& op) {
  Graphics& g = gs();
  double space = 1;
  if (!number(op, 0x03, space)) {
    space = 2;  // a colorimetric space: three components
  }
  g.spaceKnown = true;
  g.components = spaceComponents(space);
  // The old palette is forgotten before the new one is looked at, so a palette with a broken
  // length leaves the state without one.
  g.hasPalette = false;
  g.paletteEntries = 0;
  const Attribute* palette = byId(op, aPaletteData);
  if (palette == nullptr) {
    return;
  }
  const size_t bytes = palette->value.numbers.size();
  const size_t per = size_t(g.components);
  // In a three-component space 768 bytes make 256 entries, while 10 bytes leave a remainder of 1
  // and are refused.
  if (bytes == 0 || bytes % per != 0) {
    findings_.error(op.offset, "SetColorSpace palette of " + std::to_string(bytes) +
                                   " bytes is not a whole number of " + std::to_string(per) + "-component entries");
    return;
  }
  // Too many entries are reported, yet the palette is still recorded with its real count so that
  // later index checks use it.
  if (bytes / per > 256) {
    findings_.error(op.offset, "SetColorSpace palette of " + std::to_string(bytes / per) +
                                   " entries, more than an 8-bit index reaches");
  }
  g.hasPalette = true;
  g.paletteEntries = bytes / per;
}

void StreamChecker::colorSource(const Operator& op) {
  const Graphics& g = gs();
  double id = 0;
  // In a fragment the pattern may have been defined earlier, so an unknown id says nothing there.
  if (number(op, aPatternSelectID, id) && wholeJob_ && !patterns_.count(raster::wholeInt(id))) {
    findings_.error(op.offset, opName(op) + " selects the undefined pattern " + std::to_string(raster::wholeInt(id)));
  }
  // Without a known colour space neither the number of components nor the palette can be relied
  // on.
  if (!g.spaceKnown) {
    return;
  }
  const Attribute* primaries = byId(op, aPrimaryArray);
  if (primaries != nullptr) {
    const size_t count = primaries->value.numbers.size();
    const size_t bits = depthBits(numberOr(op, aPrimaryDepth, 2));
    const size_t expected = size_t(g.components);
    // With a palette the values are indexes, so their number is not compared with the components
    // of the space.
    if (!g.hasPalette && count != expected) {
      findings_.error(op.offset, opName(op) + " PrimaryArray of " + std::to_string(count) +
                                     " values where the colour space takes " + std::to_string(expected));
    }
    for (double v : primaries->value.numbers) {
      // A 4-bit depth takes values up to 15, so 16 is the first refused. Both tests in this loop
      // stop at the first bad value, which keeps it to one message an operator.
      if (bits > 0 && v >= double(1u << bits)) {
        findings_.error(op.offset, opName(op) + " primary value " + std::to_string(raster::wholeInt(v)) + " beyond its depth of " +
                                       std::to_string(bits) + " bits");
        break;
      }
      if (g.hasPalette && v >= double(g.paletteEntries)) {
        findings_.error(op.offset, opName(op) + " palette index " + std::to_string(raster::wholeInt(v)) + " beyond its " +
                                       std::to_string(g.paletteEntries) + " entries");
        break;
      }
    }
  }
  const Attribute* rgb = byId(op, aRGBColor);
  if (rgb != nullptr && rgb->value.numbers.size() != 3) {
    findings_.error(op.offset, opName(op) + " RGBColor of " + std::to_string(rgb->value.numbers.size()) + " values");
  }
}

// Starts the record that rasterBlock() and endRaster() work on. Images and patterns share it; the
// flag decides whether the end registers a pattern.
void StreamChecker::beginRaster(const Operator& op, bool pattern) {
  Raster r;
  r.open = true;
  r.pattern = pattern;
  // Missing width or height becomes 0 and is reported below as an empty raster.
  r.width = raster::wholeCount(numberOr(op, aSourceWidth, 0));
  r.height = raster::wholeCount(numberOr(op, aSourceHeight, 0));
  r.indexed = numberOr(op, aColorMapping, 0) == 1;
  const size_t bits = depthBits(numberOr(op, aColorDepth, 2));
  r.patternId = raster::wholeInt(numberOr(op, aPatternDefineID, 0));
  r.persistence = raster::wholeInt(numberOr(op, aPatternPersistence, 0));
  if (r.width == 0 || r.height == 0) {
    findings_.error(op.offset,
                    opName(op) + " of " + std::to_string(r.width) + " x " + std::to_string(r.height) + " pixels");
  }
  const Graphics& g = gs();
  // An indexed pixel is a single index whatever the colour space, so 4-bit indexed pixels take 4
  // bits and not 12 in a three-component space.
  r.components = r.indexed ? 1 : g.components;
  r.bitsPerPixel = bits * size_t(r.components);
  if (g.spaceKnown) {
    if (r.indexed && !g.hasPalette) {
      findings_.error(op.offset, opName(op) + " of indexed pixels without a palette");
    } else if (r.indexed && bits > 0) {
      // 4-bit indexes reach 16 entries: a palette of 17 is an error, one of 12 only a warning
      // because some index values have no entry.
      const size_t reach = size_t(1) << bits;
      if (g.paletteEntries > reach) {
        findings_.error(op.offset, opName(op) + " of " + std::to_string(bits) + "-bit indexed pixels with a " +
                                       std::to_string(g.paletteEntries) + "-entry palette (at most " +
                                       std::to_string(reach) + ")");
      } else if (g.paletteEntries < reach) {
        findings_.warning(op.offset, opName(op) + " of " + std::to_string(bits) + "-bit indexed pixels with a " +
                                         std::to_string(g.paletteEntries) + "-entry palette (of " +
                                         std::to_string(reach) + ")");
      }
    }
  } else {
    r.bitsPerPixel = 0;  // unknown colour space: row lengths cannot be checked
  }
  // Replacing the whole record also clears the row position and the delta-row seed of an earlier
  // raster.
  raster_ = r;
}

void StreamChecker::rasterBlock(const Operator& op, ByteSpan data) {
  Raster& r = raster_;
  // No raster is open when its opening operator was misplaced or stands before a fragment, so
  // there is nothing to compare the block with.
  if (!r.open) {
    return;
  }
  const size_t start = raster::wholeCount(numberOr(op, aStartLine, 0));
  const size_t rows = raster::wholeCount(numberOr(op, aBlockHeight, 0));
  const int compress = raster::wholeInt(numberOr(op, aCompressMode, 0));
  const size_t pad = raster::wholeCount(numberOr(op, aPadBytesMultiple, 4));
  if (rows == 0) {
    findings_.error(op.offset, opName(op) + " of 0 rows");
    return;
  }
  // With 100 rows in the image, a block of 8 rows from row 96 covers 96..103 and is reported. A
  // block inside the image that merely leaves a gap or goes back gets a warning.
  if (start + rows > r.height) {
    findings_.error(op.offset, opName(op) + " rows " + std::to_string(start) + ".." + std::to_string(start + rows - 1) +
                                   " beyond the " + std::to_string(r.height) + " rows of the " +
                                   (r.pattern ? "pattern" : "image"));
  } else if (start != r.nextLine) {
    findings_.warning(op.offset, opName(op) + " starts at row " + std::to_string(start) + ", row " +
                                     std::to_string(r.nextLine) + " is next");
  }
  // The position follows the block even when it was out of order, so one gap does not bring a
  // warning for every block after it.
  r.nextLine = start + rows;
  if (r.bitsPerPixel == 0) {
    return;
  }
  // Three 8-bit components at 10 pixels make 30 bytes, padded to 32 with the default multiple of
  // 4; 8 such rows must then come to 256 bytes.
  const size_t rowLength = raster::rowBytes(r.width, r.bitsPerPixel, pad);
  const size_t expected = rowLength * rows;
  std::string why;
  switch (compress) {
    case 0:
      if (data.size() != expected) {
        findings_.error(op.offset, opName(op) + " of " + std::to_string(rows) + " rows of " + std::to_string(rowLength) +
                                       " bytes carries " + std::to_string(data.size()) + " bytes, not " +
                                       std::to_string(expected));
      }
      break;
    case 1: {
      std::vector<uint8_t> rowsOut;
      if (!raster::unpackBits(data, rowsOut, why)) {
        findings_.error(op.offset, opName(op) + " run-length data does not decode: " + why);
      } else if (rowsOut.size() != expected) {
        findings_.error(op.offset, opName(op) + " run-length data decodes to " + std::to_string(rowsOut.size()) +
                                       " bytes, not " + std::to_string(rows) + " rows of " + std::to_string(rowLength));
      }
      break;
    }
    case 2:
      // Each block has to be a JPEG of its own, as wide as the raster and as high as the block.
      // Row padding plays no part in this mode.
      if (r.indexed) {
        findings_.error(op.offset, opName(op) + " of indexed pixels in JPEG");
      } else if (r.bitsPerPixel != 8 * size_t(r.components)) {
        findings_.error(op.offset, opName(op) + " in JPEG with pixels that are not 8 bits a component");
      } else if (!raster::decodesAsJpeg(data, r.width, rows, r.components, why)) {
        findings_.error(op.offset, opName(op) + ": " + why);
      }
      break;
    case 3:
      // The first delta-row block of a raster starts from a row of zeros. Later blocks continue
      // from the last row decoded, so the seed lives in the raster and not in this call.
      if (!r.seeded) {
        r.seed.assign(rowLength, 0);
        r.seeded = true;
      }
      // The padding is given block by block, so the row length can change within a raster, and the
      // kept seed would no longer fit it.
      if (r.seed.size() != rowLength) {
        findings_.error(op.offset, opName(op) + " delta-row blocks with rows of differing lengths");
      } else if (!raster::applyDeltaRows(data, rows, r.seed, why)) {
        findings_.error(op.offset, opName(op) + " delta-row data does not decode: " + why);
      }
      break;
    default:
      break;
  }
}

void StreamChecker::endRaster(const Operator& op) {
  Raster& r = raster_;
  if (!r.open) {
    return;
  }
  if (r.nextLine < r.height) {
    findings_.warning(op.offset,
                      opName(op) + " after " + std::to_string(r.nextLine) + " of " + std::to_string(r.height) + " rows");
  }
  if (r.pattern) {
    // A pattern becomes selectable only once its raster ends; a later one with the same id
    // replaces the persistence on record.
    patterns_[r.patternId] = r.persistence;
  }
  raster_ = Raster();
}

void StreamChecker::beginFontHeader(const Operator& op) {
  headerFont_ = nameOf(op, aFontName);
  if (fonts_.count(headerFont_)) {
    findings_.error(op.offset, "BeginFontHeader of \"" + headerFont_ + "\", a font already defined");
  }
  // Redefining a font starts it afresh after the error, dropping its old header and characters.
  fonts_[headerFont_] = Font();
}

void StreamChecker::endFontHeader(const Operator& op) {
  if (!fonts_.count(headerFont_)) {
    return;
  }
  Font& f = fonts_[headerFont_];
  const std::vector<uint8_t>& h = f.header;
  const std::string name = "font header of \"" + headerFont_ + "\"";
  // The reads of h[0] and h[4] below depend on this length. Returning here leaves the font
  // incomplete, so a later BeginChar or SetFont reports it too.
  if (h.size() < 8) {
    findings_.error(op.offset, name + " of " + std::to_string(h.size()) + " bytes, shorter than its fixed part");
    return;
  }
  if (h[0] != 0) {
    findings_.error(op.offset, name + " in format " + std::to_string(h[0]));
  }
  f.scaling = h[4];
  if (f.scaling != 1 && f.scaling != 254) {
    findings_.error(op.offset, name + " with scaling technology " + std::to_string(f.scaling));
  }
  // Segments: a two-byte signature and a 32-bit size each, the last FF FF.
  size_t at = 8;
  bool ended = false;
  // Each turn moves on by at least 6 bytes, so the loop ends even on segments of size 0. A 24-byte
  // header with one 4-byte segment goes 8, 14, 18, and then the end segment brings it to 24.
  while (at + 6 <= h.size()) {
    const unsigned signature = unsigned(h[at]) << 8 | h[at + 1];
    const size_t size = size_t(h[at + 2]) << 24 | size_t(h[at + 3]) << 16 | size_t(h[at + 4]) << 8 | h[at + 5];
    at += 6;
    if (signature == 0xFFFF) {
      ended = true;
      break;
    }
    // `at` is at most h.size() here, so the subtraction cannot wrap; adding the 32-bit size to
    // `at` first would be the riskier comparison.
    if (size > h.size() - at) {
      break;
    }
    at += size;
  }
  if (!ended || at != h.size()) {
    findings_.error(op.offset, name + ": its segments do not end with the end segment at its last byte");
  }
  // Set even after a segment error, so that the characters sent for the font are not each reported
  // as lacking a header.
  f.complete = true;
}

void StreamChecker::beginChar(const Operator& op) {
  // The name is kept for the ReadChar operators that follow, because charData() looks the font up
  // by it.
  charFont_ = nameOf(op, aFontName);
  auto it = fonts_.find(charFont_);
  if (wholeJob_ && (it == fonts_.end() || !it->second.complete)) {
    findings_.error(op.offset, "BeginChar for \"" + charFont_ + "\", a font whose header was not sent");
  }
}

void StreamChecker::charData(const Operator& op, ByteSpan d) {
  auto it = fonts_.find(charFont_);
  if (it == fonts_.end()) {
    return;
  }
  Font& f = it->second;
  const unsigned code = raster::wholeCode(numberOr(op, aCharCode, 0));
  const std::string what = "ReadChar " + std::to_string(code) + " of \"" + charFont_ + "\"";
  // Four bytes cover the reads of the format, class and size fields in the first branch below.
  if (d.size() < 4) {
    findings_.error(op.offset, what + " of " + std::to_string(d.size()) + " bytes");
    return;
  }
  if (f.scaling == 1) {
    const size_t size = size_t(d[2]) << 8 | d[3];
    if (d[0] != 1 || (d[1] != 1 && d[1] != 2)) {
      findings_.error(op.offset, what + " in format " + std::to_string(d[0]) + " class " + std::to_string(d[1]) +
                                     ", not a TrueType character");
    } else if (size != d.size() - 2) {
      // The size field counts itself: a 20-byte character must announce 18, all but its first two
      // bytes.
      findings_.error(op.offset, what + " announces " + std::to_string(size) + " bytes after its format, holds " +
                                     std::to_string(d.size() - 2));
    }
  } else if (f.scaling == 254) {
    // The length is tested here so that the width and height at bytes 6 to 9 can be read in the
    // other branch.
    if (d[0] != 0 || d[1] != 0 || d.size() < 10) {
      findings_.error(op.offset, what + " is not a bitmap character");
    } else {
      const size_t width = size_t(d[6]) << 8 | d[7];
      const size_t height = size_t(d[8]) << 8 | d[9];
      // Bitmap rows are rounded up to whole bytes: 12 x 10 pixels take 2 * 10 bytes after the
      // 10-byte head, 30 in all.
      if (d.size() != 10 + (width + 7) / 8 * height) {
        findings_.error(op.offset, what + " bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                                       " holds " + std::to_string(d.size() - 10) + " bytes");
      }
    }
  }
  if (f.chars.count(code)) {
    findings_.error(op.offset, what + " is defined twice");
  }
  // The code is recorded even if its data was found wrong, so text() does not also call the
  // character undefined.
  f.chars.insert(code);
}

void StreamChecker::removeFont(const Operator& op) {
  const std::string name = nameOf(op, aFontName);
  if (fonts_.erase(name) == 0 && wholeJob_) {
    findings_.warning(op.offset, "RemoveFont of \"" + name + "\", a font not downloaded");
  }
  // Saved states are cleared as well as the current one; otherwise PopGS would bring back a font
  // that has been removed.
  for (Graphics& g : stack_) {
    if (g.fontSet && g.font == name) {
      g.fontSet = false;
    }
  }
}

void StreamChecker::setFont(const Operator& op) {
  Graphics& g = gs();
  g.fontKnown = true;
  g.fontSet = true;
  g.font = nameOf(op, aFontName);
  if (!byId(op, aFontName)) {
    return;
  }
  auto it = fonts_.find(g.font);
  // Fonts not downloaded in this stream are absent from the map, which alone is no error.
  if (it == fonts_.end()) {
    // A font of the printer's own is named by its 16 characters.
    if (wholeJob_ && g.font.size() != 16) {
      findings_.warning(op.offset, "SetFont of \"" + g.font + "\", neither downloaded nor a resident font name");
    }
  } else if (!it->second.complete) {
    findings_.error(op.offset, "SetFont of \"" + g.font + "\" while its header is still open");
  }
}

void StreamChecker::text(const Operator& op) {
  const Attribute* textData = byId(op, aTextData);
  const size_t count = textData ? textData->value.numbers.size() : 0;
  // Spacing may be left out, but when given it needs one value for each character.
  for (uint8_t id : {aXSpacingData, aYSpacingData}) {
    const Attribute* spacing = byId(op, id);
    if (spacing != nullptr && spacing->value.numbers.size() != count) {
      findings_.error(op.offset, opName(op) + " of " + std::to_string(count) + " characters with " +
                                     std::to_string(spacing->value.numbers.size()) + " " + attributeName(id) + " values");
    }
  }
  const Graphics& g = gs();
  // A fragment may rely on a font set before it, so nothing is said until the font state is known.
  if (!g.fontKnown) {
    return;
  }
  if (!g.fontSet) {
    findings_.error(op.offset, opName(op) + " without a current font");
    return;
  }
  auto it = fonts_.find(g.font);
  // Only a downloaded font has a list of characters here; for others there is nothing to look the
  // codes up in.
  if (it == fonts_.end() || textData == nullptr) {
    return;
  }
  for (double c : textData->value.numbers) {
    if (!it->second.chars.count(raster::wholeCode(c))) {
      // A device prints nothing for it and goes on.
      findings_.warning(
          op.offset, opName(op) + " character " + std::to_string(raster::wholeCode(c)) + " of \"" + g.font + "\" is not defined");
      // One undefined character is enough for a warning, however many the text holds.
      break;
    }
  }
}

void StreamChecker::lineDash(const Operator& op) {
  const Attribute* style = byId(op, aLineDashStyle);
  if (style == nullptr) {
    return;
  }
  const std::vector<double>& lengths = style->value.numbers;
  bool anyLength = false;
  for (double v : lengths) {
    anyLength = anyLength || v > 0;
    if (v < 0) {
      findings_.error(op.offset, "SetLineDash with a negative dash length");
      // Returning at the first negative length avoids a second message from the test below.
      return;
    }
  }
  // Lengths of 4 and 0 pass because one is positive, while 0 and 0, an empty list or 21 lengths do
  // not.
  if (lengths.empty() || lengths.size() > 20 || !anyLength) {
    findings_.error(op.offset, "SetLineDash of " + std::to_string(lengths.size()) + " lengths (1 to 20, not all 0)");
  }
}

void StreamChecker::popGS(const Operator& op) {
  if (stack_.size() > 1) {
    stack_.pop_back();
    return;
  }
  if (wholeJob_) {
    findings_.error(op.offset, "PopGS without PushGS");
  }
  // In a fragment the matching PushGS may lie before it, so the state being restored is unknown
  // and a fresh one takes its place.
  stack_.assign(1, Graphics());
}

void StreamChecker::finish(size_t end, bool endedWithSession) {
  if (!wholeJob_) {
    return;
  }
  // The bottom entry, put there by the constructor, stands for the stream itself and remains;
  // anything above it is a block left open, and the innermost one is named.
  if (blocks_.size() > 1) {
    findings_.error(end, std::string("stream ends inside a ") + blockName(blocks_.back()));
  }
  if (!endedWithSession) {
    findings_.error(end, "stream does not end with EndSession");
  }
}

}  // namespace pclxl
