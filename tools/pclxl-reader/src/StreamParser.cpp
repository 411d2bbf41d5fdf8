/*
 * Reads a PCL XL stream that arrives in pieces of whatever size and collects its job commands,
 * header, kept operators and findings. feed() sets a window over the caller's bytes or over the
 * held ones, readOn() moves from stage to stage through that window, and hold() saves what is
 * still unread before the caller's bytes go away. Positions are offsets in the whole stream, so a
 * byte stands at window_ + (offset - base_). A value, attribute or operator whose bytes are not
 * all there is undone and read again from its first byte. Once final_ is set, the same lack of
 * bytes is a fault instead of a wait.
 */
#include "StreamParser.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace pclxl {

using namespace format;

namespace {

// Attribute names are looked up by one byte, so an identifier from the two-byte form above 0xFF
// gives an empty name instead of being cut down to another attribute's.
const char* attrName(const Attribute& a) { return a.id <= 0xFF ? attributeName(uint8_t(a.id)) : ""; }

constexpr char kHeader[] = ") HP-PCL XL;";
constexpr size_t kHeaderLength = sizeof(kHeader) - 1;

}  // namespace

// A whole job starts by looking for its header. A fragment has none, so it starts at the operators
// with the protocol class a new Stream holds.
StreamParser::StreamParser(const Options& options)
    : options_(options),
      findings_(out_, options.strict),
      stage_(options.wholeJob ? Stage::kHeader : Stage::kOperators) {
  // An empty list of kept names means that every operator is kept.
  std::fill(std::begin(keep_), std::end(keep_), options_.kept.empty());
  for (const std::string& name : options_.kept) {
    for (unsigned code = 0; code < 256; ++code) {
      // Names become a table by operator code here, so operatorPiece() needs one lookup and no
      // string comparison. A name that fits no operator changes nothing.
      if (name == operatorName(uint8_t(code)) && opRow(uint8_t(code)) != nullptr) keep_[code] = true;
    }
  }
  if (stage_ == Stage::kOperators) beginOperators();
}

void StreamParser::feed(const uint8_t* bytes, size_t length, bool last) {
  final_ = last;
  // An empty piece has nothing to add to the window, but as the last one it still has the held
  // bytes read again, now with final_ set. After the end, bytes are merely counted.
  if (stage_ == Stage::kEnded || length == 0) {
    end_ += length;
    if (last) readOn();
    return;
  }
  if (stage_ == Stage::kTrailer) {
    out_.trailer.append(reinterpret_cast<const char*>(bytes), length);
    end_ += length;
    return;
  }
  // With nothing held, the caller's bytes are read where they stand, without a copy. The first of
  // them has the offset end_ had before this piece.
  if (held_.empty()) {
    window_ = bytes;
    base_ = end_;
    inHeld_ = false;
  } else {
    // The insertion may move the buffer, so window_ must be taken from it again afterwards.
    held_.insert(held_.end(), bytes, bytes + length);
    window_ = held_.data();
    inHeld_ = true;
  }
  end_ += length;
  readOn();
  // This has to come before the return, since window_ may still point at the caller's bytes.
  hold();
}

// Reads the held rest with final_ set, then hands the result over. The closing checks are left out
// when reading stopped early, as open blocks and loose attributes then say nothing about the
// unread part. The result is moved out, so it can be taken once.
Stream StreamParser::finish() {
  final_ = true;
  readOn();
  if (stage_ == Stage::kOperators || stage_ == Stage::kTrailer) endChecks();
  stage_ = Stage::kEnded;
  held_.clear();
  return std::move(out_);
}

void StreamParser::readOn() {
  if (stage_ == Stage::kHeader) {
    const Step step = header();
    if (step == Step::kMore) return;
    if (step == Step::kStop) {
      stage_ = Stage::kEnded;
      return;
    }
    beginOperators();
  }
  if (stage_ != Stage::kOperators) return;
  const Step step = operators();
  if (step == Step::kStop) {
    stage_ = Stage::kEnded;
  } else if (step == Step::kClosed) {
    // What this window holds after EndSession begins the trailer; feed() appends later pieces to
    // it directly.
    out_.trailer.assign(reinterpret_cast<const char*>(window_ + (pos_ - base_)), end_ - pos_);
    pos_ = end_;
    stage_ = Stage::kTrailer;
  }
}

