// A unit that is part of a chain of options: it holds its successor, never its predecessor.
#pragma once
#include <memory>

#include "MachineUnitElement.h"

class ChainedUnitElement : public MachineUnitElement {
 public:
  using MachineUnitElement::MachineUnitElement;
  ~ChainedUnitElement() override;
  virtual std::shared_ptr<ChainedUnitElement> getNext() const;
  // Puts the element directly after this one; this element's former
  // successor is handed on to the element's own insertNext.
  virtual void insertNext(const std::shared_ptr<ChainedUnitElement>& element);

 private:
  std::shared_ptr<ChainedUnitElement> next_;
};
