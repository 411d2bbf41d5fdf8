// Numbers for the keys of list items, so that a key can travel in an item's
// data: the same key always gets the same number until the reset.
#pragma once
#include <cstdint>
#include <map>
#include <string>

class ListItemTexts {
 public:
  virtual ~ListItemTexts() = default;
  // The key's number, given now when it has none; the invalid number once
  // the numbers are used up (the key is then not recorded).
  int32_t numberOf(const std::u16string& key);
  // The key of the number; empty when no key has it.
  std::u16string keyOf(int32_t number) const;
  void reset();

 private:
  int32_t first_ = 0;
  int32_t largest_ = 0x7FFFFFFF;
  int32_t invalid_ = -1;
  int64_t next_ = 0;
  std::map<std::u16string, int32_t> numbers_;
};