// Keeps the bytes not yet read for the next piece: all of them while the
// header is looked for, since the job commands before it are kept whole.
void StreamParser::hold() {
  if (stage_ != Stage::kHeader && stage_ != Stage::kOperators) {
    held_.clear();
    inHeld_ = false;
    window_ = nullptr;
    base_ = pos_ = end_;
    return;
  }
  // Past the header, pos_ is the start of the unfinished piece, because operators() has rolled
  // back to it.
  const size_t from = stage_ == Stage::kHeader ? base_ : pos_;
  // need() leaves in wanted_ the offset where the unfinished piece ends. An older value lies at or
  // before end_ and so counts as no wait.
  const bool awaited = wanted_ > end_;
  if (inHeld_) {
    held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(from - base_));
    // The room a large block of data took goes once the block is read, not
    // while one is still coming.
    constexpr size_t kKeptRoom = size_t(1) << 18;
    if (!awaited && held_.capacity() > kKeptRoom && held_.capacity() / 4 > held_.size()) held_.shrink_to_fit();
  } else {
    held_.assign(window_ + (from - base_), window_ + (end_ - base_));
  }
  // The room for a large piece still coming, made at most twice as large
  // each time, so that its bytes are moved a few times in all rather than
  // once for each piece fed (and within bounds: a length may be announced
  // that the stream never holds).
  constexpr size_t kMostRoomAhead = size_t(16) << 20;
  // For a block of 24 MB fed in pieces of 64 KiB, the first call makes room for 16 MiB more than
  // is held, and the second for the whole block, since twice the first room exceeds it.
  if (awaited && wanted_ - from > held_.capacity()) {
    held_.reserve(std::min(wanted_ - from, std::max(2 * held_.capacity(), held_.size() + kMostRoomAhead)));
  }
  base_ = from;
  window_ = held_.data();
  inHeld_ = true;
}

// Looks for the header's first characters, then for its line feed, and asks for more bytes while
// either may still come. It sets the protocol class and leaves pos_ at the first byte of the
// operators.
StreamParser::Step StreamParser::header() {
  size_t start = std::string::npos;
  for (size_t i = headerScan_; i + kHeaderLength <= end_; ++i) {
    if (std::memcmp(window_ + (i - base_), kHeader, kHeaderLength) == 0) {
      start = i;
      break;
    }
  }
  if (start == std::string::npos) {
    if (!final_) {
      // The last 11 bytes may be the start of a 12-character mark cut by the end of the piece, so
      // the next search begins with them: after 100 bytes it goes on at offset 89.
      headerScan_ = std::max(headerScan_, end_ >= kHeaderLength ? end_ - kHeaderLength + 1 : size_t(0));
      return Step::kMore;
    }
    out_.errors.push_back("no stream header");
    return Step::kStop;
  }
  headerScan_ = start;
  size_t end = start;
  while (end < end_ && byte(end) != '\n') {
    ++end;
  }
  if (end == end_) {
    if (!final_) return Step::kMore;
    out_.errors.push_back("stream header has no line feed");
    return Step::kStop;
  }
  // The whole stream so far is held while the header is looked for.
  out_.jobCommands.assign(reinterpret_cast<const char*>(window_), start - base_);
  // The line feed belongs to the kept header, hence the one added to the length.
  out_.header.assign(reinterpret_cast<const char*>(window_ + (start - base_)), end + 1 - start);
  // ") HP-PCL XL;class;revision[;comment]"
  const std::string rest = out_.header.substr(kHeaderLength);
  unsigned major = 0;
  unsigned minor = 0;
  char sep = 0;
  std::istringstream in(rest);
  // From "3;0;Comment x" this reads 3, the semicolon and 0, which makes class 30; the comment is
  // not looked at. A header that does not parse is an error, yet the operators are still read.
  if (!(in >> major >> sep >> minor) || sep != ';') {
    findings_.error(start, "stream header names no protocol class and revision");
  } else {
    out_.protocolClass = int(major * 10 + minor);
    static const int known[] = {11, 20, 21, 30};
    if (std::find(std::begin(known), std::end(known), out_.protocolClass) == std::end(known)) {
      findings_.warning(start, "stream header names the unknown protocol class " + std::to_string(major) + "." +
                                   std::to_string(minor));
    }
  }
  pos_ = end + 1;
  return Step::kRead;
}

