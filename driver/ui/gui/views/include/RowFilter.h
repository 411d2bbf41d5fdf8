// The cells a table list shows of a row: a regular expression matched
// against the row written as in the value text ("a:b:c;"); the texts of the
// groups that took part in the match are shown. Rows it does not match, an
// empty pattern and a pattern that is no valid expression show the cells as
// stored.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CompiledRegex.h"

class RowFilter {
 public:
  explicit RowFilter(std::u16string pattern);
  std::vector<std::u16string> apply(const std::vector<std::u16string>& cells) const;
  const std::u16string& pattern() const { return pattern_; }

 private:
  std::u16string pattern_;
  std::unique_ptr<CompiledRegex> expression_;  // null: the cells as stored
};
