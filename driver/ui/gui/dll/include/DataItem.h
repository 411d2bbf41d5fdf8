// The typed items of screen definitions: every parameter value of a
// definition becomes one of these, and readers test an item's type name
// before they take its value. Values are handed out as untyped shared
// references (AnyRef) that the reader turns back into the announced kind.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using AnyRef = std::shared_ptr<void>;

class DataItem;
using DataItemRef = std::shared_ptr<DataItem>;
class RegisteredFunction;

// The vocabulary of item type names.
namespace ItemType {
inline const std::u16string kString = u"DI::String";
inline const std::u16string kInteger = u"DI::Integer";
inline const std::u16string kBoolean = u"DI::Boolean";
inline const std::u16string kFunction = u"DI::Function";
inline const std::u16string kArray = u"DI::Set::Array";
inline const std::u16string kHash = u"DI::Set::Hash";
inline const std::u16string kAnySet = u"DI::Set.*";
inline const std::u16string kComponent = u"DI::Component";
inline const std::u16string kEmbeddedComponent = u"DI::EmbededComponent";
inline const std::u16string kUndefined = u"#Undefined#";
}  // namespace ItemType

class DataItem {
 public:
  virtual ~DataItem() = default;
  virtual AnyRef value() = 0;
  virtual std::u16string type() = 0;
};

// Turns a value reference back into the kind its item's type announced.
template <class T>
std::shared_ptr<T> valueAs(const AnyRef& value) {
  return std::static_pointer_cast<T>(value);
}

namespace DI {

// A value item: integer, boolean or text; value() hands out a fresh copy.
template <class V>
class Value : public DataItem {
 public:
  Value(std::u16string typeName, V v) : value_(std::move(v)), type_(std::move(typeName)) {}
  AnyRef value() override { return std::make_shared<V>(value_); }
  std::u16string type() override { return type_; }
  virtual void setValue(V v) { value_ = std::move(v); }
  const V& get() const { return value_; }

 private:
  V value_;
  std::u16string type_;
};

class Integer : public Value<int32_t> {
 public:
  explicit Integer(int32_t v = 0) : Value(ItemType::kInteger, v) {}
};
class Boolean : public Value<bool> {
 public:
  explicit Boolean(bool v = false) : Value(ItemType::kBoolean, v) {}
};
class String : public Value<std::u16string> {
 public:
  explicit String(std::u16string v = {}) : Value(ItemType::kString, std::move(v)) {}
};

// A call of a definition: "call::<object>.<function>".
class Function : public DataItem {
 public:
  Function(std::u16string objectName, std::u16string functionName)
      : objectName_(std::move(objectName)), functionName_(std::move(functionName)) {}
  // The bound function's call with the target (a new command binding); empty
  // while either is unbound.
  AnyRef value() override;
  std::u16string type() override { return ItemType::kFunction; }
  const std::u16string& objectName() const { return objectName_; }
  const std::u16string& functionName() const { return functionName_; }
  void bindTarget(AnyRef target) { target_ = std::move(target); }
  void bindFunction(std::shared_ptr<RegisteredFunction> function) { function_ = std::move(function); }
  const AnyRef& target() const { return target_; }

 private:
  std::u16string objectName_;
  std::u16string functionName_;
  AnyRef target_;
  std::shared_ptr<RegisteredFunction> function_;
};

}  // namespace DI

// A named parameter of a definition (the screen, its context, the application).
class ObjectItem : public DataItem {
 public:
  ObjectItem(AnyRef object, std::u16string typeName) : object_(std::move(object)), type_(std::move(typeName)) {}
  AnyRef value() override { return object_; }
  std::u16string type() override { return type_; }
  void setValue(AnyRef object) { object_ = std::move(object); }

 private:
  AnyRef object_;
  std::u16string type_;
};

class DataItemSet : public DataItem {
 public:
  virtual void add(DataItemRef item, const std::u16string& key) = 0;
  virtual DataItemRef get(const std::u16string& key) = 0;
};

// Keys ordered as sequences of unsigned 16-bit code units (std::u16string's order).
namespace DI::Set {

using ItemList = std::vector<DataItemRef>;
using ItemMap = std::map<std::u16string, DataItemRef>;

class Array : public DataItemSet {
 public:
  // The item list itself (shared); empty before the first add.
  AnyRef value() override { return items_; }
  std::u16string type() override { return ItemType::kArray; }
  void add(DataItemRef item, const std::u16string& key) override;
  // The item at the position the key spells in decimal; a key that is no
  // number raises boost::bad_lexical_cast.
  DataItemRef get(const std::u16string& key) override;
  const std::shared_ptr<ItemList>& items() const { return items_; }

 private:
  std::shared_ptr<ItemList> items_;
  std::set<std::u16string> keys_;
};

class Hash : public DataItemSet {
 public:
  AnyRef value() override { return entries_; }
  std::u16string type() override { return ItemType::kHash; }
  void add(DataItemRef item, const std::u16string& key) override;
  DataItemRef get(const std::u16string& key) override;
  virtual std::vector<std::u16string> keys();
  const std::shared_ptr<ItemMap>& entries() const { return entries_; }

 private:
  std::shared_ptr<ItemMap> entries_;
};

}  // namespace DI::Set

class CommandBinding;
// An action list (a DI::Set::Array) as a chain of commands; empty when it
// holds no bound call.
std::shared_ptr<CommandBinding> collectFunctionItems(const DataItemRef& actions);
