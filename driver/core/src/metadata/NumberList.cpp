/*
 * Reads, prints, compares and joins lists of number ranges such as "2-4, 5". Both ends of a range
 * belong to it. parse() returns ranges sorted by first number and sharing no number, and
 * overlaps() and merge() rely on that ascending order.
 */
#include "NumberList.h"

#include <algorithm>
#include <iterator>

#include "StringUtil.h"

namespace {

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void skipSpaces(const std::u16string& text, size_t& at, size_t end) {
  while (at < end && isSpace(text[at])) ++at;
}

// Reads the digits at `at`; false when there are none or the number does not
// fit 32 bits.
bool readNumber(const std::u16string& text, size_t& at, size_t end, uint32_t& out) {
  const size_t start = at;
  uint64_t value = 0;
  for (; at < end && isDigit(text[at]); ++at) {
    value = value * 10 + static_cast<uint64_t>(text[at] - u'0');
    // Checking after each digit keeps the 64-bit value from wrapping, however long the digits are:
    // 4294967295 passes and 4294967296 is refused.
    if (value > 0xFFFFFFFFull) return false;
  }
  out = static_cast<uint32_t>(value);
  return at > start;
}

// A whole piece, text[at, end): blanks, a number, and optionally blanks,
// "-", blanks and a second number, then blanks.
bool readPiece(const std::u16string& text, size_t at, size_t end, NumberRange& out) {
  uint32_t a = 0;
  skipSpaces(text, at, end);
  if (!readNumber(text, at, end, a)) return false;
  skipSpaces(text, at, end);
  // A single number is a range with equal ends.
  uint32_t b = a;
  if (at < end && text[at] == u'-') {
    skipSpaces(text, ++at, end);
    if (!readNumber(text, at, end, b)) return false;
    skipSpaces(text, at, end);
  }
  // Anything left over spoils the whole piece, as in "3 4" or "1-2-3".
  if (at != end) return false;
  // Reversed ends are accepted: "5-2" becomes 2 to 5.
  out = NumberRange{std::min(a, b), std::max(a, b)};
  return true;
}

bool share(const NumberRange& r, const NumberRange& s) { return r.first <= s.last && s.first <= r.last; }

}  // namespace

// Unreadable pieces are skipped, not reported, and the earlier of two overlapping pieces wins: "5,
// 2-4, 4-6" gives 2-4 and 5, since 4-6 shares numbers with both.
NumberList::Ranges NumberList::parse(const std::u16string& text) {
  Ranges ranges;
  // Every comma ends a piece.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(u',', start);
    if (end == std::u16string::npos) end = text.size();
    NumberRange range;
    const bool read = readPiece(text, start, end, range);
    // The step comes before the skips below, which would otherwise repeat the same piece forever.
    start = end + 1;
    if (!read || range.first == 0) continue;
    if (std::any_of(ranges.begin(), ranges.end(), [&](const NumberRange& r) { return share(r, range); })) continue;
    ranges.push_back(range);
  }
  std::sort(ranges.begin(), ranges.end(), [](const NumberRange& x, const NumberRange& y) { return x.first < y.first; });
  return ranges;
}

std::u16string NumberList::formatRange(const NumberRange& range) {
  if (range.first == range.last) return FormatUInt(range.first);
  return FormatUInt(range.first) + u"-" + FormatUInt(range.last);
}

std::u16string NumberList::format(const Ranges& list) {
  std::u16string text;
  for (const NumberRange& range : list) {
    if (!text.empty()) text += u", ";
    text += formatRange(range);
  }
  return text;
}

bool NumberList::overlaps(const Ranges& a, const Ranges& b) {
  // Ranges of b that end before r also end before the later, higher ranges of a, so this index
  // never moves back.
  size_t from = 0;
  for (const NumberRange& r : a) {
    while (from < b.size() && b[from].last < r.first) ++from;
    for (size_t i = from; i < b.size(); ++i)
      if (share(r, b[i])) return true;
  }
  return false;
}

void NumberList::merge(Ranges& a, const Ranges& b) {
  bool extended = false;
  for (NumberRange& r : a) {
    // Repeats so that chains are followed: 1-3 with 4-5 and 6-8 in b grows to 1-8. The check
    // against the largest number stops the + 1 from wrapping to 0.
    for (bool grew = true; grew;) {
      grew = false;
      for (const NumberRange& s : b) {
        if (r.last != 0xFFFFFFFFu && s.first == r.last + 1) {
          r.last = s.last;
          grew = extended = true;
        }
      }
    }
  }
  Ranges merged;
  merged.reserve(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged),
             [](const NumberRange& x, const NumberRange& y) { return x.first < y.first; });
  // Ranges that were absorbed are still in the merged list, here 1-8, 4-5, 6-8, and this pass
  // folds them into 1-8. If nothing in a grew, neighbours stay apart: a with 4-6 and b with 1-3
  // give 1-3, 4-6.
  if (extended) {
    Ranges joined;
    for (const NumberRange& r : merged) {
      if (!joined.empty() &&
          (r.first <= joined.back().last || (joined.back().last != 0xFFFFFFFFu && r.first == joined.back().last + 1))) {
        // The larger end is kept because the next range may lie wholly inside, as 4-5 does in 1-8.
        joined.back().last = std::max(joined.back().last, r.last);
      } else {
        joined.push_back(r);
      }
    }
    merged.swap(joined);
  }
  a.swap(merged);
}