// Both checkers are given the protocol class, so for a whole job this must wait until header() has
// read it.
void StreamParser::beginOperators() {
  state_ = std::make_unique<StreamChecker>(findings_, options_.wholeJob, out_.protocolClass);
  rules_ = std::make_unique<OperatorRules>(findings_, out_.protocolClass);
  stage_ = Stage::kOperators;
}

// Reads piece after piece until the window is used up. A piece that lacks bytes is rolled back,
// while one that stops the reading keeps its findings.
StreamParser::Step StreamParser::operators() {
  while (pos_ < end_) {
    const Mark start = mark();
    const Step step = piece();
    if (step == Step::kRead) continue;
    if (step == Step::kMore) rollback(start);
    return step;
  }
  return Step::kMore;
}

// Takes back the findings of an unfinished piece, which would otherwise be told again at each new
// try. Nothing more needs undoing: attributes are added and operators checked once their bytes are
// all there, and a value read again overwrites last_.
void StreamParser::rollback(const Mark& m) {
  pos_ = m.pos;
  out_.errors.resize(m.errors);
  out_.warnings.resize(m.warnings);
  haveValue_ = m.haveValue;
}

// The first byte decides what follows. The caller has made sure that there is one.
StreamParser::Step StreamParser::piece() {
  const size_t at = pos_;
  const uint8_t b = byte(pos_++);
  if (isWhitespace(b)) {
    return Step::kRead;
  }
  if (const TypeRow* type = rows_.types[b]) {
    return valuePiece(at, b, *type);
  }
  if (b == 0xF8 || b == 0xF9) {
    return attributePiece(at, b);
  }
  // An operator takes the data behind it along, so a data tag met here has no operator to belong
  // to.
  if (b == 0xFA || b == 0xFB) {
    findings_.error(at, "embedded data not following an operator");
    return Step::kStop;
  }
  // With an unknown tag there is no telling how many bytes belong to it, so the reading cannot go
  // on behind it.
  const OpRow* row = rows_.ops[b];
  if (row == nullptr) {
    findings_.error(at, "unknown operator or tag " + hex(b));
    return Step::kStop;
  }
  return operatorPiece(at, *row);
}

// Reads a number low byte first: 0x58 0x02 gives 0x0258, which is 600. The caller must have asked
// need() for the bytes.
uint64_t StreamParser::raw(int size) {
  uint64_t v = 0;
  const uint8_t* p = window_ + (pos_ - base_);
  for (int i = 0; i < size; ++i) {
    v |= uint64_t(p[i]) << (8 * i);
  }
  pos_ += size_t(size);
  return v;
}

// `count` elements of one size and kind, low byte first, as numbers.
template <int kSize, Kind kKind>
void elements(const uint8_t* p, size_t count, double* out) {
  for (size_t i = 0; i < count; ++i, p += kSize) {
    uint32_t v = 0;
    for (int b = 0; b < kSize; ++b) {
      v |= uint32_t(p[b]) << (8 * b);
    }
    if constexpr (kKind == kFloat) {
      float f;
      // The bits are put together as an integer first and then copied into the float: 00 00 48 42
      // becomes 0x42480000, which is 50.
      std::memcpy(&f, &v, 4);
      out[i] = f;
    } else if constexpr (kKind == kSigned) {
      // Two bytes go through int16_t so that the sign is kept: 0xFFFF gives -1, not 65535.
      out[i] = kSize == 2 ? double(int16_t(uint16_t(v))) : double(int32_t(v));
    } else {
      out[i] = double(v);
    }
  }
}

// The element readers of the element forms of the data types.
struct ElementForm {
  int size;
  Kind kind;
  ElementReader read;
};
constexpr ElementForm kElementForms[] = {
    {1, kUnsigned, elements<1, kUnsigned>}, {2, kUnsigned, elements<2, kUnsigned>},
    {4, kUnsigned, elements<4, kUnsigned>}, {2, kSigned, elements<2, kSigned>},
    {4, kSigned, elements<4, kSigned>},     {4, kFloat, elements<4, kFloat>},
};

