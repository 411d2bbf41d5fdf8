/*
 * Gives callers their way into the parser and the means to query and print what it returns. Reader
 * takes a stream in pieces through feed() and gives the result at finish(), while the read()
 * functions do both for bytes already in memory; the two ways lead to the same StreamParser. The
 * lookups on Operator and Stream search by name in stream order. The rest turns codes, values and
 * job commands into text for listings and messages.
 */
#include "PclxlReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "EnumNames.h"
#include "FormatTables.h"
#include "StreamParser.h"

namespace pclxl {

using namespace format;

std::string Value::text() const {
  std::string s;
  for (double d : numbers) {
    // The low byte of the element; a value no byte can hold (out of
    // range, fraction, NaN) reads as its low byte or 0, never undefined.
    double low = std::fmod(std::trunc(d), 256.0);
    // Only a NaN differs from itself; fmod also gives one for an infinity, so both become 0.
    if (!(low == low)) {
      low = 0;
    } else if (low < 0) {
      // fmod keeps the sign, so a negative remainder is moved up into the range of a byte: -1
      // becomes 255. A positive 321 is already 65 by now.
      low += 256;
    }
    s.push_back(char(uint8_t(low)));
  }
  return s;
}

// If the attribute is repeated, the first one is returned. The pointer leads into this operator's
// own list and is good as long as that list is unchanged.
const Attribute* Operator::attr(const std::string& attributeName) const {
  for (const Attribute& a : attributes) {
    if (a.name == attributeName) {
      return &a;
    }
  }
  return nullptr;
}

// A missing attribute reads as 0.0, just like one that holds zero; attr() tells the two apart.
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

// The pointers lead into `operators`, so the stream must outlive them and its list must not change
// meanwhile.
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

Reader::Reader(const Options& options) : parser_(std::make_unique<StreamParser>(options)) {}

// Defined here because destroying the unique_ptr needs the complete StreamParser type.
Reader::~Reader() = default;

void Reader::feed(const uint8_t* bytes, size_t length) { parser_->feed(bytes, length); }

size_t Reader::waitingFor() const { return parser_->waitingFor(); }

Stream Reader::finish() { return parser_->finish(); }

Stream read(const uint8_t* bytes, size_t length, const Options& options) {
  StreamParser parser(options);
  parser.feed(bytes, length, true);
  return parser.finish();
}

Stream read(const std::vector<uint8_t>& bytes, const Options& options) {
  return read(bytes.data(), bytes.size(), options);
}

Stream readFragment(const std::vector<uint8_t>& bytes) {
  Options options;
  options.wholeJob = false;
  return read(bytes, options);
}

// This and the two lookups below return an empty string for an unknown code, not null, so callers
// can put the result straight into a message.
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

// An empty result means that the value is not shown as text. One unprintable element or too great
// a length rejects the whole value; nothing is shortened.
std::string shortText(const Value& value) {
  const bool byteOrWord = value.type == 0xC8 || value.type == 0xC9;  // ubyte or uint16 array
  if (!byteOrWord || value.numbers.empty() || value.numbers.size() > kShortTextLength) {
    return "";
  }
  std::string text;
  for (double d : value.numbers) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // second test refuses fractions such as 65.5.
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
  // Blank lines are dropped here.
  auto flush = [&] {
    if (!line.empty()) {
      lines.push_back(line);
    }
    line.clear();
  };
  for (char c : commands) {
    // A plain char may be signed; without the cast, a byte such as 0xE9 could be negative and
    // index outside the digits below.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      flush();
    } else if (c == '\r') {
      // Dropping the carriage return makes CR LF end a line just as LF alone does.
      continue;
    } else if (u == 0x1B) {
      line += "<ESC>";
    } else if (u < 0x20 || u >= 0x7F) {
      static const char digits[] = "0123456789ABCDEF";
      // The high half of the byte comes first: a tab, 0x09, appears as <09>.
      line += std::string("<") + digits[u >> 4] + digits[u & 15] + ">";
    } else {
      line.push_back(c);
    }
  }
  // The last line may have no newline after it.
  flush();
  return lines;
}

std::string describe(const Operator& op) {
  std::ostringstream out;
  out << op.name;
  for (const Attribute& a : op.attributes) {
    out << ' ' << a.name << '=';
    const Value& v = a.value;
    // An array is cut down to its type and element count, plus its text if short and printable, to
    // keep the listing to one line per operator.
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
      // An enumeration name is looked up for a single value. The tests for an empty value and for
      // an identifier beyond a byte come first, as they guard numbers[0] and the cast.
      out << ')';
    } else if (const char* name = v.numbers.empty() || a.id > 0xFF ? nullptr : enumName(uint8_t(a.id), v.numbers[0])) {
      out << " (" << name << ')';
    }
  }
  // Tested by the flag and not by the size, so data of no bytes still shows as [data 0].
  if (op.hasData) {
    out << " [data " << op.data.size() << ']';
  }
  return out.str();
}

}  // namespace pclxl
