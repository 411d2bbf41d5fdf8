/*
 * Maps type names to component creators, and function names to functions chosen by the object's
 * type.
 */
#include "TypeRegistry.h"

#include "StringUtil.h"

// emplace() leaves an existing entry alone, so the first registration of a name wins.
void TypeRegistry::registerType(const std::u16string& typeName, ComponentCreator creator) {
  types_.emplace(typeName, creator);
}

ComponentCreator TypeRegistry::lookupType(const std::u16string& typeName) const {
  const auto found = types_.find(typeName);
  return found == types_.end() ? nullptr : found->second;
}

// Functions are grouped by name first, then by type pattern; a repeated pair keeps the first
// function.
void TypeRegistry::registerFunction(const std::u16string& typePattern, const std::u16string& functionName,
                                    std::shared_ptr<RegisteredFunction> function) {
  functions_[functionName].emplace(typePattern, std::move(function));
}

std::shared_ptr<RegisteredFunction> TypeRegistry::lookupFunction(const std::u16string& objectType,
                                                                 const std::u16string& functionName) const {
  const auto byName = functions_.find(functionName);
  if (byName == functions_.end()) return {};
  const auto exact = byName->second.find(objectType);
  if (exact != byName->second.end()) return exact->second;
  // Patterns are tried as regular expressions only after an exact match fails.
  for (const auto& [pattern, function] : byName->second)
    if (RegexMatch(objectType, pattern)) return function;
  return {};
}

size_t TypeRegistry::functionCount() const {
  size_t count = 0;
  for (const auto& byName : functions_) count += byName.second.size();
  return count;
}
