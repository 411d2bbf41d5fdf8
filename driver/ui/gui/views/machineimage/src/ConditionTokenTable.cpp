/*
 * Translates between the characters of condition texts and their tokens by searching one small
 * table. Unknown text gives Other and an unknown token gives an empty text.
 */
#include "ConditionTokenTable.h"

ConditionTokenTable::~ConditionTokenTable() = default;

int32_t ConditionTokenTable::tokenOf(const std::u16string& text) const {
  for (const Entry& entry : entries_)
    if (entry.text == text) return entry.token;
  return Other;
}

int32_t ConditionTokenTable::tokenOfChar(char16_t c) const { return tokenOf(std::u16string(1, c)); }

std::u16string ConditionTokenTable::textOf(int32_t token) const {
  for (const Entry& entry : entries_)
    if (entry.token == token) return entry.text;
  return std::u16string();
}

void ConditionTokenTable::initialize() {
  static const Entry table[] = {
      {OpenGroup, u"("}, {CloseGroup, u")"}, {And, u"&"}, {Or, u"|"}, {NameValue, u"-"}, {Blank, u" "},
  };
  // Must run before the first lookup, since the lookups read only these entries.
  entries_.insert(entries_.end(), std::begin(table), std::end(table));
}
