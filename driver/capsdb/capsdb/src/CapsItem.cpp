/*
 * Keeps the common state of a named setting: its current and default value, its constrained and
 * hidden flags, and the rules that drive them. Applying the rules resets the flags and lets one
 * rule take effect. Records are written and read field by field in one fixed order. Copies share
 * the immutable texts but get their own rules, bound to the table they are copied for. A plain
 * storage item at the end builds on this base.
 */
#include "CapsItem.h"

#include <typeinfo>

#include "ItemTable.h"
#include "References.h"

namespace capsdb {

namespace {

// The value source a category gives; a plug-in's item counts as an option.
Text valueSourceOf(Text& category) {
  if (category == u"plugin") {
    category = u"option";
    return u"plugin";
  }
  return category == u"option" ? u"device" : u"nooption";
}

}  // namespace

CapsItem::CapsItem(Text name, Text category, Text valueText, bool hidden, int32_t order, DataInfoList dataInfos,
                   RuleList constraints)
    : order_(order),
      hidden_(hidden),
      initialHidden_(hidden),
      dataInfos_(std::move(dataInfos)),
      constraints_(std::move(constraints)) {
  // Must run before valueText is moved into the shared texts below.
  currentValue_ = firstValue(valueText);
  defaultValue_ = currentValue_;
  // May rewrite category from "plugin" to "option", so it has to run before category is moved.
  Text source = valueSourceOf(category);
  texts_ = std::make_shared<const Texts>(
      Texts{std::move(name), std::move(category), std::move(valueText), Text(), std::move(source)});
}

CapsItem::CapsItem() = default;
CapsItem::~CapsItem() = default;

const std::shared_ptr<const CapsItem::Texts>& CapsItem::noTexts() {
  static const std::shared_ptr<const Texts> none = std::make_shared<const Texts>();
  return none;
}

Text CapsItem::firstValue(const Text& valueText) {
  // A plain text is its own only value (as the expansion gives it).
  if (!containsText(valueText, u"@")) return valueText;
  // No table exists for the item at this point, so the expression is expanded without one.
  TextListPtr values = expandValues(nullptr, valueText);
  // An expression without any value gives no item.
  if (values->empty()) throw std::out_of_range("value expression without a value");
  return values->front();
}

DataValueList CapsItem::getDataValues() {
  DataValueList list;
  for (const DataInfo& info : dataInfos_) list.emplace_back(-1, info.type, info.size, getDataValueText(info.id));
  return list;
}

ItemDescriptionPtr CapsItem::getDescription() {
  auto d = makeShared<ItemDescription>();
  d->name = texts_->name;
  d->currentValue = getCurrentValue();
  d->defaultValue = defaultValue_;
  d->disabled = constrained_;
  d->hidden = hidden_;
  for (auto& rule : constraints_)
    if (rule->hasHeld()) d->constraintResults.push_back(rule->getResult());
  return d;
}

// The first rule that holds decides the value and the hidden state. The result is true only when
// that rule carries a fix value and applying it succeeded.
bool CapsItem::applyRules() {
  constrained_ = false;
  hidden_ = initialHidden_;
  bool result = false;
  for (auto& rule : constraints_) {
    // The evaluation comes first in this test on purpose: later rules are evaluated even after one
    // has taken effect, because each keeps its own outcome for getDescription.
    if (!rule->evaluate() || constrained_) continue;
    if (rule->hasFixValue()) result = applyRuleValue(*rule);
    if (rule->hasHiddenValue()) hidden_ = rule->isHiddenYes();
    constrained_ = true;
  }
  return result;
}

bool CapsItem::resetToDefault() {
  // A fixed value takes the place of the default for as long as it is set.
  Text target = fixedValue_ ? fixedValue_->fixedText() : defaultValue_;
  if (currentValue_ == target) return true;
  return setValue(target);
}

ItemStaticInfo CapsItem::getStaticInfo() {
  ItemStaticInfo info;
  info.name = texts_->name;
  info.reservedText = texts_->reservedText;
  info.kind = getKind();
  info.options = getKindData();
  // Works on a copy of each entry, so clearing the offset does not touch the item's own data.
  for (DataInfo d : dataInfos_) {
    d.offset = -1;
    info.dataInfos.push_back(d);
  }
  return info;
}

// Ownership moves only on success. When a fixed value is already set, the caller keeps its
// pointer.
bool CapsItem::setFixedValue(std::unique_ptr<FixedValue>& fixed) {
  if (fixedValue_) return false;
  fixedValue_ = std::move(fixed);
  return true;
}

bool CapsItem::filterFixedValue(Text& value, TextList& values) {
  value.clear();
  values.clear();
  return false;
}

bool CapsItem::applyRuleValue(ConditionSet& rule) {
  currentValue_ = rule.resolveFixValue();
  return true;
}

void CapsItem::releaseFixedValue() {
  if (!fixedValue_) return;
  setValue(defaultValue_);
  fixedValue_.reset();
}

bool CapsItem::serialize(StreamWriter& out) {
  writeBaseRecord(out);
  return true;
}

void CapsItem::collectDependencies(TextList& names) const { collectRuleNames(constraints_, names); }

// The order of these fields is the record format and must match readRecord. The default value is
// not written, since it can be derived from the value text.
void CapsItem::writeBaseRecord(StreamWriter& out) const {
  out.putI32(order_);
  out.putText(texts_->name);
  out.putText(currentValue_);
  out.putBool(constrained_);
  out.putText(texts_->valueText);
  out.putText(texts_->reservedText);
  out.putBool(hidden_);
  out.putBool(initialHidden_);
  out.putText(texts_->valueSource);
  out.putI32(int32_t(dataInfos_.size()));
  for (const DataInfo& d : dataInfos_) {
    out.putI32(d.id);
    out.putI32(d.offset);
    out.putText(d.type);
    out.putI32(d.size);
  }
  writeRules(out, constraints_);
  out.putText(texts_->category);
  out.putI32(reserved_);
}

// Single reads are not checked; the short flag covers them all at the end. On false the item may
// be partly filled.
bool CapsItem::readRecord(StreamReader& in, CapsItem& item, ItemTable* table) {
  auto texts = std::make_shared<Texts>();
  in.getI32(item.order_);
  in.getText(texts->name);
  in.getText(item.currentValue_);
  in.getBool(item.constrained_);
  in.getText(texts->valueText);
  in.getText(texts->reservedText);
  in.getBool(item.hidden_);
  in.getBool(item.initialHidden_);
  in.getText(texts->valueSource);
  // Rebuilds the default that the record leaves out. This throws when the value text is an
  // expression without any value.
  item.defaultValue_ = firstValue(texts->valueText);
  int32_t count = 0;
  // The smallest entry has 16 bytes: id, offset, the length of the type text, and size.
  in.getCount(count, 4 + 4 + 4 + 4);
  item.dataInfos_.clear();
  for (int32_t i = 0; i < count && !in.isShort(); ++i) {
    DataInfo d(0, -1, Text(), -1);
    in.getI32(d.id);
    in.getI32(d.offset);
    in.getText(d.type);
    in.getI32(d.size);
    item.dataInfos_.push_back(std::move(d));
  }
  readRules(in, table, item.constraints_);
  in.getText(texts->category);
  // The texts become shared and constant here, so this waits until category, stored after the
  // rules, has been read.
  item.texts_ = std::move(texts);
  in.getI32(item.reserved_);
  return !in.isShort();
}

// An item with a fixed value cannot be copied, and the refusal comes before any field is changed.
bool CapsItem::copyBase(const CapsItem& from, ItemTable* table) {
  if (from.fixedValue_) return false;
  order_ = from.order_;
  texts_ = from.texts_;
  currentValue_ = from.currentValue_;
  constrained_ = from.constrained_;
  defaultValue_ = from.defaultValue_;
  hidden_ = from.hidden_;
  initialHidden_ = from.initialHidden_;
  dataInfos_ = from.dataInfos_;
  constraints_ = copyRules(from.constraints_, table);
  pluginItem_ = from.pluginItem_;
  reserved_ = from.reserved_;
  return true;
}

// Collects the copies in a local list first, so one item that cannot be copied leaves the target
// list untouched.
bool copyItems(const std::vector<ItemPtr>& from, ItemTable* table, std::vector<ItemPtr>& to) {
  std::vector<ItemPtr> copies;
  copies.reserve(from.size());
  for (auto& item : from) {
    ItemPtr copy = item->copyFor(table);
    if (!copy) return false;
    copies.push_back(std::move(copy));
  }
  to = std::move(copies);
  return true;
}

StorageItem::StorageItem(Text name, Text category, Text valueText)
    : CapsItem(std::move(name), std::move(category), std::move(valueText), true, 0, {}, {}) {}

bool StorageItem::setValue(const Text& value, int32_t) {
  currentValue_ = value;
  return true;
}

ItemDescriptionPtr StorageItem::getDescription() {
  auto d = CapsItem::getDescription();
  d->kind = getKind();
  return d;
}

bool StorageItem::serialize(StreamWriter& out) {
  // The tag precedes the base record. The matching read starts after it, so the caller must
  // already have consumed the tag.
  out.putText(u"storage");
  writeBaseRecord(out);
  return true;
}

std::unique_ptr<StorageItem> StorageItem::read(StreamReader& in, ItemTable* table) {
  std::unique_ptr<StorageItem> item;
  try {
    item.reset(new StorageItem());
  } catch (const std::bad_alloc&) {
    throw AllocationError();
  }
  readRecord(in, *item, table);
  return item;
}

std::unique_ptr<CapsItem> StorageItem::copyFor(ItemTable* table) const {
  // A derived class without its own copyFor would lose its additions in a plain StorageItem, so
  // anything but the exact type is refused.
  if (typeid(*this) != typeid(StorageItem)) return nullptr;
  auto item = std::make_unique<StorageItem>();
  if (!item->copyBase(*this, table)) return nullptr;
  return item;
}

}  // namespace capsdb
