/*
 * Reads typed values out of a layout parameter set and gives the caller's fallback when the set or
 * key is missing, the type text does not match, or the value is not of the requested C++ type. The
 * scalar getters go through read, which finds the item with matching and then converts its value;
 * getObject and getAny use matching alone. The list getters keep the elements of an array item
 * that fit and drop the others.
 */
#include "LayoutParams.h"

#include "StringUtil.h"

namespace LayoutParams {

namespace {

// The item of the key when its type matches; null otherwise.
DataItemRef matching(const Params& params, const std::u16string& key, const std::u16string& pattern) {
  if (!params) return nullptr;
  DataItemRef item = params->get(key);
  if (!item) return nullptr;
  // An empty pattern turns the type check off, so the item is returned whatever its type text
  // says.
  if (!pattern.empty() && !RegexMatch(item->type(), pattern)) return nullptr;
  return item;
}

template <class V>
V read(const Params& params, const std::u16string& key, const V& fallback, const std::u16string& pattern) {
  DataItemRef item = matching(params, key, pattern);
  if (!item) return fallback;
  auto value = valueAs<V>(item->value());
  return value ? *value : fallback;
}

}  // namespace

int32_t getInt(const Params& params, const std::u16string& key, int32_t fallback, const std::u16string& pattern) {
  return read<int32_t>(params, key, fallback, pattern);
}

int32_t getIntStrict(const Params& params, const std::u16string& key, int32_t fallback) {
  return read<int32_t>(params, key, fallback, ItemType::kInteger);
}

bool getBool(const Params& params, const std::u16string& key, bool fallback, const std::u16string& pattern) {
  return read<bool>(params, key, fallback, pattern);
}

std::u16string getText(const Params& params, const std::u16string& key, const std::u16string& fallback,
                       const std::u16string& pattern) {
  // A set that exists but has no entries gives an empty text, not the fallback; a null set skips
  // this line and does get the fallback. With the fallback "auto" the results are "" and "auto".
  if (params && !params->entries()) return {};
  return read<std::u16string>(params, key, fallback, pattern);
}

AnyRef getObject(const Params& params, const std::u16string& key, const AnyRef& fallback,
                 const std::u16string& pattern) {
  if (params && !params->entries()) return {};
  DataItemRef item = matching(params, key, pattern);
  return item ? item->value() : fallback;
}

DataItemRef getAny(const Params& params, const std::u16string& key, const std::u16string& pattern) {
  return matching(params, key, pattern);
}

namespace {

template <class V>
std::vector<V> readList(const Params& params, const std::u16string& key, const std::u16string& elementType) {
  std::vector<V> values;
  DataItemRef item = matching(params, key, ItemType::kArray);
  auto list = item ? valueAs<DI::Set::ItemList>(item->value()) : nullptr;
  if (!list) return values;
  for (const DataItemRef& element : *list) {
    // Element types are compared exactly, not by pattern. Unfit elements are skipped, so the
    // result can be shorter than the array and its indexes need not agree with the array's.
    if (!element || element->type() != elementType) continue;
    if (auto value = valueAs<V>(element->value())) values.push_back(*value);
  }
  return values;
}

}  // namespace

std::vector<std::u16string> getTextList(const Params& params, const std::u16string& key) {
  return readList<std::u16string>(params, key, ItemType::kString);
}

std::vector<int32_t> getIntegerList(const Params& params, const std::u16string& key) {
  return readList<int32_t>(params, key, ItemType::kInteger);
}

}  // namespace LayoutParams
