/*
 * Holds a text option whose value must satisfy length and character rules. Each rule has its own
 * conditions, and a rule whose conditions hold is passed over when a normal set looks for one that
 * accepts the value. Other modes, and the default value, are judged by the first rule alone.
 * Lengths are counted in ANSI bytes, not in UTF-16 units. Rules are written after the base record
 * and are read and copied along with the item.
 */
#include "StringLimitItem.h"

#include <typeinfo>

#include "AnsiText.h"
#include "StringUtil.h"

namespace capsdb {

StringLimitRule::StringLimitRule(uint32_t minLength, uint32_t maxLength, Text charType, bool extraFlag, bool required,
                                 RuleList conditions)
    : minLength_(minLength),
      maxLength_(maxLength),
      charType_(std::move(charType)),
      extraFlag_(extraFlag ? 1 : 0),
      required_(required ? 1 : 0),
      conditions_(std::move(conditions)) {}

StringLimitSpec StringLimitRule::getSpec() const { return {minLength_, maxLength_, charType_, extraFlag_, required_}; }

// Leaves extraFlag_ as it was; the lengths, character type and required flag are replaced.
void StringLimitRule::setSpec(const StringLimitSpec& spec) {
  minLength_ = spec.minLength;
  maxLength_ = spec.maxLength;
  charType_ = spec.charType;
  required_ = spec.required;
}

// Evaluated anew on each call. True means the rule is out of play for the callers that search for
// a usable one.
bool StringLimitRule::isConstrained() { return evaluateFirst(conditions_); }

void StringLimitRule::serialize(StreamWriter& out) const {
  out.putU32(minLength_);
  out.putU32(maxLength_);
  out.putText(charType_);
  out.putU8(extraFlag_);
  out.putU8(required_);
  writeRules(out, conditions_);
}

// Must read the fields in the order serialize writes them. The result is false once the stream has
// run short.
bool StringLimitRule::readRecord(StreamReader& in, ItemTable* table) {
  in.getU32(minLength_);
  in.getU32(maxLength_);
  in.getText(charType_);
  in.getU8(extraFlag_);
  in.getU8(required_);
  readRules(in, table, conditions_);
  return !in.isShort();
}

std::unique_ptr<StringLimitRule> StringLimitRule::copyFor(ItemTable* table) const {
  auto rule = std::make_unique<StringLimitRule>();
  rule->minLength_ = minLength_;
  rule->maxLength_ = maxLength_;
  rule->charType_ = charType_;
  rule->extraFlag_ = extraFlag_;
  rule->required_ = required_;
  rule->conditions_ = copyRules(conditions_, table);
  return rule;
}

size_t ansiByteLength(const Text& text) { return AnsiByteLength(text); }

bool passesLength(const Text& value, const StringLimitSpec& spec, bool emptyCheck) {
  // An empty value skips the length test unless the spec requires a value and the caller asks for
  // that check. If both hold, its length of 0 passes only when minLength is 0.
  if (value.empty() && (!spec.required || !emptyCheck)) return true;
  size_t n = ansiByteLength(value);
  return n >= spec.minLength && n <= spec.maxLength;
}

namespace {

bool isControl(char16_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// The type is a class name, optionally followed by a semicolon and extra codes. For example,
// "numeric;0x2D,0x2E" accepts digits plus '-' and '.', so "12-5" passes and "12a" does not. More
// than two parts refuse every value, and an unknown class name accepts every character.
bool passesCharType(const Text& value, const Text& charType) {
  WideStringList parts = SplitString(charType, u";", true);
  if (parts.empty() || parts.size() > 2) return false;
  const Text& cls = parts[0];
  std::vector<uint8_t> extras;
  if (parts.size() == 2) {
    for (const Text& entry : SplitString(parts[1], u",", true)) {
      // Entries without a hex prefix are ignored rather than making the whole type invalid.
      if (!(StartsWith(entry, u"0x") || StartsWith(entry, u"0X"))) continue;
      extras.push_back(uint8_t(ParseULong(entry, nullptr, 16) & 0xFF));
    }
  }
  if (cls == u"nocheck") return true;
  for (char16_t c : value) {
    bool good;
    if (cls == u"alphabet")
      good = isLetter(c);
    else if (cls == u"numeric")
      good = isDigit(c);
    else if (cls == u"alphanumeric")
      good = isLetter(c) || isDigit(c);
    else if (cls == u"printableascii")
      good = c < 0x80 && !isControl(c);
    else if (cls == u"validpjl")
      good = c != u'"' && (!isControl(c) || c == u'\t');
    else
      good = true;
    if (good) continue;
    // Extra codes are kept as signed bytes: codes from 0x80 match nothing.
    bool extra = false;
    for (uint8_t code : extras)
      if (int8_t(code) >= 0 && char16_t(code) == c) extra = true;
    if (!extra) return false;
  }
  return true;
}

bool truncateToSpec(Text& value, const StringLimitSpec& spec) {
  size_t n = ansiByteLength(value);
  // True is returned only when the text was cut. With limits 2 to 5, a 7-byte text is cut to fit 5
  // bytes, while texts of 1 or 4 bytes are left alone and give false.
  if (n < spec.minLength || n <= spec.maxLength) return false;
  TruncateToAnsiBytes(value, spec.maxLength);
  return true;
}

StringLimitItem::StringLimitItem(Text name, Text category, Text valueText, bool hidden, int32_t order,
                                 DataInfoList dataInfos, RuleList constraints, LimitRuleList rules)
    : CapsItem(std::move(name), std::move(category), std::move(valueText), hidden, order, std::move(dataInfos),
               std::move(constraints)),
      rules_(std::move(rules)) {}

bool StringLimitItem::setValue(const Text& value, int32_t mode) {
  // Modes 1 and 2 go through even when the item is constrained or has a fixed value; other modes
  // are refused in those states.
  if (mode == 1 || mode == 2 || (!constrained_ && !fixedValue_)) return assignValue(value, mode);
  return false;
}

bool StringLimitItem::assignValue(const Text& value, int32_t mode) {
  if (mode == 0) {
    // Mode 0 tries the rules in order and needs just one that is not constrained to accept the
    // value.
    for (auto& rule : rules_) {
      if (rule->isConstrained()) continue;
      if (passesSpec(value, rule->getSpec(), true)) {
        currentValue_ = value;
        return true;
      }
    }
    return false;
  }
  if (rules_.empty()) return false;
  // The remaining modes use the first rule without asking whether it is constrained.
  StringLimitSpec spec = rules_.front()->getSpec();
  if (mode == 1) {
    if (!passesSpec(value, spec, false)) return false;
    currentValue_ = value;
    return true;
  }
  if (mode == 2) {
    // Characters are tested first because shortening is only meant to mend length; a forbidden
    // character refuses the value even if the cut would have removed it.
    if (!passesCharType(value, spec.charType)) return false;
    if (passesLength(value, spec, false)) {
      currentValue_ = value;
      return true;
    }
    Text copy = value;
    if (truncateToSpec(copy, spec)) {
      currentValue_ = copy;
      return true;
    }
    // Too short: nothing is stored, and the set is refused.
    return false;
  }
  return false;
}

// Searches the rules as mode 0 does, but passes false to passesSpec where mode 0 passes true, and
// does not look at constrained_ or fixedValue_.
bool StringLimitItem::setValue(const Text& value) {
  for (auto& rule : rules_) {
    if (rule->isConstrained()) continue;
    if (passesSpec(value, rule->getSpec(), false)) {
      currentValue_ = value;
      return true;
    }
  }
  return false;
}

ItemDescriptionPtr StringLimitItem::getDescription() {
  auto d = CapsItem::getDescription();
  d->kind = u"string";
  // The first rule in play supplies the limit shown; if none is, no limit is filled in here.
  for (auto& rule : rules_) {
    if (rule->isConstrained()) continue;
    d->kindData.hasLimit = true;
    d->kindData.limit = rule->getSpec();
    break;
  }
  // Done last, so the lock works on a description that already has its kind and limit.
  if (fixedValue_) fixedValue_->lockDescription(*d);
  return d;
}

bool StringLimitItem::setDefaultValue(const Text& value) {
  if (rules_.empty() || !passesSpec(value, rules_.front()->getSpec(), false)) return false;
  defaultValue_ = value;
  currentValue_ = value;
  return true;
}

bool StringLimitItem::filterFixedValue(Text& value, TextList& values) {
  // Constrained rules count here too. If no rule accepts the value, or there are no rules, the
  // list is emptied and the value itself is left as it is.
  for (auto& rule : rules_)
    if (passesSpec(value, rule->getSpec(), true)) return true;
  values.clear();
  return false;
}

bool StringLimitItem::setSwitch(bool on) {
  for (auto& rule : rules_) rule->setRequired(on);
  return true;
}

bool StringLimitItem::serialize(StreamWriter& out) {
  out.putText(u"string");
  writeBaseRecord(out);
  out.putI32(int32_t(rules_.size()));
  for (auto& rule : rules_) rule->serialize(out);
  return true;
}

void StringLimitItem::collectDependencies(TextList& names) const {
  CapsItem::collectDependencies(names);
  // Adds the names used in the rule conditions, since these also decide which rule applies.
  for (auto& rule : rules_) collectRuleNames(rule->conditions(), names);
}

std::unique_ptr<StringLimitItem> StringLimitItem::read(StreamReader& in, ItemTable* table) {
  std::unique_ptr<StringLimitItem> item;
  try {
    item.reset(new StringLimitItem());
    readRecord(in, *item, table);
    int32_t n = 0;
    // The sum is the fixed part of one rule in the stream: two lengths, the text, two flags and
    // the conditions, 18 bytes in all.
    in.getCount(n, 4 + 4 + 4 + 1 + 1 + 4);
    // Stops once the stream runs short, whatever count was read.
    for (int32_t i = 0; i < n && !in.isShort(); ++i) {
      std::unique_ptr<StringLimitRule> rule(new StringLimitRule());
      rule->readRecord(in, table);
      item->rules_.push_back(std::move(rule));
    }
  } catch (const std::bad_alloc&) {
    throw AllocationError();
  }
  return item;
}

std::unique_ptr<CapsItem> StringLimitItem::copyFor(ItemTable* table) const {
  if (typeid(*this) != typeid(StringLimitItem)) return nullptr;
  auto item = std::make_unique<StringLimitItem>();
  // The base part goes first, and if it cannot be copied no rules are copied either.
  if (!item->copyBase(*this, table)) return nullptr;
  item->rules_.reserve(rules_.size());
  for (auto& r : rules_) item->rules_.push_back(r->copyFor(table));
  return item;
}

}  // namespace capsdb