// The element reader of each data type's tag; nullptr for another form,
// which no type of the table has.
const ElementReaders& elementReaders() {
  static const ElementReaders readers = [] {
    ElementReaders r{};
    for (unsigned tag = 0; tag < 256; ++tag) {
      const TypeRow* row = rowIndex().types[tag];
      for (const ElementForm& form : kElementForms) {
        if (row != nullptr && form.size == row->size && form.kind == row->kind) r[tag] = form.read;
      }
    }
    return r;
  }();
  return readers;
}

void StreamParser::elementsOf(const TypeRow& row, size_t count, double* out) {
  const uint8_t* p = window_ + (pos_ - base_);
  pos_ += count * size_t(row.size);
  if (const ElementReader read = readers_[row.tag]) {
    read(p, count, out);
  } else {
    // A type without a reader gives zeros, but its bytes are passed all the same, so what follows
    // is still read at the right place.
    std::fill(out, out + count, 0.0);
  }
}

// last_ emptied, with a kept room for its numbers where there is one.
void StreamParser::freshValue() {
  last_.type = 0;
  last_.numbers.clear();
  // attributePiece() moves last_ away along with its numbers, so a room given back by a dropped
  // operator spares an allocation here.
  if (last_.numbers.capacity() == 0 && !spare_.empty()) {
    last_.numbers.swap(spare_.back());
    spare_.pop_back();
  }
}

// The pending attributes dropped, their number rooms kept.
void StreamParser::keepRooms() {
  // clear() leaves a vector its capacity, which is what is being saved. The limit bounds the
  // memory held after an operator with very many attributes.
  constexpr size_t kMostRooms = 64;
  for (Attribute& a : pending_) {
    if (spare_.size() < kMostRooms && a.value.numbers.capacity() > 0) {
      a.value.numbers.clear();
      spare_.push_back(std::move(a.value.numbers));
    }
  }
  pending_.clear();
}

StreamParser::Step StreamParser::valuePiece(size_t at, uint8_t tag, const TypeRow& type) {
  // The value before this one was never claimed. It is told at its own offset and then
  // overwritten.
  if (haveValue_) {
    findings_.error(valueAt_, "value without an attribute identifier");
  }
  freshValue();
  const Step step = value(type, last_);
  if (step == Step::kMore) {
    return step;
  }
  if (step == Step::kStop) {
    findings_.error(at, std::string("truncated ") + typeName(tag) + " value");
    return step;
  }
  last_.type = tag;
  haveValue_ = true;
  valueAt_ = at;
  return Step::kRead;
}

// A value after its tag; kStop at a truncated or malformed value.
StreamParser::Step StreamParser::value(const TypeRow& type, Value& v) {
  size_t count = size_t(type.elements);
  // No fixed number of elements means an array, whose length comes first as a value of its own: C0
  // 02 and C1 02 00 both announce two elements.
  if (count == 0) {
    if (const Step step = need(1); step != Step::kRead) {
      return step;
    }
    const uint8_t countTag = byte(pos_++);
    if (countTag != 0xC0 && countTag != 0xC1) {
      findings_.error(pos_ - 1, "array length is not a ubyte or uint16 value");
      return Step::kStop;
    }
    const int size = countTag == 0xC0 ? 1 : 2;
    if (const Step step = need(size_t(size)); step != Step::kRead) {
      return step;
    }
    count = size_t(raw(size));
  }
  // Asked before the resize, so that a length whose bytes never come takes no memory.
  if (const Step step = need(count * size_t(type.size)); step != Step::kRead) {
    return step;
  }
  v.numbers.resize(count);
  elementsOf(type, count, v.numbers.data());
  return Step::kRead;
}

StreamParser::Step StreamParser::attributePiece(size_t at, uint8_t tag) {
  const int size = tag == 0xF8 ? 1 : 2;
  if (const Step step = need(size_t(size)); step != Step::kRead) {
    if (step == Step::kStop) findings_.error(at, "truncated attribute identifier");
    return step;
  }
  const uint64_t id = raw(size);
  const AttrRow* row = id <= 0xFF ? rows_.attrs[id] : nullptr;
  if (row == nullptr) {
    findings_.error(at, "unknown attribute " + hex(size_t(id)));
  } else if (!haveValue_) {
    findings_.error(at, std::string(row->name) + " without a value");
  } else if (!rows_.mayCarry(uint8_t(id), last_.type)) {
    findings_.error(at, std::string(row->name) + " cannot carry a " + typeName(last_.type));
  }
  // A faulty attribute is added as well, so the operator's checks see it and the reading goes on.
  // Its offset is that of its value where it has one.
  Attribute& a = pending_.emplace_back();
  a.id = uint16_t(id);
  a.offset = haveValue_ ? valueAt_ : at;
  a.value = std::move(last_);
  haveValue_ = false;
  return Step::kRead;
}

