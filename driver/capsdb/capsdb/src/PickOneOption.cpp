#include "PickOneItem.h"

namespace capsdb {

PickOneOption::PickOneOption(Text name, RuleList constraints, DataValuePtrList dataValues, TextPairList attributes,
                             TextList pluginFunctions, Int32List localOptionIds, Int32List optionIds)
    : name_(std::move(name)),
      constraints_(std::move(constraints)),
      dataValues_(std::move(dataValues)),
      optionIds_(std::move(optionIds)),
      localOptionIds_(std::move(localOptionIds)),
      pluginFunctions_(std::move(pluginFunctions)),
      attributes_(std::move(attributes)) {}

std::shared_ptr<ItemValueSet> PickOneOption::getDescription() {
  auto d = makeShared<ItemValueSet>();
  d->name = name_;
  d->displayText = displayText_;
  for (auto& v : dataValues_) d->dataValueTexts.push_back(v->getText());
  for (auto& rule : constraints_) {
    if (!rule->hasHeld()) continue;
    d->constraintDescriptions.push_back(rule->getResult());
    d->disabled = true;
  }
  return d;
}

Text PickOneOption::getDataValueText(int32_t id) const {
  for (auto& v : dataValues_)
    if (v->getId() == id) return v->getText();
  return Text();
}

bool PickOneOption::isConstrained() { return evaluateAll(constraints_); }

std::shared_ptr<ItemValueEntry> PickOneOption::getEntry() const {
  auto e = makeShared<ItemValueEntry>();
  e->name = name_;
  e->displayText = displayText_;
  for (auto& v : dataValues_) e->dataValueTexts.push_back(v->getText());
  return e;
}

void PickOneOption::setDataValues(DataValuePtrList& values) {
  dataValues_ = std::move(values);
  values.clear();
}

void PickOneOption::writeBody(StreamWriter& out) const {
  out.putText(name_);
  writeRules(out, constraints_);
  out.putI32(int32_t(dataValues_.size()));
  for (auto& v : dataValues_) v->serialize(out);
  out.putText(displayText_);
  out.putI32(int32_t(optionIds_.size()));
  for (int32_t id : optionIds_) out.putI32(id);
  out.putI32(int32_t(localOptionIds_.size()));
  for (int32_t id : localOptionIds_) out.putI32(id);
  out.putI32(int32_t(attributes_.size()));
  for (auto& a : attributes_) {
    out.putText(a.first);
    out.putText(a.second);
  }
}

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

bool PickOneOption::readRecord(StreamReader& in, ItemTable* table) {
  in.getText(name_);
  readRules(in, table, constraints_);
  int32_t n = 0;
  in.getCount(n, 8);
  dataValues_.clear();
  for (int32_t i = 0; i < n && !in.isShort(); ++i) {
    int32_t id = 0;
    Text text;
    in.getI32(id);
    in.getText(text);
    dataValues_.push_back(std::make_unique<OptionDataValue>(id, text));
  }
  in.getText(displayText_);
  readIds(in, optionIds_);
  readIds(in, localOptionIds_);
  n = 0;
  in.getCount(n, 16);
  attributes_.clear();
  for (int32_t i = 0; i < n && !in.isShort(); ++i) {
    Text a, b;
    in.getText(a);
    in.getText(b);
    attributes_.emplace_back(a, b);
  }
  pluginFunctions_.clear();
  return !in.isShort();
}

std::shared_ptr<ItemValueSet> AliasOption::getDescription() {
  auto d = PickOneOption::getDescription();
  if (baseOption_) {
    auto base = baseOption_->getDescription();
    d->constraintDescriptions = base->constraintDescriptions;
    d->disabled = d->disabled || !d->constraintDescriptions.empty();
  }
  return d;
}

bool AliasOption::isConstrained() {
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

void PickOneOption::copyInto(PickOneOption& to, ItemTable* table) const {
  to.name_ = name_;
  to.constraints_ = copyRules(constraints_, table);
  to.dataValues_.reserve(dataValues_.size());
  for (auto& v : dataValues_) to.dataValues_.push_back(std::make_unique<OptionDataValue>(*v));
  to.displayText_ = displayText_;
  to.optionIds_ = optionIds_;
  to.localOptionIds_ = localOptionIds_;
  to.pluginFunctions_ = pluginFunctions_;
  to.attributes_ = attributes_;
}

std::unique_ptr<PickOneOption> PickOneOption::copyFor(ItemTable* table) const {
  auto option = std::make_unique<PickOneOption>();
  copyInto(*option, table);
  return option;
}

std::unique_ptr<PickOneOption> AliasOption::copyFor(ItemTable* table) const {
  auto option = std::make_unique<AliasOption>();
  copyInto(*option, table);
  return option;
}

void linkMediaTypeAliases(const Text& itemName, const std::vector<PickOneOption*>& options) {
  if (options.empty() || !containsText(itemName, u"_mediatype")) return;
  PickOneOption* plain = nullptr;
  for (PickOneOption* o : options)
    if (o->getName() == u"plain") {
      plain = o;
      break;
    }
  for (PickOneOption* o : options)
    if (o->isAlias() && startsWithText(o->getName(), u"+")) static_cast<AliasOption*>(o)->setBaseOption(plain);
}

}  // namespace capsdb
