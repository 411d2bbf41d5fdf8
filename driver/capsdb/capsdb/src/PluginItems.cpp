/*
 * Presents a plug-in's settings as items of the capability database. PluginAccess calls the host,
 * copies its C records into the database's own types and hands each record back to the host.
 * makeItems turns the listed definitions into items by kind, and those items keep a pointer to the
 * access object, which must therefore outlive them. The items cache little: values, limits and
 * disabled states are asked from the plug-in anew at each call. Writes pass a check against that
 * fresh description before they reach the host.
 */
#include "PluginItems.h"

#include "ListValueItem.h"
#include "StringLimitItem.h"
#include "StringUtil.h"
#include "TextOf.h"

namespace capsdb {

namespace {

// A plug-in states a range's scale as digits after the point; the items
// of the database carry it as the power of ten (0 digits: 1, 2 digits: 100).
int32_t magnificationOfDecimals(int32_t decimals) {
  int32_t magnification = 1;
  // Nine digits give 1000000000, the largest power of ten an int32_t holds; a tenth factor would
  // overflow, so the loop stops there. A negative count gives 1.
  for (int32_t d = 0; d < decimals && d < 9; ++d) magnification *= 10;
  return magnification;
}

ConditionSetResultList convertSets(const CDB_PluginConstraintSet* set) {
  ConditionSetResultList list;
  for (; set; set = set->next) {
    auto result = makeShared<ConditionSetResult>();
    // Flags from the plug-in count as set only when they are exactly 1; other nonzero values read
    // as false. The same test is used for the flags in the other records.
    result->held = set->flag == 1;
    for (const CDB_PluginTermNode* t = set->terms; t; t = t->next) {
      auto term = makeShared<ConditionTerm>();
      term->name = TextOf(t->first);
      term->value = TextOf(t->second);
      term->op = TextOf(t->third);
      result->terms.push_back(term);
    }
    list.push_back(result);
  }
  return list;
}

}  // namespace

std::vector<PluginItemDefinition> PluginAccess::listDefinitions() {
  std::vector<PluginItemDefinition> list;
  if (!host_) return list;
  CDB_PluginItemRecord* first = host_->listItems(name_);
  // Each text is copied into the definition here, because the records go back to the host after
  // the loop and must not be touched from then on.
  for (const CDB_PluginItemRecord* r = first; r; r = r->next) {
    PluginItemDefinition d;
    d.name = TextOf(r->name);
    d.defaultText = TextOf(r->value);
    d.hidden = r->hidden == 1;
    d.order = r->order;
    d.kind = TextOf(r->kind);
    d.resettable = r->resettable == 1;
    list.push_back(d);
  }
  host_->releaseRecord(name_, first);
  return list;
}

Text PluginAccess::getPluginValue(const Text& item) {
  if (!host_) return Text();
  CDB_PluginItemInfo* info = host_->getItemInfo(name_, item);
  // The value is copied before the release, since info and the text it points to belong to the
  // host.
  Text value = info ? TextOf(info->currentValue) : Text();
  host_->releaseRecord(name_, info);
  return value;
}

// Without a host, or when the host knows no such item, the result carries little more than the
// name: hasLimit and hasRange are not set, so the checks built on them refuse the value.
ItemDescriptionPtr PluginAccess::describeFromPlugin(const Text& item) {
  auto d = makeShared<ItemDescription>();
  d->name = item;
  if (!host_) return d;
  CDB_PluginItemInfo* info = host_->getItemInfo(name_, item);
  if (info) {
    d->disabled = info->disabled == 1;
    d->hidden = info->hidden == 1;
    d->currentValue = TextOf(info->currentValue);
    d->kind = TextOf(info->kind);
    d->optionCount = info->count;
    d->constraintResults = convertSets(info->constraints);
    // kindData is an untyped pointer whose record type follows from the kind text alone. A new
    // kind needs a branch of its own here before its data can be read.
    if (d->kind == u"pickone") {
      for (auto* o = static_cast<const CDB_PluginOptionRecord*>(info->kindData); o; o = o->next) {
        auto set = makeShared<ItemValueSet>();
        set->name = TextOf(o->name);
        set->displayText = TextOf(o->displayText);
        set->disabled = o->disabled == 1;
        for (const CDB_PluginTextNode* t = o->dataValues; t; t = t->next)
          set->dataValueTexts.push_back(TextOf(t->text));
        set->constraintDescriptions = convertSets(o->constraints);
        d->kindData.options.push_back(set);
      }
    } else if ((d->kind == u"string" || d->kind == u"table") && info->kindData) {
      auto* s = static_cast<const CDB_PluginStringData*>(info->kindData);
      d->kindData.hasLimit = true;
      d->kindData.limit = {uint32_t(s->minLength), uint32_t(s->maxLength), TextOf(s->charType),
                           uint8_t(s->extraFlag == 1), uint8_t(s->required == 1)};
    } else if (d->kind == u"range" && info->kindData) {
      auto* r = static_cast<const CDB_PluginRangeData*>(info->kindData);
      d->kindData.hasRange = true;
      d->kindData.range = {r->minValue, r->maxValue, r->step, magnificationOfDecimals(r->decimals)};
    }
  }
  host_->releaseRecord(name_, info);
  return d;
}

bool PluginAccess::setItemValue(const Text& item, const Text& value) {
  return host_ && host_->setItemValue(name_, item, value) == 1;
}

bool PluginAccess::checkItem(const Text& item) {
  if (!host_) return false;
  int32_t result = 0;
  host_->checkItem(name_, item, &result);
  return result == 1;
}

std::vector<std::unique_ptr<CapsItem>> PluginAccess::makeItems(ItemTable&) {
  std::vector<std::unique_ptr<CapsItem>> items;
  // The names are rebuilt along with the items, and only for kinds that gave an item.
  // collectDependencies reads this list, so it has to match the items in the table.
  itemNames_.clear();
  for (const PluginItemDefinition& d : listDefinitions())
    if (auto item = makePluginItem(this, d)) {
      itemNames_.push_back(d.name);
      items.push_back(std::move(item));
    }
  return items;
}

std::unique_ptr<CapsItem> makePluginItem(PluginAccess* access, const PluginItemDefinition& d) {
  if (!access) return nullptr;
  if (d.kind == u"pickone") return std::make_unique<PluginPickOneItem>(d, access);
  if (d.kind == u"string") return std::make_unique<PluginStringItem>(d, access);
  if (d.kind == u"range") return std::make_unique<PluginRangeItem>(d, access);
  if (d.kind == u"table") return std::make_unique<PluginTableItem>(d, access);
  return nullptr;
}

PluginItem::PluginItem(const PluginItemDefinition& d, PluginAccess* access)
    : CapsItem(d.name, d.category, d.defaultText, d.hidden, d.order, {}, {}),
      kind_(d.kind),
      access_(access),
      resettable_(d.resettable) {
  pluginItem_ = true;
}

const Text& PluginItem::getCurrentValue() {
  // The returned reference is to a member that the next call overwrites; a caller that keeps a
  // value across calls should use getCurrentValueCopy, which leaves the member alone.
  currentValue_ = access_->getPluginValue(texts_->name);
  return currentValue_;
}

Text PluginItem::getCurrentValueCopy() { return access_->getPluginValue(texts_->name); }

ItemDescriptionPtr PluginItem::getDescription() {
  auto d = access_->describeFromPlugin(texts_->name);
  d->defaultValue = defaultValue_;
  if (fixedValue_) fixedValue_->lockDescription(*d);
  return d;
}

bool PluginItem::refresh() { return access_->checkItem(texts_->name); }

// Names all other items of the same plug-in instead of working out which ones matter. With items
// a, b and c, item b reports a and c.
void PluginItem::collectDependencies(TextList& names) const {
  for (const Text& other : access_->itemNames())
    if (other != texts_->name) names.push_back(other);
}

bool PluginItem::setDefaultValue(const Text& value) {
  if (!isSelectable(value)) return false;
  defaultValue_ = value;
  access_->setItemValue(texts_->name, value);
  return true;
}

// Mode 1 asks isAllowed rather than isSelectable, so for a pick-one item the default can come back
// even while its option is disabled.
bool PluginItem::resetToDefault() { return resettable_ && writeValue(defaultValue_, 1); }

bool PluginItem::writeValue(const Text& value, int32_t mode) {
  bool ok = mode == 0 ? isSelectable(value) : isAllowed(value);
  return ok && access_->setItemValue(texts_->name, value);
}

bool PluginPickOneItem::setValue(const Text& value, int32_t mode) {
  if (fixedValue_ && !fixedValue_->allows(value)) return false;
  return writeValue(value, mode);
}

// The fixed value is a second chance: it is applied only when the plug-in's own check of the item
// fails, and its outcome then decides the result.
bool PluginPickOneItem::refresh() {
  if (access_->checkItem(texts_->name)) return true;
  return fixedValue_ ? fixedValue_->applyToItem(*this) : false;
}

// Drops what the plug-in does not offer and leaves either a single value or a list, never both.
// With options a and b, value a and list (b, x) become value a and an empty list; value x and the
// same list become an empty value and list (b). False means nothing usable is left.
bool PluginPickOneItem::filterFixedValue(Text& value, TextList& values) {
  if (!value.empty() && !isAllowed(value)) value.clear();
  TextList kept;
  for (const Text& v : values)
    if (isAllowed(v)) kept.push_back(v);
  values.swap(kept);
  if (!value.empty() && !values.empty()) {
    values.clear();
    return true;
  }
  return !value.empty() || !values.empty();
}

bool PluginPickOneItem::isAllowed(const Text& value) {
  auto d = access_->describeFromPlugin(texts_->name);
  for (auto& o : d->kindData.options)
    if (o->name == value) return true;
  return false;
}

bool PluginPickOneItem::isSelectable(const Text& value) {
  auto d = access_->describeFromPlugin(texts_->name);
  if (d->disabled) return false;
  for (auto& o : d->kindData.options)
    if (o->name == value && !o->disabled) return true;
  return false;
}

bool PluginStringItem::setValue(const Text& value, int32_t mode) {
  if (fixedValue_) return false;
  return writeValue(value, mode);
}

// A string item can be fixed to one value only, so the list is discarded whatever it holds and the
// single value alone decides.
bool PluginStringItem::filterFixedValue(Text& value, TextList& values) {
  values.clear();
  return isAllowed(value);
}

bool PluginStringItem::writeValue(const Text& value, int32_t mode) {
  if (mode == 0 || mode == 1) return PluginItem::writeValue(value, mode);
  // Mode 2 repairs a value that is too long. The character type is checked before the cut, since
  // shortening is not meant to hide a wrong character, and the shortened copy goes through mode 0
  // so that it meets the full test again.
  if (mode != 2) return false;
  if (isSelectable(value)) return access_->setItemValue(texts_->name, value);
  auto d = access_->describeFromPlugin(texts_->name);
  if (d->kind != kind_ || !d->kindData.hasLimit) return false;
  if (!passesCharType(value, d->kindData.limit.charType)) return false;
  Text copy = value;
  if (!truncateToSpec(copy, d->kindData.limit)) return false;
  return PluginItem::writeValue(copy, 0);
}

bool PluginStringItem::isAllowed(const Text& value) {
  auto d = access_->describeFromPlugin(texts_->name);
  return d->kindData.hasLimit && passesSpec(value, d->kindData.limit, true);
}

bool PluginStringItem::isSelectable(const Text& value) {
  auto d = access_->describeFromPlugin(texts_->name);
  if (d->disabled) return false;
  return d->kindData.hasLimit && passesSpec(value, d->kindData.limit, true);
}

// Both bounds are inclusive: with a range of 1 to 10, 10 passes and 11 does not. The bounds are
// read from the plug-in at each call, so a change there takes effect at once.
bool PluginRangeItem::isValueInRange(const Text& value) {
  auto d = access_->describeFromPlugin(texts_->name);
  if (!d->kindData.hasRange) return false;
  int32_t n = parseDecimal(value);
  return n >= d->kindData.range.minValue && n <= d->kindData.range.maxValue;
}

bool PluginRangeItem::isSelectable(const Text& value) {
  if (access_->describeFromPlugin(texts_->name)->disabled) return false;
  return isValueInRange(value);
}

bool PluginTableItem::isAllowed(const Text& value) {
  auto d = access_->describeFromPlugin(texts_->name);
  return d->kindData.hasLimit && checkTableText(value, d->kindData.limit);
}

bool PluginTableItem::isSelectable(const Text& value) {
  auto d = access_->describeFromPlugin(texts_->name);
  if (d->disabled) return false;
  return d->kindData.hasLimit && checkTableText(value, d->kindData.limit);
}

}  // namespace capsdb