// Looks past white space without moving pos_, so that space not followed by data is left for
// piece(). A zero byte ends the look.
StreamParser::Step StreamParser::dataAfterSpace() {
  size_t look = pos_;
  while (look < end_ && isWhitespace(byte(look)) && byte(look) != 0x00) {
    ++look;
  }
  if (look >= end_) {
    // Without a next byte it is not known whether data follows, so an operator at the end of a
    // piece is completed with the next piece or at the end of the stream.
    return final_ ? Step::kRead : Step::kMore;
  }
  if (byte(look) != 0xFA && byte(look) != 0xFB) {
    return Step::kRead;
  }
  // Moving on before the length is complete does no harm, since operators() goes back to the
  // operator's first byte when bytes are lacking.
  pos_ = look + 1;
  const int size = byte(look) == 0xFA ? 4 : 1;
  if (const Step step = need(size_t(size)); step != Step::kRead) {
    if (step == Step::kStop) findings_.error(look, "truncated embedded data length");
    return step;
  }
  const size_t length = size_t(raw(size));
  if (const Step step = need(length); step != Step::kRead) {
    if (step == Step::kStop) {
      findings_.error(look, "embedded data runs past the end of the stream (" + std::to_string(length) +
                                " bytes announced)");
    }
    return step;
  }
  op_.hasData = true;
  // Points into the window, so it holds until hold() runs; operatorPiece() uses it before then.
  data_ = ByteSpan(window_ + (pos_ - base_), length);
  pos_ += length;
  return Step::kRead;
}

// Completes an operator: its data is found first, because nothing may be changed while bytes are
// lacking, then the gathered attributes are handed over, checked, and kept or dropped.
StreamParser::Step StreamParser::operatorPiece(size_t at, const OpRow& row) {
  if (haveValue_) {
    findings_.error(valueAt_, "value without an attribute identifier");
    haveValue_ = false;
  }
  if (const Step step = embeddedData(); step != Step::kRead) {
    return step;
  }
  op_.code = row.code;
  op_.offset = at;
  op_.attributes.swap(pending_);
  // Dropped operators are checked too, so the choice of what to keep does not alter the findings.
  rules_->check(op_, row, data_);
  state_->check(op_, row, data_);
  if (keep_[row.code]) {
    nameKept(op_);
    // The window will not last, so a kept operator gets its own copy of the data.
    op_.data.assign(data_.begin(), data_.end());
    out_.operators.push_back(std::move(op_));
    op_ = Operator();
  } else {
    // Its attributes' room serves the next operator's.
    pending_.swap(op_.attributes);
    if (!pending_.empty()) keepRooms();
  }
  endedWithSession_ = row.code == 0x42;
  // Must follow state_->check(), which closes the session's block. In a fragment, or with blocks
  // still open, reading goes on after EndSession.
  if (options_.wholeJob && row.code == 0x42 && state_->atTop()) {
    return Step::kClosed;
  }
  return Step::kRead;
}

// Names are filled in for kept operators alone, which saves that work for the dropped ones.
void StreamParser::nameKept(Operator& op) const {
  op.name = operatorName(op.code);
  for (Attribute& a : op.attributes) {
    a.name = attrName(a);
  }
}

// Tells what the end of the stream leaves over: a value without identifier, attributes without
// operator, and the blocks the state checker still has open.
void StreamParser::endChecks() {
  if (haveValue_) {
    findings_.error(valueAt_, "value without an attribute identifier at the end");
  }
  for (const Attribute& a : pending_) {
    findings_.error(a.offset, std::string("attribute ") + attrName(a) + " without an operator");
  }
  state_->finish(end_, endedWithSession_);
}

}  // namespace pclxl
