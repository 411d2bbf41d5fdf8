// Lists of page numbers and page ranges typed by the user, such as "1, 3-5":
// read into ranges sorted by their first number that share no number and
// never hold 0, and written back in the same form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct NumberRange {
  uint32_t first = 0;
  uint32_t last = 0;  // first <= last
  bool operator==(const NumberRange& other) const { return first == other.first && last == other.last; }
};

class NumberList {
 public:
  using Ranges = std::vector<NumberRange>;

  // The text split at ","; each piece one number or two joined by "-", blanks
  // allowed around them ("5-2" is 2 to 5). Pieces that are neither, hold 0, a
  // number beyond 32 bits or a number an earlier piece took are left out.
  static Ranges parse(const std::u16string& text);
  // "7", "3-5".
  static std::u16string formatRange(const NumberRange& range);
  // The ranges joined by ", "; "" for none.
  static std::u16string format(const Ranges& list);
  // True when a number lies in both lists (each sorted, ranges disjoint).
  static bool overlaps(const Ranges& a, const Ranges& b);
  // a takes the numbers of b (the lists share none), sorted by first; a range
  // of a that b continues is extended over it.
  static void merge(Ranges& a, const Ranges& b);
};
