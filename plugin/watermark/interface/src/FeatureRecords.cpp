/*
 * Builds the plain record chains that describe a feature set, or one feature in detail, and frees
 * them again. A record begins with a tag, and ReleaseFeatureRecord() reads that tag to decide
 * which texts and sub-records go with it. The memory comes from calloc and goes back through free,
 * so a field not yet filled is null and a half-built record can be released at any point. While a
 * chain grows, a RecordHolder owns its head; release() then hands it to the caller.
 */
#include "FeatureRecords.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "StringUtil.h"
#include "WatermarkConstraint.h"
#include "WatermarkFeatureSet.h"

namespace {

template <typename Record>
Record* makeRecord(uint32_t tag) {
  // Zeroed memory matters here: a next or text pointer that is never set stays null, which the
  // release code takes as the end of a chain or as nothing to free.
  void* block = std::calloc(1, sizeof(Record));
  if (!block) throw std::bad_alloc();
  auto* record = static_cast<Record*>(block);
  record->tag = tag;
  return record;
}

// The extra zeroed element is the terminator, so an empty text gives a block of one character and
// not a null pointer.
char16_t* copyText(const std::u16string& text) {
  auto* copy = static_cast<char16_t*>(std::calloc(text.size() + 1, sizeof(char16_t)));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  return copy;
}

void freeText(char16_t* text) { std::free(text); }

int32_t number(const std::u16string& text) { return ParseFixedPoint(text, 0); }

// Records under construction are owned here until they are handed out.
struct RecordHolder {
  void* record = nullptr;
  ~RecordHolder() { ReleaseFeatureRecord(record); }
  // Gives up ownership: the pointer is cleared so that the destructor then releases nothing.
  void* release() {
    void* r = record;
    record = nullptr;
    return r;
  }
};

FeatureOptionRecord* makeOptions(const WatermarkFeatureDef& d) {
  // Only these two features show their option text as it stands; the options of the others get an
  // empty displayText, not a null one.
  const bool displayed = d.name == u"wmk_namelist" || d.name == u"wmk_font";
  RecordHolder first;
  // The holder's own pointer serves as the first link, so the chain is owned from its first record
  // on. The link then moves to the next field of the newest record, which appends in order without
  // a special case for the head.
  FeatureOptionRecord** link = reinterpret_cast<FeatureOptionRecord**>(&first.record);
  for (const std::u16string& option : d.options) {
    // Linked in before its texts are copied, so that a failed allocation further down releases
    // this record with the rest.
    FeatureOptionRecord* pick = makeRecord<FeatureOptionRecord>(featuretag::kPick);
    *link = pick;
    pick->name = copyText(option);
    pick->displayText = copyText(displayed ? option : std::u16string());
    pick->value = makeRecord<FeatureOptionValueRecord>(featuretag::kValue);
    pick->value->value = copyText(option);
    link = &pick->next;
  }
  return static_cast<FeatureOptionRecord*>(first.release());
}

// The kind text picks the record type. The result is null for a kind other than these four, and
// also for a pickone without options, as makeOptions() then has no head to return.
void* makeKindRecord(const WatermarkFeatureDef& d) {
  if (d.kind == u"pickone") return makeOptions(d);
  if (d.kind == u"range") {
    auto* range = makeRecord<FeatureRangeRecord>(featuretag::kRange);
    range->minimum = number(d.rangeMin);
    range->maximum = number(d.rangeMax);
    range->one = 1;
    range->decimals = number(d.rangeDecimals);
    return range;
  }
  if (d.kind == u"string") {
    // The text copied below can fail to allocate; the holder then frees the record that is already
    // there.
    RecordHolder holder;
    auto* text = makeRecord<FeatureStringRecord>(featuretag::kString);
    holder.record = text;
    text->minLength = number(d.stringMinLength);
    text->maxLength = number(d.stringMaxLength);
    text->charCheck = copyText(u"nocheck");
    return holder.release();
  }
  if (d.kind == u"table") {
    RecordHolder holder;
    auto* table = makeRecord<FeatureTableRecord>(featuretag::kTable);
    holder.record = table;
    table->columns = copyText(std::u16string());
    table->tableValue2 = number(d.tableValue2);
    table->tableValue1 = number(d.tableValue1);
    table->one = 1;
    return holder.release();
  }
  return nullptr;
}

// Copies the constraint chain in order, with a chain of conditions under each record. The active
// flag is the one the last evaluation left; nothing is evaluated here.
FeatureConstraintRecord* makeConstraints(const WatermarkConstraint* node) {
  RecordHolder first;
  FeatureConstraintRecord** link = reinterpret_cast<FeatureConstraintRecord**>(&first.record);
  for (; node; node = node->next.get()) {
    FeatureConstraintRecord* cons = makeRecord<FeatureConstraintRecord>(featuretag::kConstraint);
    *link = cons;
    cons->active = node->active ? 1 : 0;
    // Starts afresh for each constraint, so the conditions hang on their own record and are
    // released with it.
    FeatureConditionRecord** term = &cons->conditions;
    for (const WatermarkCondition* c = node->condition.get(); c; c = c->next.get()) {
      FeatureConditionRecord* cond = makeRecord<FeatureConditionRecord>(featuretag::kCondition);
      *term = cond;
      cond->name = copyText(c->featureName);
      cond->value = copyText(c->value);
      cond->op = copyText(c->op);
      term = &cond->next;
    }
    link = &cons->next;
  }
  return static_cast<FeatureConstraintRecord*>(first.release());
}

// Frees the rest of the chain before the record itself, by recursion, so the stack used grows with
// the length of the chain.
template <typename Record>
void releaseNext(Record* record) {
  if (record->next) ReleaseFeatureRecord(record->next);
}

}  // namespace

