#include "StrictJsonSyntax.h"

#include <cstring>
#include <vector>

#include "StrictJsonParser.h"

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters that would continue a number in a lenient reader's eyes.
bool continuesNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

class Syntax {
 public:
  Syntax(const char* begin, const char* end, unsigned nesting, std::string& why)
      : begin_(begin), p_(begin), end_(end), nesting_(nesting), why_(why) {}

  // False at the first fault, told in why_; true where the text is strict
  // JSON or too deep to be checked here.
  bool check(bool whole) {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    for (;;) {
      bool opened = false;
      if (!value(opened)) return deferred_;
      if (opened) continue;
      // After a value: the next member of what holds it, or its end.
      for (;;) {
        if (!space()) return false;
        if (open_.empty()) return !whole || p_ == end_ || fault("text after the end of the JSON value");
        const bool inObject = open_.back() == '}';
        if (p_ == end_) return fault(inObject ? "the text ends inside an object" : "the text ends inside an array");
        if (*p_ == open_.back()) {
          ++p_;
          open_.pop_back();
          continue;
        }
        if (*p_ != ',') return fault(inObject ? "expected ',' or '}'" : "expected ',' or ']'");
        const char* const comma = p_++;
        if (!space()) return false;
        if (p_ != end_ && (*p_ == ']' || *p_ == '}')) {
          p_ = comma;
          return fault("a comma before a closing bracket");
        }
        if (inObject && !key()) return false;
        break;
      }
    }
  }

 private:
  // Past white space; false at a comment.
  bool space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    return p_ == end_ || *p_ != '/' || fault("a comment (JSON has none)");
  }

  // A value: a whole one, or the opening of an array or object whose first
  // member (past its key) comes next (`opened`).
  bool value(bool& opened) {
    if (!space()) return false;
    if (p_ == end_) return fault("the text ends where a value belongs");
    const char c = *p_;
    if (c == '{' || c == '[') {
      if (open_.size() > nesting_) {
        deferred_ = true;
        return false;
      }
      ++p_;
      open_.push_back(c == '{' ? '}' : ']');
      if (!space()) return false;
      if (p_ != end_ && *p_ == open_.back()) {
        ++p_;
        open_.pop_back();
        return true;
      }
      opened = true;
      return c == '[' || key();
    }
    if (c == '"') return string();
    if (c == 't') return word("true");
    if (c == 'f') return word("false");
    if (c == 'n') return word("null");
    if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) return number();
    return fault("expected a value");
  }

  // A member's key and its colon.
  bool key() {
    if (p_ == end_ || *p_ != '"') return fault("expected a key in double quotes");
    if (!string() || !space()) return false;
    if (p_ == end_ || *p_ != ':') return fault("expected ':' after the key");
    ++p_;
    return true;
  }

  bool string() {
    const char* const opening = p_++;
    for (;;) {
      while (p_ != end_ && *p_ != '"' && *p_ != '\\') ++p_;
      if (p_ == end_) {
        p_ = opening;
        return fault("a string that does not end");
      }
      if (*p_++ == '"') return true;
      const char* const escape = p_ - 1;
      const char e = p_ != end_ ? *p_++ : '\0';
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++p_)
          if (p_ == end_ || !isHex(*p_)) break;
        if (p_ - escape == 6) continue;
      } else if (e && std::strchr("\"\\/bfnrt", e)) {
        continue;
      }
      p_ = escape;
      return fault("an escape JSON does not have");
    }
  }

  bool word(const char* w) {
    const size_t n = std::strlen(w);
    if (size_t(end_ - p_) < n || std::memcmp(p_, w, n) != 0) return fault("expected a value");
    p_ += n;
    return true;
  }

  bool number() {
    NumberForm form;
    const char* e = numberForm(p_, end_, form);
    if (!e || (e != end_ && continuesNumber(*e))) return fault("a number not in JSON's form");
    p_ = e;
    return true;
  }

  bool fault(const char* what) {
    size_t line = 1;
    const char* lineStart = begin_;
    for (const char* q = begin_; q != p_; ++q)
      if (*q == '\n') {
        ++line;
        lineStart = q + 1;
      }
    why_ = "line " + std::to_string(line) + ", column " + std::to_string(p_ - lineStart + 1) + ": " + what;
    return false;
  }

  const char* const begin_;
  const char* p_;
  const char* const end_;
  const unsigned nesting_;
  std::string& why_;
  std::vector<char> open_;  // the closing bracket of each array and object open
  bool deferred_ = false;   // nested too deep to be checked here
};

}  // namespace

bool strictJsonFault(const char* begin, const char* end, unsigned nesting, bool whole, std::string& why) {
  std::string told;
  Syntax syntax(begin, end, nesting, told);
  if (syntax.check(whole)) return false;
  why = told;
  return true;
}
