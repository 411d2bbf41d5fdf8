#include "BuiltInItems.h"

#include "ItemTable.h"
#include "PickOneItem.h"

namespace capsdb {

ImportNameItem::ImportNameItem(ImportNameFetcher fetcher)
    : CapsItem(u"wimportname", u"feature", Text(), false, 300, {}, {}), fetcher_(std::move(fetcher)) {}

const Text& ImportNameItem::getCurrentValue() {
  if (pending_) {
    pending_ = false;
    Text name;
    if (fetcher_ && fetcher_(name))
      currentValue_ = name;
    else
      currentValue_ = defaultValue_;
  }
  return currentValue_;
}

ItemDescriptionPtr ImportNameItem::getDescription() {
  getCurrentValue();
  auto d = CapsItem::getDescription();
  d->kind = getKind();
  return d;
}

namespace {

// The item behind the device portal button: a string item that stays empty
// (a set is accepted and dropped). Its rule reads the printer's address,
// which may have to be asked of the device: it is evaluated only when the
// button is described, never by a recompute.
class DevicePortalItem : public CapsItem {
 public:
  explicit DevicePortalItem(RuleList rules)
      : CapsItem(u"btn_deviceportal", u"feature", Text(), false, 800, {}, std::move(rules)) {}
  bool setValue(const Text&, int32_t) override { return true; }
  using CapsItem::setValue;
  bool refresh() override { return false; }
  void collectDependencies(TextList&) const override {}
  ItemDescriptionPtr getDescription() override {
    applyRules();
    auto d = CapsItem::getDescription();
    d->kind = getKind();
    return d;
  }
  Text getKind() const override { return u"string"; }
  bool serialize(StreamWriter&) override { return true; }
  Text getDataValueText(int32_t) override { return defaultValue_; }
};

}  // namespace

std::unique_ptr<CapsItem> makeDevicePortalItem(ItemTable& table) {
  try {
    ConditionList conditions;
    conditions.push_back(std::make_unique<ConditionExpression>(&table, u"wimportname", u"==", Text()));
    RuleList rules;
    rules.push_back(std::make_unique<ConditionSet>(&table, ValueText(), ValueText(), std::move(conditions)));
    return std::make_unique<DevicePortalItem>(std::move(rules));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace capsdb
