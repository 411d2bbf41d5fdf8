// The "@" references of the model data.
#pragma once

#include <functional>
#include <memory>

#include "CapsDbBase.h"

namespace capsdb {

class ItemTable;
using TextListPtr = std::shared_ptr<TextList>;

// Name expansion of a condition's left side.
TextListPtr expandNames(ItemTable* table, const Text& text);
// Value expansion; the table may be null (construction and cache reading).
TextListPtr expandValues(ItemTable* table, const Text& text);

// The user's measurement system: "0" metric, "1" U.S., empty when it cannot
// be read. The default asks the platform's locale (LOCALE_IMEASURE); tests
// replace it.
using MeasureQuery = std::function<std::string()>;
void setMeasureQuery(MeasureQuery query);
std::string queryMeasureSystem();

// Every item name that the expansion of the text may read, for the
// dependency index of the recompute.
void referenceDependencies(const Text& text, TextList& names);

}  // namespace capsdb
