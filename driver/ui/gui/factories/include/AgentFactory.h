// The agent factories: one short-lived object per component of a definition
// that reads the component's layout parameters, creates its controls and
// coordinators, keeps them alive until the definition is finished, and hands
// the finished component to whoever asks the definition for it.
#pragma once
#include <deque>
#include <memory>
#include <new>
#include <string>

#include "ComponentAgent.h"
#include "DataItem.h"
#include "MakeShared.h"
#include "ScreenComponent.h"

class AgentFactory : public ComponentAgent {
 public:
  // The kept objects go last-kept first.
  ~AgentFactory() override;
  virtual void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) = 0;

  // Keeps a non-empty reference alive as long as the factory; returns it.
  template <class T>
  std::shared_ptr<T> keep(std::shared_ptr<T> object) {
    if (object) keepAliveList_.push_back(object);
    return object;
  }
  size_t keptCount() const { return keepAliveList_.size(); }

 private:
  std::deque<AnyRef> keepAliveList_;
};

class GuiAgentFactory : public AgentFactory {
 public:
  ~GuiAgentFactory() override;
  // The component as a ScreenComponent reference (what screens and
  // containers read a component value as).
  AnyRef getComponent() override { return component_; }
  void link(const std::shared_ptr<DI::Set::Hash>&) override {}

 protected:
  void setComponent(std::shared_ptr<ScreenComponent> component) { component_ = std::move(component); }
  const std::shared_ptr<ScreenComponent>& component() const { return component_; }

 private:
  std::shared_ptr<ScreenComponent> component_;
};

// The creator protocol: allocate the factory (failing with the text
// "Bad Allocation in <factory>::<creator>"), build it, hand it out; a build
// that fails other than by allocation still hands out the factory.
// `prepare` sets the factory's own fields before the build.
template <class F, class Prepare>
std::shared_ptr<ComponentAgent> createAgent(const char* allocationText, const std::u16string& name,
                                            const std::shared_ptr<DI::Set::Hash>& params, Prepare prepare) {
  F* raw = new (std::nothrow) F();
  if (!raw) ThrowBadAllocation(allocationText);
  std::shared_ptr<F> factory(raw);
  prepare(*factory);
  try {
    factory->build(name, params);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return factory;
}

template <class F>
std::shared_ptr<ComponentAgent> createAgent(const char* allocationText, const std::u16string& name,
                                            const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<F>(allocationText, name, params, [](F&) {});
}
