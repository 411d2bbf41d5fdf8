// Turns one screen definition into live objects in two phases: while the
// definition is read, one call per construct (modules, parameter values,
// sets); once complete, named parameters are bound, every function call is
// bound to its target and function, and every component is created through
// its type's creator and linked.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ComponentItem.h"
#include "DataItem.h"

class TypeRegistry;

struct DefinitionParameter {
  std::u16string name;
  std::u16string typeName;
  AnyRef value;
};
DefinitionParameter makeParameter(const std::u16string& name, const std::u16string& typeName, AnyRef value);

struct TextPairList {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
};

class DefinitionBuilder {
 public:
  enum State : uint32_t { Empty = 0, Reading = 1, ReadingSet = 2, Complete = 3 };
  static inline const std::u16string kChildrenKey = u"@children";

  explicit DefinitionBuilder(std::shared_ptr<TypeRegistry> registry);
  // Lets go of the components' parameter sets: a definition whose
  // components refer to each other (or to themselves) leaves no cycle.
  virtual ~DefinitionBuilder();

  // ---- reading ----
  void begin();
  void beginModule(const std::u16string& name, const std::u16string& typeName);
  void defineComponent(const std::u16string& name, const std::u16string& typeName);
  void endComponent();
  void endModule();
  void beginSet(const std::u16string& setTypeName, const std::u16string& key);
  void endSet();
  void putInteger(const DI::Integer& item, const std::u16string& key);
  void putBoolean(const DI::Boolean& item, const std::u16string& key);
  void putString(const DI::String& item, const std::u16string& key);
  void putComponentReference(const ComponentItem& reference, const std::u16string& key);
  void putFunction(const DI::Function& item, const std::u16string& key);

  // ---- use ----
  void setParameter(const DefinitionParameter& parameter);
  void build();
  AnyRef getObject(const std::u16string& name);
  void finish();
  TextPairList listEditBoxComponents();

  State state() const { return state_; }
  const std::vector<std::shared_ptr<ComponentItem>>& components() const { return components_; }

 private:
  using OpenModule = std::pair<std::shared_ptr<ComponentItem>, std::shared_ptr<DI::Set::Array>>;

  std::shared_ptr<ComponentItem> findComponent(const std::u16string& name) const;
  std::shared_ptr<ComponentItem> openModuleItem() const;
  void closeModule();
  // Puts the value in the current place (the open set, else the open module); false without one.
  bool putValue(const DataItemRef& item, const std::u16string& key);
  DataItemRef currentValue(const std::u16string& key);
  template <class Step>
  void guarded(Step step);

  std::deque<OpenModule> openModules_;
  std::deque<std::shared_ptr<DataItemSet>> openSets_;
  std::vector<std::shared_ptr<ComponentItem>> components_;
  std::vector<std::shared_ptr<DI::Function>> functions_;
  std::map<std::u16string, std::shared_ptr<ObjectItem>> parameters_;
  std::vector<DataItemRef> created_;
  State state_ = Empty;
  std::shared_ptr<TypeRegistry> registry_;
};
