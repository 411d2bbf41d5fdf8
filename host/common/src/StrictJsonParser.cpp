#include "StrictJsonParser.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

class Parser {
 public:
  Parser(const char* begin, const char* end, unsigned nesting, const std::vector<std::string_view>& lasting)
      : p_(begin), end_(end), nesting_(nesting), lasting_(lasting) {}

  bool value(Json::Value& out, unsigned depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"':
        return string(out);
      case 't':
        return word("true", 4, true, out);
      case 'f':
        return word("false", 5, false, out);
      case 'n':
        return word("null", 4, Json::nullValue, out);
      default:
        return number(out);
    }
  }

  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool atEnd() const { return p_ == end_; }
  bool at(char c) const { return p_ != end_ && *p_ == c; }

 private:
  bool take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // The library's reader gives up on a value as deep as its limit; an
  // array or object whose members would lie there is left to it whole.
  bool opens(unsigned depth) {
    ++p_;
    skipSpace();
    return depth + 1 < nesting_;
  }

  bool object(Json::Value& out, unsigned depth) {
    if (!opens(depth)) return false;
    set(out, Json::objectValue);
    if (take('}')) return true;
    std::string key;
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      // A name given twice keeps its last value, as with the reader.
      Json::Value* member = nullptr;
      const char* plainEnd = plain(p_ + 1);
      if (plainEnd) {
        const char* name = lastingName(p_ + 1, plainEnd);
        member = name ? &out[Json::StaticString(name)] : out.demand(p_ + 1, plainEnd);
        p_ = plainEnd + 1;
      } else {
        if (!text(key)) return false;
        member = &out[key];
      }
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      if (!value(*member, depth + 1)) return false;
      skipSpace();
      if (take('}')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  bool array(Json::Value& out, unsigned depth) {
    if (!opens(depth)) return false;
    set(out, Json::arrayValue);
    if (take(']')) return true;
    for (;;) {
      if (!value(out.append(Json::Value()), depth + 1)) return false;
      skipSpace();
      if (take(']')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  // The lasting name a member's name is, or null.
  const char* lastingName(const char* begin, const char* end) const {
    const std::string_view name(begin, size_t(end - begin));
    for (const std::string_view& n : lasting_)
      if (n == name) return n.data();
    return nullptr;
  }

  // Values are made in place, as the reader makes them.
  template <typename T>
  static void set(Json::Value& out, T v) {
    Json::Value made(v);
    out.swapPayload(made);
  }

  // The end of a string from `from` on that holds no escape (most do); null
  // for one that does or does not end.
  const char* plain(const char* from) const {
    for (const char* q = from; q != end_; ++q) {
      if (*q == '"') return q;
      if (*q == '\\') return nullptr;
    }
    return nullptr;
  }

  bool string(Json::Value& out) {
    if (const char* q = plain(p_ + 1)) {
      Json::Value made(p_ + 1, q);
      out.swapPayload(made);
      p_ = q + 1;
      return true;
    }
    std::string s;
    if (!text(s)) return false;
    set(out, s);
    return true;
  }

  // A string's text, its escapes decoded, from the opening quote on.
  bool text(std::string& s) {
    const char* e = strictString(p_ + 1, end_, s);
    if (!e) return false;
    p_ = e;
    return true;
  }

  template <typename T>
  bool word(const char* w, size_t n, T v, Json::Value& out) {
    if (size_t(end_ - p_) < n || std::char_traits<char>::compare(p_, w, n) != 0) return false;
    p_ += n;
    set(out, v);
    return true;
  }

  bool number(Json::Value& out) {
    StrictNumber n;
    const char* e = strictNumber(p_, end_, n);
    if (!e) return false;
    if (n.whole)
      set(out, Json::Int64(n.integer));
    else
      set(out, n.real);
    p_ = e;
    return true;
  }

  const char* p_;
  const char* end_;
  unsigned nesting_;
  const std::vector<std::string_view>& lasting_;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "eight characters are read as one word, the first lowest");
constexpr uint64_t kEachByte = 0x0101010101010101ull;

uint64_t eightCharacters(const char* q) {
  uint64_t w;
  std::memcpy(&w, q, sizeof w);
  return w;
}

// How many of the eight characters of w, from the first, are digits: a byte
// is one where both it and it plus six lie in 0x30-0x3f. A carry out of a
// byte comes only from one that is no digit, and reaches only those after it.
unsigned leadingDigits(uint64_t w) {
  const uint64_t high = 0xf0 * kEachByte, digitHigh = 0x30 * kEachByte;
  const uint64_t stray = ((w & high) ^ digitHigh) | (((w + 6 * kEachByte) & high) ^ digitHigh);
  return stray ? unsigned(__builtin_ctzll(stray)) / 8 : 8;
}

// The value of eight digits: pairs, then fours, then the eight.
uint64_t eightDigitsValue(uint64_t w) {
  const uint64_t pairs = 0x000000ff000000ffull;
  w -= '0' * kEachByte;
  w = w * 10 + (w >> 8);
  return (((w & pairs) * (100 + (1000000ull << 32))) + (((w >> 16) & pairs) * (1 + (10000ull << 32)))) >> 32;
}

// The same powers as integers, up to the largest 64 bits hold.
constexpr uint64_t kWholeTens[] = {1ull,
                                   10ull,
                                   100ull,
                                   1000ull,
                                   10000ull,
                                   100000ull,
                                   1000000ull,
                                   10000000ull,
                                   100000000ull,
                                   1000000000ull,
                                   10000000000ull,
                                   100000000000ull,
                                   1000000000000ull,
                                   10000000000000ull,
                                   100000000000000ull,
                                   1000000000000000ull,
                                   10000000000000000ull,
                                   100000000000000000ull,
                                   1000000000000000000ull,
                                   10000000000000000000ull};

// Past the digits from q on, eight at a time, their value appended to
// `value` (modulo 2^64). The last few of a word are read as eight with
// zeros before them.
const char* digits(const char* q, const char* end, uint64_t& value) {
  for (; end - q >= 8; q += 8) {
    const uint64_t w = eightCharacters(q);
    const unsigned n = leadingDigits(w);
    if (n == 8) {
      value = value * 100000000u + eightDigitsValue(w);
      continue;
    }
    if (n > 0) value = value * kWholeTens[n] + eightDigitsValue((w << (8 * (8 - n))) | ('0' * kEachByte >> (8 * n)));
    return q + n;
  }
  for (; q != end && digit(*q); ++q) value = value * 10 + uint64_t(*q - '0');
  return q;
}


// The digits of a number's mantissa are all zero.
bool allZero(const char* q, const char* end) {
  for (; q != end && *q != 'e' && *q != 'E'; ++q)
    if (*q != '0' && *q != '.') return false;
  return true;
}

// The powers of ten a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static_assert(FLT_EVAL_METHOD == 0, "doubles are reckoned in double precision");



// mantissa / 10^tens (tens at most 22) for a mantissa beyond what a double
// holds exactly: the quotient of the two as doubles, where exact integers
// show that it is the double nearest the decimal and no tie; false where
// they do not, or the sizes reach beyond 128 bits.
bool nearestQuotient(uint64_t mantissa, int tens, double& out) {
  using Wide = unsigned __int128;
  const double d = double(mantissa) / kExactTens[tens];
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  // d = m * 2^exponent with m of 53 bits; at the power of two that begins m's
  // range the double below lies nearer, which is left to the full reading.
  const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  const int exponent = int((bits >> 52) & 0x7ff) - 1075;
  if (m == uint64_t(1) << 52 || exponent >= 0 || exponent < -62) return false;
  const Wide power = tens <= 19 ? Wide(kWholeTens[tens]) : Wide(kWholeTens[19]) * kWholeTens[tens - 19];
  // Twice the decimal against the halfway points to the doubles beside d,
  // all scaled by 10^tens * 2^-exponent: below 2^128 for these sizes.
  const Wide twice = Wide(mantissa) << (1 - exponent);
  if (twice <= (Wide(2 * m) - 1) * power || twice >= (Wide(2 * m) + 1) * power) return false;
  out = d;
  return true;
}

// The double of the strict form's number of those parts where its
// digits make an integer a double holds exactly and its power of ten is one
// too: one multiplication or division of the two then rounds as the exact
// decimal would; a longer mantissa over such a power where its quotient is
// shown to be the nearest double. False for any other, left to the full
// reading.
bool shortDecimal(const NumberForm& t, double& out) {
  // Up to 19 digits make the mantissa, a whole part of "0" none of them
  // (zeros that open the fraction add nothing to its value); more are left
  // to the full reading.
  const ptrdiff_t fractionDigits = t.fractionEnd - t.fraction;
  if ((*t.whole == '0' ? 0 : t.wholeEnd - t.whole) + fractionDigits > 19) return false;
  const uint64_t mantissa = t.wholeValue * kWholeTens[fractionDigits] + t.fractionValue;
  ptrdiff_t scale = -fractionDigits;
  if (t.power != t.powerEnd) {
    const char* p = t.power;
    const bool down = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (t.powerEnd - p > 4) return false;
    ptrdiff_t power = 0;
    for (; p != t.powerEnd; ++p) power = power * 10 + (*p - '0');
    scale += down ? -power : power;
  }
  double d = 0;
  if (mantissa != 0) {
    if (scale < -22 || scale > 22) return false;
    if (mantissa <= uint64_t(1) << 53)
      d = scale < 0 ? double(mantissa) / kExactTens[-scale] : double(mantissa) * kExactTens[scale];
    else if (scale >= 0 || !nearestQuotient(mantissa, int(-scale), d))
      return false;
  }
  out = t.negative() ? -d : d;
  return true;
}

// "\uXXXX" at q (past the 'u'): its value, or -1.
long hex4(const char* q, const char* end) {
  if (end - q < 4) return -1;
  unsigned code = 0;
  const auto result = std::from_chars(q, q + 4, code, 16);
  return result.ptr == q + 4 ? long(code) : -1;
}

void appendUtf8(std::string& s, unsigned long code) {
  if (code < 0x80) {
    s += char(code);
  } else if (code < 0x800) {
    s += char(0xC0 | (code >> 6));
    s += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    s += char(0xE0 | (code >> 12));
    s += char(0x80 | ((code >> 6) & 0x3F));
    s += char(0x80 | (code & 0x3F));
  } else {
    s += char(0xF0 | (code >> 18));
    s += char(0x80 | ((code >> 12) & 0x3F));
    s += char(0x80 | ((code >> 6) & 0x3F));
    s += char(0x80 | (code & 0x3F));
  }
}

// The character of a "\u" escape at q (past the 'u'), appended as UTF-8: a
// character of the basic plane or a surrogate pair whose halves are in
// their order; the end of the escape, or null for any other (a lone half
// is left to the reader).
const char* unicodeEscape(const char* q, const char* end, std::string& s) {
  const long code = hex4(q, end);
  if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return nullptr;
  if (code < 0xD800 || code > 0xDBFF) {
    appendUtf8(s, unsigned(code));
    return q + 4;
  }
  q += 4;
  if (end - q < 2 || q[0] != '\\' || q[1] != 'u') return nullptr;
  const long low = hex4(q + 2, end);
  if (low < 0xDC00 || low > 0xDFFF) return nullptr;
  appendUtf8(s, 0x10000 + ((unsigned long)(code - 0xD800) << 10) + unsigned(low - 0xDC00));
  return q + 6;
}

}  // namespace

const char* strictString(const char* p, const char* end, std::string& s) {
  s.clear();
  for (;;) {
    const char* run = p;
    while (p != end && *p != '"' && *p != '\\') ++p;
    s.append(run, p);
    if (p == end) return nullptr;
    if (*p++ == '"') return p;
    if (p == end) return nullptr;
    switch (*p++) {
      case '"':
        s += '"';
        break;
      case '\\':
        s += '\\';
        break;
      case '/':
        s += '/';
        break;
      case 'b':
        s += '\b';
        break;
      case 'f':
        s += '\f';
        break;
      case 'n':
        s += '\n';
        break;
      case 'r':
        s += '\r';
        break;
      case 't':
        s += '\t';
        break;
      case 'u':
        p = unicodeEscape(p, end, s);
        if (!p) return nullptr;
        break;
      default:
        return nullptr;
    }
  }
}

const char* numberForm(const char* p, const char* end, NumberForm& form) {
  form.begin = p;
  const char* q = p != end && *p == '-' ? p + 1 : p;
  if (q == end || !digit(*q)) return nullptr;
  form.wholeValue = form.fractionValue = 0;
  const char* e = *q == '0' ? q + 1 : digits(q, end, form.wholeValue);
  form.whole = q;
  form.wholeEnd = form.fraction = form.fractionEnd = e;
  form.power = form.powerEnd = nullptr;
  if (e != end && *e == '.') {
    const char* frac = digits(e + 1, end, form.fractionValue);
    if (frac == e + 1) return nullptr;
    form.fraction = e + 1;
    form.fractionEnd = e = frac;
  }
  if (e != end && (*e == 'e' || *e == 'E')) {
    const char* x = e + 1;
    if (x != end && (*x == '+' || *x == '-')) ++x;
    uint64_t power = 0;
    const char* exp = digits(x, end, power);
    if (exp == x) return nullptr;
    form.power = e + 1;
    form.powerEnd = e = exp;
  }
  if (e != end && (digit(*e) || *e == '.' || *e == 'e' || *e == 'E')) return nullptr;
  form.end = e;
  return e;
}

// A whole number of up to 18 digits as an integer, any other as a double;
// results the reader's number reading takes otherwise (beyond or below the
// range of a double) are left to it.
bool strictValue(const NumberForm& form, StrictNumber& n) {
  n.whole = form.isWhole();
  if (n.whole) {
    if (form.wholeEnd - form.whole > 18) return false;
    const int64_t i = int64_t(form.wholeValue);
    n.integer = form.negative() ? -i : i;
  } else if (!shortDecimal(form, n.real)) {
    const auto result = std::from_chars(form.begin, form.end, n.real);
    if (result.ec != std::errc() || result.ptr != form.end) return false;
    // Below the normal range the reader's number reading may differ.
    if (!std::isnormal(n.real) && !(n.real == 0 && allZero(form.whole, form.end))) return false;
  }
  return true;
}

const char* strictNumber(const char* p, const char* end, StrictNumber& n) {
  NumberForm form;
  const char* e = numberForm(p, end, form);
  return e && strictValue(form, n) ? e : nullptr;
}

bool parseStrictJson(const char* begin, const char* end, unsigned nesting, bool whole, Json::Value& value,
                     const std::vector<std::string_view>& lasting) {
  if (nesting == 0) return false;
  Parser parser(begin, end, nesting, lasting);
  parser.skipSpace();
  if (!parser.value(value, 0)) return false;
  parser.skipSpace();
  // The reader keeps a comment after the value with it.
  return whole ? parser.atEnd() : !parser.at('/');
}
