/*
 * Builds the objects of a screen from a definition fed in step by step. The state goes from Empty
 * to Reading, to ReadingSet while a set is open, and to Complete at endModule; a call that does
 * not fit the state is ignored. Values land in the innermost open set or, failing that, in the
 * innermost open module. build then hands out parameters, binds functions, creates the components
 * and links them, after which getObject finds them by name. finish lets go of the objects once the
 * caller has what it needs.
 */
#include "DefinitionBuilder.h"

#include <new>

#include "MakeShared.h"
#include "StringUtil.h"
#include "TypeRegistry.h"

DefinitionParameter makeParameter(const std::u16string& name, const std::u16string& typeName, AnyRef value) {
  return {name, typeName, std::move(value)};
}

DefinitionBuilder::DefinitionBuilder(std::shared_ptr<TypeRegistry> registry) : registry_(std::move(registry)) {}

// Allocation failures go on to the caller; every other failure ends the step quietly.
template <class Step>
void DefinitionBuilder::guarded(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

std::shared_ptr<ComponentItem> DefinitionBuilder::findComponent(const std::u16string& name) const {
  for (const auto& component : components_)
    if (component->name() == name) return component;
  return {};
}

std::shared_ptr<ComponentItem> DefinitionBuilder::openModuleItem() const {
  return openModules_.empty() ? nullptr : openModules_.back().first;
}

void DefinitionBuilder::begin() {
  if (state_ != Empty && state_ != Complete) return;
  state_ = Reading;
}

// With an unknown type no module is opened, yet the state is Reading. Values put at that level are
// then dropped, while components can still be defined.
void DefinitionBuilder::beginModule(const std::u16string& name, const std::u16string& typeName) {
  if (state_ != Empty && state_ != Complete) return;
  state_ = Reading;
  guarded([&] {
    auto item = makeShared(new ComponentItem(name));
    created_.push_back(item);
    ComponentCreator creator = registry_ ? registry_->lookupType(typeName) : nullptr;
    if (!creator) return;
    item->bindType(typeName, creator);
    auto children = makeShared(new DI::Set::Array);
    created_.push_back(children);
    openModules_.emplace_back(item, children);
  });
}

void DefinitionBuilder::defineComponent(const std::u16string& name, const std::u16string& typeName) {
  if (state_ != Reading) return;
  guarded([&] {
    auto item = findComponent(name);
    // The item may exist already because a reference named it earlier. It is then completed here,
    // so those who hold the reference get the same object.
    if (!item) {
      item = makeShared(new ComponentItem(name));
      components_.push_back(item);
      created_.push_back(item);
    }
    if (ComponentCreator creator = registry_ ? registry_->lookupType(typeName) : nullptr)
      item->bindType(typeName, creator);
    // Adds the component to its parent's children under its name, so defining it twice in one
    // parent lists it once.
    if (!openModules_.empty()) openModules_.back().second->add(item, item->name());
    auto children = makeShared(new DI::Set::Array);
    created_.push_back(children);
    openModules_.emplace_back(item, children);
  });
}

// Stores the collected children as a parameter of the item. As the first value under a key stays,
// reopening a component and closing it again does not replace its first list.
void DefinitionBuilder::closeModule() {
  OpenModule open = openModules_.back();
  openModules_.pop_back();
  open.first->setParam(kChildrenKey, open.second);
}

void DefinitionBuilder::endComponent() {
  if (state_ != Reading || openModules_.empty()) return;
  guarded([&] { closeModule(); });
}

// Completes the definition even if no module is open, as after begin with components alone. An
// open module joins components_ here, behind the components defined inside it.
void DefinitionBuilder::endModule() {
  if (state_ != Reading) return;
  state_ = Complete;
  guarded([&] {
    if (openModules_.empty()) return;
    auto top = openModules_.back().first;
    closeModule();
    components_.push_back(top);
  });
}

// Looks just at the innermost level: the open set if there is one, otherwise the open module.
DataItemRef DefinitionBuilder::currentValue(const std::u16string& key) {
  if (state_ == ReadingSet) return openSets_.empty() ? nullptr : openSets_.back()->get(key);
  auto module = openModuleItem();
  return module ? module->getParam(key) : nullptr;
}

bool DefinitionBuilder::putValue(const DataItemRef& item, const std::u16string& key) {
  if (state_ == ReadingSet) {
    if (openSets_.empty()) return false;
    openSets_.back()->add(item, key);
    return true;
  }
  auto module = openModuleItem();
  if (!module) return false;
  module->setParam(key, item);
  return true;
}

void DefinitionBuilder::beginSet(const std::u16string& setTypeName, const std::u16string& key) {
  if (state_ != Reading && state_ != ReadingSet) return;
  guarded([&] {
    DataItemRef existing = currentValue(key);
    // A set already stored under the key is reopened, so further items are added to it and the
    // type asked for is not looked at.
    if (existing && RegexMatch(existing->type(), ItemType::kAnySet)) {
      openSets_.push_back(std::static_pointer_cast<DataItemSet>(existing));
      state_ = ReadingSet;
      return;
    }
    std::shared_ptr<DataItemSet> set;
    if (setTypeName == ItemType::kArray)
      set = makeShared(new DI::Set::Array);
    else if (setTypeName == ItemType::kHash)
      set = makeShared(new DI::Set::Hash);
    else
      return;
    if (putValue(set, key)) {
      openSets_.push_back(set);
      created_.push_back(set);
    }
    // Set even if there was nowhere to store the set: with no set open, the values up to endSet
    // are dropped instead of ending up elsewhere.
    state_ = ReadingSet;
  });
}

void DefinitionBuilder::endSet() {
  if (state_ != ReadingSet) return;
  if (!openSets_.empty()) openSets_.pop_back();
  // Closing an inner set leaves its outer set open; the state returns to Reading with the
  // outermost one.
  if (openSets_.empty()) state_ = Reading;
}

// Stores a copy, so the caller's item may be a temporary. The same holds for the other put
// functions of plain values.
void DefinitionBuilder::putInteger(const DI::Integer& item, const std::u16string& key) {
  if (state_ != Reading && state_ != ReadingSet) return;
  guarded([&] {
    auto copy = makeShared(new DI::Integer(item.get()));
    if (putValue(copy, key)) created_.push_back(copy);
  });
}

void DefinitionBuilder::putBoolean(const DI::Boolean& item, const std::u16string& key) {
  if (state_ != Reading && state_ != ReadingSet) return;
  guarded([&] {
    auto copy = makeShared(new DI::Boolean(item.get()));
    if (putValue(copy, key)) created_.push_back(copy);
  });
}

void DefinitionBuilder::putString(const DI::String& item, const std::u16string& key) {
  if (state_ != Reading && state_ != ReadingSet) return;
  guarded([&] {
    auto copy = makeShared(new DI::String(item.get()));
    if (putValue(copy, key)) created_.push_back(copy);
  });
}

void DefinitionBuilder::putFunction(const DI::Function& item, const std::u16string& key) {
  if (state_ != Reading && state_ != ReadingSet) return;
  guarded([&] {
    auto copy = makeShared(new DI::Function(item));
    if (!putValue(copy, key)) return;
    created_.push_back(copy);
    // Remembered apart because the target may not be defined yet; build looks it up by name later.
    functions_.push_back(copy);
  });
}

// A reference to a name not seen so far puts a copy of it among the components. A later
// defineComponent of that name finds this item and binds its type.
void DefinitionBuilder::putComponentReference(const ComponentItem& reference, const std::u16string& key) {
  if (state_ != Reading && state_ != ReadingSet) return;
  guarded([&] {
    auto item = findComponent(reference.name());
    if (!item) {
      item = makeShared(new ComponentItem(reference));
      components_.push_back(item);
      created_.push_back(item);
    }
    putValue(item, key);
  });
}

// Can be called before the definition is read or after it is complete, not in between. Ahead of
// reading, the parameter waits for build to hand it out.
void DefinitionBuilder::setParameter(const DefinitionParameter& parameter) {
  if (state_ != Empty && state_ != Complete) return;
  guarded([&] {
    const auto found = parameters_.find(parameter.name);
    if (found != parameters_.end()) {
      // Changes the shared item in place, so components that already hold it see the new value.
      found->second->setValue(parameter.value);
      return;
    }
    auto item = makeShared(new ObjectItem(parameter.value, parameter.typeName));
    parameters_.emplace(parameter.name, item);
    created_.push_back(item);
    if (state_ == Complete)
      for (const auto& component : components_) component->setParam(parameter.name, item);
  });
}

void DefinitionBuilder::build() {
  if (state_ != Complete) return;
  guarded([&] {
    // Comes before the functions are bound: binding asks a component for its value, which creates
    // it with the parameters present at that moment.
    for (const auto& component : components_)
      for (const auto& [name, item] : parameters_) component->setParam(name, item);
    for (const auto& function : functions_) {
      DataItemRef targetItem;
      AnyRef target;
      // A parameter hides a component of the same name here, whereas getObject tries the component
      // first.
      const auto parameter = parameters_.find(function->objectName());
      if (parameter != parameters_.end()) {
        targetItem = parameter->second;
        target = parameter->second->value();
      } else if (auto component = findComponent(function->objectName())) {
        targetItem = component;
        target = component->value();
      } else {
        // A name that is neither leaves the function without a target, and its value is then
        // empty.
        continue;
      }
      function->bindTarget(target);
      // The lookup goes by the type of the item behind the target, so the same function name can
      // lead to different functions for different types.
      function->bindFunction(registry_ ? registry_->lookupFunction(targetItem->type(), function->functionName())
                                       : nullptr);
    }
    // All components exist before the first is linked, so link can reach components defined later.
    // Those already created as targets are not made again.
    for (const auto& component : components_) component->create();
    for (const auto& component : components_) component->link();
  });
}

AnyRef DefinitionBuilder::getObject(const std::u16string& name) {
  if (state_ != Complete) return {};
  try {
    // A component that yields no object does not end the search; a parameter of the same name is
    // tried next.
    if (auto component = findComponent(name))
      if (AnyRef object = component->value()) return object;
    const auto parameter = parameters_.find(name);
    return parameter == parameters_.end() ? AnyRef() : parameter->second->value();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

// Items can hold one another through their parameters, as a parent and a child that refers back to
// it do. Dropping the parameters breaks such rings, which shared pointers would otherwise keep
// alive.
DefinitionBuilder::~DefinitionBuilder() {
  for (const auto& component : components_) component->dropParams();
}

void DefinitionBuilder::finish() {
  if (state_ != Complete) return;
  for (const auto& component : components_) component->release();
  // A function item holds its target strongly, so without this the definition would keep the
  // object alive after finish.
  for (const auto& function : functions_) function->bindTarget(nullptr);
}

// Returns name and type of each match in components_ order. If a failure other than lack of memory
// occurs, the pairs gathered so far are returned.
TextPairList DefinitionBuilder::listEditBoxComponents() {
  TextPairList list;
  try {
    for (const auto& component : components_)
      if (RegexMatch(component->type(), u"Gui::EditBox::.*Feature"))
        list.pairs.emplace_back(component->name(), component->type());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return list;
}
