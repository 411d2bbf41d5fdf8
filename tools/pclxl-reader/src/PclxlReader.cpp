#include "PclxlReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "EnumNames.h"
#include "FormatTables.h"
#include "RasterData.h"
#include "StreamChecker.h"

namespace pclxl {
namespace {

using namespace format;

std::string hex(size_t v) {
  std::ostringstream out;
  out << "0x" << std::hex << v;
  return out.str();
}

bool isWhitespace(uint8_t b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }

bool contains(const std::vector<uint8_t>& ids, uint8_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const Attribute* byId(const Operator& op, uint8_t id) {
  for (const Attribute& a : op.attributes) {
    if (a.id == id) {
      return &a;
    }
  }
  return nullptr;
}

// The checks one operator's own bytes allow, from its row of the table.
class OperatorRules {
 public:
  OperatorRules(Findings& findings, int protocolClass) : findings_(findings), protocolClass_(protocolClass) {}

  void check(const Operator& op, const OpRow& row) {
    attributes(op, row);
    presence(op, row);
    data(op, row);
  }

 private:
  void attributes(const Operator& op, const OpRow& row) {
    for (size_t i = 0; i < op.attributes.size(); ++i) {
      const Attribute& a = op.attributes[i];
      const AttrRow* attr = attrRow(a.id);
      if (attr == nullptr) {
        continue;  // reported where it was read
      }
      if (!contains(row.required, a.id) && !contains(row.optional, a.id)) {
        findings_.error(a.offset, op.name + " does not take the attribute " + a.name);
        continue;
      }
      for (size_t j = 0; j < i; ++j) {
        if (op.attributes[j].id == a.id) {
          findings_.error(a.offset, op.name + " has the attribute " + a.name + " twice");
        }
      }
      if (protocolClass_ != 0 && attr->since > protocolClass_) {
        findings_.warning(a.offset, a.name + " belongs to protocol class " + std::to_string(attr->since / 10) + "." +
                                        std::to_string(attr->since % 10) + ", above the stream's");
      }
      enumeration(op, row, a, *attr);
    }
  }

  void enumeration(const Operator& op, const OpRow& row, const Attribute& a, const AttrRow& attr) {
    const std::vector<int>* allowed = &attr.allowed;
    for (const EnumOverride& o : row.enums) {
      if (o.id == a.id) {
        allowed = &o.allowed;
      }
    }
    if (allowed->empty() || a.value.numbers.empty()) {
      return;
    }
    // A real beyond the range of an int (or not a number) is none of the
    // values; it is told as the stream holds it.
    const double v = a.value.numbers[0];
    const int whole = raster::wholeInt(v);
    if (v != double(whole) || std::find(allowed->begin(), allowed->end(), whole) == allowed->end()) {
      findings_.error(a.offset, op.name + " " + a.name + " " +
                                    (v == double(whole) ? std::to_string(whole) : std::to_string(v)) +
                                    " is not one of its values");
    }
  }

  void presence(const Operator& op, const OpRow& row) {
    for (uint8_t id : row.required) {
      if (byId(op, id) == nullptr) {
        findings_.error(op.offset, op.name + " lacks its attribute " + attributeName(id));
      }
    }
    for (const Choice& choice : row.choices) {
      // The first two of the choice's attributes the operator has.
      uint8_t present[2] = {};
      size_t count = 0;
      for (uint8_t id : choice.ids) {
        if (byId(op, id) != nullptr && count++ < 2) {
          present[count - 1] = id;
        }
      }
      if (count > 1) {
        findings_.error(op.offset, op.name + " has both " + attributeName(present[0]) + " and " +
                                       attributeName(present[1]));
      } else if (count == 0 && choice.needed) {
        std::string names;
        for (uint8_t id : choice.ids) {
          names += (names.empty() ? "" : ", ") + std::string(attributeName(id));
        }
        findings_.error(op.offset, op.name + " lacks one of " + names);
      }
    }
    for (const AttrNeed& need : attrNeeds()) {
      if (byId(op, need.id) != nullptr && byId(op, need.needs) == nullptr &&
          (contains(row.required, need.needs) || contains(row.optional, need.needs))) {
        findings_.error(op.offset,
                        op.name + " has " + attributeName(need.id) + " without " + attributeName(need.needs));
      }
    }
  }

  void data(const Operator& op, const OpRow& row) {
    if (row.data == kNeedsData && !op.hasData) {
      findings_.error(op.offset, op.name + " has no embedded data");
    }
    if (row.data == kNoData && op.hasData) {
      findings_.error(op.offset, op.name + " carries embedded data");
    }
    if (row.data == kPointData) {
      pointList(op);
    }
    struct LengthRule {
      uint8_t id;
      const char* name;
    };
    static const LengthRule lengths[] = {
        {aBlockByteLength, "BlockByteLength"},   {aCharDataSize, "CharDataSize"},
        {aFontHeaderLength, "FontHeaderLength"}, {aStreamDataLength, "StreamDataLength"},
        {aVUDataLength, "VUDataLength"},
    };
    for (const LengthRule& rule : lengths) {
      const Attribute* a = byId(op, rule.id);
      if (a != nullptr && !a->value.numbers.empty() && a->value.numbers[0] != double(op.data.size())) {
        findings_.error(op.offset, op.name + " " + rule.name + " differs from its data length (" +
                                       std::to_string(a->value.numbers[0]) + ", " + std::to_string(op.data.size()) +
                                       " bytes)");
      }
    }
  }

  void pointList(const Operator& op) {
    const Attribute* points = byId(op, aNumberOfPoints);
    const bool list = points != nullptr;
    if (list != op.hasData) {
      findings_.error(op.offset,
                      op.name + (list ? " has NumberOfPoints but no data" : " has data but no NumberOfPoints"));
    }
    if (list && op.hasData) {
      const Attribute* type = byId(op, aPointType);
      if (type != nullptr && !type->value.numbers.empty()) {
        const double kind = type->value.numbers[0];
        const double perPoint = kind < 2 ? 2 : 4;
        if (double(op.data.size()) != points->value[0] * perPoint) {
          findings_.error(op.offset, op.name + " point data length " + std::to_string(op.data.size()) +
                                         " does not match its NumberOfPoints");
        }
      }
      if (op.code == 0x93 || op.code == 0x95) {
        if (raster::wholeCount(points->value[0]) % 3 != 0) {
          findings_.error(op.offset, op.name + " of a point count that is not a multiple of 3");
        }
      }
      return;
    }
    const bool single = op.code == 0x93 || op.code == 0x95 ? byId(op, 0x51) && byId(op, 0x52) && byId(op, 0x45)
                                                           : byId(op, 0x45) != nullptr;
    if (!list && !single) {
      findings_.error(op.offset, op.name + " has neither a point list nor its points");
    }
  }

  Findings& findings_;
  int protocolClass_;
};

class Parser {
 public:
  Parser(const uint8_t* p, size_t n, Stream& out, const Options& options)
      : p_(p), n_(n), out_(out), findings_(out, options.strict), wholeJob_(options.wholeJob), kept_(options.kept) {}

  bool header();
  void operators();

 private:
  bool have(size_t count) const { return count <= n_ - pos_; }

  uint64_t raw(int size) {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) {
      v |= uint64_t(p_[pos_ + size_t(i)]) << (8 * i);
    }
    pos_ += size_t(size);
    return v;
  }

  double element(const TypeRow& row) {
    uint64_t v = raw(row.size);
    if (row.kind == kFloat) {
      uint32_t bits = uint32_t(v);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    if (row.kind == kSigned) {
      return row.size == 2 ? double(int16_t(uint16_t(v))) : double(int32_t(uint32_t(v)));
    }
    return double(v);
  }

  bool keeps(const Operator& op) const {
    return kept_.empty() || std::find(kept_.begin(), kept_.end(), op.name) != kept_.end();
  }

  // last_ emptied, with a kept room for its numbers where there is one.
  void freshValue() {
    last_.type = 0;
    last_.numbers.clear();
    if (last_.numbers.capacity() == 0 && !spare_.empty()) {
      last_.numbers.swap(spare_.back());
      spare_.pop_back();
    }
  }
  // The pending attributes dropped, their number rooms kept.
  void keepRooms() {
    constexpr size_t kMostRooms = 64;
    for (Attribute& a : pending_)
      if (spare_.size() < kMostRooms && a.value.numbers.capacity() > 0) {
        a.value.numbers.clear();
        spare_.push_back(std::move(a.value.numbers));
      }
    pending_.clear();
  }

  bool value(uint8_t tag, Value& v);
  bool attribute(size_t at, uint8_t tag);
  bool embeddedData(Operator& op);

  const uint8_t* p_;
  size_t n_;
  Stream& out_;
  Findings findings_;
  bool wholeJob_;
  const std::vector<std::string>& kept_;
  size_t pos_ = 0;
  std::vector<Attribute> pending_;
  // The number rooms of dropped operators' values, for the values to come.
  std::vector<std::vector<double>> spare_;
  Value last_;
  bool haveValue_ = false;
  size_t valueAt_ = 0;
};

// A value after its tag; false at a truncated or malformed value.
bool Parser::value(uint8_t tag, Value& v) {
  const TypeRow* row = typeRow(tag);
  v.type = tag;
  size_t count = size_t(row->elements);
  if (count == 0) {
    if (!have(1)) {
      return false;
    }
    const uint8_t countTag = p_[pos_++];
    if (countTag != 0xC0 && countTag != 0xC1) {
      findings_.error(pos_ - 1, "array length is not a ubyte or uint16 value");
      return false;
    }
    const int size = countTag == 0xC0 ? 1 : 2;
    if (!have(size_t(size))) {
      return false;
    }
    count = size_t(raw(size));
  }
  if (!have(count * size_t(row->size))) {
    return false;
  }
  v.numbers.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    v.numbers.push_back(element(*row));
  }
  return true;
}

bool Parser::attribute(size_t at, uint8_t tag) {
  const int size = tag == 0xF8 ? 1 : 2;
  if (!have(size_t(size))) {
    findings_.error(at, "truncated attribute identifier");
    return false;
  }
  const uint64_t id = raw(size);
  Attribute a;
  a.id = uint8_t(id);
  a.offset = haveValue_ ? valueAt_ : at;
  const AttrRow* row = id <= 0xFF ? attrRow(uint8_t(id)) : nullptr;
  if (row == nullptr) {
    findings_.error(at, "unknown attribute " + hex(size_t(id)));
  } else {
    a.name = row->name;
    if (!haveValue_) {
      findings_.error(at, a.name + " without a value");
    } else if (std::strchr(row->types, char(last_.type)) == nullptr) {
      findings_.error(at, a.name + " cannot carry a " + typeName(last_.type));
    }
  }
  a.value = std::move(last_);
  haveValue_ = false;
  pending_.push_back(std::move(a));
  return true;
}

// Embedded data directly after the operator.
bool Parser::embeddedData(Operator& op) {
  size_t look = pos_;
  while (look < n_ && isWhitespace(p_[look]) && p_[look] != 0x00) {
    ++look;
  }
  if (look >= n_ || (p_[look] != 0xFA && p_[look] != 0xFB)) {
    return true;
  }
  pos_ = look + 1;
  const int size = p_[look] == 0xFA ? 4 : 1;
  if (!have(size_t(size))) {
    findings_.error(look, "truncated embedded data length");
    return false;
  }
  const size_t length = size_t(raw(size));
  if (!have(length)) {
    findings_.error(look,
                    "embedded data runs past the end of the stream (" + std::to_string(length) + " bytes announced)");
    return false;
  }
  op.hasData = true;
  op.data.assign(p_ + pos_, p_ + pos_ + length);
  pos_ += length;
  return true;
}

bool Parser::header() {
  static const char kHeader[] = ") HP-PCL XL;";
  const size_t headerLength = sizeof(kHeader) - 1;
  size_t start = std::string::npos;
  for (size_t i = 0; i + headerLength <= n_; ++i) {
    if (std::memcmp(p_ + i, kHeader, headerLength) == 0) {
      start = i;
      break;
    }
  }
  if (start == std::string::npos) {
    out_.errors.push_back("no stream header");
    return false;
  }
  size_t end = start;
  while (end < n_ && p_[end] != '\n') {
    ++end;
  }
  if (end == n_) {
    out_.errors.push_back("stream header has no line feed");
    return false;
  }
  out_.jobCommands.assign(reinterpret_cast<const char*>(p_), start);
  out_.header.assign(reinterpret_cast<const char*>(p_ + start), end + 1 - start);
  // ") HP-PCL XL;class;revision[;comment]"
  const std::string rest = out_.header.substr(headerLength);
  unsigned major = 0;
  unsigned minor = 0;
  char sep = 0;
  std::istringstream in(rest);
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
  return true;
}

void Parser::operators() {
  StreamChecker state(findings_, wholeJob_, out_.protocolClass);
  OperatorRules rules(findings_, out_.protocolClass);
  bool endedWithSession = false;
  while (pos_ < n_) {
    const size_t at = pos_;
    const uint8_t b = p_[pos_++];
    if (isWhitespace(b)) {
      continue;
    }
    if (typeRow(b) != nullptr) {
      if (haveValue_) {
        findings_.error(valueAt_, "value without an attribute identifier");
      }
      freshValue();
      if (!value(b, last_)) {
        findings_.error(at, std::string("truncated ") + typeName(b) + " value");
        return;
      }
      haveValue_ = true;
      valueAt_ = at;
      continue;
    }
    if (b == 0xF8 || b == 0xF9) {
      if (!attribute(at, b)) {
        return;
      }
      continue;
    }
    if (b == 0xFA || b == 0xFB) {
      findings_.error(at, "embedded data not following an operator");
      return;
    }
    const OpRow* row = opRow(b);
    if (row == nullptr) {
      findings_.error(at, "unknown operator or tag " + hex(b));
      return;
    }
    if (haveValue_) {
      findings_.error(valueAt_, "value without an attribute identifier");
      haveValue_ = false;
    }
    Operator op;
    op.code = b;
    op.name = row->name;
    op.offset = at;
    op.attributes.swap(pending_);
    pending_.clear();
    if (!embeddedData(op)) {
      return;
    }
    rules.check(op, *row);
    state.check(op, *row);
    if (keeps(op)) {
      out_.operators.push_back(std::move(op));
    } else {
      // Its attributes' room serves the next operator's.
      pending_.swap(op.attributes);
      keepRooms();
    }
    endedWithSession = b == 0x42;
    if (wholeJob_ && b == 0x42 && state.atTop()) {
      out_.trailer.assign(reinterpret_cast<const char*>(p_ + pos_), n_ - pos_);
      pos_ = n_;
      break;
    }
  }
  if (haveValue_) {
    findings_.error(valueAt_, "value without an attribute identifier at the end");
  }
  for (const Attribute& a : pending_) {
    findings_.error(a.offset, "attribute " + a.name + " without an operator");
  }
  state.finish(n_, endedWithSession);
}

}  // namespace

std::string Value::text() const {
  std::string s;
  for (double d : numbers) {
    // The low byte of the element; a value no byte can hold (out of
    // range, fraction, NaN) reads as its low byte or 0, never undefined.
    double low = std::fmod(std::trunc(d), 256.0);
    if (!(low == low)) {
      low = 0;
    } else if (low < 0) {
      low += 256;
    }
    s.push_back(char(uint8_t(low)));
  }
  return s;
}

const Attribute* Operator::attr(const std::string& attributeName) const {
  for (const Attribute& a : attributes) {
    if (a.name == attributeName) {
      return &a;
    }
  }
  return nullptr;
}

double Operator::num(const std::string& attributeName, size_t i) const {
  const Attribute* a = attr(attributeName);
  return a ? a->value[i] : 0.0;
}

std::vector<std::string> Operator::attributeNames() const {
  std::vector<std::string> names;
  for (const Attribute& a : attributes) {
    names.push_back(a.name);
  }
  return names;
}

size_t Stream::count(const std::string& operatorName) const { return all(operatorName).size(); }

std::vector<const Operator*> Stream::all(const std::string& operatorName) const {
  std::vector<const Operator*> found;
  for (const Operator& op : operators) {
    if (op.name == operatorName) {
      found.push_back(&op);
    }
  }
  return found;
}

const Operator* Stream::first(const std::string& operatorName) const {
  for (const Operator& op : operators) {
    if (op.name == operatorName) {
      return &op;
    }
  }
  return nullptr;
}

std::vector<std::string> Stream::names() const {
  std::vector<std::string> names;
  for (const Operator& op : operators) {
    names.push_back(op.name);
  }
  return names;
}

Stream read(const uint8_t* bytes, size_t length, const Options& options) {
  Stream out;
  Parser parser(bytes, length, out, options);
  if (options.wholeJob && !parser.header()) {
    return out;
  }
  parser.operators();
  return out;
}

Stream read(const std::vector<uint8_t>& bytes, const Options& options) {
  return read(bytes.data(), bytes.size(), options);
}

Stream readFragment(const std::vector<uint8_t>& bytes) {
  Options options;
  options.wholeJob = false;
  return read(bytes, options);
}

const char* operatorName(uint8_t code) {
  const OpRow* row = opRow(code);
  return row ? row->name : "";
}

const char* attributeName(uint8_t id) {
  const AttrRow* row = attrRow(id);
  return row ? row->name : "";
}

const char* typeName(uint8_t tag) {
  const TypeRow* row = typeRow(tag);
  return row ? row->name : "";
}

std::string shortText(const Value& value) {
  const bool byteOrWord = value.type == 0xC8 || value.type == 0xC9;  // ubyte or uint16 array
  if (!byteOrWord || value.numbers.empty() || value.numbers.size() > kShortTextLength) {
    return "";
  }
  std::string text;
  for (double d : value.numbers) {
    if (!(d >= 0x20 && d <= 0x7E) || d != std::trunc(d)) {
      return "";
    }
    text.push_back(char(d));
  }
  return text;
}

std::vector<std::string> commandLines(const std::string& commands) {
  std::vector<std::string> lines;
  std::string line;
  auto flush = [&] {
    if (!line.empty()) {
      lines.push_back(line);
    }
    line.clear();
  };
  for (char c : commands) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      flush();
    } else if (c == '\r') {
      continue;
    } else if (u == 0x1B) {
      line += "<ESC>";
    } else if (u < 0x20 || u >= 0x7F) {
      static const char digits[] = "0123456789ABCDEF";
      line += std::string("<") + digits[u >> 4] + digits[u & 15] + ">";
    } else {
      line.push_back(c);
    }
  }
  flush();
  return lines;
}

std::string describe(const Operator& op) {
  std::ostringstream out;
  out << op.name;
  for (const Attribute& a : op.attributes) {
    out << ' ' << a.name << '=';
    const Value& v = a.value;
    if (v.isArray()) {
      out << typeName(v.type) << '[' << v.numbers.size() << ']';
      const std::string text = shortText(v);
      if (!text.empty()) {
        out << " \"" << text << '"';
      }
      continue;
    }
    if (v.numbers.size() > 1) {
      out << '(';
    }
    for (size_t i = 0; i < v.numbers.size(); ++i) {
      out << (i ? "," : "") << v.numbers[i];
    }
    if (v.numbers.size() > 1) {
      out << ')';
    } else if (const char* name = v.numbers.empty() ? nullptr : enumName(a.id, v.numbers[0])) {
      out << " (" << name << ')';
    }
  }
  if (op.hasData) {
    out << " [data " << op.data.size() << ']';
  }
  return out.str();
}

}  // namespace pclxl
