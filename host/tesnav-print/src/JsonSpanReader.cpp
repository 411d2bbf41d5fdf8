#include "JsonSpanReader.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kPiece = 1 << 16;

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Characters that end a bare word (a number, true, false, null).
bool endsWord(int c) {
  return c < 0 || isSpace(c) || c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' ||
         c == '/';
}

// Characters the walk through an array or object stops at, as a table.
struct Stops {
  bool at[256] = {};
  constexpr Stops() {
    for (const char c : {'"', '/', '{', '}', '[', ']'}) at[static_cast<unsigned char>(c)] = true;
  }
};
constexpr Stops kStops;

bool matters(char c) { return kStops.at[static_cast<unsigned char>(c)]; }
bool endsStringRun(char c) { return c == '"' || c == '\\'; }

// The length of the run from `from` (of n characters) before the first
// that `stops`: sixteen at a time where `hits` marks them in a block.
template <typename Hits, typename Stops>
size_t runBefore(const char* from, size_t n, [[maybe_unused]] Hits hits, Stops stops) {
  size_t run = 0;
#if defined(__SSE2__)
  for (; run + 16 <= n; run += 16) {
    const int mask = _mm_movemask_epi8(hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + run))));
    if (mask) return run + size_t(__builtin_ctz(unsigned(mask)));
  }
#endif
  while (run < n && !stops(from[run])) ++run;
  return run;
}

#if defined(__SSE2__)
__m128i eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
#endif

// Up to the next character the walk stops at.
size_t runOfPassed(const char* from, size_t n) {
#if defined(__SSE2__)
  const auto hits = [](__m128i v) {
    // A bracket with 0x20 set is '{' or '}'.
    const __m128i bracket = _mm_or_si128(v, _mm_set1_epi8(0x20));
    return _mm_or_si128(_mm_or_si128(eq(v, '"'), eq(v, '/')), _mm_or_si128(eq(bracket, '{'), eq(bracket, '}')));
  };
#else
  const int hits = 0;
#endif
  return runBefore(from, n, hits, matters);
}

// Up to the next quote or backslash of a string.
size_t runOfString(const char* from, size_t n) {
#if defined(__SSE2__)
  const auto hits = [](__m128i v) { return _mm_or_si128(eq(v, '"'), eq(v, '\\')); };
#else
  const int hits = 0;
#endif
  return runBefore(from, n, hits, endsStringRun);
}

// Where the characters of a block that matter to the walk lie, a bit each.
constexpr size_t kBlock = 64;
struct BlockMarks {
  uint64_t quotes = 0, escapes = 0, slashes = 0, opens = 0, closes = 0;
};

BlockMarks marksOf(const char* from) {
  BlockMarks m;
#if defined(__SSE2__)
  const auto bits = [](__m128i hits, size_t shift) { return uint64_t(unsigned(_mm_movemask_epi8(hits))) << shift; };
  for (size_t at = 0; at < kBlock; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    // A bracket with 0x20 set is '{' or '}'.
    const __m128i bracket = _mm_or_si128(v, _mm_set1_epi8(0x20));
    m.quotes |= bits(eq(v, '"'), at);
    m.escapes |= bits(eq(v, '\\'), at);
    m.slashes |= bits(eq(v, '/'), at);
    m.opens |= bits(eq(bracket, '{'), at);
    m.closes |= bits(eq(bracket, '}'), at);
  }
#else
  for (size_t at = 0; at < kBlock; ++at) {
    const uint64_t bit = uint64_t(1) << at;
    const char c = from[at];
    if (c == '"') m.quotes |= bit;
    if (c == '\\') m.escapes |= bit;
    if (c == '/') m.slashes |= bit;
    if (c == '{' || c == '[') m.opens |= bit;
    if (c == '}' || c == ']') m.closes |= bit;
  }
#endif
  return m;
}

// Each bit the parity of the bits up to it: with the quotes, the characters
// from an opening quote up to its closing one.
uint64_t runningParity(uint64_t x) {
  for (unsigned shift = 1; shift < kBlock; shift *= 2) x ^= x << shift;
  return x;
}

// The bits set, counted in the word itself (the build targets processors
// that may lack an instruction for it).
unsigned count(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return unsigned((x * 0x0101010101010101ull) >> 56);
}

}  // namespace

JsonSpanReader::JsonSpanReader(std::istream& in) : in_(in), buffer_(kPiece) {}

