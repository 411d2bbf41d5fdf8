// What a definition asks of the agent that its component type's creator made
// (the agent factories implement it): the built component, and the link
// pass after every component of the definition has been built.
#pragma once
#include <memory>

#include "DataItem.h"

namespace DI::Set {
class Hash;
}

class ComponentAgent {
 public:
  virtual ~ComponentAgent() = default;
  virtual AnyRef getComponent() = 0;
  virtual void link(const std::shared_ptr<DI::Set::Hash>& params) = 0;
};
