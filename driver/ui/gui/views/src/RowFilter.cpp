#include "RowFilter.h"

#include "StringUtil.h"

std::vector<std::u16string> RowFilter::apply(const std::vector<std::u16string>& cells) {
  if (pattern_.empty()) return cells;
  if (!tried_) {
    tried_ = true;
    try {
      compiled_ = std::wregex(ToLibraryWide(pattern_));
      compiledOk_ = true;
    } catch (const std::regex_error&) {
      compiledOk_ = false;
    }
  }
  if (!compiledOk_) return cells;
  const std::wstring text = ToLibraryWide(JoinStrings(cells, u":") + u";");
  std::wsmatch match;
  if (!std::regex_match(text, match, compiled_)) return cells;
  std::vector<std::u16string> shown;
  for (size_t group = 1; group < match.size(); ++group)
    if (match[group].matched) shown.push_back(FromLibraryWide(match[group].str()));
  return shown;
}
