// The range item: a whole number between a minimum and a maximum.
#pragma once

#include "CapsItem.h"

namespace capsdb {

// Represents an integer setting whose current value is held as text, next to a RangeBlock that
// describes its limits. Values arrive as text too, so the private range check takes text, not a
// number.
class RangeItem : public CapsItem {
 public:
  RangeItem(Text name, Text category, Text valueText, bool hidden, int32_t order, DataInfoList dataInfos,
            RuleList constraints, int32_t minValue, int32_t maxValue, int32_t step, int32_t magnification);
  RangeItem() = default;

  // Declaring this overload hides the base class's other setValue overloads; the using-declaration
  // below keeps them callable on a RangeItem.
  bool setValue(const Text& value, int32_t mode) override;
  using CapsItem::setValue;
  ItemDescriptionPtr getDescription() override;
  bool setDefaultValue(const Text& value) override;
  Text getKind() const override { return u"range"; }
  bool serialize(StreamWriter& out) override;
  // The argument is ignored.
  Text getDataValueText(int32_t) override { return currentValue_; }

  static std::unique_ptr<RangeItem> read(StreamReader& in, ItemTable* table);
  std::unique_ptr<CapsItem> copyFor(ItemTable* table) const override;
  const RangeBlock& range() const { return range_; }

 private:
  bool inRange(const Text& value) const;
  RangeBlock range_;
};

}  // namespace capsdb
