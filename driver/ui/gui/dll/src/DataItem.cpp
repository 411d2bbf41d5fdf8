/*
 * Implements the values a definition is made of: late-bound functions, arrays and hashes, and
 * turns a list of actions into a chain of commands. A function item yields a binding once its
 * function and target are set. collectFunctionItems reads such a list in order and gives each
 * binding the plain values that follow it as arguments.
 */
#include "DataItem.h"

#include <boost/lexical_cast.hpp>
#include <limits>
#include <new>

#include "Command.h"
#include "MakeShared.h"
#include "TypeRegistry.h"

// Each call asks the function for a binding anew, so arguments added to one result do not show up
// in the next.
AnyRef DI::Function::value() {
  try {
    if (!function_ || !target_) return {};
    return function_->call(target_);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

namespace DI::Set {

namespace {

// The key as the lexical cast reads an unsigned size: decimal digits that use
// up the whole key.
size_t indexOfKey(const std::u16string& key) {
  size_t index = 0;
  for (char16_t unit : key) {
    if (unit < u'0' || unit > u'9') throw boost::bad_lexical_cast(typeid(std::u16string), typeid(size_t));
    const size_t digit = static_cast<size_t>(unit - u'0');
    // Checks before multiplying, as the product could wrap. With a 64-bit size,
    // 1844674407370955161 may still take the digit 5, which gives the largest value, but the digit
    // 6 throws.
    if (index > (std::numeric_limits<size_t>::max() - digit) / 10)
      throw boost::bad_lexical_cast(typeid(std::u16string), typeid(size_t));
    index = index * 10 + digit;
  }
  return index;
}

}  // namespace

// The key serves just to refuse duplicates: a second item under the same non-empty key is dropped,
// while items without a key are all appended.
void Array::add(DataItemRef item, const std::u16string& key) {
  if (!items_) items_ = makeShared(new ItemList);
  if (!item) return;
  if (!key.empty() && !keys_.insert(key).second) return;
  items_->push_back(std::move(item));
}

// Here the key is a position, not the key given to add: "2" gives the third item. A position past
// the end gives an empty reference, but a key with other characters than digits throws if the
// array has items.
DataItemRef Array::get(const std::u16string& key) {
  if (key.empty() || !items_ || items_->empty()) return {};
  const size_t index = indexOfKey(key);
  return index < items_->size() ? (*items_)[index] : DataItemRef();
}

void Hash::add(DataItemRef item, const std::u16string& key) {
  if (!entries_) entries_ = makeShared(new ItemMap);
  if (!item || key.empty()) return;
  // emplace leaves an existing entry alone, so the first item under a key stays.
  entries_->emplace(key, std::move(item));
}

DataItemRef Hash::get(const std::u16string& key) {
  if (!entries_) return {};
  const auto found = entries_->find(key);
  return found == entries_->end() ? DataItemRef() : found->second;
}

std::vector<std::u16string> Hash::keys() {
  std::vector<std::u16string> out;
  if (entries_)
    for (const auto& entry : *entries_) out.push_back(entry.first);
  return out;
}

}  // namespace DI::Set

namespace {

// Appends the item to the command's arguments; arrays are flattened.
void addArgument(Command& command, const DataItemRef& item) {
  const std::u16string type = item->type();
  if (type == ItemType::kInteger) {
    command.addIntArgument(*valueAs<int32_t>(item->value()));
  } else if (type == ItemType::kBoolean) {
    command.addBoolArgument(*valueAs<bool>(item->value()));
  } else if (type == ItemType::kString) {
    command.addTextArgument(*valueAs<std::u16string>(item->value()));
  } else if (type == ItemType::kArray) {
    if (auto list = valueAs<DI::Set::ItemList>(item->value()))
      for (const DataItemRef& element : *list)
        if (element) addArgument(command, element);
  }
}

}  // namespace

// For the list f, "A", 3, g, "B" the result is f with the arguments "A" and 3, followed by g with
// "B". Values ahead of the first function are dropped. A function that yields no binding is left
// out together with its values, because current is then empty.
std::shared_ptr<CommandBinding> collectFunctionItems(const DataItemRef& actions) {
  if (!actions) return {};
  auto list = valueAs<DI::Set::ItemList>(actions->value());
  if (!list || list->empty()) return {};
  std::shared_ptr<CommandBinding> result;
  std::shared_ptr<CommandBinding> current;
  for (const DataItemRef& item : *list) {
    if (!item) continue;
    if (item->type() == ItemType::kFunction) {
      current = valueAs<CommandBinding>(item->value());
      if (!current) continue;
      if (!result)
        result = current;
      else
        result->append(current);
    } else if (current && current->command()) {
      addArgument(*current->command(), item);
    }
  }
  return result;
}
