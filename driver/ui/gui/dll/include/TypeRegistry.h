// The table through which a screen definition turns names into code: the
// creator of each component type (exact names only) and the functions that
// a definition can call on an object of a type (exact type first, then type
// patterns in ascending text order, matching the whole type name).
#pragma once
#include <map>
#include <memory>
#include <string>

#include "ComponentItem.h"
#include "DataItem.h"

class RegisteredFunction {
 public:
  virtual ~RegisteredFunction() = default;
  // Runs the function on the target: a new command binding (a CommandBinding).
  virtual AnyRef call(const AnyRef& target) = 0;
};

class TypeRegistry {
 public:
  virtual ~TypeRegistry() = default;
  // The first registration of a name stays.
  void registerType(const std::u16string& typeName, ComponentCreator creator);
  ComponentCreator lookupType(const std::u16string& typeName) const;
  void registerFunction(const std::u16string& typePattern, const std::u16string& functionName,
                        std::shared_ptr<RegisteredFunction> function);
  // A pattern that does not compile raises the regular-expression error.
  std::shared_ptr<RegisteredFunction> lookupFunction(const std::u16string& objectType,
                                                     const std::u16string& functionName) const;
  size_t typeCount() const { return types_.size(); }
  // Registered (type pattern, function name) pairs.
  size_t functionCount() const;

 private:
  std::map<std::u16string, ComponentCreator> types_;
  std::map<std::u16string, std::map<std::u16string, std::shared_ptr<RegisteredFunction>>> functions_;
};
