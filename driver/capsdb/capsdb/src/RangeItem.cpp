/*
 * Keeps an option whose value is text holding a decimal number and accepts it only between a
 * minimum and a maximum. Both setters run the same range test before they store anything, so a
 * refused value leaves the item unchanged. The range numbers follow the base record in the stream,
 * so the writer and reader must keep the same field order.
 */
#include "RangeItem.h"

#include <typeinfo>

namespace capsdb {

RangeItem::RangeItem(Text name, Text category, Text valueText, bool hidden, int32_t order, DataInfoList dataInfos,
                     RuleList constraints, int32_t minValue, int32_t maxValue, int32_t step, int32_t magnification)
    : CapsItem(std::move(name), std::move(category), std::move(valueText), hidden, order, std::move(dataInfos),
               std::move(constraints)) {
  range_ = {minValue, maxValue, step, magnification};
}

bool RangeItem::inRange(const Text& value) const {
  // Both bounds are inside the range: with 25 to 400, "25" and "400" pass and "401" is refused.
  // Step and magnification play no part here.
  int32_t n = parseDecimal(value);
  return n >= range_.minValue && n <= range_.maxValue;
}

bool RangeItem::setValue(const Text& value, int32_t) {
  if (!inRange(value)) return false;
  currentValue_ = value;
  return true;
}

bool RangeItem::setDefaultValue(const Text& value) {
  if (!inRange(value)) return false;
  defaultValue_ = value;
  currentValue_ = value;
  return true;
}

ItemDescriptionPtr RangeItem::getDescription() {
  auto d = CapsItem::getDescription();
  d->kind = u"range";
  d->kindData.hasRange = true;
  d->kindData.range = range_;
  return d;
}

bool RangeItem::serialize(StreamWriter& out) {
  out.putText(u"range");
  writeBaseRecord(out);
  out.putI32(range_.minValue);
  out.putI32(range_.maxValue);
  out.putI32(range_.step);
  out.putI32(range_.magnification);
  return true;
}

std::unique_ptr<RangeItem> RangeItem::read(StreamReader& in, ItemTable* table) {
  std::unique_ptr<RangeItem> item;
  try {
    item.reset(new RangeItem());
  } catch (const std::bad_alloc&) {
    throw AllocationError();
  }
  readRecord(in, *item, table);
  in.getI32(item->range_.minValue);
  in.getI32(item->range_.maxValue);
  in.getI32(item->range_.step);
  in.getI32(item->range_.magnification);
  return item;
}

std::unique_ptr<CapsItem> RangeItem::copyFor(ItemTable* table) const {
  // An object of a derived class gives null rather than a copy cut down to a plain RangeItem.
  if (typeid(*this) != typeid(RangeItem)) return nullptr;
  auto item = std::make_unique<RangeItem>();
  if (!item->copyBase(*this, table)) return nullptr;
  item->range_ = range_;
  return item;
}

}  // namespace capsdb
