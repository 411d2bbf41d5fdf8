/*
 * Holds one choice of a pick-one item. Its name, data values, ids and attributes sit in a shared
 * block that is constant once built, while rules and display text belong to each object. Copies
 * made for another table share the block and get their own rules, so changing data values builds a
 * new block. Options go to and from a stream in one fixed field order common to plain and alias
 * options. An alias also consults a base option, which is linked once the whole option list
 * exists.
 */
#include "PickOneItem.h"

namespace capsdb {

// The id lists arrive local first, while Data takes optionIds first. Both have the same type, so
// swapping them would compile unnoticed.
PickOneOption::PickOneOption(Text name, RuleList constraints, DataValuePtrList dataValues, TextPairList attributes,
                             TextList pluginFunctions, Int32List localOptionIds, Int32List optionIds)
    : data_(std::make_shared<const Data>(Data{std::move(name), std::move(dataValues), std::move(optionIds),
                                              std::move(localOptionIds), std::move(pluginFunctions),
                                              std::move(attributes)})),
      constraints_(std::move(constraints)) {}


std::shared_ptr<ItemValueSet> PickOneOption::getDescription() {
  auto d = makeShared<ItemValueSet>();
  d->name = data_->name;
  d->displayText = displayText_;
  for (auto& v : data_->dataValues) d->dataValueTexts.push_back(v->getText());
  // One held rule disables the option, but the loop goes on so that the description carries the
  // result of each held rule.
  for (auto& rule : constraints_) {
    if (!rule->hasHeld()) continue;
    d->constraintDescriptions.push_back(rule->getResult());
    d->disabled = true;
  }
  return d;
}

Text PickOneOption::getDataValueText(int32_t id) const {
  for (auto& v : data_->dataValues)
    if (v->getId() == id) return v->getText();
  return Text();
}

bool PickOneOption::isConstrained() { return evaluateAll(constraints_); }

std::shared_ptr<ItemValueEntry> PickOneOption::getEntry() const {
  auto e = makeShared<ItemValueEntry>();
  e->name = data_->name;
  e->displayText = displayText_;
  for (auto& v : data_->dataValues) e->dataValueTexts.push_back(v->getText());
  return e;
}

// Moves the caller's values in and leaves that list empty. A new block is built because copies
// made by copyFor may share the old one and must keep their values; d stays valid until the
// assignment replaces data_.
void PickOneOption::setDataValues(DataValuePtrList& values) {
  const Data& d = *data_;
  data_ = std::make_shared<const Data>(
      Data{d.name, std::move(values), d.optionIds, d.localOptionIds, d.pluginFunctions, d.attributes});
  values.clear();
}

// The field order must match readRecord step for step, with each list preceded by its count. A
// field added here has to be added there, and caches already stored then no longer fit.
void PickOneOption::writeBody(StreamWriter& out) const {
  const Data& d = *data_;
  out.putText(d.name);
  writeRules(out, constraints_);
  out.putI32(int32_t(d.dataValues.size()));
  for (auto& v : d.dataValues) v->serialize(out);
  out.putText(displayText_);
  out.putI32(int32_t(d.optionIds.size()));
  for (int32_t id : d.optionIds) out.putI32(id);
  out.putI32(int32_t(d.localOptionIds.size()));
  for (int32_t id : d.localOptionIds) out.putI32(id);
  out.putI32(int32_t(d.attributes.size()));
  for (auto& a : d.attributes) {
    out.putText(a.first);
    out.putText(a.second);
  }
  // The plug-in function entries: a device update matches them against the
  // functions the device reports, on a cached model as on a fresh one.
  out.putI32(int32_t(d.pluginFunctions.size()));
  for (auto& f : d.pluginFunctions) out.putText(f);
}

// readRecord starts at the name, so whoever reads the stream must consume this tag first and use
// it to pick the right read().
bool PickOneOption::serialize(StreamWriter& out) const {
  out.putText(u"poe");
  writeBody(out);
  return true;
}

namespace {
bool readIds(StreamReader& in, Int32List& ids) {
  int32_t n = 0;
  if (!in.getCount(n, 4)) return false;
  ids.clear();
  ids.reserve(size_t(n));
  for (int32_t i = 0; i < n && !in.isShort(); ++i) {
    int32_t id = 0;
    in.getI32(id);
    ids.push_back(id);
  }
  return !in.isShort();
}
}  // namespace

// Fills a fresh, still writable block and makes it the constant data_ only at the end. The loops
// stop as soon as the stream runs short, and false then tells that the option is incomplete.
bool PickOneOption::readRecord(StreamReader& in, ItemTable* table) {
  auto d = std::make_shared<Data>();
  in.getText(d->name);
  readRules(in, table, constraints_);
  int32_t n = 0;
  in.getCount(n, 8);
  for (int32_t i = 0; i < n && !in.isShort(); ++i) {
    int32_t id = 0;
    Text text;
    in.getI32(id);
    in.getText(text);
    d->dataValues.push_back(std::make_unique<OptionDataValue>(id, std::move(text)));
  }
  in.getText(displayText_);
  readIds(in, d->optionIds);
  readIds(in, d->localOptionIds);
  n = 0;
  in.getCount(n, 16);
  for (int32_t i = 0; i < n && !in.isShort(); ++i) {
    Text a, b;
    in.getText(a);
    in.getText(b);
    d->attributes.emplace_back(std::move(a), std::move(b));
  }
  n = 0;
  in.getCount(n, 4);
  d->pluginFunctions.reserve(size_t(n));
  for (int32_t i = 0; i < n && !in.isShort(); ++i) {
    Text f;
    in.getText(f);
    d->pluginFunctions.push_back(std::move(f));
  }
  data_ = std::move(d);
  return !in.isShort();
}

std::unique_ptr<PickOneOption> PickOneOption::read(StreamReader& in, ItemTable* table) {
  std::unique_ptr<PickOneOption> option(new PickOneOption(nullptr));  // the body gives the data
  option->readRecord(in, table);
  return option;
}

std::unique_ptr<PickOneOption> AliasOption::read(StreamReader& in, ItemTable* table) {
  std::unique_ptr<PickOneOption> option(new AliasOption(nullptr));
  option->readRecord(in, table);
  return option;
}

std::shared_ptr<ItemValueSet> AliasOption::getDescription() {
  auto d = PickOneOption::getDescription();
  if (baseOption_) {
    auto base = baseOption_->getDescription();
    // The base's reasons replace the alias's own in the list, yet disabled still counts both: an
    // alias held by its own rule alone ends up disabled with no descriptions.
    d->constraintDescriptions = base->constraintDescriptions;
    d->disabled = d->disabled || !d->constraintDescriptions.empty();
  }
  return d;
}

bool AliasOption::isConstrained() {
  // Both sides are evaluated before they are combined; writing the calls inside the || would skip
  // the base's rules whenever the alias's own rules hold.
  bool own = PickOneOption::isConstrained();
  if (!baseOption_) return false;
  bool base = baseOption_->isConstrained();
  return own || base;
}

bool AliasOption::serialize(StreamWriter& out) const {
  out.putText(u"ariaspoe");
  writeBody(out);
  return true;
}

// Rules are copied against the new table, since they refer to its items. The base link of an alias
// is not carried over here, as it would point into the source's options.
void PickOneOption::copyInto(PickOneOption& to, ItemTable* table) const {
  to.constraints_ = copyRules(constraints_, table);
  to.displayText_ = displayText_;
}

std::unique_ptr<PickOneOption> PickOneOption::copyFor(ItemTable* table) const {
  std::unique_ptr<PickOneOption> option(new PickOneOption(data_));
  copyInto(*option, table);
  return option;
}

std::unique_ptr<PickOneOption> AliasOption::copyFor(ItemTable* table) const {
  std::unique_ptr<PickOneOption> option(new AliasOption(data_));
  copyInto(*option, table);
  return option;
}

void linkMediaTypeAliases(const Text& itemName, const OptionList& options) {
  if (options.empty() || !containsText(itemName, u"_mediatype")) return;
  PickOneOption* plain = nullptr;
  for (auto& o : options)
    if (o->name() == u"plain") {
      plain = o.get();
      break;
    }
  // The cast relies on isAlias() being true for AliasOption objects only. Without an option named
  // plain, the base is set to null.
  for (auto& o : options)
    if (o->isAlias() && startsWithText(o->name(), u"+")) static_cast<AliasOption&>(*o).setBaseOption(plain);
}

}  // namespace capsdb
