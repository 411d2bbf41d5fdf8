/*
 * Gives each text key a number on first use and turns the number back into its key; once the range
 * is used up, new keys get invalid_.
 */
#include "ListItemTexts.h"

int32_t ListItemTexts::numberOf(const std::u16string& key) {
  auto found = numbers_.find(key);
  if (found != numbers_.end()) return found->second;
  if (next_ > largest_) return invalid_;
  const int32_t number = static_cast<int32_t>(next_++);
  numbers_.emplace(key, number);
  return number;
}

std::u16string ListItemTexts::keyOf(int32_t number) const {
  for (const auto& [key, value] : numbers_)
    if (value == number) return key;
  return {};
}

void ListItemTexts::reset() {
  numbers_.clear();
  next_ = first_;
}
