// The string-limit item: free text checked against limit rules.
#pragma once

#include "CapsItem.h"

namespace capsdb {

// Describes limits on free text and the item that carries them. A rule pairs length bounds, a
// character type and two flags with its own list of conditions, and hands the limits out as a
// StringLimitSpec. The free functions test or cut a text against such a spec, and the item owns a
// list of these rules.
class StringLimitRule {
 public:
  StringLimitRule(uint32_t minLength, uint32_t maxLength, Text charType, bool extraFlag, bool required,
                  RuleList conditions);
  StringLimitRule() = default;
  virtual ~StringLimitRule() = default;
  virtual StringLimitSpec getSpec() const;
  virtual void setSpec(const StringLimitSpec& spec);
  virtual bool isConstrained();
  // Stored as a byte holding exactly 1 or 0, never another nonzero value.
  virtual void setRequired(bool required) { required_ = required ? 1 : 0; }
  virtual void serialize(StreamWriter& out) const;

  bool readRecord(StreamReader& in, ItemTable* table);
  std::unique_ptr<StringLimitRule> copyFor(ItemTable* table) const;
  const RuleList& conditions() const { return conditions_; }

 private:
  // A default-built rule starts with both bounds 0, no character type and both flags clear.
  uint32_t minLength_ = 0;
  uint32_t maxLength_ = 0;
  Text charType_;
  uint8_t extraFlag_ = 0;
  uint8_t required_ = 0;
  RuleList conditions_;
};
using LimitRuleList = std::vector<std::unique_ptr<StringLimitRule>>;

// The checks of a text against a limit record.
// Byte length in the thread's ANSI code page.
size_t ansiByteLength(const Text& text);
bool passesLength(const Text& value, const StringLimitSpec& spec, bool emptyCheck);
bool passesCharType(const Text& value, const Text& charType);
// The length test runs first, and a failure there skips the character test. emptyCheck reaches
// only the length test.
inline bool passesSpec(const Text& value, const StringLimitSpec& spec, bool emptyCheck) {
  return passesLength(value, spec, emptyCheck) && passesCharType(value, spec.charType);
}
// Mode-2 truncation; true when the value was cut to maxLength bytes.
bool truncateToSpec(Text& value, const StringLimitSpec& spec);

class StringLimitItem : public CapsItem {
 public:
  StringLimitItem(Text name, Text category, Text valueText, bool hidden, int32_t order, DataInfoList dataInfos,
                  RuleList constraints, LimitRuleList rules);
  StringLimitItem() = default;

  // Both setValue overloads are overridden here, so this class needs no using-declaration for
  // them.
  bool setValue(const Text& value, int32_t mode) override;
  bool setValue(const Text& value) override;
  ItemDescriptionPtr getDescription() override;
  bool setDefaultValue(const Text& value) override;
  bool filterFixedValue(Text& value, TextList& values) override;
  Text getKind() const override { return u"string"; }
  bool setSwitch(bool on) override;
  bool serialize(StreamWriter& out) override;
  Text getDataValueText(int32_t) override { return currentValue_; }
  void collectDependencies(TextList& names) const override;
  virtual bool assignValue(const Text& value, int32_t mode);

  static std::unique_ptr<StringLimitItem> read(StreamReader& in, ItemTable* table);
  std::unique_ptr<CapsItem> copyFor(ItemTable* table) const override;
  const LimitRuleList& rules() const { return rules_; }

 private:
  // Held by unique_ptr, so the list cannot be copied member by member; a duplicate item needs its
  // own rule objects.
  LimitRuleList rules_;
};

}  // namespace capsdb
