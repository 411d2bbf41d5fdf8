// Reader of binary PCL XL (low byte first): job commands before the stream,
// the stream header, operators with their attributes and embedded data, and
// the checks a PCL XL device makes: each operator's attributes and their
// data types, enumerations, palettes, raster data that decodes to its rows,
// text and spacing of one length, fonts and characters defined before use,
// blocks nested right. Every violation is listed in Stream::errors with the
// operator's offset, doubtful but accepted things in Stream::warnings (in
// errors too when reading strictly); reading never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pclxl {

struct Value {
  uint8_t type = 0;             // data-type tag (0xC0 ...)
  std::vector<double> numbers;  // scalar: 1, xy: 2, box: 4, array: its elements
  bool isArray() const { return type >= 0xC8 && type <= 0xCD; }
  // Array elements as bytes (ubyte arrays: names, palettes, text).
  std::string text() const;
  double operator[](size_t i) const { return i < numbers.size() ? numbers[i] : 0.0; }
};

struct Attribute {
  uint16_t id = 0;  // as the stream gives it: one byte, or two after 0xF9
  const char* name = "";  // of a kept operator's: the table's (attributeName)
  Value value;
  size_t offset = 0;
};

struct Operator {
  uint8_t code = 0;
  std::string name;
  std::vector<Attribute> attributes;
  bool hasData = false;
  std::vector<uint8_t> data;  // embedded data following the operator
  size_t offset = 0;

  const Attribute* attr(const std::string& attributeName) const;
  bool has(const std::string& attributeName) const { return attr(attributeName) != nullptr; }
  // The i-th number of an attribute's value (0 when absent).
  double num(const std::string& attributeName, size_t i = 0) const;
  // Names of the attributes in stream order.
  std::vector<std::string> attributeNames() const;
};

struct Stream {
  std::string jobCommands;  // bytes before the stream header
  std::string header;       // the stream header line, LF included
  std::vector<Operator> operators;
  std::string trailer;  // bytes after the closing EndSession
  std::vector<std::string> errors;
  std::vector<std::string> warnings;  // empty when read strictly: they are errors then
  int protocolClass = 0;              // from the header, ten times its number (3.0 -> 30)

  bool ok() const { return errors.empty(); }
  size_t count(const std::string& operatorName) const;
  std::vector<const Operator*> all(const std::string& operatorName) const;
  const Operator* first(const std::string& operatorName) const;
  std::vector<std::string> names() const;
};

struct Options {
  // A whole job: job commands, header, session. Off: a bare run of
  // operators (what one step wrote); pairing is then not checked.
  bool wholeJob = true;
  // Warnings count as errors. Tests read strictly; the command line tool
  // does so with --strict.
  bool strict = true;
  // The operators Stream::operators keeps: every one when empty, else those
  // of these names. All are read and checked alike; a caller that needs a
  // few of a long job's operators need not hold them all.
  std::vector<std::string> kept{};
};

Stream read(const uint8_t* bytes, size_t length, const Options& options = Options());
// A job read as its bytes come, in pieces of any size: each piece is read
// as far as it completes what came before, and finish() gives what read()
// gives for all the bytes at once. A job fed as it is written leaves only
// its last bytes to read at its end.
class StreamParser;
class Reader {
 public:
  explicit Reader(const Options& options = Options());
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  void feed(const uint8_t* bytes, size_t length);
  // The size of the piece (a value, or an operator with its data) whose
  // bytes have begun to come and that waits for more; 0 when none waits.
  size_t waitingFor() const;
  // The end of the bytes; once.
  Stream finish();

 private:
  std::unique_ptr<StreamParser> parser_;
};
Stream read(const std::vector<uint8_t>& bytes, const Options& options = Options());
// A fragment: read(bytes, {wholeJob = false}). The checks that need what
// came before (palette, fonts, open blocks) apply only where the fragment
// itself holds it.
Stream readFragment(const std::vector<uint8_t>& bytes);

const char* operatorName(uint8_t code);  // "" when unknown
const char* attributeName(uint8_t id);   // "" when unknown
const char* typeName(uint8_t tag);       // "" when unknown
// One line: "Name Attr=value ... [data n]"; a short array of printable
// bytes (a font name, a short text) also as text: ubyte_array[4] "Text".
std::string describe(const Operator& op);
// The text of a ubyte or uint16 array of at most kShortTextLength printable
// characters; "" for anything else.
constexpr size_t kShortTextLength = 64;
std::string shortText(const Value& value);
// Job commands as lines: line ends dropped, the escape character as <ESC>,
// other control and non-ASCII bytes as <hh>.
std::vector<std::string> commandLines(const std::string& commands);

}  // namespace pclxl
