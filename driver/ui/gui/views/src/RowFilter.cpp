/*
 * Reduces a row's cells to the parts a regular expression picks out. Cells "a" and "b" are matched
 * as "a:b;", and without a usable pattern or a match they return unchanged.
 */
#include "RowFilter.h"

#include <stdexcept>

#include "StringUtil.h"

RowFilter::RowFilter(std::u16string pattern) : pattern_(std::move(pattern)) {
  if (pattern_.empty()) return;
  try {
    expression_ = std::make_unique<CompiledRegex>(pattern_);
  } catch (const std::runtime_error&) {
    expression_.reset();  // no valid expression
  }
}

std::vector<std::u16string> RowFilter::apply(const std::vector<std::u16string>& cells) const {
  WideStringList shown;
  if (!expression_ || !expression_->matchTakingPart(JoinStrings(cells, u":") + u";", shown)) return cells;
  return shown;
}
