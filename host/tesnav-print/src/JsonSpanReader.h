// Reads a JSON text from a stream piece by piece and hands out the raw text
// of one value at a time, so that a long document can be walked holding no
// more of it than its largest value: the caller reads the outer structure
// itself and parses only the values it takes. The reader knows just enough of the syntax to find
// where a value ends (strings, escapes, comments, brackets); the text it
// hands out is parsed in full by the caller, which sees every fault.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class JsonSpanReader {
 public:
  explicit JsonSpanReader(std::istream& in);

  // Skips white space; false when a comment comes next, which this reader
  // leaves to a whole parser.
  bool skipSpace();
  // The next character, or -1 at the end.
  int peek();
  // Takes the next character when it is c.
  bool take(char c);
  // The text of the next value (an object, an array, a string or a bare
  // word), whole, as it lies in the reader's buffer: valid until the next
  // call. False when it does not end before the stream does.
  bool value(const char*& begin, const char*& end);
  // The same, copied.
  bool value(std::string& text);
  // Past the next value, keeping none of its text.
  bool skip();
  // The text at [begin, end) of the stream (offsets given by offset()), as
  // value() gives it; false when the stream ends before.
  bool text(uint64_t begin, uint64_t end, const char*& textBegin, const char*& textEnd);
  // The next string, which must hold no escape (an object's key); false
  // otherwise.
  bool plainString(std::string& text);
  // The bytes from `at` on, up to `end`, as far as the buffer holds them
  // (valid until the next call); false at `end` or the stream's end.
  bool piece(uint64_t at, uint64_t end, const char*& pieceBegin, const char*& pieceEnd);
  // Where the next character lies in the stream.
  uint64_t offset() const { return base_ + pos_; }
  // Goes back (or on) to an offset given by offset().
  bool seek(uint64_t offset);

 private:
  bool fill();
  // The next character taken (-1 at the end).
  int next();
  bool skipValue();
  // An array or an object, from its opening bracket past its closing one.
  bool skipNested();
  // Through whole blocks of the buffer while they hold no escape or comment;
  // true when the value ends in one.
  bool passBlocks(size_t& depth, bool& inString);
  bool skipString();
  // From within a string past its closing quote.
  bool skipStringRest();
  bool skipComment();

  std::istream& in_;
  std::vector<char> buffer_;
  size_t pos_ = 0, end_ = 0;
  uint64_t base_ = 0;  // offset of buffer_[0]
  // Where the value being read begins; the buffer keeps it from there.
  size_t mark_ = 0;
  bool marked_ = false;
};
