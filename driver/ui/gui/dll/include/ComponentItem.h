// One module of a screen definition, or a reference to one: its name, the
// component type bound to it, its parameters and the agent (the factory)
// that the type's creator made for it.
#pragma once
#include <memory>
#include <string>

#include "ComponentAgent.h"
#include "DataItem.h"

// A component type's creator: (component name, parameter set) -> agent.
using ComponentCreator = std::shared_ptr<ComponentAgent> (*)(const std::u16string& name,
                                                             const std::shared_ptr<DI::Set::Hash>& params);

class ComponentItem : public DataItem {
 public:
  explicit ComponentItem(std::u16string name) : name_(std::move(name)) {}
  // A copy shares the parameter set (when there is one) and the binding, not the agent.
  ComponentItem(const ComponentItem& other);
  ComponentItem& operator=(const ComponentItem&) = delete;

  // The agent's component, making the agent first when needed; empty without a creator.
  AnyRef value() override;
  std::u16string type() override { return typeName_; }

  const std::u16string& name() const { return name_; }
  void bindType(const std::u16string& typeName, ComponentCreator creator);
  void setParam(const std::u16string& key, DataItemRef item);
  DataItemRef getParam(const std::u16string& key);
  void create();
  void link();
  void release() { agent_.reset(); }
  // Lets go of the parameter set (its references to other components).
  void dropParams() { params_.reset(); }
  bool hasAgent() const { return agent_ != nullptr; }
  const std::shared_ptr<DI::Set::Hash>& params() const { return params_; }

 private:
  std::u16string name_;
  std::u16string typeName_ = ItemType::kUndefined;
  std::shared_ptr<DI::Set::Hash> params_;
  std::shared_ptr<ComponentAgent> agent_;
  ComponentCreator creator_ = nullptr;
};
