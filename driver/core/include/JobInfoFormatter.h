// The job-settings collector of the print events: name/value pairs (the first
// value of a name is kept) plus member text taken from settings texts. The
// formatted text is "{ " pairs ", " member text " }" with every name and value
// JSON-escaped, so that no document name or spooler text can break the text
// or add settings of its own.
#pragma once

#include <map>
#include <string>

class JobInfoFormatter {
 public:
  using Pairs = std::map<std::u16string, std::u16string>;

  // Adds the members of a flat JSON object text: its first character and
  // everything from its last "}" on are removed; false for an empty text.
  bool addSettingsText(const std::string& text);
  bool addAll(const Pairs& pairs);
  bool add(const std::u16string& name, const std::u16string& value);
  // Writes the text (UTF-8) and clears the formatter.
  bool format(std::string& out);

  const Pairs& pairs() const { return pairs_; }
  const std::string& memberText() const { return members_; }

 private:
  Pairs pairs_;  // ordered by 16-bit code units, a prefix first
  std::string members_;
};