// Null features and features without a definition are left out, so the chain can be shorter than
// the set. A set with nothing usable gives null.
FeatureInfoRecord* MakeFeatureList(const WatermarkFeatureSet& set) {
  RecordHolder first;
  FeatureInfoRecord** link = reinterpret_cast<FeatureInfoRecord**>(&first.record);
  for (const WatermarkFeatureRef& feature : set.features()) {
    if (!feature) continue;
    const WatermarkFeatureDefRef d = feature->getDefinition();
    if (!d) continue;
    FeatureInfoRecord* info = makeRecord<FeatureInfoRecord>(featuretag::kInfo);
    *link = info;
    info->name = copyText(d->name);
    info->empty = copyText(std::u16string());
    info->defaultValue = copyText(d->defaultValue);
    info->hostAttributeA = d->hostAttributeA ? 1 : 0;
    info->priority = d->priority;
    info->kind = copyText(d->kind);
    info->hostAttributeB = d->hostAttributeB ? 1 : 0;
    link = &info->next;
  }
  return static_cast<FeatureInfoRecord*>(first.release());
}

FeatureItemRecord* MakeFeatureItem(WatermarkFeatureSet& set, const char16_t* name) {
  if (!name) return nullptr;
  // The refresh comes before anything is copied, and the feature is looked up again after it, so
  // the record is built from what the set holds then.
  if (const WatermarkFeatureRef feature = set.findFeature(name)) feature->refresh();
  const WatermarkFeatureRef feature = set.findFeature(name);
  const WatermarkFeatureDefRef d = feature ? feature->getDefinition() : nullptr;
  if (!d) return nullptr;
  RecordHolder holder;
  FeatureItemRecord* item = makeRecord<FeatureItemRecord>(featuretag::kItem);
  holder.record = item;
  item->name = copyText(d->name);
  item->currentValue = copyText(d->currentValue);
  item->hostAttributeA = d->hostAttributeA ? 1 : 0;
  item->kind = copyText(d->kind);
  item->kindRecord = makeKindRecord(*d);
  // The kindRecord of a pickone is the head of a chain, and this is its length: three options give
  // three linked records and a count of 3.
  if (d->kind == u"pickone") item->optionCount = static_cast<uint32_t>(d->options.size());
  if (d->constraint) {
    // Tells whether some constraint in the chain is active; the chain itself is passed on whether
    // or not one is.
    item->constrained = d->constraint->anyActive() ? 1 : 0;
    item->constraints = makeConstraints(d->constraint.get());
  }
  return static_cast<FeatureItemRecord*>(holder.release());
}

// Frees a record with everything it points to. A chain is released through its head alone;
// releasing a later record as well would free it twice.
void ReleaseFeatureRecord(void* record) {
  if (!record) return;
  switch (*static_cast<const uint32_t*>(record)) {
    case featuretag::kInfo: {
      auto* r = static_cast<FeatureInfoRecord*>(record);
      freeText(r->name), freeText(r->empty), freeText(r->defaultValue), freeText(r->kind);
      releaseNext(r);
      break;
    }
    case featuretag::kItem: {
      auto* r = static_cast<FeatureItemRecord*>(record);
      freeText(r->name), freeText(r->currentValue), freeText(r->kind);
      // The kind is not needed here: the sub-record carries its own tag, and null is ignored.
      ReleaseFeatureRecord(r->kindRecord);
      ReleaseFeatureRecord(r->constraints);
      break;
    }
    case featuretag::kPick: {
      auto* r = static_cast<FeatureOptionRecord*>(record);
      releaseNext(r);
      ReleaseFeatureRecord(r->value);
      ReleaseFeatureRecord(r->unused48);
      freeText(r->name), freeText(r->displayText);
      break;
    }
    case featuretag::kValue: {
      auto* r = static_cast<FeatureOptionValueRecord*>(record);
      ReleaseFeatureRecord(r->next);
      freeText(r->value);
      break;
    }
    case featuretag::kRange:
      // Holds numbers only, so the block itself is all there is to free.
      break;
    case featuretag::kString:
      freeText(static_cast<FeatureStringRecord*>(record)->charCheck);
      break;
    case featuretag::kTable:
      freeText(static_cast<FeatureTableRecord*>(record)->columns);
      break;
    case featuretag::kConstraint: {
      auto* r = static_cast<FeatureConstraintRecord*>(record);
      releaseNext(r);
      ReleaseFeatureRecord(r->conditions);
      break;
    }
    case featuretag::kCondition: {
      auto* r = static_cast<FeatureConditionRecord*>(record);
      releaseNext(r);
      freeText(r->name), freeText(r->value), freeText(r->op);
      break;
    }
    default:
      return;  // "VALU" and anything unknown: not ours
  }
  // Reached from each case that breaks, after the sub-records are gone, because their pointers lie
  // in this block.
  std::free(record);
}