bool JsonSpanReader::fill() {
  if (pos_ < end_) return true;
  if (marked_) {
    // The value being read stays whole: what it holds so far goes to the
    // front, and the buffer grows when it is all of it.
    const size_t held = end_ - mark_;
    if (held == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    std::copy(buffer_.begin() + std::ptrdiff_t(mark_), buffer_.begin() + std::ptrdiff_t(end_), buffer_.begin());
    base_ += mark_;
    pos_ = end_ = held;
    mark_ = 0;
  } else {
    base_ += end_;
    pos_ = end_ = 0;
  }
  if (!in_) return false;
  in_.read(buffer_.data() + end_, std::streamsize(buffer_.size() - end_));
  end_ += size_t(in_.gcount());
  return pos_ < end_;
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

// From the opening quote past the closing one, an escaped character taken
// with its backslash.
bool JsonSpanReader::skipString() {
  ++pos_;
  return skipStringRest();
}

bool JsonSpanReader::skipStringRest() {
  for (;;) {
    if (!fill()) return false;
    const char* from = buffer_.data() + pos_;
    const size_t n = end_ - pos_;
    const size_t run = runOfString(from, n);
    pos_ += run;
    if (run == n) continue;
    if (next() == '"') return true;
    if (next() < 0) return false;
  }
}

// A comment, "/* ... */" or "//" to the end of its line.
bool JsonSpanReader::skipComment() {
  ++pos_;
  const int kind = next();
  if (kind != '*' && kind != '/') return false;
  for (int c = next(), last = 0; c >= 0; last = c, c = next()) {
    if (kind == '*' && last == '*' && c == '/') return true;
    if (kind == '/' && (c == '\n' || c == '\r')) return true;
  }
  return kind == '/';
}

bool JsonSpanReader::skipValue() {
  const int first = peek();
  if (first == '"') return skipString();
  if (first != '{' && first != '[') {
    const size_t from = pos_;
    while (!endsWord(peek())) ++pos_;
    return pos_ > from;
  }
  return skipNested();
}

bool JsonSpanReader::passBlocks(size_t& depth, bool& inString) {
  const char* data = buffer_.data();
  for (; end_ - pos_ >= kBlock; pos_ += kBlock) {
    const BlockMarks m = marksOf(data + pos_);
    const uint64_t quoted = runningParity(m.quotes) ^ (inString ? ~uint64_t(0) : 0);
    // Escapes and comments are left to the reading one stop at a time.
    if (m.escapes || (m.slashes & ~quoted)) return false;
    const uint64_t opens = m.opens & ~quoted, closes = m.closes & ~quoted;
    const unsigned closed = count(closes);
    if (closed < depth) {
      depth = depth + count(opens) - closed;
    } else {
      // The value may end in this block: its brackets in order.
      for (uint64_t brackets = opens | closes; brackets; brackets &= brackets - 1) {
        const unsigned at = unsigned(__builtin_ctzll(brackets));
        if (opens >> at & 1)
          ++depth;
        else if (--depth == 0) {
          pos_ += at + 1;
          return true;
        }
      }
    }
    inString = quoted >> (kBlock - 1);
  }
  return false;
}

bool JsonSpanReader::skipNested() {
  size_t depth = 0;
  // Whether the block about to be read starts within a string.
  bool inString = false;
  for (;;) {
    if (!fill()) return false;
    // Whole blocks at a time, where they hold neither an escape nor a
    // comment.
    if (passBlocks(depth, inString)) return true;
    // Then the stops one at a time, past that block (or the buffer's last
    // characters): strings and comments read whole, brackets counted.
    const uint64_t past = offset() + kBlock;
    if (inString && !skipStringRest()) return false;
    inString = false;
    while (offset() < past) {
      if (!fill()) return false;
      const char* data = buffer_.data();
      pos_ += runOfPassed(data + pos_, end_ - pos_);
      if (pos_ == end_) continue;
      const char c = data[pos_];
      if (c == '"' || c == '/') {
        if (!(c == '"' ? skipString() : skipComment())) return false;
        continue;
      }
      ++pos_;
      if (c == '{' || c == '[')
        ++depth;
      else if (--depth == 0)
        return true;
    }
  }
}

bool JsonSpanReader::value(const char*& begin, const char*& end) {
  if (!fill()) return false;
  mark_ = pos_;
  marked_ = true;
  const bool whole = skipValue();
  marked_ = false;
  begin = buffer_.data() + mark_;
  end = buffer_.data() + pos_;
  return whole;
}

bool JsonSpanReader::skip() { return fill() && skipValue(); }

bool JsonSpanReader::text(uint64_t begin, uint64_t end, const char*& textBegin, const char*& textEnd) {
  if (end < begin || !seek(begin)) return false;
  const size_t size = size_t(end - begin);
  mark_ = pos_;
  marked_ = true;
  // Room for it at once, not by doubling.
  if (buffer_.size() < size) buffer_.resize(size);
  bool whole = true;
  // Read on until the buffer holds it all.
  while (whole && end_ - mark_ < size) {
    pos_ = end_;
    whole = fill();
  }
  marked_ = false;
  pos_ = whole ? mark_ + size : end_;
  textBegin = buffer_.data() + mark_;
  textEnd = textBegin + (whole ? size : 0);
  return whole;
}

bool JsonSpanReader::piece(uint64_t at, uint64_t end, const char*& pieceBegin, const char*& pieceEnd) {
  if (at >= end || !seek(at) || !fill()) return false;
  const size_t size = size_t(std::min<uint64_t>(end_ - pos_, end - at));
  pieceBegin = buffer_.data() + pos_;
  pieceEnd = pieceBegin + size;
  pos_ += size;
  return true;
}

bool JsonSpanReader::value(std::string& text) {
  const char *begin = nullptr, *end = nullptr;
  const bool whole = value(begin, end);
  text.assign(whole ? begin : end, end);
  return whole;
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
