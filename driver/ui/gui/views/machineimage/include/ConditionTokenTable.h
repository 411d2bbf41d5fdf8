// The tokens of the condition texts of the machine picture: "(" ")" "&" "|"
// "-" and the blank, each with its number; every other text is token 6.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ConditionTokenTable {
 public:
  enum Token : int32_t { OpenGroup = 0, CloseGroup = 1, And = 2, Or = 3, NameValue = 4, Blank = 5, Other = 6 };

  virtual ~ConditionTokenTable();
  // Number of the first entry whose text equals the text exactly; Other when none.
  virtual int32_t tokenOf(const std::u16string& text) const;
  virtual int32_t tokenOfChar(char16_t c) const;
  // Text of the first entry with the number; empty when none.
  virtual std::u16string textOf(int32_t token) const;
  // Appends the six entries; called once before any other use.
  virtual void initialize();

 private:
  struct Entry {
    int32_t token;
    std::u16string text;
  };
  std::vector<Entry> entries_;
};
