#include "JsonSpanReader.h"

namespace {

constexpr size_t kPiece = 1 << 16;

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Characters that end a bare word (a number, true, false, null).
bool endsWord(int c) {
  return c < 0 || isSpace(c) || c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' ||
         c == '/';
}

// Characters the walk through an array or object stops at.
bool matters(char c) {
  switch (c) {
    case '"':
    case '/':
    case '{':
    case '}':
    case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

}  // namespace

JsonSpanReader::JsonSpanReader(std::istream& in) : in_(in), buffer_(kPiece) {}

bool JsonSpanReader::fill() {
  if (pos_ < end_) return true;
  base_ += end_;
  pos_ = end_ = 0;
  if (!in_) return false;
  in_.read(buffer_.data(), std::streamsize(buffer_.size()));
  end_ = size_t(in_.gcount());
  return end_ > 0;
}

int JsonSpanReader::peek() { return fill() ? static_cast<unsigned char>(buffer_[pos_]) : -1; }

int JsonSpanReader::next() { return fill() ? static_cast<unsigned char>(buffer_[pos_++]) : -1; }

bool JsonSpanReader::take(char c) {
  if (peek() != static_cast<unsigned char>(c)) return false;
  ++pos_;
  return true;
}

bool JsonSpanReader::skipSpace() {
  for (int c = peek(); isSpace(c); c = peek()) ++pos_;
  return peek() != '/';
}

bool JsonSpanReader::seek(uint64_t offset) {
  if (offset >= base_ && offset <= base_ + end_) {
    pos_ = size_t(offset - base_);
    return true;
  }
  in_.clear();
  in_.seekg(std::streamoff(offset));
  if (!in_) return false;
  base_ = offset;
  pos_ = end_ = 0;
  return true;
}

// From the opening quote to the closing one, an escaped character taken
// with its backslash.
bool JsonSpanReader::copyString(std::string& text) {
  text.push_back(char(next()));
  for (;;) {
    if (!fill()) return false;
    const char* from = buffer_.data() + pos_;
    const size_t n = end_ - pos_;
    size_t run = 0;
    while (run < n && from[run] != '"' && from[run] != '\\') ++run;
    text.append(from, run);
    pos_ += run;
    if (run == n) continue;
    const int c = next();
    text.push_back(char(c));
    if (c == '"') return true;
    const int escaped = next();
    if (escaped < 0) return false;
    text.push_back(char(escaped));
  }
}

// A comment, "/* ... */" or "//" to the end of its line.
bool JsonSpanReader::copyComment(std::string& text) {
  text.push_back(char(next()));
  const int kind = next();
  if (kind != '*' && kind != '/') return false;
  text.push_back(char(kind));
  for (int c = next(), last = 0; c >= 0; last = c, c = next()) {
    text.push_back(char(c));
    if (kind == '*' && last == '*' && c == '/') return true;
    if (kind == '/' && (c == '\n' || c == '\r')) return true;
  }
  return kind == '/';
}

bool JsonSpanReader::value(std::string& text) {
  text.clear();
  const int first = peek();
  if (first == '"') return copyString(text);
  if (first != '{' && first != '[') {
    while (!endsWord(peek())) text.push_back(char(next()));
    return !text.empty();
  }
  size_t depth = 0;
  for (;;) {
    const int c = peek();
    if (c < 0) return false;
    if (c == '"') {
      if (!copyString(text)) return false;
      continue;
    }
    if (c == '/') {
      if (!copyComment(text)) return false;
      continue;
    }
    if (c == '{' || c == '[' || c == '}' || c == ']') {
      text.push_back(char(next()));
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return true;
      continue;
    }
    // Up to the next character that matters, at once.
    const char* from = buffer_.data() + pos_;
    const size_t n = end_ - pos_;
    size_t run = 1;
    while (run < n && !matters(from[run])) ++run;
    text.append(from, run);
    pos_ += run;
  }
}

bool JsonSpanReader::plainString(std::string& text) {
  if (!take('"')) return false;
  text.clear();
  for (int c = next(); c != '"'; c = next()) {
    if (c < 0 || c == '\\') return false;
    text.push_back(char(c));
  }
  return true;
}
