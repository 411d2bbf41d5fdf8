// The readers of a component's layout parameters: a key's item is used only
// when its type name matches the reader's type pattern as a whole; absent
// keys and other types give the default.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataItem.h"

namespace LayoutParams {

using Params = std::shared_ptr<DI::Set::Hash>;

// On a set that never held an entry, every reader gives its default.
int32_t getInt(const Params& params, const std::u16string& key, int32_t fallback,
               const std::u16string& pattern = ItemType::kInteger);
int32_t getIntStrict(const Params& params, const std::u16string& key, int32_t fallback);
bool getBool(const Params& params, const std::u16string& key, bool fallback,
             const std::u16string& pattern = ItemType::kBoolean);
std::u16string getText(const Params& params, const std::u16string& key, const std::u16string& fallback,
                       const std::u16string& pattern = ItemType::kString);
AnyRef getObject(const Params& params, const std::u16string& key, const AnyRef& fallback,
                 const std::u16string& pattern);
// The item itself; an empty pattern accepts any type.
DataItemRef getAny(const Params& params, const std::u16string& key, const std::u16string& pattern);
// The string values of an array parameter, in order (other elements skipped).
std::vector<std::u16string> getTextList(const Params& params, const std::u16string& key);
// The integer values of an array parameter, in order (other elements skipped).
std::vector<int32_t> getIntegerList(const Params& params, const std::u16string& key);

}  // namespace LayoutParams
